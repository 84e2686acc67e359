// The quantities of one state, and their derivatives with respect to its
// pressure and quality or its pressure and enthalpy.
//
// Values and derivatives come from one set of formulas: evaluated on plain
// numbers they give the values, on numbers that carry derivatives (the
// saturation curve's by the Clapeyron equation, a single phase's through the
// Jacobian of (p, h) in (T, ρ)) they give the derivatives exactly.
#ifndef REFDLL_ENGINES_REFERENCE_EVALUATION_H
#define REFDLL_ENGINES_REFERENCE_EVALUATION_H

#include <optional>

#include "engines/exports/quantity.h"
#include "engines/exports/state_values.h"
#include "engines/reference/fluid_model.h"
#include "engines/transport/transport.h"

namespace refeng {

// A state's inputs: a pure fluid's coexisting phases are its saturated ones,
// there whenever the pressure lies below the critical pressure.
template <class Num>
using Local = StateValues<Num>;

// Which two inputs the derivatives are taken with respect to.
enum class Inputs { pressure_quality, pressure_enthalpy };

class Evaluation {
 public:
  Evaluation(const FluidModel& model, const TransportModel& transport, const State& state);

  bool exists() const { return values_.exists; }
  double value(Quantity q);
  // ∂/∂x at constant p and ∂/∂p at constant x.
  double d_dx(Quantity q) { return derivative(q, Inputs::pressure_quality, 1); }
  double d_dp(Quantity q) { return derivative(q, Inputs::pressure_quality, 0); }
  // ∂/∂p at constant h and ∂/∂h at constant p.
  double d_dp_at_h(Quantity q) { return derivative(q, Inputs::pressure_enthalpy, 0); }
  double d_dh_at_p(Quantity q) { return derivative(q, Inputs::pressure_enthalpy, 1); }

 private:
  double derivative(Quantity q, Inputs inputs, int index);
  Dual<1> homogeneous_sound_speed();
  // The state's values, with the saturation at its pressure where asked for.
  const Local<double>& values(bool with_saturation);
  const Local<Dual<2>>& with_derivatives(Inputs inputs);

  const FluidModel& model_;
  const TransportModel& transport_;
  bool have_saturation_ = false;
  Local<double> values_;
  // Built only when a derivative is asked for: they are large.
  std::optional<Local<Dual<2>>> derivatives_[2];
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_REFERENCE_EVALUATION_H
