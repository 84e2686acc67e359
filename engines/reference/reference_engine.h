// The reference engine: every operation of the Refrigerant interface for one
// pure fluid, from its equation of state, saturation curve and transport
// correlations. What each operation means is tabled in engines/README.md.
#ifndef REFDLL_ENGINES_REFERENCE_REFERENCE_ENGINE_H
#define REFDLL_ENGINES_REFERENCE_REFERENCE_ENGINE_H

#include <string>

#include "engine/refrigerant.h"
#include "engines/reference/evaluation.h"
#include "engines/exports/state_exports.h"

namespace refeng {

class ReferenceEngine final : public Refrigerant {
 public:
  explicit ReferenceEngine(const FluidTable& fluid);

#include "engines/exports/operation_overrides.inc"

 private:
  Evaluation evaluate(const State& state) const { return Evaluation(model_, transport_, state); }
  REFDLL_STATE_EXPORT_HELPERS(State)
  // Pressure from a saturation temperature; NaN outside the curve.
  double saturation_pressure(double Ts) const;

  FluidModel model_;
  TransportModel transport_;
  std::string composition_, version_, units_, data_source_;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_REFERENCE_REFERENCE_ENGINE_H
