// The multi-fluid Helmholtz-energy model of a mixture (Kunz & Wagner 2012, in
// the form Lemmon & Jacobsen 2004 and Bell 2022, 2023 publish their refrigerant
// mixtures in), at any composition of its components:
//
//   α(T, ρ, x) = α⁰ + αʳ(τ, δ, x),   τ = T_r(x)/T,  δ = ρ v_r(x)
//   α⁰ = Σ xᵢ [ln δᵢ + (Rᵢ/R)(α⁰ᵢ(τᵢ, δᵢ) − ln δᵢ) + ln xᵢ],  τᵢ = T_c,i/T, δᵢ = ρ/ρ_c,i
//   αʳ = Σ xᵢ αʳᵢ(τ, δ) + Σ_{i<j} xᵢ xⱼ F_ij αʳ_ij(τ, δ)
//
// with the reducing functions of fluids/mixture_table.h. α⁰ᵢ and αʳᵢ are the
// components' own equations of state, evaluated by the core kernel, and T_c,i,
// ρ_c,i their reducing values. R is one gas constant for the whole mixture:
// the factor Rᵢ/R keeps each component's ideal-gas heat capacity as published,
// and as in Kunz & Wagner (2012) it leaves out ln δᵢ + ln xᵢ, so that the
// ideal part is a mixture of ideal gases of gas constant R and
// p = ρRT(1 + δαʳ_δ) is the derivative of this α.
//
// Formulas are written once for a generic number type, as in phase_values.h:
// with double they give values, with Dual<N> (T, ρ and the mole fractions
// carrying their derivatives with respect to N chosen variables) exact
// derivatives. Mole fractions are independent variables here: derivatives with
// respect to them are taken with the others held, and the formulas are only
// evaluated where they sum to 1.
#ifndef REFDLL_ENGINES_MIXTURE_MIXTURE_MODEL_H
#define REFDLL_ENGINES_MIXTURE_MIXTURE_MODEL_H

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engines/core/dual.h"
#include "engines/core/helmholtz.h"
#include "engines/core/phase_values.h"
#include "fluids/mixture_table.h"

namespace refeng {

inline constexpr int kMaxComponents = 6;

template <class Num>
using Composition = std::array<Num, kMaxComponents>;

// One phase of a mixture at (T, ρ, x), molar: T [K], ρ [mol/m³], M [kg/mol],
// p [Pa], ln fᵢ = ln(xᵢ φᵢ p / Pa).
template <class Num>
struct MixturePhase {
  Num T, rho, M;
  Composition<Num> x;
  ReducedState<Num> reduced;    // τ, δ at the phase's composition
  ReducedHelmholtz<Num> alpha;  // α⁰, αʳ and their τ, δ derivatives at constant x
  Num p;
  Composition<Num> ln_f;
};

class MixtureModel {
 public:
  // The components' tables live in static storage. gas_constant: R [J/(mol K)].
  // A pair of components without parameters in `pairs` leaves the model invalid.
  MixtureModel(const FluidTable* const* components, int count, const BinaryPairList& pairs,
               double gas_constant);
  MixtureModel(const MixtureModel&) = delete;
  MixtureModel& operator=(const MixtureModel&) = delete;

  bool valid() const { return valid_; }
  int size() const { return static_cast<int>(components_.size()); }
  const FluidTable& component(int i) const { return *components_[i].table; }
  double gas_constant() const { return R_; }

  // The phase at (T, ρ, x). Order 2: p, ln fᵢ and alpha's values, first
  // derivatives, ... up to the entries h, s and u need carry exact derivatives,
  // the second derivatives of α their values; order 3: every entry of alpha
  // carries its derivatives. Entries a number type cannot give are NaN.
  template <class Num>
  MixturePhase<Num> phase(const Num& T, const Num& rho, const Num* x, int order) const;

  // T_r(x) [K], v_r(x) [m³/mol] and their derivatives with respect to each xᵢ.
  template <class Num>
  void reducing(const Num* x, Num& T_r, Num& v_r, Num* dT_r, Num* dv_r) const;

  template <class Num>
  Num molar_mass(const Num* x) const;

 private:
  struct Component {
    const FluidTable* table;
    HelmholtzEnergy eos;
    double T_c, v_c;  // reducing values of its equation of state [K, m³/mol]
    double R_ratio;   // Rᵢ/R
  };
  struct Pair {
    int i, j;                // components, i < j
    double beta_T, scale_T;  // scale: 2 β γ (T_c,i T_c,j)^½
    double beta_v, scale_v;  //        2 β γ ⅛(v_c,i^⅓ + v_c,j^⅓)³
    double F;
    std::unique_ptr<EquationOfStateTable> departure_table;  // residual terms only
    std::unique_ptr<HelmholtzEnergy> departure;             // null where F = 0
  };

  std::vector<Component> components_;
  std::vector<Pair> pairs_;
  double R_;
  bool valid_ = true;
};

// Molar h [J/mol] and s [J/(mol K)] of a phase, and (∂p/∂ρ)_T,x / RT, which
// is positive where the phase is mechanically stable.
template <class Num>
Num molar_enthalpy(const MixturePhase<Num>& m, double R) {
  const ReducedHelmholtz<Num>& a = m.alpha;
  return R * m.T * (1.0 + m.reduced.tau * (a.a0_t + a.ar_t) + m.reduced.delta * a.ar_d);
}

template <class Num>
Num molar_entropy(const MixturePhase<Num>& m, double R) {
  const ReducedHelmholtz<Num>& a = m.alpha;
  return R * (m.reduced.tau * (a.a0_t + a.ar_t) - a.a0 - a.ar);
}

template <class Num>
double stiffness(const MixturePhase<Num>& m) {
  const double delta = value_of(m.reduced.delta);
  return 1.0 + 2.0 * delta * value_of(m.alpha.ar_d) + delta * delta * value_of(m.alpha.ar_dd);
}

// ---------------------------------------------------------------- implementation

namespace mixture_detail {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A function of (τ, δ) known by its partial derivatives at a point, as a
// number of type Num: value + along_tau·dτ + along_delta·dδ.
inline double follow(double value, double, double, double, double) { return value; }
template <int N>
Dual<N> follow(double value, double along_tau, const Dual<N>& tau, double along_delta,
               const Dual<N>& delta) {
  Dual<N> r(value);
  for (int k = 0; k < N; ++k) r.d[k] = along_tau * tau.d[k] + along_delta * delta.d[k];
  return r;
}

// α and its derivatives to second order as numbers of type Num. The third
// derivatives, which the entries of second order need for their own
// derivatives, are NaN where the kernel was asked for order 2 only.
template <class Num>
struct Jet {
  Num a, a_d, a_t, a_dd, a_dt, a_tt;
};

template <class Num>
Jet<Num> lift(const HelmholtzDerivatives& h, const Num& tau, const Num& delta, int order) {
  const double third = order >= 3 ? 1.0 : kNaN;
  return {follow(h.a, h.a_t, tau, h.a_d, delta),
          follow(h.a_d, h.a_dt, tau, h.a_dd, delta),
          follow(h.a_t, h.a_tt, tau, h.a_dt, delta),
          follow(h.a_dd, third * h.a_ddt, tau, third * h.a_ddd, delta),
          follow(h.a_dt, third * h.a_dtt, tau, third * h.a_ddt, delta),
          follow(h.a_tt, third * h.a_ttt, tau, third * h.a_dtt, delta)};
}

// One pair's part of a reducing function, scale · xᵢxⱼ(xᵢ + xⱼ)/(β²xᵢ + xⱼ),
// added to Y and its derivatives; 0 where xᵢ = xⱼ = 0.
template <class Num>
void add_pair_term(const Num& xi, const Num& xj, double beta, double scale, Num& Y, Num& dYi,
                   Num& dYj) {
  const Num D = beta * beta * xi + xj;
  if (value_of(D) == 0.0) return;
  const Num q = (xi + xj) / D, xixj = xi * xj;
  Y = Y + scale * xixj * q;
  dYi = dYi + scale * (xj * q + xixj / D - xixj * q * (beta * beta) / D);
  dYj = dYj + scale * (xi * q + xixj / D - xixj * q / D);
}

}  // namespace mixture_detail

template <class Num>
void MixtureModel::reducing(const Num* x, Num& T_r, Num& v_r, Num* dT_r, Num* dv_r) const {
  T_r = Num(0.0);
  v_r = Num(0.0);
  for (int i = 0; i < size(); ++i) {
    const Component& c = components_[i];
    T_r = T_r + c.T_c * x[i] * x[i];
    v_r = v_r + c.v_c * x[i] * x[i];
    dT_r[i] = 2.0 * c.T_c * x[i];
    dv_r[i] = 2.0 * c.v_c * x[i];
  }
  for (const Pair& k : pairs_) {
    mixture_detail::add_pair_term(x[k.i], x[k.j], k.beta_T, k.scale_T, T_r, dT_r[k.i], dT_r[k.j]);
    mixture_detail::add_pair_term(x[k.i], x[k.j], k.beta_v, k.scale_v, v_r, dv_r[k.i], dv_r[k.j]);
  }
}

template <class Num>
Num MixtureModel::molar_mass(const Num* x) const {
  Num M(0.0);
  for (int i = 0; i < size(); ++i) M = M + components_[i].table->eos.M * x[i];
  return M;
}

template <class Num>
MixturePhase<Num> MixtureModel::phase(const Num& T, const Num& rho, const Num* x, int order) const {
  using mixture_detail::Jet;
  using mixture_detail::lift;
  using std::log;
  const int n = size();
  MixturePhase<Num> m{};
  m.T = T;
  m.rho = rho;
  for (int i = 0; i < n; ++i) m.x[i] = x[i];
  m.M = molar_mass(x);

  Num T_r, v_r;
  Composition<Num> dT_r, dv_r;
  reducing(x, T_r, v_r, dT_r.data(), dv_r.data());
  const Num tau = T_r / T, delta = rho * v_r;
  m.reduced = {tau, delta};
  const double tau_value = value_of(tau), delta_value = value_of(delta);

  // αʳ = Σ xᵢ αʳᵢ + Σ xᵢxⱼ F αʳ_ij, and ∂αʳ/∂xᵢ at constant τ, δ.
  Jet<Num> ar{};
  Composition<Num> ar_x{};
  auto add = [&ar](const Num& weight, const Jet<Num>& term) {
    ar.a = ar.a + weight * term.a;
    ar.a_d = ar.a_d + weight * term.a_d;
    ar.a_t = ar.a_t + weight * term.a_t;
    ar.a_dd = ar.a_dd + weight * term.a_dd;
    ar.a_dt = ar.a_dt + weight * term.a_dt;
    ar.a_tt = ar.a_tt + weight * term.a_tt;
  };
  for (int i = 0; i < n; ++i) {
    const Jet<Num> term =
        lift(components_[i].eos.residual(tau_value, delta_value, order), tau, delta, order);
    add(x[i], term);
    ar_x[i] = term.a;
  }
  for (const Pair& k : pairs_) {
    if (!k.departure) continue;
    const Jet<Num> term =
        lift(k.departure->residual(tau_value, delta_value, order), tau, delta, order);
    add(k.F * x[k.i] * x[k.j], term);
    ar_x[k.i] = ar_x[k.i] + k.F * x[k.j] * term.a;
    ar_x[k.j] = ar_x[k.j] + k.F * x[k.i] * term.a;
  }

  // α⁰: each component's ideal gas at its own reduced variables; its τ
  // derivatives at constant δ and x act through τᵢ = (T_c,i/T_r) τ.
  Num a0(0.0), a0_t(0.0), a0_tt(0.0);
  for (int i = 0; i < n; ++i) {
    if (value_of(x[i]) == 0.0) continue;  // xᵢ ln xᵢ → 0
    const Component& c = components_[i];
    const Num tau_i = c.T_c / T, ratio = c.T_c / T_r;
    const Num delta_i = rho / c.table->eos.rho_reducing;
    // ln δᵢ + (Rᵢ/R)·(the part of α⁰ᵢ without ln δᵢ, which is α⁰ᵢ at δᵢ = 1).
    const Jet<Num> ideal = lift(c.eos.ideal(value_of(tau_i), 1.0, order), tau_i, Num(1.0), order);
    a0 = a0 + x[i] * (log(delta_i) + c.R_ratio * ideal.a + log(x[i]));
    a0_t = a0_t + c.R_ratio * x[i] * ratio * ideal.a_t;
    a0_tt = a0_tt + c.R_ratio * x[i] * ratio * ratio * ideal.a_tt;
  }
  m.alpha = {a0, a0_t, a0_tt, ar.a, ar.a_d, ar.a_t, ar.a_dd, ar.a_dt, ar.a_tt};

  const Num RT = R_ * T;
  m.p = rho * RT * (1.0 + delta * ar.a_d);

  // ln fᵢ = ln(xᵢρRT) + ∂(nαʳ)/∂nᵢ at constant T, V and the other amounts, with
  // n∂Y/∂nᵢ = ∂Y/∂xᵢ − Σₖ xₖ ∂Y/∂xₖ.
  Num sum_T(0.0), sum_v(0.0), sum_a(0.0);
  for (int k = 0; k < n; ++k) {
    sum_T = sum_T + x[k] * dT_r[k];
    sum_v = sum_v + x[k] * dv_r[k];
    sum_a = sum_a + x[k] * ar_x[k];
  }
  const Num delta_ar_d = delta * ar.a_d, tau_ar_t = tau * ar.a_t;
  for (int i = 0; i < n; ++i) {
    const Num mu = ar.a + delta_ar_d * (1.0 + (dv_r[i] - sum_v) / v_r) +
                   tau_ar_t * (dT_r[i] - sum_T) / T_r + ar_x[i] - sum_a;
    m.ln_f[i] = log(x[i] * rho * RT) + mu;
  }
  return m;
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_MIXTURE_MODEL_H
