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
// condition. About the critical point one more series follows the envelope
// through it, in the split s = ln ρ′ − ln ρ″ of the trace (positive on the
// bubble side, negative on the dew side): the envelope is smooth in s, and
// the equations with s given are well conditioned away from s = 0, where
// the series needs no sample (its nodes avoid it). Between the expansions'
// ends and the critical point, points come from that series, refined where
// the equations allow.
#ifndef REFDLL_ENGINES_MIXTURE_SATURATION_CURVES_H
#define REFDLL_ENGINES_MIXTURE_SATURATION_CURVES_H

#include "engines/core/chebyshev.h"
#include "engines/core/piecewise_chebyshev.h"
#include "engines/mixture/envelope.h"

namespace refeng {

enum class Curve { bubble, dew };

struct MixtureCriticalPoint {
  double T, p, rho;  // K, Pa, mol/m³
};

class SaturationCurves {
 public:
  SaturationCurves(const PhaseEquilibrium& equilibrium, const PhaseEnvelope& envelope);

  bool ok() const { return ok_; }
  // Where the bubble and dew curves meet: the near-critical series at s = 0.
  const MixtureCriticalPoint& critical() const { return critical_point_; }

  // The pressure [Pa] on the curve at T, the temperature [K] at p: from the
  // expansions alone; NaN outside them.
  double pressure(Curve curve, double T) const;
  double temperature(Curve curve, double p) const;

  // The two-phase unknowns of the curve's point at T or p: from the
  // expansions where they reach, else solved from the end of the expansion
  // towards the critical point. False where there is no such point.
  // `exact`: refined by Newton's method to the equations' accuracy (near the
  // critical point, as far as their condition allows).
  bool at_T(Curve curve, double T, TwoPhaseUnknowns& X, bool exact = false) const;
  bool at_p(Curve curve, double p, TwoPhaseUnknowns& X, bool exact = false) const;

  // The curve's ln p at T, or its T at p, and the ln ρ of the phase of the
  // overall composition there (the liquid on the bubble curve, the vapour on
  // the dew curve): from the expansions alone; false beyond them.
  bool expanded_at_T(Curve curve, double T, double& ln_p, double& ln_rho) const;
  bool expanded_at_p(Curve curve, double p, double& T, double& ln_rho) const;

  // The ranges the expansions cover.
  double T_low() const { return by_T_[0].set.lower(); }
  double T_high(Curve curve) const { return by_T_[index(curve)].top; }
  double p_low(Curve curve) const { return std::exp(by_ln_p_[index(curve)].set.lower()); }
  double p_high(Curve curve) const { return std::exp(by_ln_p_[index(curve)].top); }

 private:
  // An expansion, and the top of the part of it that holds to its tolerance:
  // towards an extremum of its variable, where the curve's slope grows
  // without bound, the last intervals may not.
  struct Expansion {
    PiecewiseChebyshev<16> set;
    double top = 0.0;
  };
  static int index(Curve curve) { return curve == Curve::bubble ? 0 : 1; }
  // t, or the set's end where t lies a rounding outside it: the ends belong
  // to the curves (an end point given back through another expansion).
  static double within(const Expansion& e, double t);
  bool unknowns(const Expansion& e, double t, bool by_temperature, Curve curve,
                TwoPhaseUnknowns& X) const;
  bool beyond(Curve curve, double value, bool by_temperature, bool exact,
              TwoPhaseUnknowns& X) const;

  // The near-critical series: the traced unknowns (overall composition in
  // the liquid slot) as functions of s on [−kCriticalHalfWidth, kCriticalHalfWidth].
  using CriticalSeries = Chebyshev<15>;
  static constexpr double kCriticalHalfWidth = 0.25;
  bool build_critical_series(const PhaseEnvelope& envelope);
  TwoPhaseUnknowns critical_series(double s) const;
  double critical_series_ln_p(double s) const;

  const PhaseEquilibrium& equilibrium_;
  double critical_[kMaxUnknowns][CriticalSeries::kTerms] = {};
  double critical_ln_p_[CriticalSeries::kTerms] = {};
  Expansion by_T_[2];     // ln p, ln ρ′, ln ρ″, ln Kᵢ as functions of T
  Expansion by_ln_p_[2];  // T, ln ρ′, ln ρ″, ln Kᵢ as functions of ln p
  MixtureCriticalPoint critical_point_{};
  bool ok_ = false;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_SATURATION_CURVES_H
