// The terms of an equation of state rearranged once for evaluation: every
// power of τ and δ that any term needs is computed once per call (integer
// exponents by multiplication, the others from ln τ or ln δ), and so are
// exp(−δ^l) per distinct l and exp(−τ^m) per distinct m. Several sets of
// terms can share one set of those variables (a mixture's components and
// departure functions, all at the mixture's τ and δ), and the τ part can be
// kept while δ changes (a density solve along an isotherm). The kernel
// (helmholtz_kernel.h) reads it; HelmholtzEnergy builds it from a table.
#ifndef REFDLL_ENGINES_CORE_HELMHOLTZ_LAYOUT_H
#define REFDLL_ENGINES_CORE_HELMHOLTZ_LAYOUT_H

#include <vector>

#include "fluids/fluid_table.h"

namespace refeng {
namespace kernel {

// The distinct exponents of one variable x, each a slot of the array the kernel
// fills: slot k holds x^k for the integers 0 ≤ k ≤ kMaxIntegerExponent that are
// needed, each the product of two smaller ones (`chain`, in the order of
// evaluation); the slots from kFirstExtra on hold the negative integer powers
// (reciprocals) and the others (exp(e·ln x)).
struct PowerSlots {
  static constexpr int kMaxIntegerExponent = 100;
  static constexpr int kFirstExtra = kMaxIntegerExponent + 1;
  static constexpr int kMaxExtra = 160;  // room for the components of a mixture
  static constexpr int kCapacity = kFirstExtra + kMaxExtra;
  struct Product {
    int power, a, b;  // x^power = x^a · x^b
  };
  struct Extra {
    int slot;
    double exponent;  // of a negative integer power: its magnitude
  };
  std::vector<Product> chain;
  std::vector<Extra> reciprocals;
  std::vector<Extra> reals;

  // The slot of x^e, added if new; −1 if there is no room.
  int slot(double e);

 private:
  void ensure_integer(int k);
  std::vector<bool> computed = std::vector<bool>(kFirstExtra, false);
};

// exp(−x^e) for the distinct e of one variable; slot 0 stands for "no such
// factor" (the factor 1, with x^e taken as 0).
struct DecaySlots {
  static constexpr int kCapacity = 48;
  std::vector<int> power_slot;  // for slot ≥ 1: the PowerSlots slot of x^e
  std::vector<double> exponent;
  DecaySlots() : power_slot{-1}, exponent{0.0} {}
  int slot(PowerSlots& powers, double e);
  int size() const { return static_cast<int>(exponent.size()); }
};

// n δ^d τ^t: a power term without exponential. Its derivatives are T times
// constants: c[0..8] = d, t, d(d−1), dt, t(t−1), d(d−1)(d−2), d(d−1)t, dt(t−1),
// t(t−1)(t−2), in the order of the derivatives in Jet.
struct PlainPowerTerm {
  double n;
  int d_slot, t_slot;
  double c[9];
};

// n δ^d τ^t exp(−g δ^l) exp(−τ^m): the other power terms (g = 1), those of
// Lemmon and Jacobsen (2005) and the exponential terms of any g; l or m absent
// means no such factor. l1, l2, l3 are g·l, g·l(l−1), g·l(l−1)(l−2) (0 where
// absent); m1, m2, m3 are m, m(m−1), m(m−1)(m−2).
struct ExponentialTerm {
  double n;
  int d_slot, t_slot;
  int l_slot, m_slot;  // DecaySlots, 0: none
  double d, t;
  double l1, l2, l3;
  double m1, m2, m3;
  double g;
};

// n δ^d τ^t exp(σ η (δ−ε)² ...): Gaussian terms have σ = −1 and the τ part
// −β(τ−γ)²; the terms of Gao et al. (2020) have σ = +1 and 1/(β(τ−γ)² + b);
// those of Kunz & Wagner (2012) σ = −1 and, instead of a τ part, −β(δ−γ).
// A τ^t with t not an integer joins the exponential as t·ln τ (log_tau = t,
// t_slot the slot of τ⁰), which saves its own exp.
struct BellTerm {
  double n;
  int d_slot, t_slot;
  double log_tau;
  double d, t, eta, epsilon, beta, gamma, b;
};

// n Δ^b δ ψ of Span and Wagner (1996).
struct NonAnalyticTerm {
  double n, a, b, beta, A, B, C, D;
};

// The powers and decays that one or more sets of terms read.
struct ResidualVariables {
  PowerSlots delta_powers, tau_powers;
  DecaySlots delta_decays, tau_decays;
  bool needs_ln_tau = false;  // a slot of τ or a bell term uses ln τ
};

struct ResidualTerms {
  std::vector<PlainPowerTerm> plain;
  std::vector<ExponentialTerm> exponential;         // m absent
  std::vector<ExponentialTerm> double_exponential;  // m present
  std::vector<ExponentialTerm> scaled_exponential;  // g ≠ 1 (m absent)
  std::vector<BellTerm> gaussian;
  std::vector<BellTerm> gao;
  std::vector<BellTerm> gerg;
  std::vector<NonAnalyticTerm> non_analytic;
};

// One equation's terms with variables of their own.
struct ResidualLayout : ResidualVariables, ResidualTerms {};

// Adds the residual terms of `eos` to `terms`, their powers and decays to
// `variables` (which other terms may share); false if a slot set is full.
bool add_residual_terms(const EquationOfStateTable& eos, ResidualVariables& variables,
                        ResidualTerms& terms);

// α⁰ = ln δ + constant + linear·τ + log_tau·ln τ + tau_log_tau·τ ln τ
//      + Σ n τ^t + Σ n ln(1 − exp(−θτ)) + Σ n ln(c + d exp(θτ)).
// The lead and offset terms are constant + linear·τ; a c_p⁰ term c·T^t
// integrated from T0 (τ0 = Tc/T0) falls into the same parts:
//   t = 0:  c − cτ/τ0 + c ln(τ/τ0)
//   t = −1: c(τ/Tc) ln(τ0/τ) + c(τ − τ0)/Tc
//   else:   −c Tc^t τ^(−t)/(t(t+1)) − c T0^(t+1) τ/(Tc(t+1)) + c T0^t/t
struct IdealLayout {
  double constant = 0.0;
  double linear = 0.0;
  double log_tau = 0.0;
  double tau_log_tau = 0.0;
  struct Power {
    double n, t;
  };
  struct PlanckEinstein {
    double n, theta;
  };
  struct GeneralizedPlanckEinstein {
    double n, theta, c, d;
  };
  std::vector<Power> powers;
  std::vector<PlanckEinstein> planck_einstein;
  std::vector<GeneralizedPlanckEinstein> generalized_planck_einstein;
};

struct Layout {
  ResidualLayout residual;
  IdealLayout ideal;
  bool valid = true;  // false: a table beyond the kernel's capacity; answers NaN
};

Layout build_layout(const EquationOfStateTable& eos);

}  // namespace kernel
}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_HELMHOLTZ_LAYOUT_H
