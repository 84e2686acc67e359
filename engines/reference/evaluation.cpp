#include "engines/reference/evaluation.h"

#include <cmath>
#include <limits>

#include "engines/core/root_finding.h"

namespace refeng {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// s = √(1 − T/Tc) below which the saturation curve's densities are not to be
// trusted for their derivatives (Tc − T = 1e-6 Tc).
constexpr double kTrustedS = 1e-3;

// Every quantity but the derivatives and the two-phase sound speed, which the
// evaluation adds from the derivative form.
template <class Num>
Num compute(const Local<Num>& L, Quantity q, const TransportModel& transport) {
  // A pure fluid boils at constant T and p: (∂h/∂T)_p is unbounded.
  if (L.exists && L.two_phase && (q == Quantity::Cp || q == Quantity::CpCv)) {
    return Num(kInfinity);
  }
  auto viscosity = [&](StatePhase phase) {
    const PhaseValues<Num>& f = phase_of(L, phase);
    return transport.viscosity(f.T, f.rho);
  };
  auto conductivity = [&](StatePhase phase) {
    const PhaseValues<Num>& f = phase_of(L, phase);
    return transport.conductivity(f.T, f.rho);
  };
  auto surface_tension = [&] { return transport.surface_tension(L.Ts); };
  return state_quantity(L, q, viscosity, conductivity, surface_tension);
}

// A number with a derivative only along the pressure: the derivatives of the
// saturation curve, d/dp along it.
Dual<2> along_pressure(double value, double slope, const Dual<2>& p) {
  Dual<2> r(value);
  for (int i = 0; i < 2; ++i) r.d[i] = slope * p.d[i];
  return r;
}

}  // namespace

Evaluation::Evaluation(const FluidModel& model, const TransportModel& transport, const State& state)
    : model_(model), transport_(transport) {
  Local<double>& L = values_;
  L.exists = state.exists;
  L.two_phase = state.two_phase;
  L.p = state.p;
  L.quality = state.quality;
  if (state.two_phase) {
    have_saturation_ = true;
    L.saturated = true;
    L.T = L.Ts = state.saturation.T;
    L.liquid = L.saturated_liquid = state.saturation.liquid;
    L.vapour = L.saturated_vapour = state.saturation.vapour;
  } else if (state.exists) {
    L.phase = state.phase;
    L.T = state.phase.T;
  }
}

const Local<double>& Evaluation::values(bool with_saturation) {
  Local<double>& L = values_;
  if (with_saturation && !have_saturation_ && L.exists) {
    have_saturation_ = true;
    Saturation sat;
    L.saturated = model_.saturation_at_state_pressure(L.p, sat);
    if (L.saturated) {
      L.Ts = sat.T;
      L.saturated_liquid = sat.liquid;
      L.saturated_vapour = sat.vapour;
    }
  }
  return L;
}

const Local<Dual<2>>& Evaluation::with_derivatives(Inputs inputs) {
  std::optional<Local<Dual<2>>>& built = derivatives_[static_cast<int>(inputs)];
  if (built) return *built;
  Local<Dual<2>>& D = built.emplace();
  const Local<double>& L = values(true);
  begin_derivatives(L, D);
  if (!L.exists) return D;
  if (L.saturated) {
    // Along the saturation curve: dTs/dp by Clapeyron, and each phase's density
    // from p(Ts, ρ) = p_sat, with every value of the phases from the equation
    // of state.
    const Phase l = model_.phase(L.Ts, L.saturated_liquid.rho);
    const Phase g = model_.phase(L.Ts, L.saturated_vapour.rho);
    const double dTs_dp = L.Ts * (1.0 / g.rho - 1.0 / l.rho) / (g.h - l.h);
    D.Ts = along_pressure(L.Ts, dTs_dp, D.p);
    auto saturated_phase = [&](const Phase& f) {
      const double drho_dp = (1.0 - f.dp_dT * dTs_dp) / f.dp_drho;
      return model_.phase(D.Ts, along_pressure(f.rho, drho_dp, D.p));
    };
    D.saturated_liquid = saturated_phase(l);
    D.saturated_vapour = saturated_phase(g);
    if (L.two_phase) {
      D.liquid = D.saturated_liquid;
      D.vapour = D.saturated_vapour;
      D.T = D.Ts;
    }
  }
  Dual<2> h;
  if (inputs == Inputs::pressure_quality) {
    if (!L.saturated) {
      D.exists = false;
      return D;
    }
    const double x = L.two_phase ? L.quality : compute(L, Quantity::x, transport_);
    D.quality = Dual<2>::variable(x, 1);
    h = lever(D.quality, D.saturated_liquid.h, D.saturated_vapour.h);
  } else {
    h = Dual<2>::variable(compute(L, Quantity::h, transport_), 1);
    if (L.two_phase) D.quality = (h - D.liquid.h) / (D.vapour.h - D.liquid.h);
  }
  if (!L.two_phase) {
    // T and ρ from p and h through the inverse of their Jacobian in (T, ρ).
    Dual<2> T, rho;
    from_pressure_and_enthalpy(L.phase, D.p, h, T, rho);
    D.phase = model_.phase(T, rho);
    D.T = D.phase.T;
  }
  return D;
}

// Homogeneous equilibrium: c² = −v²/(∂v/∂p)_s. In two phases p = p_sat(T),
// so that along an isentrope dp = σ dT, σ = dp_sat/dT, and dv = −c_v2/(T σ)
// dT, where c_v2 = T (∂s/∂T)_v is the mixture's isochoric heat capacity:
// c² = v² T σ² / c_v2. With v = v′ + x (v″ − v′), s = s′ + x (s″ − s′) and
// s″ − s′ = σ (v″ − v′) by Clapeyron,
//   c_v2 = (1 − x) K′ + x K″,  K = c_v + T (σ − (∂p/∂T)_ρ)² / (ρ² (∂p/∂ρ)_T)
// for each saturated phase: a sum of positive terms, where the differences of
// the saturated phases' slopes along the curve, which near the critical point
// cancel to their rounding, do not appear. K′ and K″ have finite limits at
// the critical point, smooth in s = √(1 − T/Tc); closer to it than the
// saturation curve's densities are trusted (s below 1e-3), where (∂p/∂ρ)_T
// of the phases is mostly their error, they are taken from s = 1e-3, 2e-3
// and 3e-3: their mean on the parabola in s through them, their difference
// as s times another. The derivative is along x at constant p,
// where T, σ and the phases stay fixed.
Dual<1> Evaluation::homogeneous_sound_speed() {
  const Local<double>& L = values(true);
  const double T = L.Ts;
  auto term = [&](const Phase& f, double sigma) {
    const double excess = sigma - f.dp_dT;
    if (!(f.dp_drho > 0.0)) return kNaN;
    return f.cv + f.T * excess * excess / (f.rho * f.rho * f.dp_drho);
  };
  // K′ and K″ at a saturation temperature, σ by Clapeyron.
  auto terms_at = [&](double T_at, double& K_liquid, double& K_vapour) {
    Saturation sat;
    K_liquid = K_vapour = kNaN;
    if (!model_.saturation_at_T(T_at, sat)) return;
    const Phase l = model_.phase(T_at, sat.liquid.rho), g = model_.phase(T_at, sat.vapour.rho);
    const double sigma = (g.h - l.h) / (T_at * (1.0 / g.rho - 1.0 / l.rho));
    K_liquid = term(l, sigma);
    K_vapour = term(g, sigma);
  };
  const double T_c = model_.T_critical(), s = std::sqrt(std::fmax(T_c - T, 0.0) / T_c);
  double K_liquid = kNaN, K_vapour = kNaN;
  if (s >= kTrustedS) {
    const Phase l = model_.phase(T, L.liquid.rho), g = model_.phase(T, L.vapour.rho);
    const double sigma = (g.h - l.h) / (T * (1.0 / g.rho - 1.0 / l.rho));
    K_liquid = term(l, sigma);
    K_vapour = term(g, sigma);
  } else {
    // Lagrange's weights at u = s / 1e-3 for the nodes u = 1, 2, 3.
    const double u = s / kTrustedS;
    const double weight[3] = {0.5 * (u - 2.0) * (u - 3.0), -(u - 1.0) * (u - 3.0),
                              0.5 * (u - 1.0) * (u - 2.0)};
    // Their mean on it, and their difference, which vanishes at s = 0, as s
    // times a parabola: the phases meet at the critical point.
    double mean = 0.0, difference = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double s_node = (k + 1) * kTrustedS;
      double K_l = 0.0, K_v = 0.0;
      terms_at(T_c * (1.0 - s_node * s_node), K_l, K_v);
      mean += weight[k] * 0.5 * (K_l + K_v);
      difference += weight[k] * (K_v - K_l) / s_node;
    }
    K_liquid = mean - 0.5 * s * difference;
    K_vapour = mean + 0.5 * s * difference;
  }
  const double vl = 1.0 / L.liquid.rho, vv = 1.0 / L.vapour.rho;
  const double sigma = (L.vapour.h - L.liquid.h) / (T * (vv - vl));
  const Dual<1> x = Dual<1>::variable(L.quality, 0);
  const Dual<1> v = lever(x, Dual<1>(vl), Dual<1>(vv));
  const Dual<1> cv2 = lever(x, Dual<1>(K_liquid), Dual<1>(K_vapour));
  return sigma * v * sqrt(T / cv2);
}

double Evaluation::value(Quantity q) {
  const Local<double>& L = values(needs_saturation(q));
  switch (q) {
    case Quantity::hp: return d_dp(Quantity::h);
    case Quantity::hx: return d_dx(Quantity::h);
    case Quantity::vp: return d_dp(Quantity::v);
    case Quantity::vx: return d_dx(Quantity::v);
    case Quantity::rhop_x: return d_dp(Quantity::rho);
    case Quantity::rhox_p: return d_dx(Quantity::rho);
    case Quantity::rhop_h: return d_dp_at_h(Quantity::rho);
    case Quantity::rhoh_p: return d_dh_at_p(Quantity::rho);
    case Quantity::c:
    case Quantity::n_is:
      if (L.exists && L.two_phase) {
        const Dual<1> c = homogeneous_sound_speed();
        return q == Quantity::c
                   ? c.v
                   : c.v * c.v / (L.p * lever(L.quality, 1.0 / L.liquid.rho, 1.0 / L.vapour.rho));
      }
      break;
    default: break;
  }
  return compute(L, q, transport_);
}

double Evaluation::derivative(Quantity q, Inputs inputs, int index) {
  const Local<Dual<2>>& D = with_derivatives(inputs);
  if (!D.exists) return kNaN;
  const bool two = D.two_phase;
  const bool by_quality = inputs == Inputs::pressure_quality && index == 1;
  const bool by_pressure = inputs == Inputs::pressure_quality && index == 0;
  // hx = h″ − h′ and hp = h′_p + x (h″ − h′)_p at every state, and in the
  // two-phase region vx = v″ − v′ and vp = v′_p + x (v″ − v′)_p: their
  // derivatives that need only the saturation curve's slopes.
  const double dvlv_dp = (1.0 / D.saturated_vapour.rho - 1.0 / D.saturated_liquid.rho).d[0];
  switch (q) {
    case Quantity::hx:
    case Quantity::hp: return enthalpy_slope_derivative(D, q, by_pressure, by_quality);
    case Quantity::vx:
      if (!two) return kNaN;
      return by_quality ? 0.0 : by_pressure ? dvlv_dp : kNaN;
    case Quantity::vp: return two && by_quality ? dvlv_dp : kNaN;
    // Other second derivatives, and those of quantities that diverge in the
    // two-phase region, are not modelled.
    case Quantity::rhop_h:
    case Quantity::rhoh_p:
    case Quantity::rhop_x:
    case Quantity::rhox_p: return kNaN;
    case Quantity::Cp:
    case Quantity::CpCv:
      if (two) return kNaN;
      break;
    case Quantity::c:
    case Quantity::n_is:
      if (!two) break;
      if (!by_quality) return kNaN;
      {
        // n_is = c²/(p v), along x at constant p.
        const Dual<1> c = homogeneous_sound_speed();
        const Local<double>& L = values(true);
        const double v = lever(L.quality, 1.0 / L.liquid.rho, 1.0 / L.vapour.rho);
        const double dv_dx = 1.0 / L.vapour.rho - 1.0 / L.liquid.rho;
        if (q == Quantity::c) return c.d[0];
        return (2.0 * c.v * c.d[0] * v - c.v * c.v * dv_dx) / (L.p * v * v);
      }
    default: break;
  }
  return compute(D, q, transport_).d[index];
}

}  // namespace refeng
