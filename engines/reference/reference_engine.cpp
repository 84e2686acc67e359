/*
 * Answers property requests for one pure fluid by turning each pair of inputs into a State of the
 * model and reading the wanted quantity from it. Inputs that hold a saturation temperature first
 * become a pressure through the saturation curve, and the model's flash for pressure and the
 * second input does the rest. Between the saturated phases T and p fix each other, so several
 * exports read the curve directly and skip the flash. Where a second quantity is known but the
 * pressure is not, the pressure is searched for. A request without an answer mostly comes back as
 * NaN or a default State.
 */
#include "engines/reference/reference_engine.h"

#include <cmath>
#include <string>

#include "engines/core/root_finding.h"

namespace refeng {

using RefrigerantProperties::ConcentrationProperties;

// transport_ takes model_.eos() while being built, so model_ must stay declared before transport_
// in the class: members are initialised in declaration order.
ReferenceEngine::ReferenceEngine(const FluidTable& fluid)
    : model_(fluid), transport_(fluid, model_.eos()) {
  // The texts are kept as members because the query functions hand out their c_str(), which must
  // outlive the call.
  composition_ = std::string(fluid.name) + "=1 (mass fraction)";
  version_ =
      std::string("refdll reference library " REFDLL_ENGINE_VERSION "; equation of state: ") +
      fluid.eos.citation + "; reference state: " + fluid.reference_state;
  units_ =
      "SI: T [K], p [Pa], h, u [J/kg], s, Cp, Cv [J/(kg K)], rho [kg/m3], v [m3/kg], c [m/s], "
      "mu [Pa s], lambda [W/(m K)], sigma [N/m], x [kg/kg], MolarMass [kg/kmol]";
  data_source_ = std::string("compiled-in coefficients of ") + fluid.name +
                 "; equation of state: " + fluid.eos.citation;
}

// ---------------------------------------------------------------- helpers

double ReferenceEngine::saturation_pressure(double Ts) const {
  SaturationPoint point{};
  return model_.saturation_point_at_T(Ts, point) ? point.p : kNaN;
}

// dTsh ≥ 0 is the vapour side: a superheat of 0 K is the saturated vapour.
State ReferenceEngine::at_p_with_superheat(double p, double dTsh) const {
  return model_.at_p_superheat(p, dTsh);
}

// Finds the pressure at which flash(p) has the value target for q, and returns the state there, or
// a default State when no root is found.
template <class Flash>
State ReferenceEngine::search_pressure(Flash&& flash, Quantity q, double target) const {
  if (!std::isfinite(target)) return State{};
  auto mismatch = [&](double p) { return evaluate(flash(p)).value(q) - target; };
  // From a rounding below the triple point's pressure, which (p, x) takes as it.
  const double lo = model_.p_triple() * (1.0 - 1e-6), hi = model_.p_critical() * (1.0 - 1e-12);
  // The upper end stays a hair below the critical pressure, so the flash is not asked for a state
  // at the critical point itself.
  const double p = first_root_on_log_grid(mismatch, lo, hi, 24);
  return std::isnan(p) ? State{} : flash(p);
}

// ---------------------------------------------------------------- at (p, x)

double ReferenceEngine::T_px(double p, double x) {
  SaturationPoint point{};
  // A NaN x fails both comparisons and so takes the general path below, as does a quality outside
  // 0 to 1.
  if (x >= 0.0 && x <= 1.0 && model_.in_range_p(p) && model_.saturation_point_at_p(p, point)) {
    return point.T;
  }
  return at_px(p, x, Quantity::T);
}
double ReferenceEngine::Ts_px(double p, double x) {
  SaturationPoint point{};
  // The result depends on p alone; x need only be finite.
  return std::isfinite(x) && model_.in_range_p(p) && model_.saturation_point_at_p(p, point)
             ? point.T
             : kNaN;
}
double ReferenceEngine::dTglide_p(double p) { return at_px(p, 0.0, Quantity::dTglide); }
double ReferenceEngine::p_Tx(double T, double x) {
  // For a quality from 0 to 1 the pressure is the saturation pressure at T, whatever x is.
  if (x >= 0.0 && x <= 1.0) return saturation_pressure(T);
  return model_.at_Tx(T, x).p;
}
double ReferenceEngine::p_Tsx(double Ts, double x) {
  return std::isfinite(x) ? saturation_pressure(Ts) : kNaN;
}

// ---------------------------------------------------------------- constants and queries

double ReferenceEngine::pc() { return model_.p_critical(); }
double ReferenceEngine::pcPseudo() { return model_.p_critical(); }
double ReferenceEngine::pchlPseudo() {
  // Liquid and vapour merge at the critical point, so this one enthalpy also serves pchvPseudo.
  return model_.phase(model_.T_critical(), model_.rho_critical()).h;
}
double ReferenceEngine::pchvPseudo() { return pchlPseudo(); }
double ReferenceEngine::Tc() { return model_.T_critical(); }
double ReferenceEngine::xilMax() { return 1.0; }
// From kg/mol to kg/kmol: 0.018 becomes 18.
double ReferenceEngine::MolarMass() { return 1000.0 * model_.fluid().eos.M; }
double ReferenceEngine::qbegin() { return 0.0; }
double ReferenceEngine::qend() { return 1.0; }
double ReferenceEngine::pbegin() { return model_.p_triple(); }
double ReferenceEngine::pend() { return model_.p_critical(); }
double ReferenceEngine::qinc() { return 0.1; }
double ReferenceEngine::deltap() { return (pend() - pbegin()) / 100.0; }
double ReferenceEngine::Tlow() { return model_.T_min(); }
double ReferenceEngine::Thigh() { return model_.T_max(); }
double ReferenceEngine::Tbeg() { return model_.T_min(); }
// The range to step through ends at the critical temperature, whereas Thigh gives the model's
// upper limit.
double ReferenceEngine::Tend() { return model_.T_critical(); }
double ReferenceEngine::Tinc() { return (Tend() - Tbeg()) / 100.0; }
double ReferenceEngine::dpc() { return 1e-3 * model_.p_critical(); }
// The pointer is valid only as long as the engine lives.
const char* ReferenceEngine::getRefComposition() { return composition_.c_str(); }
const char* ReferenceEngine::getName() { return model_.fluid().name; }
int ReferenceEngine::getRefComNum() { return 1; }
const char* ReferenceEngine::getVersionInfo() { return version_.c_str(); }
const char* ReferenceEngine::getUnitInfo() { return units_.c_str(); }
const char* ReferenceEngine::getFldFileInfo() { return data_source_.c_str(); }

// ---------------------------------------------------------------- bundles at (p, x)

void ReferenceEngine::computeConcentration_px(double p, double x, ConcentrationProperties& r) {
  // Without a state r is left untouched, so the caller's earlier values remain.
  if (!model_.at_px(p, x).exists) return;
  r.field[0] = 1.0;   // liquid phase, mass fractions of the components
  r.field[20] = 1.0;  // vapour phase
}

// ---------------------------------------------------------------- states at a saturation
// temperature

// With Ts the saturation pressure follows; T ≥ Ts (or dTsh ≥ 0) is the vapour side.
State ReferenceEngine::state_TTs(double T, double Ts) const {
  // The side must be passed because at T = Ts pressure and temperature are the same for both
  // saturated phases.
  return model_.at_pT(saturation_pressure(Ts), T, T >= Ts ? Side::vapour : Side::liquid);
}
State ReferenceEngine::state_TdTsh(double T, double dTsh) const {
  // T = 300 K with dTsh = 5 K gives Ts = 295 K on the vapour side; T = 290 K with dTsh = -5 K
  // gives the same Ts on the liquid side.
  return model_.at_pT(saturation_pressure(T - dTsh), T, dTsh >= 0.0 ? Side::vapour : Side::liquid);
}
State ReferenceEngine::state_Tsx(double Ts, double x) const {
  return model_.at_px(saturation_pressure(Ts), x);
}
State ReferenceEngine::state_Tsh(double Ts, double h) const {
  return model_.at_ph(saturation_pressure(Ts), h);
}
State ReferenceEngine::state_Tsv(double Ts, double v) const {
  return model_.at_pv(saturation_pressure(Ts), v);
}
State ReferenceEngine::state_TsdTsh(double Ts, double dTsh) const {
  return at_p_with_superheat(saturation_pressure(Ts), dTsh);
}
State ReferenceEngine::state_Tss(double Ts, double s) const {
  return model_.at_ps(saturation_pressure(Ts), s);
}

// ---------------------------------------------------------------- four inputs

// dh = (∂h/∂p)_T dp + cp dT, in a single phase.
double ReferenceEngine::dh_pT(double p, double T, double dp, double dT) {
  const State state = model_.at_pT(p, T);
  if (!state.exists) return kNaN;
  return dh_dp_at_constant_T(state.phase) * dp + state.phase.cp * dT;
}
// Along the saturation curve, dp = (dp/dT)_sat dT by Clapeyron.
double ReferenceEngine::dp_Tx(double T, double x, double dT, double dx) {
  Saturation sat;
  // dx must be finite but does not enter the result, since a change of quality at constant T
  // leaves the pressure as it is.
  if (!(x >= 0.0 && x <= 1.0) || !std::isfinite(dx) || !model_.saturation_at_T(T, sat)) {
    return kNaN;
  }
  // Latent heat over T times the volume change: 150000 J/kg at 300 K with 0.05 m3/kg gives 10000
  // Pa/K, so dT = 0.1 K yields 1000 Pa.
  const double slope =
      (sat.vapour.h - sat.liquid.h) / (sat.T * (1.0 / sat.vapour.rho - 1.0 / sat.liquid.rho));
  return slope * dT;
}

// The shared exports, here where search_pressure is defined.
template class StateExports<ReferenceEngine, State>;

}  // namespace refeng
