// The saturated liquid's and vapour's h, s, cp and w as functions of the
// saturation temperature: piecewise Chebyshev series in √(1 − T/Tc), fitted to
// the equation of state at the saturation curve's densities and agreeing with
// it to about 1e-12, so that a saturation export costs a lookup rather than two
// evaluations of the equation of state. Within 0.5 K of the critical point,
// where cp grows without bound, the equation of state itself answers.
#ifndef REFDLL_ENGINES_REFERENCE_SATURATED_PHASES_H
#define REFDLL_ENGINES_REFERENCE_SATURATED_PHASES_H

#include <functional>

#include "engines/core/phase_values.h"
#include "engines/core/piecewise_chebyshev.h"
#include "engines/core/saturation.h"

namespace refeng {

class SaturatedPhases {
 public:
  using Evaluate = std::function<PhaseValues<double>(double T, double rho)>;

  // Fits the series; `phase` is the equation of state at (T, ρ).
  SaturatedPhases(const SaturationCurve& curve, const Evaluate& phase);

  // Both phases at the saturation point: T, ρ, p, h, s, u, cp and w from the
  // series (cv and the pressure derivatives are left NaN); false where the
  // point lies outside the fitted range.
  bool at(const SaturationPoint& point, PhaseValues<double>& liquid,
          PhaseValues<double>& vapour) const;

 private:
  double T_critical_;
  // h′, h″, s′, s″, ln cp′, ln cp″, ln w′, ln w″ in s = √(1 − T/Tc).
  PiecewiseChebyshev<16> series_;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_REFERENCE_SATURATED_PHASES_H
