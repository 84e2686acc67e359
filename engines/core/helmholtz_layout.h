// The terms of an equation of state rearranged once for evaluation: every
// exponent of τ and δ that any term needs is a slot, computed once per call
// (integer exponents by multiplication, the others from ln τ or ln δ), and so
// are exp(−δ^l) per distinct l and exp(−τ^m) per distinct m. The kernel
// (helmholtz_kernel.h) reads it; HelmholtzEnergy builds it from a table.
#ifndef REFENG_ENGINES_CORE_HELMHOLTZ_LAYOUT_H
#define REFENG_ENGINES_CORE_HELMHOLTZ_LAYOUT_H

#include <vector>

#include "fluids/fluid_table.h"

namespace refeng {
namespace kernel {

// Capacity of each set of slots: the kernel keeps them on the stack.
constexpr int kMaxSlots = 64;

// The distinct exponents of one variable x. Integer exponents up to
// kMaxIntegerExponent come from repeated squares of x, the others as exp(e·ln x).
struct PowerSlots {
  static constexpr int kMaxIntegerExponent = 127;
  struct Integer {
    int slot;
    int exponent;  // may be negative
  };
  struct Real {
    int slot;
    double exponent;
  };
  std::vector<double> exponents;  // by slot
  std::vector<Integer> integers;
  std::vector<Real> reals;
  int squares = 0;  // how many of x, x², x⁴, ... the integers need

  // The slot of exponent e, added if new.
  int slot(double e);
  int size() const { return static_cast<int>(exponents.size()); }
};

// exp(−x^e) for the distinct e of one variable; slot 0 stands for "no such
// factor" (the factor 1, with x^e taken as 0).
struct DecaySlots {
  std::vector<int> power_slot;  // for slot ≥ 1: the PowerSlots slot of x^e
  std::vector<double> exponent;
  DecaySlots() : power_slot{-1}, exponent{0.0} {}
  int slot(PowerSlots& powers, double e);
  int size() const { return static_cast<int>(exponent.size()); }
};

// n δ^d τ^t exp(−δ^l) exp(−τ^m): the power terms (m absent) and those of Lemmon
// and Jacobsen (2005); l or m absent means no such factor. l1, l2, l3 are l,
// l(l−1), l(l−1)(l−2) (0 where absent); m1, m2, m3 likewise.
struct ExponentialTerm {
  double n;
  int d_slot, t_slot;
  int l_slot, m_slot;  // DecaySlots, 0: none
  double d, t;
  double l1, l2, l3;
  double m1, m2, m3;
};

// n δ^d τ^t exp(σ η (δ−ε)² ...): Gaussian terms have σ = −1 and the τ part
// −β(τ−γ)²; the terms of Gao et al. (2020) have σ = +1 and 1/(β(τ−γ)² + b).
struct BellTerm {
  double n;
  int d_slot, t_slot;
  double d, t, eta, epsilon, beta, gamma, b;
};

// n Δ^b δ ψ of Span and Wagner (1996).
struct NonAnalyticTerm {
  double n, a, b, beta, A, B, C, D;
};

struct ResidualLayout {
  PowerSlots delta_powers, tau_powers;
  DecaySlots delta_decays, tau_decays;
  std::vector<ExponentialTerm> exponential;
  std::vector<BellTerm> gaussian;
  std::vector<BellTerm> gao;
  std::vector<NonAnalyticTerm> non_analytic;
};

// α⁰ = ln δ + constant + linear·τ + log_tau·ln τ + tau_log_tau·τ ln τ
//      + Σ n τ^t + Σ n ln(1 − exp(−θτ)).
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
  std::vector<Power> powers;
  std::vector<PlanckEinstein> planck_einstein;
};

struct Layout {
  ResidualLayout residual;
  IdealLayout ideal;
  bool valid = true;  // false: a table beyond the kernel's capacity; answers NaN
};

Layout build_layout(const EquationOfStateTable& eos);

}  // namespace kernel
}  // namespace refeng

#endif  // REFENG_ENGINES_CORE_HELMHOLTZ_LAYOUT_H
