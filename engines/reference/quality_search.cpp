// States at a quality x and h, s or v, which fix no pressure: the point of
// the saturation curve at which q′ + x (q″ − q′) is the given value.
//
// That function need not be monotone along the curve: near the top of the
// dome h′ rises steeply and h″ falls, so that h at fixed x has a maximum below
// pc (two states share (h, x) there); v at small x has a minimum, and s can
// have extrema both there and near the triple point. A grid of pressures
// misses a pair of roots between two of its nodes. Instead, its slope
// (1 − x) q′' + x q″' is the projection of the direction (q′', q″') on
// (1 − x, x): where that direction turns one way by less than π, the slope
// changes sign at most once, whatever x. Those pieces of the curve are found
// once, when the library loads; a search then finds the one extremum on each
// piece from the sign of the slope at its ends, and the roots on the branches
// between, each of them monotone.
//
// The curve is followed in s = √(1 − T/Tc), in which the saturated phases and
// their slopes stay finite up to the critical point (the slopes along p
// diverge there, and from the equation of state they would be 0/0).

#include <algorithm>
#include <cmath>

#include "engines/core/root_finding.h"
#include "engines/reference/fluid_model.h"

namespace refeng {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The searches stop this close to the critical point, in s (pc (1 − 1e-13)).
constexpr double kLowestS = 1e-7;
// Closer to the critical point than s = 1e-3 (Tc − T = 1e-6 Tc) the curve's
// densities come from solves that settle to about 1e-4 only, so that their
// slopes are not to be trusted: there q′ + x (q″ − q′), straight in s to
// first order, is taken as monotone and searched without its slope.
constexpr double kTrustedS = 1e-3;

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

bool FluidModel::lever_terms(double s, Lever q, Saturation& sat, LeverTerms& out) const {
  SaturationPoint point{}, slope{};
  if (!saturation_.at_s(s, point, slope) || !(point.rho_liquid > point.rho_vapour)) return false;
  fill_saturation(point, sat);
  // Each phase's value along the curve: q(T, ρ) with T and ρ moving along s.
  auto along = [&](double rho, double rho_s) {
    const Phase f = phase(point.T, rho);
    switch (q) {
      case Lever::enthalpy: return dh_dT(f) * slope.T + dh_drho(f) * rho_s;
      case Lever::entropy: return ds_dT(f) * slope.T + ds_drho(f) * rho_s;
      case Lever::volume: break;
    }
    return -rho_s / (rho * rho);
  };
  switch (q) {
    case Lever::enthalpy: out.liquid = sat.liquid.h, out.vapour = sat.vapour.h; break;
    case Lever::entropy: out.liquid = sat.liquid.s, out.vapour = sat.vapour.s; break;
    case Lever::volume: out.liquid = 1.0 / sat.liquid.rho, out.vapour = 1.0 / sat.vapour.rho; break;
  }
  out.liquid_s = along(point.rho_liquid, slope.rho_liquid);
  out.vapour_s = along(point.rho_vapour, slope.rho_vapour);
  return finite(out.liquid, out.vapour) && finite(out.liquid_s, out.vapour_s);
}

// The direction of (q′_s, q″_s) sampled along the curve; each turn of the
// direction refined to its extremum by golden sections, and pieces that turn
// one way split further before they turn by π/2.
void FluidModel::find_lever_turns() {
  const double s_top = saturation_.s_max();
  if (!(s_top > kTrustedS)) return;
  constexpr int kSamples = 400;
  for (int qi = 0; qi < kLevers; ++qi) {
    const Lever q = static_cast<Lever>(qi);
    auto direction = [&](double s) {
      Saturation sat;
      LeverTerms t{};
      return lever_terms(s, q, sat, t) ? std::atan2(t.vapour_s, t.liquid_s) : kNaN;
    };
    double s[kSamples], angle[kSamples];
    bool sampled = true;
    for (int k = 0; k < kSamples && sampled; ++k) {
      // Pressure rising: s falling from the triple point to the critical point.
      // (From s_top down, so that the first sample is the curve's own end and
      // no rounding puts it beyond.)
      s[k] = s_top - (s_top - kTrustedS) * k / (kSamples - 1);
      angle[k] = direction(s[k]);
      sampled = !std::isnan(angle[k]);
      // Unwrapped, continuous along the curve.
      if (k > 0) angle[k] = angle[k - 1] + std::remainder(angle[k] - angle[k - 1], 2.0 * kPi);
    }
    // Without the samples no piece is known, and the curve is one piece.
    if (!sampled) continue;
    std::vector<double>& turns = lever_turns_[qi];
    double piece_start = angle[0];
    for (int k = 1; k + 1 < kSamples; ++k) {
      const double before = angle[k] - angle[k - 1], after = angle[k + 1] - angle[k];
      if ((before < 0.0) != (after < 0.0) && before != 0.0 && after != 0.0) {
        // An extremum between s[k + 1] and s[k − 1]: the direction relative
        // to angle[k], maximised (or minimised) by golden sections.
        const double sign = before > 0.0 ? 1.0 : -1.0;
        auto height = [&](double at) {
          return sign * std::remainder(direction(at) - angle[k], 2.0 * kPi);
        };
        const double ratio = 0.5 * (std::sqrt(5.0) - 1.0);
        double a = s[k + 1], b = s[k - 1];
        double c = b - ratio * (b - a), d = a + ratio * (b - a);
        double h_c = height(c), h_d = height(d);
        for (int i = 0; i < 80 && b - a > 1e-13 * b; ++i) {
          if (h_c > h_d) {
            b = d, d = c, h_d = h_c;
            c = b - ratio * (b - a);
            h_c = height(c);
          } else {
            a = c, c = d, h_c = h_d;
            d = a + ratio * (b - a);
            h_d = height(d);
          }
        }
        turns.push_back(0.5 * (a + b));
        piece_start = angle[k];
      } else if (std::fabs(angle[k] - piece_start) > 0.5 * kPi) {
        turns.push_back(s[k]);
        piece_start = angle[k];
      }
    }
    std::sort(turns.rbegin(), turns.rend());
  }
}

State FluidModel::at_lever(Lever q, double value, double x) const {
  if (!finite(value, x)) return State{};
  // g = q′ + x (q″ − q′) − value and its slope along s.
  auto at = [&](double s, double& g, double& g_s) {
    Saturation sat;
    LeverTerms t{};
    if (!lever_terms(s, q, sat, t)) return false;
    g = t.liquid + x * (t.vapour - t.liquid) - value;
    g_s = t.liquid_s + x * (t.vapour_s - t.liquid_s);
    return finite(g, g_s);
  };
  auto state_at = [&](double s) {
    Saturation sat;
    LeverTerms t{};
    if (!lever_terms(s, q, sat, t)) return State{};
    return x >= 0.0 && x <= 1.0 ? two_phase(sat, x) : at_px(sat.p, x);
  };
  // The root on a monotone branch between u and w, where g changes sign, and
  // its state.
  auto root_in = [&](double u, double g_u, double w, double g_w, State& found) {
    if (!(g_u == 0.0 || g_w == 0.0 || (g_u < 0.0) != (g_w < 0.0))) return false;
    const double s = newton_in_bracket(at, u, g_u, w, g_w, u - g_u * (w - u) / (g_w - g_u));
    if (std::isnan(s)) return false;
    found = state_at(s);
    return found.exists;
  };
  double s_a = saturation_.s_max(), g_a = 0.0, slope_a = 0.0;
  if (!at(s_a, g_a, slope_a)) return State{};
  const std::vector<double>& turns = lever_turns_[static_cast<int>(q)];
  // From the triple point up in pressure: the first root is the one at the
  // lowest pressure.
  for (size_t i = 0; i <= turns.size(); ++i) {
    const double s_b = i < turns.size() ? turns[i] : kTrustedS;
    double g_b = 0.0, slope_b = 0.0;
    if (!(s_b < s_a) || !at(s_b, g_b, slope_b)) continue;
    State found;
    double s_e = kNaN, g_e = 0.0, slope_e = 0.0;
    if ((slope_a < 0.0) != (slope_b < 0.0)) {
      // The one extremum of g on this piece.
      auto slope = [&](double s) {
        double g = 0.0, g_s = 0.0;
        return at(s, g, g_s) ? g_s : kNaN;
      };
      s_e = regula_falsi(slope, s_a, slope_a, s_b, slope_b);
    }
    if (!std::isnan(s_e) && at(s_e, g_e, slope_e)) {
      if (root_in(s_a, g_a, s_e, g_e, found) || root_in(s_e, g_e, s_b, g_b, found)) return found;
    } else if (root_in(s_a, g_a, s_b, g_b, found)) {
      return found;
    }
    s_a = s_b, g_a = g_b, slope_a = slope_b;
  }
  // The last stretch to the critical point.
  auto g_at = [&](double s) {
    double g = 0.0, g_s = 0.0;
    return at(s, g, g_s) ? g : kNaN;
  };
  const double g_top = g_at(kLowestS);
  if (!(g_a == 0.0 || g_top == 0.0 || (g_a < 0.0) != (g_top < 0.0))) return State{};
  const double s = regula_falsi(g_at, s_a, g_a, kLowestS, g_top);
  return std::isnan(s) ? State{} : state_at(s);
}

namespace {

// Beyond the dome s and v are not levers of the saturated phases: the first
// pressure at which the state at (p, x) has the value, on a grid.
template <class Compare>
State search_at_quality(const FluidModel& model, double x, Compare&& compare) {
  auto mismatch = [&](double p) {
    const State state = model.at_px(p, x);
    return state.exists ? compare(state) : kNaN;
  };
  const double p = first_root_on_log_grid(mismatch, model.p_triple() * (1.0 - 1e-6),
                                          model.p_critical() * (1.0 - 1e-12), 24);
  return std::isnan(p) ? State{} : model.at_px(p, x);
}

}  // namespace

State FluidModel::at_p_superheat(double p, double dTsh) const {
  SaturationPoint point{};
  if (!std::isfinite(dTsh) || !saturation_point_at_p(p, point)) return State{};
  return at_pT(p, point.T + dTsh, dTsh >= 0.0 ? Side::vapour : Side::liquid);
}

// Along a path of fixed superheat h, s and v need not be monotone in p either
// (h at dTsh = 0 is h″, which has a maximum below pc); the path's slope
// d/dp = (∂/∂p)_T + (∂/∂T)_p dTs/dp, with dTs/dp by Clapeyron, lets the grid
// find every extremum between its nodes.
State FluidModel::at_superheat_and(Lever q, double value, double dTsh) const {
  if (!finite(value, dTsh) || !(dTsh >= T_min_ - T_critical() && dTsh <= T_max_ - T_min_)) {
    return State{};
  }
  auto along = [&](double p, double& g, double& g_p) {
    Saturation sat;
    if (!saturation_at_p(p, sat)) return false;
    const State state = at_pT(p, sat.T + dTsh, dTsh >= 0.0 ? Side::vapour : Side::liquid);
    if (!state.exists) return false;
    const Phase& f = state.phase;
    const double dTs_dp =
        sat.T * (1.0 / sat.vapour.rho - 1.0 / sat.liquid.rho) / (sat.vapour.h - sat.liquid.h);
    const double v_T = f.dp_dT / (f.rho * f.rho * f.dp_drho);  // (∂v/∂T)_p
    switch (q) {
      case Lever::enthalpy: g = f.h, g_p = dh_dp_at_constant_T(f) + f.cp * dTs_dp; break;
      case Lever::entropy: g = f.s, g_p = -v_T + f.cp / f.T * dTs_dp; break;
      case Lever::volume:
        g = 1.0 / f.rho, g_p = -1.0 / (f.rho * f.rho * f.dp_drho) + v_T * dTs_dp;
        break;
    }
    g -= value;
    return finite(g, g_p);
  };
  // The slopes are trusted up to 1e-6 below pc (beyond, (∂p/∂ρ)_T of the
  // near-critical states is mostly rounding); the last stretch to pc by the
  // plain grid. Where T leaves the equation's range (a subcooled path below
  // the triple point's temperature) the grid searches from that edge: water's
  // liquid, densest near 4 °C, has two states of one v there.
  const double lo = p_triple_, trusted = p_critical() * (1.0 - 1e-6);
  double p = first_root_with_slopes(along, lo, trusted, 24);
  if (std::isnan(p)) {
    auto mismatch = [&](double at) {
      double g = 0.0, g_p = 0.0;
      return along(at, g, g_p) ? g : kNaN;
    };
    p = first_root_on_log_grid(mismatch, lo, p_critical() * (1.0 - 1e-12), 24);
  }
  return std::isnan(p) ? State{} : at_p_superheat(p, dTsh);
}

State FluidModel::at_h_dTsh(double h, double dTsh) const {
  return in_range_h(h) ? at_superheat_and(Lever::enthalpy, h, dTsh) : State{};
}
State FluidModel::at_s_dTsh(double s, double dTsh) const {
  return in_range_s(s) ? at_superheat_and(Lever::entropy, s, dTsh) : State{};
}
State FluidModel::at_v_dTsh(double v, double dTsh) const {
  return in_range_v(v) ? at_superheat_and(Lever::volume, v, dTsh) : State{};
}

State FluidModel::at_hx(double h, double x) const {
  return in_range_h(h) ? at_lever(Lever::enthalpy, h, x) : State{};
}

State FluidModel::at_sx(double s, double x) const {
  if (!in_range_s(s) || !std::isfinite(x)) return State{};
  if (x >= 0.0 && x <= 1.0) return at_lever(Lever::entropy, s, x);
  return search_at_quality(*this, x, [&](const State& state) { return state.s - s; });
}

State FluidModel::at_vx(double v, double x) const {
  if (!in_range_v(v) || !std::isfinite(x)) return State{};
  if (x >= 0.0 && x <= 1.0) return at_lever(Lever::volume, v, x);
  return search_at_quality(*this, x, [&](const State& state) { return 1.0 / state.rho - v; });
}

}  // namespace refeng
