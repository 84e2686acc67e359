// The blend engine: every operation of the Refrigerant interface for one
// refrigerant blend of fixed composition, from the multi-fluid mixture model
// of its components. The exports that follow from a state's quantities are
// the reference engine's (engines/exports/state_exports.h); what differs for
// blends is tabled in the section "Blends" of engines/README.md.
#ifndef REFDLL_ENGINES_MIXTURE_BLEND_ENGINE_H
#define REFDLL_ENGINES_MIXTURE_BLEND_ENGINE_H

#include <string>

#include "engine/refrigerant.h"
#include "engines/mixture/blend_evaluation.h"
#include "engines/mixture/blend_transport.h"
#include "engines/exports/state_exports.h"
#include "fluids/mixture_table.h"

namespace refeng {

class BlendEngine final : public Refrigerant {
 public:
  explicit BlendEngine(const BlendTable& table);

  bool valid() const { return model_.valid(); }
  // The names of a record's fields, as getRecordFieldNames gives them: the
  // concentration record's name the components.
  const char* record_field_names(const char* record_type) const;

#include "engines/exports/operation_overrides.inc"

 private:
  BlendEvaluation evaluate(const BlendState& state) const {
    return BlendEvaluation(model_, state, &transport_);
  }
  REFDLL_STATE_EXPORT_HELPERS(BlendState)
  // Whether the state's q is the target, to the solvers' accuracy.
  bool holds(const BlendState& state, Quantity q, double target) const;
  // The pressure on a curve at temperature T; NaN where the curve has no point.
  double saturation_pressure(Curve curve, double T) const;
  // The curve a state on one side of the dome refers to: the dew curve for
  // the vapour side, the bubble curve for the liquid.
  static Curve curve_of(bool vapour_side) { return vapour_side ? Curve::dew : Curve::bubble; }
  // The mass fractions of a phase of mole fractions x.
  void mass_fractions(const double* x, double* out) const;

  const BlendTable& table_;
  Blend model_;
  BlendTransport transport_;
  double xil_max_ = 0.0;
  std::string composition_, version_, units_, data_source_, concentration_names_;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_BLEND_ENGINE_H
