/*
 * Puts into words why an engine call gave no value. explain_failure first collects the engine's
 * limits, then tries the reasons in turn: an input that is wrong by itself, a quality asked for at
 * or past the critical point, a transport quantity of a blend. The first that applies writes its
 * text and ends the search, so their order decides what the caller reads. If none applies, a
 * general sentence lists the inputs. Nothing is kept between calls; the text goes straight into
 * the caller's Message.
 */
#include "api/reasons.h"

#include <cmath>
#include <cstring>

namespace refdll {
namespace {

// What the engine says of its limits; NaN (or empty) for what it will not say.
struct Limits {
  const char* name = "";
  // Comparisons with NaN are false, so an unknown limit cannot be given as the reason. In the same
  // way, one component keeps the blend reason silent.
  double T_low = NAN, T_high = NAN, T_critical = NAN, p_critical = NAN;
  int components = 1;
};

// Each query by itself: one that throws leaves its limit unknown.
template <typename Value, typename Query>
void ask(Value& value, Query query) {
  try {
    // Assigned only once the query has returned, so a throw leaves the default in place.
    value = query();
  } catch (...) {
  }
}

Limits limits_of(Refrigerant* engine) {
  Limits limits;
  ask(limits.name, [&] { return engine->getName(); });
  // The functions below read the first character of the name without a null test.
  if (limits.name == nullptr) limits.name = "";
  ask(limits.T_low, [&] { return engine->Tlow(); });
  ask(limits.T_high, [&] { return engine->Thigh(); });
  ask(limits.T_critical, [&] { return engine->Tc(); });
  ask(limits.p_critical, [&] { return engine->pc(); });
  ask(limits.components, [&] { return engine->getRefComNum(); });
  return limits;
}

// Decides which checks an input gets: kOther is tested only for NaN and infinity.
enum class Kind { kPressure, kTemperature, kQuality, kOther };

struct Input {
  Kind kind;
  const char* unit;
};

// The inputs that export names use, with their SI units.
Input input_of(const char* name) {
  struct Named {
    const char* name;
    Input input;
  };
  static constexpr Named kInputs[] = {
      {"p", {Kind::kPressure, "Pa"}},    {"T", {Kind::kTemperature, "K"}},
      {"Ts", {Kind::kTemperature, "K"}}, {"x", {Kind::kQuality, ""}},
      {"h", {Kind::kOther, "J/kg"}},     {"s", {Kind::kOther, "J/(kg K)"}},
      {"v", {Kind::kOther, "m3/kg"}},    {"dTsh", {Kind::kOther, "K"}},
  };
  for (const Named& known : kInputs) {
    // Compares whole names, so "T" does not match "Ts".
    if (std::strcmp(known.name, name) == 0) return known.input;
  }
  // Names outside the table, such as in1 to in4 of the four-input exports, are shown without a
  // unit.
  return {Kind::kOther, ""};
}

// "p = 8 MPa", "T = 20 K", "x = 1.5": pressures in the prefix that reads best.
void add_value(Message& message, const char* name, double value, const char* unit) {
  // 8e6 becomes "8 MPa" and 2500 becomes "2.5 kPa", while 500 stays "500 Pa". The absolute value
  // lets negative pressures scale too; an infinite one falls through to the plain form.
  if (std::strcmp(unit, "Pa") == 0 && std::fabs(value) >= 1e3 && std::isfinite(value)) {
    const bool mega = std::fabs(value) >= 1e6;
    message.add("%s = %.6g %s", name, value / (mega ? 1e6 : 1e3), mega ? "MPa" : "kPa");
    return;
  }
  message.add("%s = %.6g%s%s", name, value, *unit != '\0' ? " " : "", unit);
}

void add_fluid(Message& message, const Limits& limits) {
  if (*limits.name != '\0') message.add(" of %s", limits.name);
}

// The quantity that a transport export gives, or null for one that is none:
// mu, lambda, sigma and the quantities made from them (Pr, nu, a) by name.
const char* transport_quantity(const char* export_name) {
  // Searches anywhere in the name, so derivatives and bundles that contain the symbol count as
  // well. The first match wins.
  if (std::strstr(export_name, "mu") != nullptr) return "viscosity";
  if (std::strstr(export_name, "lambda") != nullptr) return "thermal conductivity";
  if (std::strstr(export_name, "sigma") != nullptr) return "surface tension";
  return nullptr;
}

bool has_input(const FailedCall& call, Kind kind) {
  for (int i = 0; i < call.input_count; ++i) {
    if (input_of(call.input_names[i]).kind == kind) return true;
  }
  return false;
}

// The reason an input gives by itself, if any.
bool explain_input(Message& message, const Limits& limits, const FailedCall& call, int i) {
  const char* name = call.input_names[i];
  const double value = call.inputs[i];
  const Input input = input_of(name);
  // Tested before isfinite, which is false for NaN as well and would report it as merely not
  // finite.
  if (std::isnan(value)) {
    message.add("%s is NaN", name);
    return true;
  }
  if (!std::isfinite(value)) {
    add_value(message, name, value, input.unit);
    message.add(" is not finite");
    return true;
  }
  if (input.kind == Kind::kPressure && value <= 0.0) {
    add_value(message, name, value, input.unit);
    message.add(" is not above zero");
    return true;
  }
  // The limits themselves are allowed. With Tlow at 100 K, an input of 20 K reads "T = 20 K is
  // below Tlow = 100 K".
  if (input.kind == Kind::kTemperature && (value < limits.T_low || value > limits.T_high)) {
    const bool below = value < limits.T_low;
    add_value(message, name, value, input.unit);
    message.add(" is %s %s = ", below ? "below" : "above", below ? "Tlow" : "Thigh");
    message.add("%.6g K", below ? limits.T_low : limits.T_high);
    add_fluid(message, limits);
    return true;
  }
  return false;
}

// A saturated state or a quality asked for at or above the critical point.
bool explain_critical(Message& message, const Limits& limits, const FailedCall& call) {
  // Without a quality among the inputs, a state past the critical point may well exist, so that is
  // no reason for failure.
  if (!has_input(call, Kind::kQuality)) return false;
  for (int i = 0; i < call.input_count; ++i) {
    const Input input = input_of(call.input_names[i]);
    const double value = call.inputs[i];
    const bool pressure = input.kind == Kind::kPressure;
    if (!(pressure || input.kind == Kind::kTemperature)) continue;
    const double critical = pressure ? limits.p_critical : limits.T_critical;
    // Equality counts as critical. Written as a negation so that a NaN limit skips the input.
    if (!(value >= critical)) continue;
    add_value(message, call.input_names[i], value, input.unit);
    message.add(" is at or above the critical %s ", pressure ? "pressure" : "temperature");
    add_value(message, pressure ? "pc" : "Tc", critical, input.unit);
    add_fluid(message, limits);
    message.add(pressure ? ": no quality" : ": no saturated state");
    return true;
  }
  return false;
}

void add_inputs(Message& message, const FailedCall& call) {
  for (int i = 0; i < call.input_count; ++i) {
    message.add(i == 0 ? " at " : ", ");
    add_value(message, call.input_names[i], call.inputs[i], input_of(call.input_names[i]).unit);
  }
}

}  // namespace

void explain_failure(Message& message, Refrigerant* engine, const FailedCall& call) {
  const Limits limits = limits_of(engine);
  // Inputs are checked in the order of the call, and only the first bad one is named.
  for (int i = 0; i < call.input_count; ++i) {
    if (explain_input(message, limits, call, i)) return;
  }
  // Runs after the input checks, so a temperature above Thigh is reported against Thigh and not
  // against Tc.
  if (explain_critical(message, limits, call)) return;
  const char* transport = transport_quantity(call.export_name);
  if (transport != nullptr && limits.components > 1) {
    if (*limits.name != '\0') message.add("%s: ", limits.name);
    message.add("%s is not modelled for blends", transport);
    return;
  }
  // The general sentence, for inputs that look valid one by one. An unnamed engine is called "the
  // library".
  message.add("%s has no %s", *limits.name != '\0' ? limits.name : "the library",
              transport != nullptr ? transport : "state");
  add_inputs(message, call);
  if (call.status != 0) message.add(" (status %d)", call.status);
}

}  // namespace refdll
