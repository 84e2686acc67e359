// The quantities of one state of a blend, and their derivatives with respect
// to its pressure and quality or its pressure and enthalpy: the evaluation of
// engines/exports/state_exports.h for blends.
//
// A two-phase state is its two coexisting phases at one temperature, with h,
// s, u and v by the lever rule in the vapour mass fraction; sl and sv are the
// bubble-point liquid and the dew-point vapour at the state's pressure, both of
// the overall composition (StateValues' saturated_liquid and saturated_vapour). Values and
// derivatives come from one set of formulas: on plain numbers the values, on numbers that carry
// derivatives the exact derivatives, those of a two-phase state through the sensitivities of its
// phase equilibrium to the inputs (the inverse of the equilibrium's Jacobian), those of a single
// phase through the Jacobian of (p, h) in (T, ρ).
#ifndef REFDLL_ENGINES_MIXTURE_BLEND_EVALUATION_H
#define REFDLL_ENGINES_MIXTURE_BLEND_EVALUATION_H

#include <optional>

#include "engines/core/dual.h"
#include "engines/exports/quantity.h"
#include "engines/exports/state_values.h"
#include "engines/mixture/blend.h"
#include "engines/mixture/blend_transport.h"

namespace refeng {

// A blend's state: StateValues, with the coexisting phases' mole fractions.
template <class Num>
struct BlendLocal : StateValues<Num> {
  Composition<Num> liquid_x, vapour_x;
};

class BlendEvaluation {
 public:
  // Without a transport model the transport quantities are NaN.
  BlendEvaluation(const Blend& blend, const BlendState& state,
                  const BlendTransport* transport = nullptr);

  // Whether the state exists; a two-phase one only where its temperature rises
  // along its isobar as it boils, (∂h/∂T)_p > 0, and its volume falls with
  // pressure at constant entropy (a real sound speed): an equilibrium of two
  // phases without these is not stable (the liquid splits, or the split is
  // another than the stable one).
  bool exists();
  double value(Quantity q);
  // ∂/∂x at constant p and ∂/∂p at constant x.
  double d_dx(Quantity q) { return derivative(q, Inputs::pressure_quality, 1); }
  double d_dp(Quantity q) { return derivative(q, Inputs::pressure_quality, 0); }
  // ∂/∂p at constant h and ∂/∂h at constant p.
  double d_dp_at_h(Quantity q) { return derivative(q, Inputs::pressure_enthalpy, 0); }
  double d_dh_at_p(Quantity q) { return derivative(q, Inputs::pressure_enthalpy, 1); }
  // A two-phase state's dp = (∂p/∂T)_x dT + (∂p/∂x)_T dx; NaN in one phase.
  double pressure_differential(double dT, double dx);

 private:
  enum class Inputs { pressure_quality, pressure_enthalpy };
  double derivative(Quantity q, Inputs inputs, int index);
  const BlendLocal<double>& values(bool with_saturation);
  const BlendLocal<Dual<2>>& with_derivatives(Inputs inputs);
  // Of a two-phase state: (∂h/∂T)_p, (∂u/∂T)_v and the homogeneous
  // equilibrium speed of sound, c² = −v²/(∂v/∂p)_s.
  double heat_capacity_at_constant_pressure();
  double heat_capacity_at_constant_volume();
  double sound_speed();

  const Blend& blend_;
  const BlendTransport* transport_;
  BlendState state_;
  bool have_saturation_ = false;
  bool stability_known_ = false;
  TwoPhaseUnknowns bubble_{}, dew_{};  // the saturation at the state's pressure
  BlendLocal<double> values_;
  // The viscosity and conductivity of each of the state's phases, once asked for.
  std::optional<BlendTransport::Properties<double>> transport_values_[kStatePhases];
  // Built only when a derivative is asked for: they are large.
  std::optional<BlendLocal<Dual<2>>> derivatives_[2];
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_BLEND_EVALUATION_H
