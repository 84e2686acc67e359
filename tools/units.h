// The units that the command-line host reads and prints: SI, as the library
// answers, or engineering units (°C, bar, kJ/kg, kJ/(kg K), mPa s, mW/(m K),
// mN/m), converted on the way in and out.
#ifndef REFDLL_TOOLS_UNITS_H
#define REFDLL_TOOLS_UNITS_H

#include <string>

namespace cli {

enum class Units { SI, Engineering };

// "si" or "engineering" (also "SI"); anything else is bad input.
Units units_named(const std::string& text);

// How a quantity is shown: shown = si * multiply / divide + offset, in `unit`.
// One of multiply and divide is 1, and each is a power of ten that a double
// holds exactly where it is above 1, so that 2 bar is 200000 Pa exactly.
struct Conversion {
  double multiply = 1.0;
  double divide = 1.0;
  double offset = 0.0;
  std::string unit;

  // The identity leaves a value as it is, down to the sign of a zero.
  double shown(double si) const { return identity() ? si : si * multiply / divide + offset; }
  double si(double shown) const {
    return identity() ? shown : (shown - offset) * divide / multiply;
  }
  bool identity() const { return multiply == 1.0 && divide == 1.0 && offset == 0.0; }
};

// The conversion of a quantity named `symbol` ("T", "Ts", "dTsh", "h") whose
// SI unit is `si_unit`. An absolute temperature (a symbol that starts with T,
// but not the step Tinc) becomes °C; a temperature difference (dTsh, dTglide)
// stays in K. A unit the engineering system has no other form for is kept.
Conversion conversion_of(const std::string& symbol, const std::string& si_unit, Units units);

// The SI unit of an input named `symbol` ("p": "Pa"), "" for none known.
std::string input_unit(const std::string& symbol);

// "T [K]" as its symbol and unit: {"T", "K"}; no brackets, no unit.
std::pair<std::string, std::string> label_parts(const std::string& label);

}  // namespace cli

#endif  // REFDLL_TOOLS_UNITS_H
