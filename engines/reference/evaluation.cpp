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
  if (!L.exists) return not_a_number<Num>();
  const bool two = L.two_phase;
  const PhaseValues<Num>& f = L.phase;
  const PhaseValues<Num>& l = L.liquid;
  const PhaseValues<Num>& g = L.vapour;
  auto rho = [&] { return two ? 1.0 / lever(L.quality, 1.0 / l.rho, 1.0 / g.rho) : f.rho; };
  auto T = [&] { return two ? L.Ts : f.T; };
  auto saturated = [&](const Num& value) { return L.saturated ? value : not_a_number<Num>(); };
  auto single = [&](const Num& value) { return two ? not_a_number<Num>() : value; };
  // Two-phase mixtures by the homogeneous model: viscosity by the rule of
  // McAdams, Woods and Heroman (1942), 1/μ = x/μ″ + (1 − x)/μ′, and conductivity
  // weighted by the homogeneous void fraction.
  auto viscosity = [&] {
    if (!two) return transport.viscosity(f.T, f.rho);
    return 1.0 / (L.quality / transport.viscosity(g.T, g.rho) +
                  (1.0 - L.quality) / transport.viscosity(l.T, l.rho));
  };
  auto conductivity = [&] {
    if (!two) return transport.conductivity(f.T, f.rho);
    const Num void_fraction = L.quality / g.rho / lever(L.quality, 1.0 / l.rho, 1.0 / g.rho);
    return lever(void_fraction, transport.conductivity(l.T, l.rho),
                 transport.conductivity(g.T, g.rho));
  };
  auto prandtl = [&](const PhaseValues<Num>& phase) {
    return transport.viscosity(phase.T, phase.rho) * phase.cp /
           transport.conductivity(phase.T, phase.rho);
  };
  Num saturated_value;
  if (saturated_phase_quantity(q, l, g, saturated_value)) return saturated(saturated_value);
  switch (q) {
    case Quantity::T: return T();
    case Quantity::p: return L.p;
    case Quantity::x:
      if (two) return L.quality;
      return saturated((f.h - l.h) / (g.h - l.h));
    case Quantity::h: return two ? lever(L.quality, l.h, g.h) : f.h;
    case Quantity::s: return two ? lever(L.quality, l.s, g.s) : f.s;
    case Quantity::u: return two ? lever(L.quality, l.u, g.u) : f.u;
    case Quantity::rho: return rho();
    case Quantity::v: return 1.0 / rho();
    case Quantity::Ts: return saturated(L.Ts);
    case Quantity::dTsh: return saturated(T() - L.Ts);
    // A pure fluid boils at constant T and p: (∂h/∂T)_p is unbounded.
    case Quantity::Cp: return two ? Num(kInfinity) : f.cp;
    case Quantity::CpCv: return two ? Num(kInfinity) : f.cp / f.cv;
    case Quantity::Cv: return single(f.cv);
    case Quantity::c: return single(f.w);
    case Quantity::n_is: return single(f.rho * f.w * f.w / f.p);
    case Quantity::dTglide: return saturated(Num(0.0));
    case Quantity::mu: return viscosity();
    case Quantity::lambda: return conductivity();
    // Pr and a need Cp, which a two-phase pure fluid does not have.
    case Quantity::Pr: return single(viscosity() * f.cp / conductivity());
    case Quantity::nu: return viscosity() / rho();
    case Quantity::a: return single(conductivity() / (f.rho * f.cp));
    case Quantity::musl: return saturated(transport.viscosity(l.T, l.rho));
    case Quantity::musv: return saturated(transport.viscosity(g.T, g.rho));
    case Quantity::lambdasl: return saturated(transport.conductivity(l.T, l.rho));
    case Quantity::lambdasv: return saturated(transport.conductivity(g.T, g.rho));
    case Quantity::Prsl: return saturated(prandtl(l));
    case Quantity::Prsv: return saturated(prandtl(g));
    case Quantity::sigma: return saturated(transport.surface_tension(L.Ts));
    case Quantity::cliq:
      // The liquid present: the state itself below the dome, else the saturated liquid.
      if (two) return l.cp;
      return L.saturated && value_of(f.h) < value_of(l.h) ? f.cp : not_a_number<Num>();
    case Quantity::hp:
    case Quantity::hx:
    case Quantity::vp:
    case Quantity::vx:
    case Quantity::rhop_h:
    case Quantity::rhoh_p:
    case Quantity::rhop_x:
    case Quantity::rhox_p:
    default: break;
  }
  return not_a_number<Num>();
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
    L.Ts = state.saturation.T;
    L.liquid = state.saturation.liquid;
    L.vapour = state.saturation.vapour;
  } else if (state.exists) {
    L.phase = state.phase;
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
      L.liquid = sat.liquid;
      L.vapour = sat.vapour;
    }
  }
  return L;
}

const Local<Dual<2>>& Evaluation::with_derivatives(Inputs inputs) {
  std::optional<Local<Dual<2>>>& built = derivatives_[static_cast<int>(inputs)];
  if (built) return *built;
  Local<Dual<2>>& D = built.emplace();
  const Local<double>& L = values(true);
  D.exists = L.exists;
  if (!L.exists) return D;
  D.two_phase = L.two_phase;
  D.saturated = L.saturated;
  D.p = Dual<2>::variable(L.p, 0);
  if (L.saturated) {
    // Along the saturation curve: dTs/dp by Clapeyron, and each phase's density
    // from p(Ts, ρ) = p_sat, with every value of the phases from the equation
    // of state.
    const Phase l = model_.phase(L.Ts, L.liquid.rho);
    const Phase g = model_.phase(L.Ts, L.vapour.rho);
    const double dTs_dp = L.Ts * (1.0 / g.rho - 1.0 / l.rho) / (g.h - l.h);
    D.Ts = along_pressure(L.Ts, dTs_dp, D.p);
    auto saturated_phase = [&](const Phase& f) {
      const double drho_dp = (1.0 - f.dp_dT * dTs_dp) / f.dp_drho;
      return model_.phase(D.Ts, along_pressure(f.rho, drho_dp, D.p));
    };
    D.liquid = saturated_phase(l);
    D.vapour = saturated_phase(g);
  }
  Dual<2> h;
  if (inputs == Inputs::pressure_quality) {
    if (!L.saturated) {
      D.exists = false;
      return D;
    }
    const double x = L.two_phase ? L.quality : compute(L, Quantity::x, transport_);
    D.quality = Dual<2>::variable(x, 1);
    h = lever(D.quality, D.liquid.h, D.vapour.h);
  } else {
    h = Dual<2>::variable(compute(L, Quantity::h, transport_), 1);
    if (L.two_phase) D.quality = (h - D.liquid.h) / (D.vapour.h - D.liquid.h);
  }
  if (!L.two_phase) {
    // T and ρ from p and h through the inverse of their Jacobian in (T, ρ).
    Dual<2> T, rho;
    from_pressure_and_enthalpy(L.phase, D.p, h, T, rho);
    D.phase = model_.phase(T, rho);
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
  const double T_c = model_.T_critical(), s = std::sqrt((T_c - T) / T_c);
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
  const double dhlv_dp = (D.vapour.h - D.liquid.h).d[0];
  const double dvlv_dp = (1.0 / D.vapour.rho - 1.0 / D.liquid.rho).d[0];
  switch (q) {
    case Quantity::hx: return by_quality ? 0.0 : by_pressure ? dhlv_dp : kNaN;
    case Quantity::hp: return by_quality ? dhlv_dp : kNaN;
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
