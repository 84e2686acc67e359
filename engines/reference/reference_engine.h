// The reference engine: every operation of the Refrigerant interface for one
// pure fluid, from its equation of state, saturation curve and transport
// correlations. What each operation means is tabled in engines/README.md.
#ifndef REFDLL_ENGINES_REFERENCE_REFERENCE_ENGINE_H
#define REFDLL_ENGINES_REFERENCE_REFERENCE_ENGINE_H

#include <string>

#include "engine/refrigerant.h"
#include "engines/reference/evaluation.h"
#include "engines/reference/state_exports.h"

namespace refeng {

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
  REFDLL_STATE_EXPORT_HELPERS(State)
  // Pressure from a saturation temperature; NaN outside the curve.
  double saturation_pressure(double Ts) const;
  State at_p_with_superheat(double p, double dTsh) const;
  template <class Flash>
  State search_pressure(Flash&& flash, Quantity q, double target) const;
  State state_TTs(double T, double Ts) const;
  State state_TdTsh(double T, double dTsh) const;
  State state_Tsx(double Ts, double x) const;
  State state_Tsh(double Ts, double h) const;
  State state_Tsv(double Ts, double v) const;
  State state_TsdTsh(double Ts, double dTsh) const;
  State state_Tss(double Ts, double s) const;

  FluidModel model_;
  TransportModel transport_;
  std::string composition_, version_, units_, data_source_;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_REFERENCE_REFERENCE_ENGINE_H
