// The reference engine: every operation of the Refrigerant interface for one
// pure fluid, from its equation of state, saturation curve and transport
// correlations. What each operation means is tabled in engines/README.md.
#ifndef REFDLL_ENGINES_REFERENCE_REFERENCE_ENGINE_H
#define REFDLL_ENGINES_REFERENCE_REFERENCE_ENGINE_H

#include <string>

#include "engine/refrigerant.h"
#include "engines/reference/evaluation.h"

namespace refeng {

// The names of a record's fields with their units, "T [K],p [Pa],...", or null
// for a record type the engine does not fill.
const char* record_field_names(const char* record_type);

class ReferenceEngine final : public Refrigerant {
 public:
  explicit ReferenceEngine(const FluidTable& fluid);

#define REFDLL_UNUSED(slot) void unusedSlot##slot() override;
#define REFDLL_QUERY(slot, family, Result, name) Result name() override;
#define REFDLL_ONE_INPUT(slot, family, name, a) double name(double a) override;
#define REFDLL_TWO_INPUTS(slot, family, name, a, b) double name(double a, double b) override;
#define REFDLL_FOUR_INPUTS(slot, family, name) \
  double name(double in1, double in2, double in3, double in4) override;
#define REFDLL_WITH_STATUS(slot, family, name, a, b) \
  double name(double a, double b, int& status) override;
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied) \
  void name(double a, double b, RefrigerantProperties::Record& record, int& status) override;
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, Record, copied)                      \
  void name(double in1, double in2, double in3, double in4, RefrigerantProperties::Record& record, \
            int& status) override;
#define REFDLL_BUNDLE_NO_STATUS(slot, family, linkage, name, a, b, Record, copied) \
  void name(double a, double b, RefrigerantProperties::Record& record) override;
#include "engine/operations.def"

 private:
  Evaluation evaluate(const State& state) const { return Evaluation(model_, transport_, state); }
  double at_px(double p, double x, Quantity q) const;
  double d_dx(double p, double x, Quantity q) const;
  double d_dp(double p, double x, Quantity q) const;
  double differential_px(double p, double x, double dp, double dx, Quantity q) const;
  double differential_ph(double p, double h, double dp, double dh, Quantity q) const;
  double at_ph(double p, double h, Quantity q) const;
  // Pressure from a saturation temperature; NaN outside the curve.
  double saturation_pressure(double Ts) const;
  State at_p_with_superheat(double p, double dTsh) const;
  // States at a quality (or superheat) and one more quantity, by a search in p.
  template <class Flash>
  State search_pressure(Flash&& flash, Quantity q, double target) const;
  State at_qx(Quantity q, double value, double x) const;
  State at_q_dTsh(Quantity q, double value, double dTsh) const;

  FluidModel model_;
  TransportModel transport_;
  std::string composition_, version_, units_, data_source_;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_REFERENCE_REFERENCE_ENGINE_H
