// The reference engine: every operation of the Refrigerant interface for one
// pure fluid, from its equation of state, saturation curve and transport
// correlations. What each operation means is tabled in engines/README.md.
#ifndef REFDLL_ENGINES_REFERENCE_REFERENCE_ENGINE_H
#define REFDLL_ENGINES_REFERENCE_REFERENCE_ENGINE_H

#include <string>

#include "engines/exports/state_exports.h"
#include "engines/reference/evaluation.h"

namespace refeng {

class ReferenceEngine final : public StateExports<ReferenceEngine, State> {
 public:
  explicit ReferenceEngine(const FluidTable& fluid);

  // The exports that follow from the fluid's saturation curve; the others are
  // StateExports'.
  double T_px(double p, double x) override;
  double Ts_px(double p, double x) override;
  double dTglide_p(double p) override;
  double p_Tx(double T, double x) override;
  double p_Tsx(double Ts, double x) override;
  double dh_pT(double p, double T, double dp, double dT) override;
  double dp_Tx(double T, double x, double dT, double dx) override;
  void computeConcentration_px(double p, double x,
                               RefrigerantProperties::ConcentrationProperties& r) override;

  // The constants and queries.
  double pc() override;
  double pcPseudo() override;
  double pchlPseudo() override;
  double pchvPseudo() override;
  double Tc() override;
  double xilMax() override;
  double MolarMass() override;
  double qbegin() override;
  double qend() override;
  double pbegin() override;
  double pend() override;
  double qinc() override;
  double deltap() override;
  double Tlow() override;
  double Thigh() override;
  double Tbeg() override;
  double Tend() override;
  double Tinc() override;
  double dpc() override;
  const char* getRefComposition() override;
  const char* getName() override;
  int getRefComNum() override;
  const char* getVersionInfo() override;
  const char* getUnitInfo() override;
  const char* getFldFileInfo() override;

  // What StateExports reads (state_exports.h).
  const FluidModel& model() const { return model_; }
  Evaluation evaluate(const State& state) const { return Evaluation(model_, transport_, state); }
  template <class Flash>
  State search_pressure(Flash&& flash, Quantity q, double target) const;
  State at_p_with_superheat(double p, double dTsh) const;
  State state_TTs(double T, double Ts) const;
  State state_TdTsh(double T, double dTsh) const;
  State state_Tsx(double Ts, double x) const;
  State state_Tsh(double Ts, double h) const;
  State state_Tsv(double Ts, double v) const;
  State state_TsdTsh(double Ts, double dTsh) const;
  State state_Tss(double Ts, double s) const;

 private:
  // Pressure from a saturation temperature; NaN outside the curve.
  double saturation_pressure(double Ts) const;

  FluidModel model_;
  TransportModel transport_;
  std::string composition_, version_, units_, data_source_;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_REFERENCE_REFERENCE_ENGINE_H
