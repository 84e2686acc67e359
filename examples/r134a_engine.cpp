// An example refrigerant library: R134a by the Peng–Robinson equation of state
// (see peng_robinson.h), in SI units. Its file is example_r134a.dll, so it never
// stands in for another library of the same fluid.
//
// It models the states and saturation at (p, x), (p, h), (p, T) and (T, x), the
// inverse functions that follow, the constants and ranges, and the GenRef and
// SatRef bundles of those pairs; every other operation answers "not modelled"
// (NaN, or status 1 with a zero record). Record fields, numbered from 1:
//
//   GenRefProperties, GenRefPropertiesAll: 1 T, 2 p, 3 x, 4 h, 5 s, 6 rho, 7 v,
//     8 saturation temperature at p; the rest 0.
//   SatRefProperties: 1 T, 2 p, 3 hl, 4 hv, 5 sl, 6 sv, 7 rhol, 8 rhov, 9 vl,
//     10 vv, 11 hv - hl; the rest 0.
//
// Bundles set status 2 and leave the record zero where the state does not exist
// (a saturation above the critical point, inputs out of range). The library
// names these fields through getRecordFieldNames.

#include <cmath>
#include <cstring>

#include "examples/peng_robinson.h"
#include "examples/unmodelled_engine.h"

namespace {

using example::Saturation;
using example::State;
using RefrigerantProperties::GenRefProperties;
using RefrigerantProperties::GenRefPropertiesAll;
using RefrigerantProperties::SatRefProperties;

constexpr int kNoSuchState = 2;

template <typename Record>
void fill_state(const State& state, double saturation_temperature, Record& record, int& status) {
  const double fields[] = {state.temperature, state.pressure,        state.quality,
                           state.enthalpy,    state.entropy,         1.0 / state.volume,
                           state.volume,      saturation_temperature};
  if (!std::isfinite(state.temperature) || !std::isfinite(state.enthalpy)) {
    status = kNoSuchState;
    return;
  }
  for (int i = 0; i < 8; ++i) record.field[i] = fields[i];
}

void fill_saturation(const Saturation& sat, SatRefProperties& record, int& status) {
  const double fields[] = {sat.temperature,
                           sat.pressure,
                           sat.liquid_enthalpy,
                           sat.vapour_enthalpy,
                           sat.liquid_entropy,
                           sat.vapour_entropy,
                           1.0 / sat.liquid_volume,
                           1.0 / sat.vapour_volume,
                           sat.liquid_volume,
                           sat.vapour_volume,
                           sat.vapour_enthalpy - sat.liquid_enthalpy};
  if (!std::isfinite(sat.liquid_enthalpy) || !std::isfinite(sat.vapour_enthalpy)) {
    status = kNoSuchState;
    return;
  }
  for (int i = 0; i < 11; ++i) record.field[i] = fields[i];
}

class R134aEngine final : public UnmodelledEngine {
 public:
  R134aEngine() : model_(example::kR134a) {}

  const char* getName() override { return "R134a (Peng-Robinson example engine)"; }
  double pc() override { return model_.fluid().critical_pressure; }
  double Tc() override { return model_.fluid().critical_temperature; }
  double MolarMass() override { return model_.molar_mass(); }

  // Ranges: qualities 0..1, pressures and temperatures of the liquid-vapour region.
  double qbegin() override { return 0.0; }
  double qend() override { return 1.0; }
  double qinc() override { return 0.1; }
  double pbegin() override { return 5.0e4; }
  double pend() override { return 3.5e6; }
  double deltap() override { return 5.0e4; }
  double Tlow() override { return 200.0; }
  double Thigh() override { return 450.0; }
  double Tbeg() override { return 233.15; }
  double Tend() override { return 363.15; }
  double Tinc() override { return 5.0; }

  // At pressure and quality.
  double T_px(double p, double x) override { return model_.at_quality(p, x).temperature; }
  double h_px(double p, double x) override { return model_.at_quality(p, x).enthalpy; }
  double s_px(double p, double x) override { return model_.at_quality(p, x).entropy; }
  double v_px(double p, double x) override { return model_.at_quality(p, x).volume; }
  double rho_px(double p, double x) override { return 1.0 / v_px(p, x); }
  double hsl_px(double p, double) override { return sat(p).liquid_enthalpy; }
  double hsv_px(double p, double) override { return sat(p).vapour_enthalpy; }
  double ssl_px(double p, double) override { return sat(p).liquid_entropy; }
  double ssv_px(double p, double) override { return sat(p).vapour_entropy; }
  double rhosl_px(double p, double) override { return 1.0 / sat(p).liquid_volume; }
  double rhosv_px(double p, double) override { return 1.0 / sat(p).vapour_volume; }

  // At pressure and enthalpy.
  double x_ph(double p, double h) override { return model_.at_enthalpy(p, h).quality; }
  double T_ph(double p, double h) override { return model_.at_enthalpy(p, h).temperature; }
  double s_ph(double p, double h) override { return model_.at_enthalpy(p, h).entropy; }
  double rho_ph(double p, double h) override { return 1.0 / model_.at_enthalpy(p, h).volume; }

  // Enthalpy at (p, T) and (p, s), and the inverse functions.
  double h_pT(double p, double T) override { return model_.at_temperature(p, T).enthalpy; }
  double h_ps(double p, double s) override { return model_.at_entropy(p, s).enthalpy; }
  double x_pT(double p, double T) override { return model_.at_temperature(p, T).quality; }
  double p_Tx(double T, double) override { return model_.saturation_pressure(T); }
  double p_hx(double h, double x) override {
    return model_.pressure_at_quality(x, h, &State::enthalpy);
  }
  double p_sx(double s, double x) override {
    return model_.pressure_at_quality(x, s, &State::entropy);
  }
  double x_ps(double p, double s, int& status) override {
    const State state = model_.at_entropy(p, s);
    status = std::isfinite(state.quality) ? 0 : kNoSuchState;
    return state.quality;
  }

  // Bundles.
  void computeGenValues_px(double p, double x, GenRefProperties& record, int& status) override {
    fill_state(model_.at_quality(p, x), model_.saturation_temperature(p), record, status);
  }
  void computeGenValues_ph(double p, double h, GenRefPropertiesAll& record, int& status) override {
    fill_state(model_.at_enthalpy(p, h), model_.saturation_temperature(p), record, status);
  }
  void computeGenValues_pT(double p, double T, GenRefPropertiesAll& record, int& status) override {
    fill_state(model_.at_temperature(p, T), model_.saturation_temperature(p), record, status);
  }
  void computeGenValues_Tx(double T, double x, GenRefPropertiesAll& record, int& status) override {
    const double p = model_.saturation_pressure(T);
    fill_state(model_.at_quality(p, x), T, record, status);
  }
  void computeSatValues_px(double p, double, SatRefProperties& record, int& status) override {
    fill_saturation(sat(p), record, status);
  }
  void computeSatValues_ph(double p, double, SatRefProperties& record, int& status) override {
    fill_saturation(sat(p), record, status);
  }
  void computeSatValues_pT(double p, double, SatRefProperties& record, int& status) override {
    fill_saturation(sat(p), record, status);
  }
  void computeSatValues_Tx(double T, double, SatRefProperties& record, int& status) override {
    fill_saturation(model_.saturation_at_temperature(T), record, status);
  }

 private:
  Saturation sat(double p) const { return model_.saturation_at_pressure(p); }

  const example::PengRobinson model_;
};

}  // namespace

extern "C" REFDLL_ENGINE_EXPORT Refrigerant* createRefrigerant() {
  static R134aEngine engine;
  return &engine;
}

// The names and units of the record fields above, for hosts that label them.
extern "C" REFDLL_ENGINE_EXPORT const char* getRecordFieldNames(const char* record_type) {
  if (std::strcmp(record_type, "GenRefProperties") == 0 ||
      std::strcmp(record_type, "GenRefPropertiesAll") == 0) {
    return "T [K],p [Pa],x [-],h [J/kg],s [J/(kg K)],rho [kg/m3],v [m3/kg],Tsat [K]";
  }
  if (std::strcmp(record_type, "SatRefProperties") == 0) {
    return "T [K],p [Pa],hl [J/kg],hv [J/kg],sl [J/(kg K)],sv [J/(kg K)],rhol [kg/m3],"
           "rhov [kg/m3],vl [m3/kg],vv [m3/kg],dhlv [J/kg]";
  }
  return nullptr;
}
