#include "engines/mixture/blend_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "engines/core/root_finding.h"
#include "fluids/mixture_tables.h"
#include "fluids/mixture_transport_table.h"

namespace refeng {
namespace {

using RefrigerantProperties::ConcentrationProperties;
using Unknowns = TwoPhaseUnknowns;

// Where the concentration record holds each phase's first component.
constexpr int kLiquidFields = 0, kVapourFields = 20, kMaxFields = 20;

bool in_blend(const BlendTable& table, const char* component) {
  for (int i = 0; i < table.component_count; ++i) {
    if (std::strcmp(table.components[i]->name, component) == 0) return true;
  }
  return false;
}

// The citations of the blend's pair parameters and departure functions, each once.
std::string pair_sources(const BlendTable& table) {
  std::set<std::string> seen;
  std::string text;
  for (int k = 0; k < kBinaryPairs.count; ++k) {
    const BinaryPairTable& pair = kBinaryPairs.pairs[k];
    if (!in_blend(table, pair.component_1) || !in_blend(table, pair.component_2)) continue;
    for (const char* citation :
         {pair.citation, pair.departure ? pair.departure->citation : nullptr}) {
      if (citation != nullptr && seen.insert(citation).second) text += std::string("; ") + citation;
    }
  }
  return text;
}

// The blend's pairs whose parameters rest on no mixture data, if any.
std::string estimated_pairs(const BlendTable& table) {
  std::string names;
  for (int k = 0; k < kBinaryPairs.count; ++k) {
    const BinaryPairTable& pair = kBinaryPairs.pairs[k];
    if (pair.fit != PairFit::kEstimated || !in_blend(table, pair.component_1) ||
        !in_blend(table, pair.component_2)) {
      continue;
    }
    names += std::string(names.empty() ? "" : ", ") + pair.component_1 + "/" + pair.component_2;
  }
  if (names.empty()) return names;
  return "; estimated, not fitted to mixture data (combining rules only): the pairs " + names;
}

// The reference state of h and s: the components' own, each named once with
// the components that share it, and where the blend has a bubble point at
// 0 °C, the values of its liquid there (Blend: h, s of the blend).
std::string reference_state(const BlendTable& table, const Blend& blend) {
  std::string text =
      "; reference state: the components' ideal gases at their own reference states"
      " (";
  std::set<std::string> done;
  for (int i = 0; i < table.component_count; ++i) {
    const char* state = table.components[i]->reference_state;
    if (!done.insert(state).second) continue;
    std::string names;
    for (int j = i; j < table.component_count; ++j) {
      if (std::strcmp(table.components[j]->reference_state, state) != 0) continue;
      names += std::string(names.empty() ? "" : ", ") + table.components[j]->name;
    }
    text += std::string(done.size() > 1 ? "; " : "") + names + ": " + state;
  }
  text += ") with the ideal entropy of mixing";
  Unknowns X;
  if (blend.valid() && blend.saturation_at_T(Curve::bubble, 273.15, X)) {
    const PhaseValues<double> liquid = blend.liquid(X);
    char values[96];
    std::snprintf(values, sizeof values,
                  "; its bubble-point liquid at 0 \u00b0C has h = %.2f kJ/kg,"
                  " s = %.4f kJ/(kg K)",
                  liquid.h / 1e3, liquid.s / 1e3);
    text += values;
  }
  return text;
}

}  // namespace

BlendEngine::BlendEngine(const BlendTable& table)
    : table_(table), model_(table), transport_(model_.model(), kMixtureTransport) {
  const int n = table.component_count;
  std::string components, names_liquid, names_vapour;
  for (int i = 0; i < n; ++i) {
    const FluidTable& c = *table.components[i];
    char fraction[32];
    std::snprintf(fraction, sizeof fraction, "%.6g", table.mass_fractions[i]);
    composition_ += (i > 0 ? ", " : "") + std::string(c.name) + "=" + fraction;
    components += std::string("; ") + c.name + ": " + c.eos.citation;
    names_liquid += std::string(i > 0 ? "," : "") + "liquid " + c.name + " mass fraction [kg/kg]";
    names_vapour += std::string(",") + "vapour " + c.name + " mass fraction [kg/kg]";
  }
  composition_ += " (mass fractions)";
  // 20 fields a phase: after the liquid's n names, 20 − n empty ones and the separator.
  concentration_names_ = names_liquid + std::string(kMaxFields - n + 1, ',') +
                         names_vapour.substr(1) + std::string(kMaxFields - n, ',');
  version_ = std::string("refdll blend library " REFDLL_ENGINE_VERSION
                         "; the multi-fluid mixture model of O. Kunz, W. Wagner (2012), "
                         "J. Chem. Eng. Data 57, 3032-3091") +
             estimated_pairs(table) + pair_sources(table) + reference_state(table, model_) +
             "; transport by extended corresponding states on " +
             kMixtureTransport.reference->name + ": " + transport_.citation();
  if (!transport_.defaults_used().empty()) {
    version_ += "; transport parameters not published, the model's defaults used: " +
                transport_.defaults_used();
  }
  units_ =
      "SI: T [K], p [Pa], h, u [J/kg], s, Cp, Cv [J/(kg K)], rho [kg/m3], v [m3/kg], c [m/s], "
      "x [kg/kg] (vapour mass fraction), mass fractions [kg/kg], MolarMass [kg/kmol]";
  data_source_ = std::string("compiled-in coefficients of ") + table.name + ": " +
                 table.composition_source + components + pair_sources(table);
  // The first component's largest mass fraction in a liquid of the blend: the
  // overall one, or that of the incipient liquid at a dew point.
  if (!model_.valid()) return;
  double w[kMaxComponents];
  mass_fractions(model_.composition().data(), w);
  xil_max_ = w[0];
  const SaturationCurves& curves = model_.curves();
  const double lo = std::log(curves.p_low(Curve::dew)), hi = std::log(curves.p_high(Curve::dew));
  for (int k = 0; k <= 200; ++k) {
    Unknowns X;
    if (!curves.at_p(Curve::dew, std::exp(lo + (hi - lo) * k / 200.0), X)) continue;
    mass_fractions(model_.equilibrium().state(X).x.data(), w);
    xil_max_ = std::max(xil_max_, w[0]);
  }
}

const char* BlendEngine::record_field_names(const char* record_type) const {
  if (record_type != nullptr && std::strcmp(record_type, "ConcentrationProperties") == 0) {
    return concentration_names_.c_str();
  }
  return refeng::record_field_names(record_type);
}

void BlendEngine::mass_fractions(const double* x, double* out) const {
  double total = 0.0;
  for (int i = 0; i < model_.size(); ++i) total += out[i] = x[i] * table_.components[i]->eos.M;
  for (int i = 0; i < model_.size(); ++i) out[i] /= total;
}

// ---------------------------------------------------------------- helpers

double BlendEngine::saturation_pressure(Curve curve, double T) const {
  const double p = model_.curves().pressure(curve, T);
  if (!std::isnan(p)) return p;
  Unknowns X;  // between the expansions' end and the critical point
  return model_.saturation_at_T(curve, T, X) ? model_.equilibrium().state(X).p : kNaN;
}

template <class Flash>
BlendState BlendEngine::search_pressure(Flash&& flash, Quantity q, double target) const {
  if (!std::isfinite(target) || !model_.valid()) return BlendState{};
  // Targets no state of the range can have are refused before any search.
  const double T_min = model_.T_min(), T_max = model_.T_max();
  if ((q == Quantity::Ts && !(target >= T_min && target <= T_max)) ||
      (q == Quantity::dTsh && !(std::fabs(target) <= T_max - T_min)) ||
      (q == Quantity::v && !(target > 0.0))) {
    return BlendState{};
  }
  int budget = kSearchBudget;
  auto mismatch = [&](double p) {
    return --budget < 0 ? kNaN : evaluate(flash(p)).value(q) - target;
  };
  const double lo = model_.curves().p_low(Curve::bubble);
  const double hi = model_.critical().p * (1.0 - 1e-12);
  // The quantities at a quality have their extrema near the top of the dome,
  // where two roots can lie close together: the grid is finer there.
  const double top = 0.8 * hi;
  double p = first_root_on_log_grid(mismatch, lo, top, 20);
  if (std::isnan(p)) p = first_root_on_log_grid(mismatch, top, hi, 12);
  // A state at an end of the range, where rounding can hide the sign change.
  for (const double end : {lo, hi}) {
    if (std::isnan(p) && holds(flash(end), q, target)) p = end;
  }
  if (std::isnan(p)) return BlendState{};
  // A root of the mismatch, not a jump of it where the state changes phase.
  const BlendState state = flash(p);
  return holds(state, q, target) ? state : BlendState{};
}

bool BlendEngine::holds(const BlendState& state, Quantity q, double target) const {
  switch (q) {
    case Quantity::h: return model_.reproduces(state, Constraint::enthalpy_of(target));
    case Quantity::s: return model_.reproduces(state, Constraint::entropy_of(target));
    case Quantity::v: return model_.reproduces(state, Constraint::volume_of(target));
    default: return std::fabs(evaluate(state).value(q) - target) <= 1e-8;  // Ts, dTsh [K]
  }
}

// dTsh ≥ 0 is the vapour side, above the dew point: a superheat of 0 K is the
// saturated vapour; dTsh < 0 lies below the bubble point.
BlendState BlendEngine::at_p_with_superheat(double p, double dTsh) const {
  if (!std::isfinite(dTsh)) return BlendState{};
  // A superheat of 0 K is the saturated vapour itself, the dew point (where
  // a stability test of the vapour would be marginal).
  if (dTsh == 0.0) return model_.at_px(p, 1.0);
  const Curve curve = curve_of(dTsh > 0.0);
  double Ts = model_.curves().temperature(curve, p);
  Unknowns X;  // between the expansions' end and the critical point
  if (std::isnan(Ts) && model_.saturation_at_p(curve, p, X)) Ts = std::exp(X[Unknowns::kLnT]);
  return std::isnan(Ts) ? BlendState{} : model_.at_pT(p, Ts + dTsh);
}

// A saturation temperature Ts is the dew point of a vapour state and the
// bubble point of a liquid one; between the two, the equilibrium temperature.
// The state at the curve's pressure is returned only where its own Ts is the
// one asked for: at the bottom of the range a dew point lies at a pressure
// below pbegin, where the state has no saturation temperature.
BlendState BlendEngine::state_TTs(double T, double Ts) const {
  if (T == Ts) return model_.at_Tx(T, 1.0);  // the dew point itself, as at 0 K superheat
  const BlendState state = model_.at_pT(saturation_pressure(curve_of(T >= Ts), Ts), T);
  return holds(state, Quantity::Ts, Ts) ? state : BlendState{};
}
BlendState BlendEngine::state_TdTsh(double T, double dTsh) const {
  // A superheat of 0 K is the saturated vapour at T itself, also where T's dew
  // pressure lies at the end of the range, whose dew point rounds outside it.
  if (dTsh == 0.0) return model_.at_Tx(T, 1.0);
  const BlendState state = model_.at_pT(saturation_pressure(curve_of(dTsh >= 0.0), T - dTsh), T);
  return holds(state, Quantity::dTsh, dTsh) ? state : BlendState{};
}
BlendState BlendEngine::state_Tsx(double Ts, double x) const {
  if (x >= 0.0 && x <= 1.0) return model_.at_Tx(Ts, x);
  return model_.at_px(saturation_pressure(curve_of(x > 1.0), Ts), x);
}
BlendState BlendEngine::state_Tsh(double Ts, double h) const {
  return search_pressure([&](double p) { return model_.at_ph(p, h); }, Quantity::Ts, Ts);
}
BlendState BlendEngine::state_Tsv(double Ts, double v) const {
  return search_pressure([&](double p) { return model_.at_pv(p, v); }, Quantity::Ts, Ts);
}
BlendState BlendEngine::state_TsdTsh(double Ts, double dTsh) const {
  const BlendState state =
      at_p_with_superheat(saturation_pressure(curve_of(dTsh >= 0.0), Ts), dTsh);
  return holds(state, Quantity::Ts, Ts) ? state : BlendState{};
}
BlendState BlendEngine::state_Tss(double Ts, double s) const {
  return search_pressure([&](double p) { return model_.at_ps(p, s); }, Quantity::Ts, Ts);
}

// ---------------------------------------------------------------- at (p, x)

double BlendEngine::T_px(double p, double x) { return at_px(p, x, Quantity::T); }
// The equilibrium temperature at p and x held in [0, 1]: from the bubble point
// at x = 0 to the dew point at x = 1.
double BlendEngine::Ts_px(double p, double x) {
  if (!std::isfinite(x)) return kNaN;
  if (x <= 0.0 || x >= 1.0) {
    const double T = model_.curves().temperature(curve_of(x >= 1.0), p);
    if (!std::isnan(T)) return T;
  }
  return model_.at_px(p, std::clamp(x, 0.0, 1.0)).T;
}
// T_dew − T_bubble from the expanded curves, where they reach p.
double BlendEngine::dTglide_p(double p) {
  const double bubble = model_.curves().temperature(Curve::bubble, p);
  const double dew = model_.curves().temperature(Curve::dew, p);
  if (!std::isnan(bubble) && !std::isnan(dew)) return dew - bubble;
  return at_px(p, 0.0, Quantity::dTglide);
}
double BlendEngine::p_Tx(double T, double x) {
  if (x == 0.0 || x == 1.0) return saturation_pressure(curve_of(x == 1.0), T);
  return model_.at_Tx(T, x).p;
}
double BlendEngine::p_Tsx(double Ts, double x) { return state_Tsx(Ts, x).p; }

// ---------------------------------------------------------------- constants and queries

double BlendEngine::pc() { return model_.critical().p; }
double BlendEngine::Tc() { return model_.critical().T; }
// The top of the expanded bubble and dew curves, a little below the critical
// point, where both exist; and the bubble-point liquid's and dew-point
// vapour's h there.
double BlendEngine::pcPseudo() {
  return std::min(model_.curves().p_high(Curve::bubble), model_.curves().p_high(Curve::dew));
}
double BlendEngine::pchlPseudo() { return hsl_px(pcPseudo(), 0.0); }
double BlendEngine::pchvPseudo() { return hsv_px(pcPseudo(), 1.0); }
double BlendEngine::xilMax() { return xil_max_; }
double BlendEngine::MolarMass() { return 1000.0 * model_.molar_mass(); }
double BlendEngine::qbegin() { return 0.0; }
double BlendEngine::qend() { return 1.0; }
double BlendEngine::pbegin() { return model_.curves().p_low(Curve::bubble); }
double BlendEngine::pend() { return pcPseudo(); }
double BlendEngine::qinc() { return 0.1; }
double BlendEngine::deltap() { return (pend() - pbegin()) / 100.0; }
double BlendEngine::Tlow() { return model_.T_min(); }
double BlendEngine::Thigh() { return model_.T_max(); }
double BlendEngine::Tbeg() { return model_.curves().T_low(); }
double BlendEngine::Tend() {
  return std::min(model_.curves().T_high(Curve::bubble), model_.curves().T_high(Curve::dew));
}
double BlendEngine::Tinc() { return (Tend() - Tbeg()) / 100.0; }
double BlendEngine::dpc() { return 1e-3 * model_.critical().p; }
const char* BlendEngine::getRefComposition() { return composition_.c_str(); }
const char* BlendEngine::getName() { return table_.name; }
int BlendEngine::getRefComNum() { return model_.size(); }
const char* BlendEngine::getVersionInfo() { return version_.c_str(); }
const char* BlendEngine::getUnitInfo() { return units_.c_str(); }
const char* BlendEngine::getFldFileInfo() { return data_source_.c_str(); }

// ---------------------------------------------------------------- concentrations

// The liquid's and the vapour's mass fractions: the coexisting phases in the
// two-phase region; beyond it the state's own phase has the overall
// composition and the other is the incipient phase at the state's bubble
// (liquid) or dew point (vapour).
void BlendEngine::computeConcentration_px(double p, double x, ConcentrationProperties& r) {
  const BlendState state = model_.at_px(p, x);
  if (!state.exists) return;
  Unknowns X = state.X;
  if (!state.two_phase && !model_.saturation_at_p(curve_of(x > 1.0), p, X)) return;
  const TwoPhaseState s = model_.equilibrium().state(X);
  mass_fractions(s.x.data(), &r.field[kLiquidFields]);
  mass_fractions(s.y.data(), &r.field[kVapourFields]);
}

// ---------------------------------------------------------------- four inputs

// dh = (∂h/∂p)_T dp + cp dT, in a single phase.
double BlendEngine::dh_pT(double p, double T, double dp, double dT) {
  const BlendState state = model_.at_pT(p, T);
  if (!state.exists || state.two_phase) return kNaN;
  const PhaseValues<double> f = model_.phase_of(state);
  return dh_dp_at_constant_T(f) * dp + f.cp * dT;
}
// In the two-phase region, dp = (∂p/∂T)_x dT + (∂p/∂x)_T dx.
double BlendEngine::dp_Tx(double T, double x, double dT, double dx) {
  if (!(x >= 0.0 && x <= 1.0)) return kNaN;
  return evaluate(model_.at_Tx(T, x)).pressure_differential(dT, dx);
}

// The shared exports, here where search_pressure is defined.
template class StateExports<BlendEngine, BlendState>;

}  // namespace refeng
