// The saturated liquid's and vapour's h, s, cp and w as functions of the
// saturation temperature: piecewise Chebyshev series in √(1 − T/Tc), fitted to
// the equation of state at the saturation curve's densities and agreeing with
// it to about 1e-12, so that a saturation export costs a lookup rather than two
// evaluations of the equation of state. Within 0.01 K of the critical point,
// where cp grows without bound, the equation of state itself answers.
#ifndef REFDLL_ENGINES_REFERENCE_SATURATED_PHASES_H
#define REFDLL_ENGINES_REFERENCE_SATURATED_PHASES_H

#include <functional>
#include <vector>

#include "engines/core/chebyshev.h"
#include "engines/core/phase_values.h"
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
  using Series = Chebyshev<12>;
  // h′, h″, s′, s″, ln cp′, ln cp″, ln w′, ln w″.
  static constexpr int kCount = 8;
  struct Piece {
    double s_low, s_high;
    double coefficients[kCount][Series::kTerms];
  };
  bool fit(const SaturationCurve& curve, const Evaluate& phase, double s_low, double s_high,
           Piece& piece) const;
  static bool values_at(const SaturationCurve& curve, const Evaluate& phase, double T,
                        double (&values)[kCount]);

  double T_critical_;
  double s_cut_;               // below: the equation of state answers
  std::vector<Piece> pieces_;  // s rising
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_REFERENCE_SATURATED_PHASES_H
