// The reduced Helmholtz energy α(τ, δ) = α⁰ + αʳ of a fluid's equation of state
// and its partial derivatives, from the fluid's table (fluids/fluid_table.h),
// every term type by one kernel (helmholtz_kernel.h).
#ifndef REFDLL_ENGINES_CORE_HELMHOLTZ_H
#define REFDLL_ENGINES_CORE_HELMHOLTZ_H

#include <cmath>

#include "engines/core/helmholtz_kernel.h"
#include "engines/core/helmholtz_layout.h"
#include "fluids/fluid_table.h"

namespace refeng {

// α (or α⁰, αʳ) and its partial derivatives at (τ, δ): a_d = ∂α/∂δ, a_dt = ∂²α/∂δ∂τ, ...
struct HelmholtzDerivatives {
  double a, a_d, a_t, a_dd, a_dt, a_tt, a_ddd, a_ddt, a_dtt, a_ttt;
};

namespace kernel {

// (τ, δ) at which the terms can be evaluated: both positive and finite.
inline bool usable(double tau, double delta) {
  return tau > 0.0 && delta > 0.0 && std::isfinite(tau) && std::isfinite(delta);
}

inline HelmholtzDerivatives to_double(const Jet<double>& j) {
  return {j.a, j.a_d, j.a_t, j.a_dd, j.a_dt, j.a_tt, j.a_ddd, j.a_ddt, j.a_dtt, j.a_ttt};
}

}  // namespace kernel

class HelmholtzEnergy {
 public:
  explicit HelmholtzEnergy(const EquationOfStateTable& eos);  // precomputes; immutable after

  // order 1, 2 or 3: derivatives of higher order than asked are left 0; the
  // value a is always there. τ or δ ≤ 0 or not finite: every field NaN.
  HelmholtzDerivatives residual(double tau, double delta, int order) const;
  // αʳ, αʳ_δ and αʳ_δδ alone (the others 0): what a pressure and its slope
  // along an isotherm need, for less than the second order of every
  // derivative costs.
  HelmholtzDerivatives residual_in_delta(double tau, double delta) const;
  // The same along one isotherm, whose τ part (the powers of τ and the
  // exp(−τ^m)) is filled once by along_isotherm: a density solve's steps
  // then pay for the δ part alone, with the same results.
  using Isotherm = kernel::Variables<double>;
  void along_isotherm(double tau, Isotherm& isotherm) const;
  HelmholtzDerivatives residual_in_delta(Isotherm& isotherm, double delta) const;
  HelmholtzDerivatives ideal(double tau, double delta, int order) const;
  // α⁰ at δ = 1, the ideal gas's φ(τ) (the same as ideal(tau, 1, order)).
  HelmholtzDerivatives ideal_gas(double tau, int order) const;

  const EquationOfStateTable& table() const { return *table_; }
  // The arrangement the kernel evaluates (for tests of the kernel itself).
  const kernel::Layout& layout() const { return layout_; }

 private:
  const EquationOfStateTable* table_;
  kernel::Layout layout_;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_HELMHOLTZ_H
