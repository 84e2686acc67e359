// What `refdll chart` is asked to draw, read from its command line: the
// page's units, ranges, families of lines, size, and the cycle to draw over
// it, each refused with status 2 when it is not what the chart takes.
#ifndef REFDLL_TOOLS_CHART_OPTIONS_H
#define REFDLL_TOOLS_CHART_OPTIONS_H

#include <set>
#include <string>
#include <vector>

#include "tools/chart/cycle.h"

namespace cli {

inline constexpr double kCelsiusZero = 273.15;

// The page's units for what it prints: kPa and K (si), or bar and °C
// (engineering, also called bar).
struct PageUnits {
  bool engineering = false;
  double pressure(double pa) const { return engineering ? pa / 1e5 : pa / 1e3; }
  double to_pascal(double value) const { return engineering ? value * 1e5 : value * 1e3; }
  const char* pressure_unit() const { return engineering ? "bar" : "kPa"; }
  double temperature(double kelvin) const { return engineering ? kelvin - kCelsiusZero : kelvin; }
  double to_kelvin(double value) const { return engineering ? value + kCelsiusZero : value; }
  const char* temperature_unit() const { return engineering ? "°C" : "K"; }
};

// The families of lines, by the names --lines takes.
extern const std::vector<std::string> kFamilies;

struct ChartOptions {
  std::string name;
  std::string output;
  PageUnits units;
  bool p_given = false, h_given = false;
  double p_min = 0.0, p_max = 0.0;  // Pa
  double h_min = 0.0, h_max = 0.0;  // J/kg
  std::set<std::string> families{kFamilies.begin(), kFamilies.end()};
  bool cycle = false;
  CycleDesign design;
  double width = 1587.0, height = 1123.0;
};

extern const char kChartHelp[];

// The options of `refdll chart NAME [OPTION...] -o FILE.svg`.
ChartOptions chart_options(const std::vector<std::string>& arguments);

}  // namespace cli

#endif  // REFDLL_TOOLS_CHART_OPTIONS_H
