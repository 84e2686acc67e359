// The phase envelope of a mixture of fixed composition: its bubble and dew
// curves, traced by continuation (Michelsen 1980) from the bubble point at the
// lowest temperature up through the critical point and down the dew curve to
// that temperature again.
//
// Along the trace the phase of the overall composition stays in the first
// phase slot of the unknowns (β = 0): it is the liquid on the bubble side and
// the vapour beyond the critical point, where the two densities cross. Each
// step predicts the next point from the sensitivity of the last one and
// corrects it by Newton's method, specifying the unknown that changes fastest,
// and near the critical point the difference of the phases' ln ρ, which keeps
// the search away from the trivial solution of two equal phases.
#ifndef REFDLL_ENGINES_MIXTURE_ENVELOPE_H
#define REFDLL_ENGINES_MIXTURE_ENVELOPE_H

#include <vector>

#include "engines/mixture/phase_equilibrium.h"

namespace refeng {

// What a point of the trace was specified by: an unknown, by its index, or
// the density split ln ρ′ − ln ρ″ (kSplit).
inline constexpr int kSplit = -1;

struct EnvelopePoint {
  TwoPhaseUnknowns X;            // β = 0: slot "liquid" holds the overall composition
  TwoPhaseUnknowns sensitivity;  // dX/d(the specified quantity)
  int specified;                 // an unknown's index or kSplit
  double ln_p;
};

class PhaseEnvelope {
 public:
  // Traces the envelope from the bubble point at T_start; ok() is false where
  // the trace did not reach the dew point at T_start again.
  PhaseEnvelope(const PhaseEquilibrium& equilibrium, double T_start, double p_max);

  bool ok() const { return ok_; }
  const std::vector<EnvelopePoint>& points() const { return points_; }
  // The index of the first point past the critical point.
  int critical_index() const { return critical_index_; }

 private:
  std::vector<EnvelopePoint> points_;
  int critical_index_ = -1;
  bool ok_ = false;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_ENVELOPE_H
