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
  // Without `ideal`, α⁰ and its derivatives are NaN: p, ln fᵢ and αʳ do not
  // depend on them. x_seed ≥ 0 tells that the derivatives of the Dual xᵢ are
  // the unit vectors of index x_seed + i, which then need no products.
  template <class Num>
  MixturePhase<Num> phase(const Num& T, const Num& rho, const Num* x, int order, bool ideal = true,
                          int x_seed = -1) const;

  // T_r(x) [K], v_r(x) [m³/mol] with their first and second derivatives
  // with respect to the mole fractions.
  struct Reducing {
    double T_r, v_r;
    Composition<double> T_x, v_x;
    std::array<Composition<double>, kMaxComponents> T_xx, v_xx;
  };
  Reducing reducing(const double* x) const;
  // The reducing functions at x kept, where x is the composition given to
  // keep_reducing_at (a blend's overall one, which most of its phases have),
  // else computed into `computed`.
  const Reducing& reducing(const double* x, Reducing& computed) const;
  // Set once, before the model is shared.
  void keep_reducing_at(const double* x);

  // αʳ at (τ, δ, x): the entries α, α_δ, α_τ, α_δδ, α_δτ, α_ττ (by index),
  // each with its derivatives along τ and δ (those of the last three NaN at
  // order 2) and along each xᵢ at constant τ, δ; and ∂αʳ/∂xᵢ with its
  // derivatives along τ, δ and each xⱼ.
  struct Residual {
    double v[6], t[6], d[6];
    double x[6][kMaxComponents];
    Composition<double> ar_x, ar_x_t, ar_x_d;
    std::array<Composition<double>, kMaxComponents> ar_xx;
  };
  Residual residual(double tau, double delta, const double* x, int order) const;

  // p along one isotherm of one composition, for a density solve: the
  // reducing functions and the τ part of every component's and departure
  // function's terms are filled once by along_isotherm, and each density then
  // costs αʳ's δ-derivatives alone. p [Pa] and stiffness() are those of
  // phase() at the same (T, ρ, x), to the last bit.
  struct Isotherm {
    double T, tau, v_r;
    const double* x;
    kernel::Variables<double> variables;
  };
  void along_isotherm(double T, const double* x, Isotherm& isotherm) const;
  void pressure_on(Isotherm& isotherm, double rho, double& p, double& stiffness) const;

  template <class Num>
  Num molar_mass(const Num* x) const;

 private:
  struct Component {
    const FluidTable* table;
    HelmholtzEnergy eos;  // its ideal part
    double T_c, v_c;      // reducing values of its equation of state [K, m³/mol]
    double R_ratio;       // Rᵢ/R
    double ln_rho_c;      // ln of its reducing density [mol/m³]
    kernel::ResidualTerms residual;
  };
  struct Pair {
    int i, j;                // components, i < j
    double beta_T, scale_T;  // scale: 2 β γ (T_c,i T_c,j)^½
    double beta_v, scale_v;  //        2 β γ ⅛(v_c,i^⅓ + v_c,j^⅓)³
    double F;
    bool has_departure;  // false where F = 0 or the pair has none
    kernel::ResidualTerms departure;
  };

  std::vector<Component> components_;
  std::vector<Pair> pairs_;
  // Every component's and departure function's terms take the mixture's
  // (τ, δ): their powers of τ and δ and their exponentials exp(−δˡ), exp(−τᵐ)
  // are computed once per state for all of them.
  kernel::ResidualVariables shared_;
  Composition<double> kept_x_{}, kept_ln_x_{};
  Reducing kept_reducing_{};
  bool kept_ = false;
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

namespace mixture {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The mole fractions as numbers of type Num: n of them, and where seed ≥ 0,
// the knowledge that xᵢ's derivatives are the unit vectors of index seed + i.
template <class Num>
struct Fractions {
  const Num* x;
  int n, seed;
};

// A quantity known in double by its value and its partial derivatives with
// respect to two variables a, b (τ and δ, or T and ρ) and the mole fractions,
// as a number of type Num from a, b and x of that type (the chain rule); with
// double, its value. The derivatives are taken once in double, by the kernel
// and the formulas of mixture_model.cpp, and only this product carries the
// number type's directions.
inline double follow_x(double value, const double*, const Fractions<double>&) { return value; }
template <int N>
Dual<N> follow_x(double value, const double* along_x, const Fractions<Dual<N>>& x) {
  Dual<N> r(value);
  if (x.seed >= 0) {
    for (int i = 0; i < x.n; ++i) r.d[x.seed + i] = along_x[i];
    return r;
  }
  for (int i = 0; i < x.n; ++i) {
    if (along_x[i] == 0.0) continue;
    for (int k = 0; k < N; ++k) r.d[k] += along_x[i] * x.x[i].d[k];
  }
  return r;
}
inline double follow(double value, double, double, double, double, const double*,
                     const Fractions<double>&) {
  return value;
}
template <int N>
Dual<N> follow(double value, double along_a, const Dual<N>& a, double along_b, const Dual<N>& b,
               const double* along_x, const Fractions<Dual<N>>& x) {
  Dual<N> r = follow_x(value, along_x, x);
  for (int k = 0; k < N; ++k) r.d[k] += along_a * a.d[k] + along_b * b.d[k];
  return r;
}

// ln x from the known logarithm of x's value.
inline double log_of(double, double ln_value) { return ln_value; }
template <int N>
Dual<N> log_of(const Dual<N>& x, double ln_value) {
  return chain(x, ln_value, 1.0 / x.v);
}

}  // namespace mixture

template <class Num>
Num MixtureModel::molar_mass(const Num* x) const {
  Num M(0.0);
  for (int i = 0; i < size(); ++i) M = M + components_[i].table->eos.M * x[i];
  return M;
}

template <class Num>
MixturePhase<Num> MixtureModel::phase(const Num& T, const Num& rho, const Num* x, int order,
                                      bool ideal, int x_seed) const {
  using mixture::follow;
  using mixture::follow_x;
  const mixture::Fractions<Num> xs{x, size(), x_seed};
  using std::log;
  const int n = size();
  MixturePhase<Num> m{};
  m.T = T;
  m.rho = rho;
  Composition<double> xv{};
  for (int i = 0; i < n; ++i) {
    m.x[i] = x[i];
    xv[i] = value_of(x[i]);
  }
  m.M = molar_mass(x);

  Reducing computed;
  const Reducing& r = reducing(xv.data(), computed);
  const Num T_r = follow_x(r.T_r, r.T_x.data(), xs);
  const Num v_r = follow_x(r.v_r, r.v_x.data(), xs);
  const Num tau = T_r / T, delta = rho * v_r;
  m.reduced = {tau, delta};

  // αʳ = Σ xᵢ αʳᵢ + Σ xᵢxⱼ F αʳ_ij, and ∂αʳ/∂xᵢ at constant τ, δ.
  const Residual res = residual(value_of(tau), value_of(delta), xv.data(), order);
  Num ar[6];
  for (int q = 0; q < 6; ++q)
    ar[q] = follow(res.v[q], res.t[q], tau, res.d[q], delta, res.x[q], xs);
  const Num &ar_d = ar[1], &ar_t = ar[2];

  // α⁰: each component's ideal gas φᵢ (α⁰ᵢ without ln δᵢ, which is α⁰ᵢ at
  // δᵢ = 1) at its own τᵢ = T_c,i/T,
  //   α⁰ = Σ xᵢ [ln(ρ/ρ_c,i) + (Rᵢ/R) φᵢ + ln xᵢ],
  // and its τ derivatives at constant δ and x, which act through
  // τᵢ = (T_c,i/T_r) τ: α⁰_τ = S₁/T_r, α⁰_ττ = S₂/T_r² with
  // S₁ = Σ xᵢ (Rᵢ/R) T_c,i φᵢ′, S₂ = Σ xᵢ (Rᵢ/R) T_c,i² φᵢ″. Each sum in double
  // with its derivatives along T, ρ and x.
  const double T_value = value_of(T), rho_value = value_of(rho), ln_rho = std::log(rho_value);
  const double third = order >= 3 ? 1.0 : mixture::kNaN;
  const bool kept = &r == &kept_reducing_;  // at the kept composition, whose ln xᵢ are kept
  double A = 0.0, A_T = 0.0, A_rho = 0.0, S1 = 0.0, S1_T = 0.0, S2 = 0.0, S2_T = 0.0;
  Composition<double> A_x{}, S1_x{}, S2_x{};
  for (int i = 0; i < n && ideal; ++i) {
    if (xv[i] == 0.0) continue;  // xᵢ ln xᵢ → 0
    const Component& c = components_[i];
    const double tau_i = c.T_c / T_value;
    const HelmholtzDerivatives phi = c.eos.ideal_gas(tau_i, order);
    const double first = c.R_ratio * c.T_c * phi.a_t, second = c.R_ratio * c.T_c * c.T_c * phi.a_tt;
    A_x[i] = ln_rho - c.ln_rho_c + c.R_ratio * phi.a + (kept ? kept_ln_x_[i] : std::log(xv[i]));
    A += xv[i] * A_x[i];
    A_x[i] += 1.0;
    A_T -= xv[i] * first / (T_value * T_value);  // dτᵢ/dT = −τᵢ/T
    A_rho += xv[i] / rho_value;
    S1 += xv[i] * first;
    S1_x[i] = first;
    S1_T -= xv[i] * second / (T_value * T_value);
    S2 += xv[i] * second;
    S2_x[i] = second;
    S2_T -= third * xv[i] * c.R_ratio * c.T_c * c.T_c * c.T_c * phi.a_ttt / (T_value * T_value);
  }
  const Num unknown = not_a_number<Num>();
  const Num a0 = ideal ? follow(A, A_T, T, A_rho, rho, A_x.data(), xs) : unknown;
  const Num a0_t = ideal ? follow(S1, S1_T, T, 0.0, rho, S1_x.data(), xs) / T_r : unknown;
  const Num a0_tt = ideal ? follow(S2, S2_T, T, 0.0, rho, S2_x.data(), xs) / (T_r * T_r) : unknown;
  m.alpha = {a0, a0_t, a0_tt, ar[0], ar[1], ar[2], ar[3], ar[4], ar[5]};

  const Num RT = R_ * T;
  const Num delta_ar_d = delta * ar_d, tau_ar_t = tau * ar_t;
  m.p = rho * RT * (1.0 + delta_ar_d);

  // ln fᵢ = ln(xᵢρRT) + ∂(nαʳ)/∂nᵢ at constant T, V and the other amounts, with
  // n∂Y/∂nᵢ = ∂Y/∂xᵢ − Σₖ xₖ ∂Y/∂xₖ (Kunz & Wagner 2012; the mixture data's
  // definitions, §5, with ln φᵢ = ∂(nαʳ)/∂nᵢ − ln Z).
  Composition<Num> T_x{}, v_x{}, ar_x{};
  Num sum_T(0.0), sum_v(0.0), sum_a(0.0);
  for (int i = 0; i < n; ++i) {
    T_x[i] = follow_x(r.T_x[i], r.T_xx[i].data(), xs);
    v_x[i] = follow_x(r.v_x[i], r.v_xx[i].data(), xs);
    ar_x[i] =
        follow(res.ar_x[i], res.ar_x_t[i], tau, res.ar_x_d[i], delta, res.ar_xx[i].data(), xs);
    sum_T = sum_T + x[i] * T_x[i];
    sum_v = sum_v + x[i] * v_x[i];
    sum_a = sum_a + x[i] * ar_x[i];
  }
  const Num ln_rho_RT = log(rho * RT), delta_ar_d_by_v = delta_ar_d / v_r,
            tau_ar_t_by_T = tau_ar_t / T_r;
  const Num common = ar[0] + delta_ar_d * (1.0 - sum_v / v_r) - tau_ar_t_by_T * sum_T - sum_a;
  for (int i = 0; i < n; ++i) {
    const Num mu = common + delta_ar_d_by_v * v_x[i] + tau_ar_t_by_T * T_x[i] + ar_x[i];
    m.ln_f[i] = (kept ? mixture::log_of(x[i], kept_ln_x_[i]) : log(x[i])) + ln_rho_RT + mu;
  }
  return m;
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_MIXTURE_MODEL_H
