/*
 * Turns the arguments of the chart command into ChartOptions, and holds its help text and the
 * names of the line families. One pass over the arguments collects the ranges, the cycle and the
 * efficiency as text; they are read as numbers only after it, when the units are settled, and
 * stored in Pa, K and J/kg. Input that cannot be read or does not fit together goes to bad_input,
 * and the code after each such call relies on it not returning.
 */
#include "tools/chart/options.h"

#include <algorithm>
#include <cmath>

#include "tools/arguments.h"

namespace cli {

// The names that --lines accepts, matched exactly. The help text and the error message in
// chart_options spell out the same list, so a new family has to be added there too.
const std::vector<std::string> kFamilies = {"dome",       "quality",   "isotherms",
                                            "isentropes", "isochores", "critical"};

const char kChartHelp[] =
    "usage: refdll chart NAME [OPTION...] -o FILE.svg\n"
    "\n"
    "Draws the log p-h diagram of the refrigerant NAME as plain SVG, from the\n"
    "library's exports alone: the saturation dome from the library's lower\n"
    "temperature limit to the critical point, lines of constant quality, isotherms,\n"
    "isentropes and isochores wherever they cross the frame, and the critical point,\n"
    "on axes of pressure (log scale) and specific enthalpy.\n"
    "\n"
    "options:\n"
    "  -o FILE.svg           the file to write (required)\n"
    "  --units si|engineering\n"
    "                        si: p in kPa, T in K (the default); engineering (or\n"
    "                        bar): p in bar, T in °C\n"
    "  --p MIN:MAX           the pressure range, in the chosen unit of p\n"
    "  --h MIN:MAX           the enthalpy range in kJ/kg\n"
    "  --lines LIST          the families to draw, from dome,quality,isotherms,\n"
    "                        isentropes,isochores,critical (all by default)\n"
    "  --cycle TE,TC,SH,SC   overlay a vapour-compression cycle evaporating at TE and\n"
    "                        condensing at TC, with SH of superheat and SC of\n"
    "                        subcooling (temperatures in the chosen unit of T,\n"
    "                        differences in K); its states and COP are printed as a\n"
    "                        table as well. For a blend TE is the dew point at the\n"
    "                        evaporator's pressure and TC the bubble point at the\n"
    "                        condenser's, where the refrigerant leaves each saturated\n"
    "  --transcritical TE,PGC,TGC,SH\n"
    "                        a cycle whose heat goes out above the critical pressure:\n"
    "                        a gas cooler at PGC (the chosen unit of p) with its exit\n"
    "                        at TGC, in place of a condenser (R744's cycles)\n"
    "  --efficiency ETA      the compressor's isentropic efficiency, above 0 and up to\n"
    "                        1 (the default: an isentropic compressor)\n"
    "  --size WxH            the page in pixels (default 1587x1123, A3 at 96 dpi)\n"
    "\n"
    "The library's units are taken to be SI (Pa, K, J/kg, kg/m3). States that the\n"
    "library cannot give (NaN) end a line; they are never drawn.\n"
    "\n"
    "example: refdll chart R134a --units engineering --cycle -10,40,5,0 -o r134a.svg\n"
    "         refdll chart R744 --units engineering --transcritical -5,90,35,5 -o r744.svg\n";

namespace {

// Reads MIN:MAX in the unit it was typed in; the caller converts. `what` names the option in the
// messages.
std::pair<double, double> range_of(const std::string& text, const char* what) {
  const std::vector<std::string> ends = split(text, ':');
  if (ends.size() != 2) bad_input("\"" + text + "\" is not MIN:MAX (" + what + ")");
  const double low = number(ends[0], std::string("MIN of ") + what);
  const double high = number(ends[1], std::string("MAX of ") + what);
  // The condition is negated as a whole so that a NaN is refused as well. Equal ends are refused
  // too: Frame::at divides by the width of the range.
  if (!(std::isfinite(low) && std::isfinite(high) && low < high)) {
    bad_input("\"" + text + "\" is not a range from a lower to a higher finite number (" + what +
              ")");
  }
  return {low, high};
}

// The finite numbers of a comma-separated list of `names.size()`.
std::vector<double> numbers_of(const std::string& text, const std::vector<const char*>& names,
                               const char* option, const char* form) {
  const std::vector<std::string> values = split(text, ',');
  // The count is checked before the loop, which indexes both lists together; a value's place alone
  // decides its meaning.
  if (values.size() != names.size()) bad_input("\"" + text + "\" is not " + form);
  std::vector<double> read;
  for (std::size_t i = 0; i < names.size(); ++i) {
    read.push_back(number(values[i], std::string(names[i]) + " of " + option));
    // Infinity and NaN have to be stopped here, because a later test such as superheat < 0.0 would
    // let both through.
    if (!std::isfinite(read.back())) {
      bad_input(std::string(names[i]) + " of " + option + " is not finite");
    }
  }
  return read;
}

}  // namespace

ChartOptions chart_options(const std::vector<std::string>& arguments) {
  if (arguments.empty()) bad_input("chart needs NAME ('refdll chart --help')");
  ChartOptions options;
  // The first argument is taken as the name whatever it looks like; options start at the second.
  options.name = arguments[0];
  bool output_given = false, units_given = false, lines_given = false, size_given = false;
  bool subcritical = false, transcritical = false, efficiency_given = false;
  std::string p_text, h_text, cycle_text, efficiency_text;
  for (std::size_t a = 1; a < arguments.size(); ++a) {
    const std::string& option = arguments[a];
    if (option == "-o") {
      // The loop itself moves on by one argument only, so option_value has to advance `a` to the
      // value, or the next turn would take the value for an option. The flag passed along is what
      // the checks after the loop read.
      options.output = option_value(arguments, a, output_given, "a file name");
    } else if (option == "--units") {
      const std::string& units = option_value(arguments, a, units_given, "si or engineering");
      if (units != "si" && units != "SI" && units != "engineering" && units != "bar") {
        bad_input("\"" + units + "\" is not si or engineering");
      }
      options.units.engineering = units == "engineering" || units == "bar";
    } else if (option == "--p") {
      p_text = option_value(arguments, a, options.p_given, "MIN:MAX");
    } else if (option == "--h") {
      h_text = option_value(arguments, a, options.h_given, "MIN:MAX");
    } else if (option == "--lines") {
      // A list replaces the families set so far instead of adding to them, so "--lines dome"
      // leaves the dome alone.
      options.families.clear();
      for (const std::string& family :
           split(option_value(arguments, a, lines_given, "a list"), ',')) {
        if (std::find(kFamilies.begin(), kFamilies.end(), family) == kFamilies.end()) {
          bad_input("\"" + family +
                    "\" is not a family of lines (dome, quality, isotherms, isentropes, "
                    "isochores, critical)");
        }
        options.families.insert(family);
      }
    } else if (option == "--cycle") {
      // Both kinds of cycle share cycle_text, though their four numbers mean different things. The
      // flags tell which reading applies, and giving both is refused after the loop.
      cycle_text = option_value(arguments, a, subcritical, "TE,TC,SH,SC");
    } else if (option == "--transcritical") {
      cycle_text = option_value(arguments, a, transcritical, "TE,PGC,TGC,SH");
    } else if (option == "--efficiency") {
      efficiency_text = option_value(arguments, a, efficiency_given, "a number up to 1");
    } else if (option == "--size") {
      const std::string& size = option_value(arguments, a, size_given, "WxH");
      // Only a lower-case x separates the sides: "1587x1123" gives 1587 and 1123, while
      // "1587X1123" stays one piece and is refused.
      const std::vector<std::string> sides = split(size, 'x');
      if (sides.size() != 2) bad_input("\"" + size + "\" is not WxH");
      options.width = static_cast<double>(whole_number(sides[0], 400, 20000, "a page width"));
      options.height = static_cast<double>(whole_number(sides[1], 300, 20000, "a page height"));
    } else {
      bad_input("\"" + option + "\" is not an option of chart ('refdll chart --help')");
    }
  }
  // What is required or excluded is checked only now, since the options may come in any order.
  if (!output_given) bad_input("chart needs -o FILE.svg");
  if (subcritical && transcritical)
    bad_input("--cycle and --transcritical are two cycles: give one");
  // Without a cycle there is no compressor for the efficiency to apply to, so it is refused rather
  // than ignored.
  if (efficiency_given && !(subcritical || transcritical)) {
    bad_input("--efficiency is the compressor's of a cycle: give --cycle or --transcritical");
  }
  // Ranges and temperatures are read in the units chosen, wherever --units stands.
  const PageUnits& units = options.units;
  if (options.p_given) {
    const auto [low, high] = range_of(p_text, "--p");
    // The pressure axis is logarithmic and has no place for zero or less. Testing the lower end is
    // enough, as range_of has made sure that the upper one is greater.
    if (low <= 0.0) bad_input("the pressure range must be above zero (--p)");
    options.p_min = units.to_pascal(low);
    options.p_max = units.to_pascal(high);
  }
  if (options.h_given) {
    const auto [low, high] = range_of(h_text, "--h");
    // Enthalpies are in kJ/kg under either choice of units, so the factor is fixed: 150:500
    // becomes 150000 to 500000 J/kg.
    options.h_min = low * 1e3;
    options.h_max = high * 1e3;
  }
  // A reference, so what is written to `design` below goes into the options returned.
  CycleDesign& design = options.design;
  options.cycle = subcritical || transcritical;
  if (subcritical) {
    const std::vector<double> cycle =
        numbers_of(cycle_text, {"TE", "TC", "SH", "SC"}, "--cycle", "TE,TC,SH,SC");
    // Only the two temperatures are converted. Superheat and subcooling are differences, which are
    // the same number in K and in °C: -10,40,5,0 in engineering units gives 263.15 K, 313.15 K, 5
    // and 0.
    design.T_evaporating = units.to_kelvin(cycle[0]);
    design.T_condensing = units.to_kelvin(cycle[1]);
    design.superheat = cycle[2];
    design.subcooling = cycle[3];
    if (!(design.T_evaporating < design.T_condensing) || design.superheat < 0.0 ||
        design.subcooling < 0.0) {
      bad_input("--cycle needs TE below TC, and superheat and subcooling of 0 or more");
    }
  }
  if (transcritical) {
    const std::vector<double> cycle =
        numbers_of(cycle_text, {"TE", "PGC", "TGC", "SH"}, "--transcritical", "TE,PGC,TGC,SH");
    // T_condensing and subcooling keep their defaults in this branch, so code that uses the design
    // has to look at this flag first.
    design.transcritical = true;
    design.T_evaporating = units.to_kelvin(cycle[0]);
    // The second number is a pressure here, not a temperature as in --cycle: in engineering units
    // -5,90,35,5 gives 268.15 K, 9000000 Pa, 308.15 K and 5.
    design.p_gas_cooler = units.to_pascal(cycle[1]);
    design.T_gas_cooler = units.to_kelvin(cycle[2]);
    design.superheat = cycle[3];
    // The fluid's critical pressure is not at hand here, so the gas cooler's pressure is only
    // tested to be above zero.
    if (!(design.p_gas_cooler > 0.0) || !(design.T_evaporating < design.T_gas_cooler) ||
        design.superheat < 0.0) {
      bad_input(
          "--transcritical needs a gas cooler pressure above zero, TE below TGC, and a "
          "superheat of 0 or more");
    }
  }
  if (efficiency_given) {
    design.efficiency = number(efficiency_text, "--efficiency");
    // Negated so that a NaN fails too; 1 itself is allowed and stands for an isentropic
    // compressor.
    if (!(design.efficiency > 0.0 && design.efficiency <= 1.0)) {
      bad_input("--efficiency must be above 0 and at most 1");
    }
  }
  return options;
}

}  // namespace cli
