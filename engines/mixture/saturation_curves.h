// The bubble and dew curves of a blend, and the incipient phases along them,
// as Chebyshev expansions in T and in ln p, built once from the traced phase
// envelope and exact phase-equilibrium solves at the Chebyshev points.
//
// Each expansion holds, on its curve, ln p (or T), ln ρ′, ln ρ″ and ln Kᵢ
// (Kᵢ = yᵢ/xᵢ) in the labelling of the curve: the liquid has the overall
// composition on the bubble curve (β = 0), the vapour on the dew curve (β = 1).
// They run from the lowest temperature of the blend towards the critical
// point, and end where the curve stops rising in the expansion's variable or
// where the two phases grow so alike that the equations lose their
// condition; between that end and the critical point (a fraction of a kelvin),
// points are solved from the end of the expansion.
#ifndef REFDLL_ENGINES_MIXTURE_SATURATION_CURVES_H
#define REFDLL_ENGINES_MIXTURE_SATURATION_CURVES_H

#include "engines/core/chebyshev_set.h"
#include "engines/mixture/envelope.h"

namespace refeng {

enum class Curve { bubble, dew };

class SaturationCurves {
 public:
  SaturationCurves(const PhaseEquilibrium& equilibrium, const PhaseEnvelope& envelope);

  bool ok() const { return ok_; }

  // The pressure [Pa] on the curve at T, the temperature [K] at p: from the
  // expansions alone; NaN outside them.
  double pressure(Curve curve, double T) const;
  double temperature(Curve curve, double p) const;

  // The two-phase unknowns of the curve's point at T or p: from the
  // expansions where they reach, else solved from the end of the expansion
  // towards the critical point. False where there is no such point.
  bool at_T(Curve curve, double T, TwoPhaseUnknowns& X) const;
  bool at_p(Curve curve, double p, TwoPhaseUnknowns& X) const;

  // The ranges the expansions cover.
  double T_low() const { return by_T_[0].lower(); }
  double T_high(Curve curve) const { return by_T_[index(curve)].upper(); }
  double p_low(Curve curve) const { return std::exp(by_ln_p_[index(curve)].lower()); }
  double p_high(Curve curve) const { return std::exp(by_ln_p_[index(curve)].upper()); }

 private:
  static int index(Curve curve) { return curve == Curve::bubble ? 0 : 1; }
  // t, or the set's end where t lies a rounding outside it: the ends belong
  // to the curves (an end point given back through another expansion).
  static double within(const ChebyshevSet& set, double t);
  bool unknowns(const ChebyshevSet& set, double t, bool by_temperature, Curve curve,
                TwoPhaseUnknowns& X) const;
  bool beyond(Curve curve, double value, bool by_temperature, TwoPhaseUnknowns& X) const;

  const PhaseEquilibrium& equilibrium_;
  ChebyshevSet by_T_[2];     // ln p, ln ρ′, ln ρ″, ln Kᵢ as functions of T
  ChebyshevSet by_ln_p_[2];  // T, ln ρ′, ln ρ″, ln Kᵢ as functions of ln p
  double T_critical_ = 0.0, p_critical_ = 0.0;
  bool ok_ = false;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_SATURATION_CURVES_H
