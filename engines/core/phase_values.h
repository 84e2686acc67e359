// The properties of one phase at (T, ρ), from the reduced Helmholtz energy
// α(τ, δ) = α⁰ + αʳ and its derivatives, by the standard relations of a
// Helmholtz-explicit equation of state (Span 2000, Multiparameter Equations of
// State; listed, molar, in the fluid data's definitions, §2, and for a mixture
// at fixed composition in the mixture data's definitions, §5).
//
// The formulas are written once for a generic number type: with `double` they
// give values; with `Dual<N>` (T and ρ carrying their derivatives with respect
// to N chosen variables) they give exact derivatives as well, which needs α to
// third order.
#ifndef REFDLL_ENGINES_CORE_PHASE_VALUES_H
#define REFDLL_ENGINES_CORE_PHASE_VALUES_H

#include "engines/core/dual.h"
#include "engines/core/helmholtz.h"

namespace refeng {

// α⁰ and αʳ with the derivatives the properties use (α⁰ depends on δ only
// through ln δ, so its δ derivatives are not stored).
template <class Num>
struct ReducedHelmholtz {
  Num a0, a0_t, a0_tt;
  Num ar, ar_d, ar_t, ar_dd, ar_dt, ar_tt;
};

// Mass-based properties of one phase: T [K], ρ [kg/m³], p [Pa], h, u [J/kg],
// s, cv, cp [J/(kg K)], w [m/s], (∂p/∂ρ)_T, (∂p/∂T)_ρ.
template <class Num>
struct PhaseValues {
  Num T, rho, p, h, s, u, cv, cp, w, dp_drho, dp_dT;
};

// The reduced variables of a phase, as numbers of type Num.
template <class Num>
struct ReducedState {
  Num tau, delta;
};

// The gas constant per kg may carry derivatives too (a mixture's molar mass
// changes with its composition).
template <class Num, class GasConstant>
PhaseValues<Num> phase_values(const Num& T, const Num& rho, const ReducedState<Num>& reduced,
                              const ReducedHelmholtz<Num>& a,
                              const GasConstant& gas_constant_mass) {
  using std::sqrt;
  const GasConstant& R = gas_constant_mass;
  const Num& tau = reduced.tau;
  const Num& delta = reduced.delta;
  const Num alpha_t = a.a0_t + a.ar_t;
  const Num alpha_tt = a.a0_tt + a.ar_tt;
  const Num delta_ar_d = delta * a.ar_d;
  // (∂p/∂T)_ρ / (ρR) and (∂p/∂ρ)_T / (RT)
  const Num thermal = 1.0 + delta_ar_d - delta * tau * a.ar_dt;
  const Num mechanical = 1.0 + 2.0 * delta_ar_d + delta * delta * a.ar_dd;
  PhaseValues<Num> v;
  v.T = T;
  v.rho = rho;
  v.p = rho * R * T * (1.0 + delta_ar_d);
  v.u = R * T * tau * alpha_t;
  v.h = R * T * (1.0 + tau * alpha_t + delta_ar_d);
  v.s = R * (tau * alpha_t - a.a0 - a.ar);
  v.cv = -R * tau * tau * alpha_tt;
  v.cp = v.cv + R * thermal * thermal / mechanical;
  // w² = RT [(1 + 2δαʳ_δ + δ²αʳ_δδ) − (1 + δαʳ_δ − δταʳ_δτ)² / (τ²α_ττ)].
  v.w = sqrt(R * T * (mechanical - thermal * thermal / (tau * tau * alpha_tt)));
  v.dp_drho = R * T * mechanical;
  v.dp_dT = rho * R * thermal;
  return v;
}

// (∂h/∂p)_T of a phase.
inline double dh_dp_at_constant_T(const PhaseValues<double>& f) {
  const double dh_drho = (f.rho * f.dp_drho - f.T * f.dp_dT) / (f.rho * f.rho);
  return dh_drho / f.dp_drho;
}

// A property of two phases in equilibrium by the lever rule in the vapour
// mass fraction: y = y′ + x (y″ − y′).
template <class Num>
Num lever(const Num& quality, const Num& liquid, const Num& vapour) {
  return liquid + quality * (vapour - liquid);
}

// T and ρ of a phase as numbers that carry the derivatives of p and h (given
// with respect to N variables), through the inverse of the Jacobian of (p, h)
// in (T, ρ) at the phase f.
template <int N>
void from_pressure_and_enthalpy(const PhaseValues<double>& f, const Dual<N>& p, const Dual<N>& h,
                                Dual<N>& T, Dual<N>& rho) {
  const double h_T = f.cv + f.dp_dT / f.rho;
  const double h_rho = (f.rho * f.dp_drho - f.T * f.dp_dT) / (f.rho * f.rho);
  const double det = f.dp_dT * h_rho - f.dp_drho * h_T;
  T = Dual<N>(f.T);
  rho = Dual<N>(f.rho);
  for (int i = 0; i < N; ++i) {
    T.d[i] = (h_rho * p.d[i] - f.dp_drho * h.d[i]) / det;
    rho.d[i] = (f.dp_dT * h.d[i] - h_T * p.d[i]) / det;
  }
}

// The Helmholtz derivatives as numbers that carry the derivatives of T and ρ:
// every entry f(τ, δ) gets f_τ τ' + f_δ δ' from the next order up.
template <int N>
ReducedHelmholtz<Dual<N>> with_derivatives(const HelmholtzDerivatives& ideal,
                                           const HelmholtzDerivatives& residual,
                                           const ReducedState<Dual<N>>& reduced) {
  const Dual<N>& tau = reduced.tau;
  const Dual<N>& delta = reduced.delta;
  auto entry = [&](double value, double along_tau, double along_delta) {
    Dual<N> r(value);
    for (int i = 0; i < N; ++i) r.d[i] = along_tau * tau.d[i] + along_delta * delta.d[i];
    return r;
  };
  const HelmholtzDerivatives& i = ideal;
  const HelmholtzDerivatives& r = residual;
  ReducedHelmholtz<Dual<N>> a;
  a.a0 = entry(i.a, i.a_t, 1.0 / delta.v);
  a.a0_t = entry(i.a_t, i.a_tt, 0.0);
  a.a0_tt = entry(i.a_tt, i.a_ttt, 0.0);
  a.ar = entry(r.a, r.a_t, r.a_d);
  a.ar_d = entry(r.a_d, r.a_dt, r.a_dd);
  a.ar_t = entry(r.a_t, r.a_tt, r.a_dt);
  a.ar_dd = entry(r.a_dd, r.a_ddt, r.a_ddd);
  a.ar_dt = entry(r.a_dt, r.a_dtt, r.a_ddt);
  a.ar_tt = entry(r.a_tt, r.a_ttt, r.a_dtt);
  return a;
}

inline ReducedHelmholtz<double> as_values(const HelmholtzDerivatives& ideal,
                                          const HelmholtzDerivatives& residual) {
  return {ideal.a,      ideal.a_t,     ideal.a_tt,    residual.a,   residual.a_d,
          residual.a_t, residual.a_dd, residual.a_dt, residual.a_tt};
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_PHASE_VALUES_H
