// The blend engine: every operation of the Refrigerant interface for one
// refrigerant blend of fixed composition, from the multi-fluid mixture model
// of its components. The exports that follow from a state's quantities are
// StateExports' (engines/exports/state_exports.h), as for the pure fluids;
// what differs for blends is tabled in the section "Blends" of
// engines/README.md.
#ifndef REFDLL_ENGINES_MIXTURE_BLEND_ENGINE_H
#define REFDLL_ENGINES_MIXTURE_BLEND_ENGINE_H

#include <string>

#include "engines/exports/state_exports.h"
#include "engines/mixture/blend_evaluation.h"
#include "engines/mixture/blend_transport.h"
#include "fluids/mixture_table.h"

namespace refeng {

class BlendEngine final : public StateExports<BlendEngine, BlendState> {
 public:
  explicit BlendEngine(const BlendTable& table);

  bool valid() const { return model_.valid(); }
  // The names of a record's fields, as getRecordFieldNames gives them: the
  // concentration record's name the components.
  const char* record_field_names(const char* record_type) const;

  // The exports that follow from the blend's bubble and dew curves; the others
  // are StateExports'.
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

  // What StateExports reads (engines/exports/state_exports.h).
  const Blend& model() const { return model_; }
  BlendEvaluation evaluate(const BlendState& state) const {
    return BlendEvaluation(model_, state, &transport_);
  }
  template <class Flash>
  BlendState search_pressure(Flash&& flash, Quantity q, double target) const;
  BlendState at_p_with_superheat(double p, double dTsh) const;
  BlendState state_TTs(double T, double Ts) const;
  BlendState state_TdTsh(double T, double dTsh) const;
  BlendState state_Tsx(double Ts, double x) const;
  BlendState state_Tsh(double Ts, double h) const;
  BlendState state_Tsv(double Ts, double v) const;
  BlendState state_TsdTsh(double Ts, double dTsh) const;
  BlendState state_Tss(double Ts, double s) const;

 private:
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
