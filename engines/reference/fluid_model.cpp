#include "engines/reference/fluid_model.h"

#include <algorithm>
#include <cmath>

#include "engines/core/pressure_search.h"
#include "engines/core/root_finding.h"

namespace refeng {
namespace {

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// The rounding of the lever rule's values: a saturated phase's own value, as
// the lever rule rounds it, is that phase. A volume is rounded to its own
// magnitude (the dilute vapour's volume, many decades above the liquid's, says
// nothing about the rounding of a liquid's), and to the accuracy of the
// saturation curve's densities, whose series hold ln ρ to 1e-14: a liquid's
// p(T, ρ) moves by its bulk modulus times that, far more than the rounding of
// p, so that a liquid found that close to ρ′ is the saturated liquid.
// The values of h and s, sums of series terms several times their size, are
// rounded to some 16 ulps of the larger: 64 are taken.
double rounding_of(double y_liquid, double y_vapour) {
  return 64.0 * std::numeric_limits<double>::epsilon() *
         std::fmax(std::fabs(y_liquid), std::fabs(y_vapour));
}
constexpr double kVolumeRounding = 1e-14;

// Whether the saturated phases' values admit `value`, and its quality: 0 or 1
// within the rounding of a phase's own value. (At the triple point a liquid's
// h a rounding above h′ would otherwise be a two-phase state of x ~ 1e-16,
// whose v, with v″ some 1e8 times v′, lies 1e-8 above v′.)
bool admits(double value, double y_liquid, double y_vapour) {
  const double rounding = rounding_of(y_liquid, y_vapour);
  return value >= y_liquid - rounding && value <= y_vapour + rounding;
}
bool admits_volume(double v, double v_liquid, double v_vapour) {
  return v >= v_liquid * (1.0 - kVolumeRounding) && v <= v_vapour * (1.0 + kVolumeRounding);
}
double lever_quality(double value, double y_liquid, double y_vapour) {
  const double rounding = rounding_of(y_liquid, y_vapour);
  if (value <= y_liquid + rounding) return 0.0;
  if (value >= y_vapour - rounding) return 1.0;
  return (value - y_liquid) / (y_vapour - y_liquid);
}
double volume_quality(double v, double v_liquid, double v_vapour) {
  if (v <= v_liquid * (1.0 + kVolumeRounding)) return 0.0;
  if (v >= v_vapour * (1.0 - kVolumeRounding)) return 1.0;
  return (v - v_liquid) / (v_vapour - v_liquid);
}

}  // namespace

FluidModel::FluidModel(const FluidTable& fluid)
    : fluid_(fluid),
      eos_(fluid.eos),
      saturation_(eos_, fluid),
      gas_constant_(fluid.eos.R / fluid.eos.M),
      molar_density_to_delta_(1.0 / (fluid.eos.M * fluid.eos.rho_reducing)),
      T_min_(fluid.eos.T_min),
      // A range that ends short of the critical temperature (R236ea's, 412 K
      // for Tc = 412.44 K) would leave the top of the saturation curve, and
      // the saturation temperature of every state at those pressures, outside
      // it: the range reaches Tc, which the equation itself fixes.
      T_max_(std::fmax(fluid.eos.T_max, saturation_.critical().T)),
      p_max_(fluid.eos.p_max),
      p_triple_(kNaN),
      rho_cap_(kNaN),
      saturated_(saturation_, [this](double T, double rho) { return phase(T, rho); }) {
  SaturationPoint lowest{};
  if (saturation_.at_T(saturation_.T_min(), lowest)) {
    p_triple_ = lowest.p;
    // No liquid of the equation's range is denser than half again the triple liquid.
    rho_cap_ = 1.5 * lowest.rho_liquid;
  }
  find_lever_turns();
  find_bounds();
}

// h and s rise with T at fixed p, and s falls with p at fixed T: their
// extremes over the range lie on its coldest and hottest isotherms, as does
// the extreme density; sampled along both, with the saturated liquid at the
// triple point, and widened by a margin.
void FluidModel::find_bounds() {
  double h[2] = {kInfinity, -kInfinity}, s[2] = {kInfinity, -kInfinity},
         v[2] = {kInfinity, -kInfinity};
  auto include = [&](double h_state, double s_state, double v_state) {
    h[0] = std::fmin(h[0], h_state), h[1] = std::fmax(h[1], h_state);
    s[0] = std::fmin(s[0], s_state), s[1] = std::fmax(s[1], s_state);
    v[0] = std::fmin(v[0], v_state), v[1] = std::fmax(v[1], v_state);
  };
  Saturation triple;
  if (!saturation_at_T(T_min_, triple)) return;
  include(triple.liquid.h, triple.liquid.s, 1.0 / triple.liquid.rho);
  constexpr int kPoints = 32;
  const double lowest = p_lowest();
  for (double T : {T_min_, T_max_}) {
    for (int i = 0; i < kPoints; ++i) {
      const double p = lowest * std::pow(p_max_ / lowest, i / (kPoints - 1.0));
      const State state = at_pT(std::fmin(p, p_max_), T);
      if (state.exists) include(state.h, state.s, 1.0 / state.rho);
    }
  }
  const double margin_h = 1e-3 * (h[1] - h[0]), margin_s = 1e-3 * (s[1] - s[0]);
  h_bounds_[0] = h[0] - margin_h, h_bounds_[1] = h[1] + margin_h;
  s_bounds_[0] = s[0] - margin_s, s_bounds_[1] = s[1] + margin_s;
  v_bounds_[0] = v[0] / 1.01, v_bounds_[1] = v[1] * 1.01;
}

Phase FluidModel::phase(double T, double rho) const {
  if (!(T > 0.0 && rho > 0.0 && finite(T, rho))) {
    Phase none{};
    none.p = none.h = none.s = kNaN;
    return none;
  }
  const ReducedState<double> reduced{eos_.table().T_reducing / T, rho * molar_density_to_delta_};
  Phase f = phase_values(T, rho, reduced,
                         as_values(eos_.ideal(reduced.tau, reduced.delta, 2),
                                   eos_.residual(reduced.tau, reduced.delta, 2)),
                         gas_constant_);
  // cp = cv + T (∂p/∂T)²/(ρ² (∂p/∂ρ)) grows without bound towards the critical
  // point, where (∂p/∂ρ)_T = 0 and its rounding decides the sign: there cp is
  // its limit, +∞, not ±1e18.
  if (!(f.dp_drho > 0.0)) f.cp = std::numeric_limits<double>::infinity();
  return f;
}

void FluidModel::fill_saturation(const SaturationPoint& point, Saturation& out) const {
  out.T = point.T;
  out.p = point.p;
  if (saturated_.at(point, out.liquid, out.vapour)) return;
  out.liquid = phase(point.T, point.rho_liquid);
  out.vapour = phase(point.T, point.rho_vapour);
  // So close to the critical point that (∂p/∂ρ)_T/(RT) of a saturated phase
  // is below 1e-12 (within about 1e-13 Tc of Tc), its rounding (1e-15 of its
  // terms) is 1e-3 of it or more, and cp is its limit, +∞, rather than a
  // number of 1e17 that rounding made.
  for (Phase* f : {&out.liquid, &out.vapour}) {
    if (!(f->dp_drho > 1e-12 * gas_constant_ * point.T)) f->cp = kInfinity;
  }
}

bool FluidModel::saturation_point_at_T(double T, SaturationPoint& out) const {
  return T < T_critical() && saturation_.at_T(T, out) && out.rho_liquid > out.rho_vapour;
}

bool FluidModel::saturation_point_at_p(double p, SaturationPoint& out) const {
  return p < p_critical() && saturation_.at_p(p, out) && out.rho_liquid > out.rho_vapour;
}

bool FluidModel::saturation_at_T(double T, Saturation& out) const {
  SaturationPoint point{};
  if (!saturation_point_at_T(T, point)) return false;
  fill_saturation(point, out);
  return true;
}

bool FluidModel::saturation_at_p(double p, Saturation& out) const {
  SaturationPoint point{};
  if (!saturation_point_at_p(p, point)) return false;
  fill_saturation(point, out);
  return true;
}

bool FluidModel::saturation_at_state_pressure(double p, Saturation& out) const {
  // The rounding of a state's pressure from the equation of state against the
  // curve's own at the triple point: a liquid's pressure at the triple point's
  // T and ρ′ moves by 1e-5 of a low triple-point pressure for a rounding of ρ′
  // (x then moves by far less than its own rounding).
  constexpr double rounding = 1e-5;
  if (p < p_triple_ && p >= p_triple_ * (1.0 - rounding)) p = p_triple_;
  return saturation_at_p(p, out);
}

double FluidModel::density(double p, double T, Side side) const {
  if (!in_range_p(p) || !in_range_T(T)) return kNaN;
  // Bounds on either side of the root, where the sign of p(ρ) − p is known
  // without evaluating it: below at vanishing density, above at the densest
  // liquid, and the saturated phases between them.
  double lo = rho_cap_ * 1e-15, hi = rho_cap_, f_lo = -p, f_hi = 1.0;
  double start = p / (gas_constant_ * T);
  SaturationPoint sat{};
  if (T < T_critical() && saturation_.at_T(T, sat)) {
    const bool liquid = side == Side::liquid || (side == Side::any && p > sat.p);
    // At the saturation pressure, within its rounding: the saturated phase.
    if (side != Side::any && std::fabs(p - sat.p) <= 1e-13 * p) {
      return liquid ? sat.rho_liquid : sat.rho_vapour;
    }
    if (liquid) {
      lo = sat.rho_liquid;
      f_lo = sat.p - p;
      start = sat.rho_liquid;
    } else {
      hi = sat.rho_vapour;
      f_hi = sat.p - p;
      // The compressibility falls from 1 about linearly in p to its value in
      // the saturated vapour (the second virial coefficient's share).
      const double Z_saturated = sat.p / (sat.rho_vapour * gas_constant_ * T);
      start = std::min(start / (1.0 - (1.0 - Z_saturated) * p / sat.p), sat.rho_vapour);
    }
  } else if (start > rho_critical()) {
    start = 2.0 * rho_critical();
  }
  // p and (∂p/∂ρ)_T need the residual part's δ-derivatives alone.
  HelmholtzEnergy::Isotherm isotherm;
  eos_.along_isotherm(eos_.table().T_reducing / T, isotherm);
  const double RT = gas_constant_ * T;
  auto pressure = [&](double rho, double& value, double& slope) {
    const double delta = rho * molar_density_to_delta_;
    const HelmholtzDerivatives r = eos_.residual_in_delta(isotherm, delta);
    value = rho * RT * (1.0 + delta * r.a_d) - p;
    slope = RT * (1.0 + delta * (2.0 * r.a_d + delta * r.a_dd));
    return std::isfinite(value);
  };
  if (f_lo == 0.0) return lo;
  if (f_hi == 0.0) return hi;
  if (hi != rho_cap_) return newton_in_bracket(pressure, lo, f_lo, hi, f_hi, start);
  // The densest liquid's bound is an assumption of the sign there, which
  // fails at the highest pressures of some ranges (nitrogen's 2.2 GPa
  // compresses the liquid beyond it) and on hot isotherms of some equations,
  // which turn back far beyond their range (p there falls below zero). A
  // solve on a false bracket ends at its top or on a falling branch: the
  // slope at the root tells, and only then is the bound evaluated.
  double slope_at_root = kNaN;
  auto tracked = [&](double rho, double& value, double& slope) {
    const bool evaluated = pressure(rho, value, slope);
    slope_at_root = slope;
    return evaluated;
  };
  const double rho = newton_in_bracket(tracked, lo, f_lo, hi, f_hi, start);
  if (rho < hi * (1.0 - 1e-9) && slope_at_root > 0.0) return rho;
  double value = 0.0, slope = 0.0;
  // Where the equation cannot be evaluated at the bound, nothing better is known.
  if (!pressure(hi, value, slope)) return rho;
  if (!(value > 0.0) && slope > 0.0) {
    // Still rising: the root lies denser.
    for (int k = 0; k < 8 && value < 0.0 && slope > 0.0; ++k) {
      lo = hi, f_lo = value;
      hi *= 1.25;
      if (!pressure(hi, value, slope)) return kNaN;
    }
  } else {
    // Turned back, or a root on a falling branch: the first crossing on a
    // ladder up from the bottom, the stable state's.
    constexpr int kRungs = 32;
    const double bottom = lo;
    value = f_lo;
    for (int k = 1; k <= kRungs && !(value > 0.0); ++k) {
      hi = bottom + (rho_cap_ - bottom) * k / kRungs;
      if (!pressure(hi, value, slope)) return kNaN;
      if (!(value > 0.0)) lo = hi, f_lo = value;
    }
  }
  if (!(value > 0.0)) return kNaN;
  return newton_in_bracket(pressure, lo, f_lo, hi, value, std::clamp(start, lo, hi));
}

State FluidModel::single(const Phase& found, double p) const {
  State state;
  // The range is the inputs' to keep; a found state may round across its edge
  // (by up to 1e-10 of T: a liquid's T from p and h is found to some 1e-12),
  // and is then taken at the edge, at its density. One further beyond is
  // outside the range: taken at the edge, its h would move by cv times the
  // distance, and x with it by more than x's accuracy (1e-9 of T moves a
  // liquid's x at Tlow by 1e-9).
  constexpr double slack = 1.0 + 1e-9, T_slack = 1.0 + 1e-10;
  const bool in_range = found.T * T_slack >= T_min_ && found.T <= T_max_ * T_slack;
  const bool at_edge = in_range && !in_range_T(found.T);
  const Phase f = at_edge ? phase(std::clamp(found.T, T_min_, T_max_), found.rho) : found;
  // Every value of the state must be there (an absurdly dilute gas has no cv).
  state.exists = in_range && finite(f.p, f.h) && finite(f.s, f.cv) && finite(f.w, f.dp_dT) &&
                 !std::isnan(f.cp) && f.p > 0.0 && f.p <= p_max_ * slack;
  state.T = f.T;
  state.p = std::isnan(p) ? f.p : p;
  // A pressure within the rounding of pc, where the saturation curve has
  // only the critical point, is pc: the state has no quality there.
  SaturationPoint point{};
  if (state.p < p_critical() && state.p > p_critical() * (1.0 - 1e-12) &&
      !saturation_point_at_p(state.p, point)) {
    state.p = p_critical();
  }
  state.rho = f.rho;
  state.h = f.h;
  state.s = f.s;
  state.phase = f;
  return state;
}

State FluidModel::two_phase(const Saturation& sat, double quality) const {
  State state;
  state.exists = true;
  state.two_phase = true;
  state.quality = quality;
  state.T = sat.T;
  state.p = sat.p;
  state.rho =
      1.0 / (1.0 / sat.liquid.rho + quality * (1.0 / sat.vapour.rho - 1.0 / sat.liquid.rho));
  state.h = sat.liquid.h + quality * (sat.vapour.h - sat.liquid.h);
  state.s = sat.liquid.s + quality * (sat.vapour.s - sat.liquid.s);
  state.saturation = sat;
  return state;
}

State FluidModel::at_pT(double p, double T, Side side) const {
  const double rho = density(p, T, side);
  return std::isnan(rho) ? State{} : single(phase(T, rho), p);
}

State FluidModel::single_phase_at_p(double p, double value, Target target, Side side,
                                    double T_saturation, double rho_saturated,
                                    double T_start) const {
  auto residual = [&](const Phase& f, double& y, double& y_T, double& y_rho) {
    y = target == Target::enthalpy ? f.h : f.s;
    y_T = target == Target::enthalpy ? dh_dT(f) : ds_dT(f);
    y_rho = target == Target::enthalpy ? dh_drho(f) : ds_drho(f);
  };
  // The state must lie on its side of the saturation temperature at p, and be
  // mechanically stable: (∂p/∂ρ)_T > 0, or zero to its rounding (1e-15 of
  // its terms, which are of the order of RT) at the critical point, where a
  // state a rounding from it has (∂p/∂ρ)_T of either sign.
  const double dp_drho_rounding = 1e-12 * gas_constant_ * T_critical();
  auto acceptable = [&](const Phase& f) {
    if (!(f.dp_drho > -dp_drho_rounding)) return false;
    if (std::isnan(T_saturation)) {
      // Below the lowest saturation pressure only the vapour is stable: Newton
      // may end on a superheated liquid of the same p and h (or s) instead.
      if (side != Side::vapour) return true;
      const double rho_vapour = density(p, f.T, Side::vapour);
      return std::fabs(f.rho - rho_vapour) <= 1e-6 * rho_vapour;
    }
    // Its side by T, or, near the critical point, where a state's T may lie
    // a rounding on the other side of the saturation's, by its density (the
    // stable states of a side are those beyond its saturated phase's).
    return side == Side::liquid ? f.T <= T_saturation || f.rho >= rho_saturated
                                : f.T >= T_saturation || f.rho <= rho_saturated;
  };
  // Newton in (T, ρ) on p and h (or s), with steps held to a fraction of T and
  // ρ. A liquid starts on the isobar, which keeps Newton from the roots of the
  // unstable region; a vapour from its saturated density scaled as a gas.
  double T = T_start;
  double rho = side == Side::vapour && !std::isnan(rho_saturated)
                   ? rho_saturated * T_saturation / T_start
                   : density(p, T_start, side);
  double previous_step = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 40 && finite(T, rho); ++i) {
    const Phase f = phase(T, rho);
    double y = 0.0, y_T = 0.0, y_rho = 0.0;
    residual(f, y, y_T, y_rho);
    const double F1 = f.p - p, F2 = y - value;
    const double det = f.dp_dT * y_rho - f.dp_drho * y_T;
    double dT = (-F1 * y_rho + f.dp_drho * F2) / det;
    double drho = (-f.dp_dT * F2 + y_T * F1) / det;
    const double scale = std::min({1.0, 0.1 * T / std::fabs(dT), 0.2 * rho / std::fabs(drho)});
    if (!(scale > 0.0)) break;
    T += scale * dT;
    rho += scale * drho;
    // Heading out of the equation's range, where a state with no solution
    // would spend every step: the fallback decides from the range's ends.
    if (!(T > 0.9 * T_min_ && T < 1.1 * T_max_ && rho > 0.0)) break;
    const double step = std::fmax(std::fabs(dT) / T, std::fabs(drho) / rho);
    const bool converged =
        step <= kRelativeTolerance || (step <= kQuadraticStep && step <= 1e-3 * previous_step);
    previous_step = scale == 1.0 ? step : std::numeric_limits<double>::infinity();
    if (scale == 1.0 && converged) {
      const Phase found = phase(T, rho);
      if (acceptable(found)) return single(found, p);
      break;
    }
  }
  // Fallback: along the isobar, h and s rise with T; solve in T with ρ(p, T).
  double T_lo = T_min_, T_hi = T_max_;
  if (!std::isnan(T_saturation)) (side == Side::liquid ? T_hi : T_lo) = T_saturation;
  auto along_isobar = [&](double T_now, double& y, double& slope) {
    const Phase f = phase(T_now, density(p, T_now, side));
    y = (target == Target::enthalpy ? f.h : f.s) - value;
    slope = target == Target::enthalpy ? f.cp : f.cp / T_now;
    return std::isfinite(y) && std::isfinite(slope);
  };
  double y_lo = 0.0, y_hi = 0.0, slope_lo = 0.0, slope_hi = 0.0;
  if (!along_isobar(T_lo, y_lo, slope_lo) || !along_isobar(T_hi, y_hi, slope_hi)) return State{};
  // A root within 1e-9 of T beyond an end of the range is at that end, if
  // the end's value is the value asked for to its rounding: near the critical
  // point cp grows without bound, and 1e-9 of T is a large step of h.
  const double value_rounding =
      64.0 * std::numeric_limits<double>::epsilon() *
      (std::fabs(value) + gas_constant_ * (target == Target::enthalpy ? T_critical() : 1.0));
  auto at_end = [&](double T_end, double y, double slope) {
    return std::fabs(y) <= std::fmin(1e-9 * T_end * std::fabs(slope), value_rounding);
  };
  if (y_lo > 0.0 && at_end(T_lo, y_lo, slope_lo)) return at_pT(p, T_lo, side);
  if (y_hi < 0.0 && at_end(T_hi, y_hi, slope_hi)) return at_pT(p, T_hi, side);
  const double T_found =
      newton_in_bracket(along_isobar, T_lo, y_lo, T_hi, y_hi, std::clamp(T_start, T_lo, T_hi));
  if (std::isnan(T_found)) return State{};
  // Close to the critical point h (or s) may step by more than its accuracy
  // from one T to the next double: the state found is the one asked for only
  // if it has the value, to 1e-9 of its scale.
  const State found = at_pT(p, T_found, side);
  const double y = target == Target::enthalpy ? found.h : found.s;
  const double value_scale =
      std::fabs(value) + gas_constant_ * (target == Target::enthalpy ? T_critical() : 1.0);
  return std::fabs(y - value) <= 1e-9 * value_scale ? found : State{};
}

State FluidModel::at_p_and(double p, double value, Target target) const {
  const bool in_range = target == Target::enthalpy ? in_range_h(value) : in_range_s(value);
  if (!in_range_p(p) || !in_range) return State{};
  Saturation sat;
  if (p < p_critical() && saturation_at_p(p, sat)) {
    const double y_liquid = target == Target::enthalpy ? sat.liquid.h : sat.liquid.s;
    const double y_vapour = target == Target::enthalpy ? sat.vapour.h : sat.vapour.s;
    if (admits(value, y_liquid, y_vapour))
      return two_phase(sat, lever_quality(value, y_liquid, y_vapour));
    // Start a first-order step from the saturated phase on the state's side.
    const bool liquid = value < y_liquid;
    const Phase& edge = liquid ? sat.liquid : sat.vapour;
    const double dy_dT = target == Target::enthalpy ? edge.cp : edge.cp / edge.T;
    const double T_start = edge.T + (value - (liquid ? y_liquid : y_vapour)) / dy_dT;
    return single_phase_at_p(p, value, target, liquid ? Side::liquid : Side::vapour, sat.T,
                             edge.rho, std::clamp(T_start, T_min_, T_max_));
  }
  // Above the critical pressure, or below the triple point: one phase.
  const Side side = p < p_critical() ? Side::vapour : Side::any;
  return single_phase_at_p(p, value, target, side, kNaN, kNaN, T_critical());
}

State FluidModel::at_ph(double p, double h) const { return at_p_and(p, h, Target::enthalpy); }
State FluidModel::at_ps(double p, double s) const { return at_p_and(p, s, Target::entropy); }

State FluidModel::at_pv(double p, double v) const {
  if (!in_range_p(p) || !in_range_v(v)) return State{};
  const double rho = 1.0 / v;
  Saturation sat;
  if (p < p_critical() && saturation_at_p(p, sat) &&
      admits_volume(v, 1.0 / sat.liquid.rho, 1.0 / sat.vapour.rho)) {
    return two_phase(sat, volume_quality(v, 1.0 / sat.liquid.rho, 1.0 / sat.vapour.rho));
  }
  // At fixed density the pressure rises with T, from where the isochore
  // leaves the saturation curve.
  auto isochore = [&](double T, double& value, double& slope) {
    const Phase f = phase(T, rho);
    value = f.p - p;
    slope = f.dp_dT;
    return std::isfinite(value);
  };
  const double T_lo = dome_temperature(rho);
  double lo = 0.0, hi = 0.0, slope = 0.0;
  if (!isochore(T_lo, lo, slope) || !isochore(T_max_, hi, slope)) return State{};
  // A state at T_min or T_max, found from its own p and v, may miss it by the
  // rounding (a liquid's p moves by 1e-13 of itself for a rounding of ρ).
  if (lo > 0.0 && lo <= 1e-9 * p) return single(phase(T_lo, rho), p);
  if (hi < 0.0 && hi >= -1e-9 * p) return single(phase(T_max_, rho), p);
  const double T = newton_in_bracket(isochore, T_lo, lo, T_max_, hi, 0.5 * (T_lo + T_max_));
  if (std::isnan(T)) return State{};
  return single(phase(T, rho), p);
}

double FluidModel::dome_temperature(double rho) const {
  SaturationPoint lowest{};
  if (!saturation_.at_T(T_min_, lowest) || rho >= lowest.rho_liquid || rho <= lowest.rho_vapour) {
    return T_min_;
  }
  const bool liquid = rho > rho_critical();
  auto mismatch = [&](double T) {
    SaturationPoint point{};
    if (!saturation_.at_T(T, point)) return kNaN;
    return (liquid ? point.rho_liquid : point.rho_vapour) - rho;
  };
  const double T_c = T_critical();
  const double T = regula_falsi(mismatch, T_min_, mismatch(T_min_), T_c, rho_critical() - rho);
  return std::isnan(T) ? T_min_ : T;
}

template <class Residual>
State FluidModel::at_isotherm(double T, double value, Residual residual) const {
  if (!in_range_T(T) || !std::isfinite(value)) return State{};
  Saturation sat;
  double rho_lo = rho_cap_ * 1e-15, rho_hi = density(p_max_, T, Side::any);
  if (T < T_critical() && saturation_at_T(T, sat)) {
    // Where the saturated phases admit the value, the state is two-phase; a
    // value beyond a saturated phase's by a rounding is that phase (in the
    // dilute vapour h hardly depends on ρ: a rounding of h is a large step of p).
    double y_liquid = 0.0, y_vapour = 0.0, slope = 0.0;
    residual(sat.liquid, y_liquid, slope);
    residual(sat.vapour, y_vapour, slope);
    if (admits(value, y_liquid, y_vapour))
      return two_phase(sat, lever_quality(value, y_liquid, y_vapour));
    if (value < y_liquid) {
      rho_lo = sat.liquid.rho;
    } else {
      rho_hi = sat.vapour.rho;
    }
  }
  auto along = [&](double rho, double& y, double& slope) {
    if (!residual(phase(T, rho), y, slope)) return false;
    y -= value;
    return std::isfinite(y);
  };
  double y_lo = 0.0, y_hi = 0.0, slope_lo = 0.0, slope_hi = 0.0;
  if (!along(rho_lo, y_lo, slope_lo) || !along(rho_hi, y_hi, slope_hi)) return State{};
  if ((y_lo < 0.0) == (y_hi < 0.0) && (slope_lo < 0.0) != (slope_hi < 0.0)) {
    // h along an isotherm falls, then rises again beyond the Joule–Thomson
    // inversion: the root of lower density lies before the turn.
    auto slope_at = [&](double rho) {
      double y = 0.0, slope = 0.0;
      return along(rho, y, slope) ? slope : kNaN;
    };
    const double turn = regula_falsi(slope_at, rho_lo, slope_lo, rho_hi, slope_hi);
    double y_turn = 0.0, slope_turn = 0.0;
    if (std::isnan(turn) || !along(turn, y_turn, slope_turn)) return State{};
    rho_hi = turn;
    y_hi = y_turn;
  }
  const double rho =
      newton_in_bracket(along, rho_lo, y_lo, rho_hi, y_hi, std::sqrt(rho_lo * rho_hi));
  return std::isnan(rho) ? State{} : single(phase(T, rho));
}

State FluidModel::at_Th(double T, double h) const {
  if (!in_range_h(h)) return State{};
  return at_isotherm(T, h, [](const Phase& f, double& y, double& slope) {
    y = f.h;
    slope = dh_drho(f);
    return std::isfinite(y);
  });
}

State FluidModel::at_Ts(double T, double s) const {
  if (!in_range_s(s)) return State{};
  return at_isotherm(T, s, [](const Phase& f, double& y, double& slope) {
    y = f.s;
    slope = ds_drho(f);
    return std::isfinite(y);
  });
}

State FluidModel::at_Tv(double T, double v) const {
  if (!in_range_T(T) || !in_range_v(v)) return State{};
  const double rho = 1.0 / v;
  Saturation sat;
  if (T < T_critical() && saturation_at_T(T, sat) &&
      admits_volume(v, 1.0 / sat.liquid.rho, 1.0 / sat.vapour.rho)) {
    return two_phase(sat, volume_quality(v, 1.0 / sat.liquid.rho, 1.0 / sat.vapour.rho));
  }
  return single(phase(T, rho));
}

double FluidModel::quality(const State& state) const {
  if (!state.exists) return kNaN;
  if (state.two_phase) return state.quality;
  Saturation sat;
  if (!saturation_at_state_pressure(state.p, sat)) return kNaN;
  return (state.h - sat.liquid.h) / (sat.vapour.h - sat.liquid.h);
}

State FluidModel::at_px(double p, double x) const {
  Saturation sat;
  if (!in_range_p(p) || !std::isfinite(x) || !saturation_at_state_pressure(p, sat)) {
    return State{};
  }
  if (x >= 0.0 && x <= 1.0) return two_phase(sat, x);
  const double h = sat.liquid.h + x * (sat.vapour.h - sat.liquid.h);
  if (!in_range_h(h)) return State{};
  const bool liquid = x < 0.0;
  const Phase& edge = liquid ? sat.liquid : sat.vapour;
  const double T_start = std::clamp(edge.T + (h - edge.h) / edge.cp, T_min_, T_max_);
  return single_phase_at_p(p, h, Target::enthalpy, liquid ? Side::liquid : Side::vapour, sat.T,
                           edge.rho, T_start);
}

State FluidModel::at_Tx(double T, double x) const {
  Saturation sat;
  if (!in_range_T(T) || !std::isfinite(x) || !(T < T_critical()) || !saturation_at_T(T, sat)) {
    return State{};
  }
  if (x >= 0.0 && x <= 1.0) return two_phase(sat, x);
  // Beyond the dome: the pressure at which the state at T has quality x. The
  // quality falls with pressure along the isotherm on either side.
  const bool liquid = x < 0.0;
  auto mismatch = [&](double p) {
    return quality(at_pT(p, T, liquid ? Side::liquid : Side::vapour)) - x;
  };
  // A vapour at the triple point's pressure may have its pressure a rounding
  // below it: the search starts just below.
  // The compressed liquid's quality falls without bound towards pc, where
  // h″ − h′ vanishes; closer to the critical point than Tc − T = 1e-6 Tc the
  // saturation solves settle to about 1e-4 only, so that h″ − h′ there is
  // their rounding and a quality that needs it is no state's: the liquid
  // side is searched up to that pressure only.
  Saturation trusted;
  if (liquid && !saturation_at_T(T_critical() * (1.0 - 1e-6), trusted)) return State{};
  const double lo = liquid ? sat.p : p_triple_ * (1.0 - 1e-6), hi = liquid ? trusted.p : sat.p;
  const double p = first_root_on_log_grid(mismatch, lo * (1.0 + 1e-12), hi * (1.0 - 1e-12), 12);
  return std::isnan(p) ? State{} : at_pT(p, T, liquid ? Side::liquid : Side::vapour);
}

namespace {

// States given by two quantities without p or T: the pressure at which the
// flash at p and the first input gives the second (engines/core/pressure_search.h).
// `mismatch(state, g, slope)` sets g, dimensionless and falling with p, and
// its slope in ln p where the state gives it.
template <class Flash, class Mismatch>
State search_pressure(const FluidModel& model, Flash&& flash, Mismatch&& mismatch) {
  // First Newton's method in ln p within the bracket that the range's ends
  // and the triple and critical pressures give; where that ends on no state
  // within 1e-13 of both inputs, or on none, the grid.
  SolveEnd end = SolveEnd::iteration_cap;
  const State state = newton_in_ln_p<State>(
      flash, mismatch, {model.p_lowest(), model.p_triple(), model.p_critical(), model.p_max()},
      1e-13, end);
  if (end == SolveEnd::converged || end == SolveEnd::no_root) return state;
  auto on_grid = [&](double p) {
    const State at = flash(p);
    double g = 0.0, slope = 0.0;
    return at.exists && mismatch(at, g, slope) ? g : kNaN;
  };
  // The one root, from the triple point up where most states lie (the
  // two-phase region begins there, an edge a grid would have to bisect for),
  // then below it, where only vapours are.
  const double p_triple = model.p_triple(), lowest = model.p_lowest();
  double p = first_root_on_log_grid(on_grid, p_triple, model.p_max(), 12);
  if (std::isnan(p) && lowest < p_triple) p = first_root_on_log_grid(on_grid, lowest, p_triple, 8);
  return std::isnan(p) ? State{} : flash(p);
}

// s at fixed h, in units of R: its slope in ln p is −pv/(RT) (T ds = dh − v dp,
// in one phase and in two).
auto entropy_mismatch(double s, double R) {
  return [s, R](const State& state, double& g, double& slope) {
    g = (state.s - s) / R;
    slope = -state.p / (state.rho * R * state.T);
    return true;
  };
}
// ln v, its slope by secants.
auto volume_mismatch(double v) {
  return [v](const State& state, double& g, double& slope) {
    g = std::log(1.0 / (state.rho * v));
    slope = kNaN;
    return true;
  };
}

}  // namespace

State FluidModel::at_hs(double h, double s) const {
  if (!in_range_h(h) || !in_range_s(s)) return State{};
  return search_pressure(
      *this, [&](double p) { return at_ph(p, h); }, entropy_mismatch(s, gas_constant()));
}

State FluidModel::at_hv(double h, double v) const {
  if (!in_range_h(h) || !in_range_v(v)) return State{};
  return search_pressure(
      *this, [&](double p) { return at_ph(p, h); }, volume_mismatch(v));
}

State FluidModel::at_vs(double v, double s) const {
  if (!in_range_v(v) || !in_range_s(s)) return State{};
  return search_pressure(
      *this, [&](double p) { return at_ps(p, s); }, volume_mismatch(v));
}

}  // namespace refeng
