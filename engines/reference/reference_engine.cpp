#include "engines/reference/reference_engine.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engines/reference/root_finding.h"

namespace refeng {
namespace {

using RefrigerantProperties::ConcentrationProperties;

constexpr int kNoSuchState = 2;

// The quantities of each record, in field order.
namespace field_lists {
using namespace quantity;
#define RECORD_FIELDS(Record, ...) constexpr Quantity Record[] = {__VA_ARGS__};
#include "engines/reference/record_fields.def"
}  // namespace field_lists

template <class Record>
struct Fields;
#define RECORD_FIELDS(Record, ...)                                                        \
  template <>                                                                             \
  struct Fields<RefrigerantProperties::Record> {                                          \
    static constexpr const Quantity* list = field_lists::Record;                          \
    static constexpr int count = sizeof field_lists::Record / sizeof(Quantity);           \
    static_assert(count == sizeof(RefrigerantProperties::Record::field) / sizeof(double), \
                  "a record's field list covers every double of the record");             \
  };
#include "engines/reference/record_fields.def"

enum class Fill { values, d_dx, d_dp };

// A bundle: the record's fields at the state, or status 2 and the record left
// as it came (zero) where the state does not exist.
template <class Record>
void fill(Evaluation evaluation, Record& record, int& status, Fill what = Fill::values) {
  if (!evaluation.exists()) {
    status = kNoSuchState;
    return;
  }
  for (int i = 0; i < Fields<Record>::count; ++i) {
    const Quantity q = Fields<Record>::list[i];
    record.field[i] = what == Fill::values ? evaluation.value(q)
                      : what == Fill::d_dx ? evaluation.d_dx(q)
                                           : evaluation.d_dp(q);
  }
}

// The differential of each field along (dp, dx).
template <class Record>
void fill_differential(Evaluation evaluation, double dp, double dx, Record& record, int& status) {
  if (!evaluation.exists()) {
    status = kNoSuchState;
    return;
  }
  for (int i = 0; i < Fields<Record>::count; ++i) {
    const Quantity q = Fields<Record>::list[i];
    record.field[i] = evaluation.d_dp(q) * dp + evaluation.d_dx(q) * dx;
  }
}

void fill_px(const FluidModel& model, const State& state, RefrigerantProperties::pxProperties& r,
             int& status) {
  if (!state.exists) {
    status = kNoSuchState;
    return;
  }
  r.field[0] = state.p;
  r.field[1] = model.quality(state);
}

double with_status(double value, int& status) {
  status = std::isnan(value) ? kNoSuchState : 0;
  return value;
}

std::string names_of(const Quantity* list, int count) {
  std::string names;
  for (int i = 0; i < count; ++i) {
    if (i > 0) names += ',';
    names += field_label(list[i]);
  }
  return names;
}

}  // namespace

const char* record_field_names(const char* record_type) {
  if (record_type == nullptr) return nullptr;
  struct Named {
    const char* record;
    std::string names;
  };
  static const Named table[] = {
#define RECORD_FIELDS(Record, ...) \
  {#Record, names_of(field_lists::Record, Fields<RefrigerantProperties::Record>::count)},
#include "engines/reference/record_fields.def"
      {"ConcentrationProperties",
       "liquid mass fraction 1 [kg/kg],,,,,,,,,,,,,,,,,,,,vapour mass fraction 1 "
       "[kg/kg],,,,,,,,,,,,,"
       ",,,,,,"},
  };
  for (const Named& entry : table) {
    if (std::strcmp(entry.record, record_type) == 0) return entry.names.c_str();
  }
  return nullptr;
}

ReferenceEngine::ReferenceEngine(const FluidTable& fluid)
    : model_(fluid), transport_(fluid, model_.eos()) {
  composition_ = std::string(fluid.name) + "=1 (mass fraction)";
  version_ =
      std::string("refdll reference library " REFDLL_ENGINE_VERSION "; equation of state: ") +
      fluid.eos.citation;
  units_ =
      "SI: T [K], p [Pa], h, u [J/kg], s, Cp, Cv [J/(kg K)], rho [kg/m3], v [m3/kg], c [m/s], "
      "mu [Pa s], lambda [W/(m K)], sigma [N/m], x [kg/kg], MolarMass [kg/kmol]";
  data_source_ = std::string("compiled-in coefficients of ") + fluid.name +
                 "; equation of state: " + fluid.eos.citation;
}

// ---------------------------------------------------------------- helpers

double ReferenceEngine::at_px(double p, double x, Quantity q) const {
  return evaluate(model_.at_px(p, x)).value(q);
}
double ReferenceEngine::d_dx(double p, double x, Quantity q) const {
  return evaluate(model_.at_px(p, x)).d_dx(q);
}
double ReferenceEngine::d_dp(double p, double x, Quantity q) const {
  return evaluate(model_.at_px(p, x)).d_dp(q);
}
double ReferenceEngine::differential_px(double p, double x, double dp, double dx,
                                        Quantity q) const {
  Evaluation e = evaluate(model_.at_px(p, x));
  return e.d_dp(q) * dp + e.d_dx(q) * dx;
}
double ReferenceEngine::differential_ph(double p, double h, double dp, double dh,
                                        Quantity q) const {
  Evaluation e = evaluate(model_.at_ph(p, h));
  return e.d_dp_at_h(q) * dp + e.d_dh_at_p(q) * dh;
}
double ReferenceEngine::at_ph(double p, double h, Quantity q) const {
  return evaluate(model_.at_ph(p, h)).value(q);
}

double ReferenceEngine::saturation_pressure(double Ts) const {
  SaturationPoint point{};
  return model_.saturation_curve().at_T(Ts, point) ? point.p : kNaN;
}

// dTsh ≥ 0 is the vapour side: a superheat of 0 K is the saturated vapour.
State ReferenceEngine::at_p_with_superheat(double p, double dTsh) const {
  SaturationPoint point{};
  if (!std::isfinite(dTsh) || !model_.saturation_curve().at_p(p, point)) return State{};
  return model_.at_pT(p, point.T + dTsh, dTsh >= 0.0 ? Side::vapour : Side::liquid);
}

template <class Flash>
State ReferenceEngine::search_pressure(Flash&& flash, Quantity q, double target) const {
  if (!std::isfinite(target)) return State{};
  auto mismatch = [&](double p) { return evaluate(flash(p)).value(q) - target; };
  const double lo = model_.p_triple(), hi = model_.p_critical() * (1.0 - 1e-12);
  const double p = first_root_on_log_grid(mismatch, lo, hi, 24);
  return std::isnan(p) ? State{} : flash(p);
}

State ReferenceEngine::at_qx(Quantity q, double value, double x) const {
  return search_pressure([&](double p) { return model_.at_px(p, x); }, q, value);
}

State ReferenceEngine::at_q_dTsh(Quantity q, double value, double dTsh) const {
  return search_pressure([&](double p) { return at_p_with_superheat(p, dTsh); }, q, value);
}

// ---------------------------------------------------------------- unused slots

#define REFDLL_UNUSED(slot) \
  void ReferenceEngine::unusedSlot##slot() {}
#include "engine/operations.def"

// ---------------------------------------------------------------- at (p, x)

double ReferenceEngine::T_px(double p, double x) {
  SaturationPoint point{};
  if (x >= 0.0 && x <= 1.0 && model_.in_range_p(p) && model_.saturation_curve().at_p(p, point)) {
    return point.T;
  }
  return at_px(p, x, Quantity::T);
}
double ReferenceEngine::Ts_px(double p, double x) {
  SaturationPoint point{};
  return std::isfinite(x) && model_.in_range_p(p) && model_.saturation_curve().at_p(p, point)
             ? point.T
             : kNaN;
}
double ReferenceEngine::dTsh_px(double p, double x) { return at_px(p, x, Quantity::dTsh); }
double ReferenceEngine::h_px(double p, double x) { return at_px(p, x, Quantity::h); }
double ReferenceEngine::rho_px(double p, double x) { return at_px(p, x, Quantity::rho); }
double ReferenceEngine::s_px(double p, double x) { return at_px(p, x, Quantity::s); }
double ReferenceEngine::Cp_px(double p, double x) { return at_px(p, x, Quantity::Cp); }
double ReferenceEngine::lambda_px(double p, double x) { return at_px(p, x, Quantity::lambda); }
double ReferenceEngine::mu_px(double p, double x) { return at_px(p, x, Quantity::mu); }
double ReferenceEngine::CpCv_px(double p, double x) { return at_px(p, x, Quantity::CpCv); }
double ReferenceEngine::n_is_px(double p, double x) { return at_px(p, x, Quantity::n_is); }
double ReferenceEngine::c_px(double p, double x) { return at_px(p, x, Quantity::c); }
double ReferenceEngine::dTglide_p(double p) { return at_px(p, 0.0, Quantity::dTglide); }
double ReferenceEngine::v_px(double p, double x) { return at_px(p, x, Quantity::v); }
double ReferenceEngine::hsl_px(double p, double x) { return at_px(p, x, Quantity::hsl); }
double ReferenceEngine::hsv_px(double p, double x) { return at_px(p, x, Quantity::hsv); }
double ReferenceEngine::rhosl_px(double p, double x) { return at_px(p, x, Quantity::rhosl); }
double ReferenceEngine::rhosv_px(double p, double x) { return at_px(p, x, Quantity::rhosv); }
double ReferenceEngine::ssl_px(double p, double x) { return at_px(p, x, Quantity::ssl); }
double ReferenceEngine::ssv_px(double p, double x) { return at_px(p, x, Quantity::ssv); }
double ReferenceEngine::Cpsl_px(double p, double x) { return at_px(p, x, Quantity::Cpsl); }
double ReferenceEngine::Cpsv_px(double p, double x) { return at_px(p, x, Quantity::Cpsv); }
double ReferenceEngine::musl_px(double p, double x) { return at_px(p, x, Quantity::musl); }
double ReferenceEngine::musv_px(double p, double x) { return at_px(p, x, Quantity::musv); }
double ReferenceEngine::csl_px(double p, double x) { return at_px(p, x, Quantity::csl); }
double ReferenceEngine::csv_px(double p, double x) { return at_px(p, x, Quantity::csv); }
double ReferenceEngine::lambdasl_px(double p, double x) { return at_px(p, x, Quantity::lambdasl); }
double ReferenceEngine::lambdasv_px(double p, double x) { return at_px(p, x, Quantity::lambdasv); }
double ReferenceEngine::sigma_px(double p, double x) { return at_px(p, x, Quantity::sigma); }
double ReferenceEngine::hp_px(double p, double x) { return at_px(p, x, Quantity::hp); }
double ReferenceEngine::hx_px(double p, double x) { return at_px(p, x, Quantity::hx); }
double ReferenceEngine::vp_px(double p, double x) { return at_px(p, x, Quantity::vp); }
double ReferenceEngine::vx_px(double p, double x) { return at_px(p, x, Quantity::vx); }
double ReferenceEngine::cliq_px(double p, double x) { return at_px(p, x, Quantity::cliq); }

// ---------------------------------------------------------------- derivatives at (p, x)

#define REFDLL_DERIVATIVES_PX(by_x, by_p, q)                                           \
  double ReferenceEngine::by_x(double p, double x) { return d_dx(p, x, Quantity::q); } \
  double ReferenceEngine::by_p(double p, double x) { return d_dp(p, x, Quantity::q); }
REFDLL_DERIVATIVES_PX(dTdx_px, dTdp_px, T)
REFDLL_DERIVATIVES_PX(dTsdx_px, dTsdp_px, Ts)
REFDLL_DERIVATIVES_PX(dCpdx_px, dCpdp_px, Cp)
REFDLL_DERIVATIVES_PX(drhodx2_px, drhodp2_px, rho)
REFDLL_DERIVATIVES_PX(dhdx_px, dhdp_px, h)
REFDLL_DERIVATIVES_PX(dsdx_px, dsdp_px, s)
REFDLL_DERIVATIVES_PX(dmudx_px, dmudp_px, mu)
REFDLL_DERIVATIVES_PX(dlambdadx_px, dlambdadp_px, lambda)
REFDLL_DERIVATIVES_PX(dCpCvdx_px, dCpCvdp_px, CpCv)
REFDLL_DERIVATIVES_PX(dcdx_px, dcdp_px, c)
REFDLL_DERIVATIVES_PX(dn_isdx_px, dn_isdp_px, n_is)
REFDLL_DERIVATIVES_PX(ddTglidedx_px, ddTglidedp_px, dTglide)
REFDLL_DERIVATIVES_PX(dsigmadx_px, dsigmadp_px, sigma)
REFDLL_DERIVATIVES_PX(drhosldx_px, drhosldp_px, rhosl)
REFDLL_DERIVATIVES_PX(drhosvdx_px, drhosvdp_px, rhosv)
REFDLL_DERIVATIVES_PX(dhsldx_px, dhsldp_px, hsl)
REFDLL_DERIVATIVES_PX(dhsvdx_px, dhsvdp_px, hsv)
REFDLL_DERIVATIVES_PX(dssldx_px, dssldp_px, ssl)
REFDLL_DERIVATIVES_PX(dssvdx_px, dssvdp_px, ssv)
REFDLL_DERIVATIVES_PX(dCpsldx_px, dCpsldp_px, Cpsl)
REFDLL_DERIVATIVES_PX(dCpsvdx_px, dCpsvdp_px, Cpsv)
REFDLL_DERIVATIVES_PX(dmusldx_px, dmusldp_px, musl)
REFDLL_DERIVATIVES_PX(dmusvdx_px, dmusvdp_px, musv)
REFDLL_DERIVATIVES_PX(dlambdasldx_px, dlambdasldp_px, lambdasl)
REFDLL_DERIVATIVES_PX(dlambdasvdx_px, dlambdasvdp_px, lambdasv)
REFDLL_DERIVATIVES_PX(dcsldx_px, dcsldp_px, csl)
REFDLL_DERIVATIVES_PX(dcsvdx_px, dcsvdp_px, csv)
REFDLL_DERIVATIVES_PX(dvpdx_px, dvpdp_px, vp)
REFDLL_DERIVATIVES_PX(dvxdx_px, dvxdp_px, vx)
REFDLL_DERIVATIVES_PX(dhpdx_px, dhpdp_px, hp)
REFDLL_DERIVATIVES_PX(dhxdx_px, dhxdp_px, hx)
#undef REFDLL_DERIVATIVES_PX

// ∂ρ/∂h at constant p and ∂ρ/∂p at constant h, at the state (p, x).
double ReferenceEngine::drhodh_px(double p, double x) { return at_px(p, x, Quantity::rhoh_p); }
double ReferenceEngine::drhodp_px(double p, double x) { return at_px(p, x, Quantity::rhop_h); }

// ---------------------------------------------------------------- at (p, h) and other pairs

double ReferenceEngine::x_ph(double p, double h) { return at_ph(p, h, Quantity::x); }
double ReferenceEngine::T_ph(double p, double h) { return at_ph(p, h, Quantity::T); }
double ReferenceEngine::Ts_ph(double p, double h) { return at_ph(p, h, Quantity::Ts); }
double ReferenceEngine::dTsh_ph(double p, double h) { return at_ph(p, h, Quantity::dTsh); }
double ReferenceEngine::rho_ph(double p, double h) { return at_ph(p, h, Quantity::rho); }
double ReferenceEngine::s_ph(double p, double h) { return at_ph(p, h, Quantity::s); }
double ReferenceEngine::Cp_ph(double p, double h) { return at_ph(p, h, Quantity::Cp); }
double ReferenceEngine::lambda_ph(double p, double h) { return at_ph(p, h, Quantity::lambda); }
double ReferenceEngine::mu_ph(double p, double h) { return at_ph(p, h, Quantity::mu); }
double ReferenceEngine::CpCv_ph(double p, double h) { return at_ph(p, h, Quantity::CpCv); }
double ReferenceEngine::n_is_ph(double p, double h) { return at_ph(p, h, Quantity::n_is); }
double ReferenceEngine::c_ph(double p, double h) { return at_ph(p, h, Quantity::c); }
double ReferenceEngine::drhodp_ph(double p, double h) { return at_ph(p, h, Quantity::rhop_h); }
double ReferenceEngine::drhodh_ph(double p, double h) { return at_ph(p, h, Quantity::rhoh_p); }
double ReferenceEngine::dxdp_ph(double p, double h) {
  return evaluate(model_.at_ph(p, h)).d_dp_at_h(Quantity::x);
}
double ReferenceEngine::dxdh_ph(double p, double h) {
  return evaluate(model_.at_ph(p, h)).d_dh_at_p(Quantity::x);
}

double ReferenceEngine::p_Tx(double T, double x) {
  if (x >= 0.0 && x <= 1.0) return saturation_pressure(T);
  return model_.at_Tx(T, x).p;
}
double ReferenceEngine::h_pT(double p, double T) {
  const State state = model_.at_pT(p, T);
  return state.exists ? state.h : kNaN;
}
double ReferenceEngine::h_ps(double p, double s) {
  const State state = model_.at_ps(p, s);
  return state.exists ? state.h : kNaN;
}
double ReferenceEngine::x_pT(double p, double T) {
  return evaluate(model_.at_pT(p, T)).value(Quantity::x);
}
double ReferenceEngine::p_Tsx(double Ts, double x) {
  return std::isfinite(x) ? saturation_pressure(Ts) : kNaN;
}
double ReferenceEngine::p_hx(double h, double x) { return at_qx(Quantity::h, h, x).p; }
double ReferenceEngine::p_vx(double v, double x) { return at_qx(Quantity::v, v, x).p; }
double ReferenceEngine::p_dTshx(double dTsh, double x) { return at_qx(Quantity::dTsh, dTsh, x).p; }
double ReferenceEngine::p_sx(double s, double x) { return at_qx(Quantity::s, s, x).p; }
double ReferenceEngine::x_pv(double p, double v, int& status) {
  return with_status(evaluate(model_.at_pv(p, v)).value(Quantity::x), status);
}
double ReferenceEngine::x_pdTsh(double p, double dTsh, int& status) {
  return with_status(evaluate(at_p_with_superheat(p, dTsh)).value(Quantity::x), status);
}
double ReferenceEngine::x_ps(double p, double s, int& status) {
  return with_status(evaluate(model_.at_ps(p, s)).value(Quantity::x), status);
}

// ---------------------------------------------------------------- constants and queries

double ReferenceEngine::pc() { return model_.p_critical(); }
double ReferenceEngine::pcPseudo() { return model_.p_critical(); }
double ReferenceEngine::pchlPseudo() {
  return model_.phase(model_.T_critical(), model_.rho_critical()).h;
}
double ReferenceEngine::pchvPseudo() { return pchlPseudo(); }
double ReferenceEngine::Tc() { return model_.T_critical(); }
double ReferenceEngine::xilMax() { return 1.0; }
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
double ReferenceEngine::Tend() { return model_.T_critical(); }
double ReferenceEngine::Tinc() { return (Tend() - Tbeg()) / 100.0; }
double ReferenceEngine::dpc() { return 1e-3 * model_.p_critical(); }
const char* ReferenceEngine::getRefComposition() { return composition_.c_str(); }
const char* ReferenceEngine::getName() { return model_.fluid().name; }
int ReferenceEngine::getRefComNum() { return 1; }
const char* ReferenceEngine::getVersionInfo() { return version_.c_str(); }
const char* ReferenceEngine::getUnitInfo() { return units_.c_str(); }
const char* ReferenceEngine::getFldFileInfo() { return data_source_.c_str(); }

// ---------------------------------------------------------------- bundles at (p, x)

// Each record of the state at (p, x): its values, or their derivatives along x
// at constant p or along p at constant x.
#define REFDLL_PX_BUNDLE(name, Record, what)                                                      \
  void ReferenceEngine::name(double p, double x, RefrigerantProperties::Record& r, int& status) { \
    fill(evaluate(model_.at_px(p, x)), r, status, Fill::what);                                    \
  }
REFDLL_PX_BUNDLE(computeGenValuesPipePH_px, GenPipePHProperties, values)
REFDLL_PX_BUNDLE(computeGenValuesPipePX_px, GenPipePXProperties, values)
REFDLL_PX_BUNDLE(computeGenValuesPipev2_px, GenPipev2Properties, values)
REFDLL_PX_BUNDLE(computeSatValuesPipe_px, SatPipeProperties, values)
REFDLL_PX_BUNDLE(computeGenValues_px, GenRefProperties, values)
REFDLL_PX_BUNDLE(computeGenValues2_px, GenRefProperties, values)
REFDLL_PX_BUNDLE(computeSatValues_px, SatRefProperties, values)
REFDLL_PX_BUNDLE(computeGenDxValues_px, GenRefProperties, d_dx)
REFDLL_PX_BUNDLE(computeSatDxValues_px, SatRefProperties, d_dx)
REFDLL_PX_BUNDLE(computeGenDpValues_px, GenRefProperties, d_dp)
REFDLL_PX_BUNDLE(computeSatDpValues_px, SatRefProperties, d_dp)
REFDLL_PX_BUNDLE(computeGenThermalValues_px, GenThermalPro, values)
REFDLL_PX_BUNDLE(computeGenTransportValues_px, GenTransportPro, values)
REFDLL_PX_BUNDLE(computeSatThermalValues_px, SatThermalPro, values)
REFDLL_PX_BUNDLE(computeSatTransportValues_px, SatTransportPro, values)
REFDLL_PX_BUNDLE(computeDpGenValuesPipev2_px, GenPipev2Properties, d_dp)
REFDLL_PX_BUNDLE(computeDxGenValuesPipev2_px, GenPipev2Properties, d_dx)
REFDLL_PX_BUNDLE(computeDpSatValuesPipe_px, SatPipeProperties, d_dp)
REFDLL_PX_BUNDLE(computeDxSatValuesPipe_px, SatPipeProperties, d_dx)
#undef REFDLL_PX_BUNDLE

void ReferenceEngine::computeConcentration_px(double p, double x, ConcentrationProperties& r) {
  if (!model_.at_px(p, x).exists) return;
  r.field[0] = 1.0;   // liquid phase, mass fractions of the components
  r.field[20] = 1.0;  // vapour phase
}
void ReferenceEngine::ComputeDFGenValuesPipev2_px(double p, double x, double dp, double dx,
                                                  RefrigerantProperties::GenPipev2Properties& r,
                                                  int& status) {
  fill_differential(evaluate(model_.at_px(p, x)), dp, dx, r, status);
}
void ReferenceEngine::ComputeDFSatValuesPipe_px(double p, double x, double dp, double dx,
                                                RefrigerantProperties::SatPipeProperties& r,
                                                int& status) {
  fill_differential(evaluate(model_.at_px(p, x)), dp, dx, r, status);
}

// ---------------------------------------------------------------- state bundles at other pairs

// Each pair's state; its GenValues, SatValues and px bundles read it.
#define REFDLL_PAIR_BUNDLES(pair, a, b, flash)                                          \
  void ReferenceEngine::computeGenValues_##pair(                                        \
      double a, double b, RefrigerantProperties::GenRefPropertiesAll& r, int& status) { \
    fill(evaluate(flash), r, status);                                                   \
  }                                                                                     \
  void ReferenceEngine::computeSatValues_##pair(                                        \
      double a, double b, RefrigerantProperties::SatRefProperties& r, int& status) {    \
    fill(evaluate(flash), r, status);                                                   \
  }
#define REFDLL_PAIR_WITH_PX(pair, a, b, flash)                                                \
  REFDLL_PAIR_BUNDLES(pair, a, b, flash)                                                      \
  void ReferenceEngine::px_##pair(double a, double b, RefrigerantProperties::pxProperties& r, \
                                  int& status) {                                              \
    fill_px(model_, flash, r, status);                                                        \
  }

REFDLL_PAIR_BUNDLES(ph, p, h, model_.at_ph(p, h))
REFDLL_PAIR_BUNDLES(pT, p, T, model_.at_pT(p, T))
REFDLL_PAIR_WITH_PX(TTs, T, Ts,
                    model_.at_pT(saturation_pressure(Ts), T, T >= Ts ? Side::vapour : Side::liquid))
REFDLL_PAIR_WITH_PX(Th, T, h, model_.at_Th(T, h))
REFDLL_PAIR_BUNDLES(Tx, T, x, model_.at_Tx(T, x))
REFDLL_PAIR_BUNDLES(Tsx, Ts, x, model_.at_px(saturation_pressure(Ts), x))
REFDLL_PAIR_BUNDLES(hx, h, x, at_qx(Quantity::h, h, x))
REFDLL_PAIR_BUNDLES(vx, v, x, at_qx(Quantity::v, v, x))
REFDLL_PAIR_BUNDLES(dTshx, dTsh, x, at_qx(Quantity::dTsh, dTsh, x))
REFDLL_PAIR_BUNDLES(sx, s, x, at_qx(Quantity::s, s, x))
REFDLL_PAIR_WITH_PX(TdTsh, T, dTsh,
                    model_.at_pT(saturation_pressure(T - dTsh), T,
                                 dTsh >= 0.0 ? Side::vapour : Side::liquid))
REFDLL_PAIR_WITH_PX(Ts, T, s, model_.at_Ts(T, s))
REFDLL_PAIR_WITH_PX(hs, h, s, model_.at_hs(h, s))
REFDLL_PAIR_WITH_PX(hdTsh, h, dTsh, at_q_dTsh(Quantity::h, h, dTsh))
REFDLL_PAIR_WITH_PX(sdTsh, s, dTsh, at_q_dTsh(Quantity::s, s, dTsh))
REFDLL_PAIR_WITH_PX(Tv, T, v, model_.at_Tv(T, v))
REFDLL_PAIR_BUNDLES(pv, p, v, model_.at_pv(p, v))
REFDLL_PAIR_BUNDLES(pdTsh, p, dTsh, at_p_with_superheat(p, dTsh))
REFDLL_PAIR_BUNDLES(ps, p, s, model_.at_ps(p, s))
REFDLL_PAIR_WITH_PX(Tsh, Ts, h, model_.at_ph(saturation_pressure(Ts), h))
REFDLL_PAIR_WITH_PX(Tsv, Ts, v, model_.at_pv(saturation_pressure(Ts), v))
REFDLL_PAIR_BUNDLES(TsdTsh, Ts, dTsh, at_p_with_superheat(saturation_pressure(Ts), dTsh))
REFDLL_PAIR_WITH_PX(Tss, Ts, s, model_.at_ps(saturation_pressure(Ts), s))
REFDLL_PAIR_WITH_PX(vdTsh, v, dTsh, at_q_dTsh(Quantity::v, v, dTsh))
REFDLL_PAIR_WITH_PX(vs, v, s, model_.at_vs(v, s))
REFDLL_PAIR_WITH_PX(hv, h, v, model_.at_hv(h, v))
#undef REFDLL_PAIR_WITH_PX
#undef REFDLL_PAIR_BUNDLES

// ---------------------------------------------------------------- four inputs: differentials

// d<q>_<ab>(a, b, da, db): the change of q for a change (da, db) of the inputs.
#define REFDLL_DIFFERENTIAL(name, pair, q)                                       \
  double ReferenceEngine::name(double in1, double in2, double in3, double in4) { \
    return differential_##pair(in1, in2, in3, in4, Quantity::q);                 \
  }
REFDLL_DIFFERENTIAL(dT_px, px, T)
REFDLL_DIFFERENTIAL(dTs_px, px, Ts)
REFDLL_DIFFERENTIAL(dh_px, px, h)
REFDLL_DIFFERENTIAL(ds_px, px, s)
REFDLL_DIFFERENTIAL(drho_px, px, rho)
REFDLL_DIFFERENTIAL(dv_px, px, v)
REFDLL_DIFFERENTIAL(dhsl_px, px, hsl)
REFDLL_DIFFERENTIAL(dhsv_px, px, hsv)
REFDLL_DIFFERENTIAL(drhosl_px, px, rhosl)
REFDLL_DIFFERENTIAL(drhosv_px, px, rhosv)
REFDLL_DIFFERENTIAL(dmu_px, px, mu)
REFDLL_DIFFERENTIAL(dvp_px, px, vp)
REFDLL_DIFFERENTIAL(dvx_px, px, vx)
REFDLL_DIFFERENTIAL(dhx_px, px, hx)
REFDLL_DIFFERENTIAL(dhp_px, px, hp)
REFDLL_DIFFERENTIAL(dx_ph, ph, x)
REFDLL_DIFFERENTIAL(dc_ph, ph, c)
REFDLL_DIFFERENTIAL(dmu_ph, ph, mu)
REFDLL_DIFFERENTIAL(dCpCv_ph, ph, CpCv)
REFDLL_DIFFERENTIAL(drho_ph, ph, rho)
REFDLL_DIFFERENTIAL(dlambda_ph, ph, lambda)
REFDLL_DIFFERENTIAL(dCp_ph, ph, Cp)
#undef REFDLL_DIFFERENTIAL

// dh = v dp + T ds.
double ReferenceEngine::dh_ps(double p, double s, double dp, double ds) {
  const State state = model_.at_ps(p, s);
  return state.exists ? dp / state.rho + state.T * ds : kNaN;
}
// dh = (∂h/∂p)_T dp + cp dT, in a single phase.
double ReferenceEngine::dh_pT(double p, double T, double dp, double dT) {
  const State state = model_.at_pT(p, T);
  if (!state.exists) return kNaN;
  const Phase& f = state.phase;
  const double dh_drho = (f.rho * f.dp_drho - f.T * f.dp_dT) / (f.rho * f.rho);
  return dh_drho / f.dp_drho * dp + f.cp * dT;
}
// Along the saturation curve, dp = (dp/dT)_sat dT by Clapeyron.
double ReferenceEngine::dp_Tx(double T, double x, double dT, double dx) {
  Saturation sat;
  if (!(x >= 0.0 && x <= 1.0) || !std::isfinite(dx) || !model_.saturation_at_T(T, sat)) {
    return kNaN;
  }
  const double slope =
      (sat.vapour.h - sat.liquid.h) / (sat.T * (1.0 / sat.vapour.rho - 1.0 / sat.liquid.rho));
  return slope * dT;
}

}  // namespace refeng
