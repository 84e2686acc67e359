/*
 * Maps unit-system names, symbols and bracketed labels to unit strings and conversion factors,
 * matching by exact text, so input_unit must spell units as conversion_of's table does.
 */
#include "tools/units.h"

#include "tools/arguments.h"

namespace cli {

Units units_named(const std::string& text) {
  if (text == "si" || text == "SI") return Units::SI;
  if (text == "engineering") return Units::Engineering;
  // This call must not return, since no value follows it.
  bad_input("\"" + text + "\" is not a system of units (si or engineering)");
}

Conversion conversion_of(const std::string& symbol, const std::string& si_unit, Units units) {
  if (units == Units::SI) return {1.0, 1.0, 0.0, si_unit};
  // A dTsh fails the first-letter test and K has no row below, so it stays in K; shifting a 5 K
  // Tinc would show -268.15.
  if (si_unit == "K" && !symbol.empty() && symbol[0] == 'T' && symbol != "Tinc") {
    return {1.0, 1.0, -273.15, "°C"};
  }
  struct Scaled {
    const char* si;
    double multiply, divide;
    const char* engineering;
  };
  static constexpr Scaled kScaled[] = {
      {"Pa", 1.0, 1e5, "bar"},
      {"J/kg", 1.0, 1e3, "kJ/kg"},
      {"J/(kg K)", 1.0, 1e3, "kJ/(kg K)"},
      {"Pa s", 1e3, 1.0, "mPa s"},
      {"W/(m K)", 1e3, 1.0, "mW/(m K)"},
      {"N/m", 1e3, 1.0, "mN/m"},
  };
  for (const Scaled& scaled : kScaled) {
    if (si_unit == scaled.si) return {scaled.multiply, scaled.divide, 0.0, scaled.engineering};
  }
  return {1.0, 1.0, 0.0, si_unit};
}

std::string input_unit(const std::string& symbol) {
  if (symbol == "p") return "Pa";
  if (symbol == "T" || symbol == "Ts" || symbol == "dTsh") return "K";
  if (symbol == "h") return "J/kg";
  if (symbol == "s") return "J/(kg K)";
  if (symbol == "v") return "m3/kg";
  return "";
}

std::pair<std::string, std::string> label_parts(const std::string& label) {
  const std::size_t open = label.find(" [");
  // Testing npos first keeps back() off an empty label. For "T [K]", open is 1 and the unit is 5 -
  // 1 - 3 = 1 character from index 3.
  if (open == std::string::npos || label.back() != ']') return {label, ""};
  return {label.substr(0, open), label.substr(open + 2, label.size() - open - 3)};
}

}  // namespace cli
