// refdll state: every property of the state that two inputs fix. The state's
// p and h come from the library's computeGenValues_<pair>, every property from
// p and h, the saturated phases' values from p where the state is two-phase.

#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>

#include "tools/arguments.h"
#include "tools/commands.h"
#include "tools/host.h"

namespace cli {
namespace {

// One property as printed, with the host API's reason where it has no value.
struct Property {
  const char* symbol;
  double si;
  const char* unit;
  const char* meaning;
  std::string reason;
};

// Calls export `name` at `inputs`; the outputs go to `outputs`.
Outcome call_named(refdll_handle* handle, const std::string& name, const double* inputs,
                   double* outputs) {
  const Export& entry = *find_export(name);
  const Outcome outcome = call(entry, handle, inputs, outputs);
  if (outcome.threw()) engine_threw(entry.name, outcome.thrown());
  return outcome;
}

// `text` and spaces to `width` characters (UTF-8: "°C" is two).
std::string padded(const std::string& text, std::size_t width) {
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return text + std::string(characters < width ? width - characters : 1, ' ');
}

// The phase, from the quality; within a round-off of 0 or 1 it is saturated.
const char* phase_of(double x, double p, double T, double p_critical, double T_critical) {
  constexpr double kSaturated = 1e-9;
  if (p >= p_critical) return T >= T_critical ? "supercritical" : "compressed liquid";
  if (std::fabs(x) <= kSaturated) return "saturated liquid";
  if (std::fabs(x - 1.0) <= kSaturated) return "saturated vapour";
  if (x < 0.0) return "liquid";
  return x < 1.0 ? "two-phase" : "vapour";
}

// The shifts (dh, ds) from the library's h and s to `reference`'s: the
// saturated liquid (a blend's bubble-point liquid) at the reference's
// temperature takes the reference's h and s. None for no reference.
std::pair<double, double> reference_shift(refdll_handle* handle, const std::string& reference) {
  if (reference.empty()) return {0.0, 0.0};
  constexpr double kNormalPressure = 101325.0;
  const double T = reference == "IIR"      ? 273.15
                   : reference == "ASHRAE" ? 233.15
                                           : Ts_px(handle, kNormalPressure, 0.0);
  const double h_reference = reference == "IIR" ? 200e3 : 0.0;
  const double s_reference = reference == "IIR" ? 1e3 : 0.0;
  const double p = p_Tx(handle, T, 0.0);
  const double h = h_px(handle, p, 0.0);
  return {h_reference - h, s_reference - s_ph(handle, p, h)};
}

}  // namespace

int run_state(const StateRequest& request) {
  refdll_handle* handle = load(request.fluid);
  double dh = 0.0, ds = 0.0;
  try {
    std::tie(dh, ds) = reference_shift(handle, request.reference);
  } catch (...) {
    engine_threw("the reference state's calls");
  }
  if (!(std::isfinite(dh) && std::isfinite(ds))) {
    bad_input("the library gives no saturated liquid at the " + request.reference +
              " reference state's temperature");
  }
  // The library's own h and s of the inputs given on the reference.
  const auto own = [&](const std::string& name, double value) {
    return name == "h" ? value - dh : name == "s" ? value - ds : value;
  };
  // The state's p and h, from the pair in the order its export takes it.
  const std::string forward = "computeGenValues_" + request.names[0] + request.names[1];
  const bool in_order = find_export(forward) != nullptr;
  const std::string pair_export =
      in_order ? forward : "computeGenValues_" + request.names[1] + request.names[0];
  const int first = in_order ? 0 : 1, second = in_order ? 1 : 0;
  const double pair[2] = {own(request.names[first], request.values[first]),
                          own(request.names[second], request.values[second])};
  double record[64] = {};
  const Outcome found = call_named(handle, pair_export, pair, record);
  if (found.status != 0) {
    report_no_state(found);
    return kNoState;
  }
  const double p = record[1], h = record[3];
  const double ph[2] = {p, h};

  std::vector<Property> properties;
  const auto scalar = [&](const char* symbol, const std::string& name, const double* inputs,
                          const char* unit, const char* meaning) {
    double value = NAN;
    const Outcome outcome = call_named(handle, name, inputs, &value);
    properties.push_back({symbol, value, unit, meaning,
                          has_state(*find_export(name), outcome, &value) ? "" : outcome.message});
    return value;
  };
  const double T = scalar("T", "T_ph", ph, "K", "temperature");
  properties.push_back({"p", p, "Pa", "pressure", ""});
  const double rho = scalar("rho", "rho_ph", ph, "kg/m3", "density");
  properties.push_back({"v", 1.0 / rho, "m3/kg", "specific volume", ""});
  properties.push_back({"h", h, "J/kg", "specific enthalpy", ""});
  scalar("s", "s_ph", ph, "J/(kg K)", "specific entropy");
  properties.push_back({"u", h - p / rho, "J/kg", "specific internal energy, h - p v", ""});
  const double Cp = scalar("Cp", "Cp_ph", ph, "J/(kg K)", "isobaric specific heat capacity");
  const double ratio = scalar("CpCv", "CpCv_ph", ph, "", "Cp/Cv");
  properties.push_back({"Cv", Cp / ratio, "J/(kg K)", "isochoric specific heat capacity", ""});
  scalar("c", "c_ph", ph, "m/s", "speed of sound");
  const double x = scalar("x", "x_ph", ph, "", "quality at p");
  const double mu = scalar("mu", "mu_ph", ph, "Pa s", "dynamic viscosity");
  const double lambda = scalar("lambda", "lambda_ph", ph, "W/(m K)", "thermal conductivity");
  const bool two_phase = x > 1e-9 && x < 1.0 - 1e-9;
  // A boiling mixture has no single Cp to make a Prandtl number of.
  properties.push_back({"Pr", two_phase ? NAN : Cp * mu / lambda, "",
                        "Prandtl number, Cp mu/lambda",
                        two_phase ? "a two-phase state has none" : ""});
  if (two_phase) {
    const double px[2] = {p, x}, bubble[2] = {p, 0.0}, dew[2] = {p, 1.0};
    scalar("Tsl", "T_px", bubble, "K", "saturated liquid's temperature");
    scalar("Tsv", "T_px", dew, "K", "saturated vapour's temperature");
    scalar("hsl", "hsl_px", px, "J/kg", "saturated liquid's specific enthalpy");
    scalar("hsv", "hsv_px", px, "J/kg", "saturated vapour's specific enthalpy");
    scalar("ssl", "ssl_px", px, "J/(kg K)", "saturated liquid's specific entropy");
    scalar("ssv", "ssv_px", px, "J/(kg K)", "saturated vapour's specific entropy");
    scalar("rhosl", "rhosl_px", px, "kg/m3", "saturated liquid's density");
    scalar("rhosv", "rhosv_px", px, "kg/m3", "saturated vapour's density");
    scalar("musl", "musl_px", px, "Pa s", "saturated liquid's viscosity");
    scalar("musv", "musv_px", px, "Pa s", "saturated vapour's viscosity");
    scalar("lambdasl", "lambdasl_px", px, "W/(m K)", "saturated liquid's conductivity");
    scalar("lambdasv", "lambdasv_px", px, "W/(m K)", "saturated vapour's conductivity");
    scalar("sigma", "sigma_px", px, "N/m", "surface tension");
  }

  // Every h and s on the reference; then the inputs themselves, as given,
  // rather than the same found again.
  for (Property& property : properties) {
    const std::string symbol = property.symbol;
    if (symbol == "h" || symbol == "u" || symbol == "hsl" || symbol == "hsv") property.si += dh;
    if (symbol == "s" || symbol == "ssl" || symbol == "ssv") property.si += ds;
    for (int i = 0; i < 2; ++i) {
      if (request.names[i] == property.symbol) {
        property.si = request.values[i];
        property.reason.clear();
      }
    }
  }
  double critical[1] = {NAN};
  const double p_critical = (call_named(handle, "pc", nullptr, critical), critical[0]);
  const double T_critical = (call_named(handle, "Tc", nullptr, critical), critical[0]);
  std::string heading = request.fluid + " at ";
  for (int i = 0; i < 2; ++i) {
    const std::string unit =
        conversion_of(request.names[i], input_unit(request.names[i]), request.units).unit;
    heading += (i == 0 ? "" : ", ") + request.names[i] + " = " + request.given[i] +
               (unit.empty() ? "" : " " + unit);
  }
  if (!request.reference.empty())
    heading += " (h and s on the " + request.reference + " reference)";
  std::printf("%s: %s\n", heading.c_str(), phase_of(x, p, T, p_critical, T_critical));
  for (const Property& property : properties) {
    const Conversion conversion = conversion_of(property.symbol, property.unit, request.units);
    double shown = conversion.shown(property.si);
    // A value that an offset leaves at round-off from zero is zero (0 °C).
    if (std::fabs(shown) < 1e-9 * std::fabs(conversion.offset)) shown = 0.0;
    char value[32];
    std::snprintf(value, sizeof value, "%.10g", shown);
    std::string line = padded(property.symbol, 10) + padded(value, 18) +
                       padded(conversion.unit.empty() ? "-" : conversion.unit, 11) +
                       property.meaning;
    if (std::isnan(shown) && !property.reason.empty()) line += " (" + property.reason + ")";
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

}  // namespace cli
