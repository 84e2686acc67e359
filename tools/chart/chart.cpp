#include "tools/chart/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api/refdll.h"
#include "api/refdll_host.h"
#include "tools/arguments.h"
#include "tools/chart/cycle.h"
#include "tools/host.h"
#include "tools/chart/plot.h"
#include "tools/chart/svg.h"

namespace cli {
namespace {

using plot::Box;
using plot::Polyline;
using svg::attribute;
using svg::Point;

const char kChartHelp[] =
    "usage: refdll chart NAME [OPTION...] -o FILE.svg\n"
    "\n"
    "Draws the log p-h diagram of the refrigerant NAME as plain SVG, from the\n"
    "library's exports alone: the saturation dome from the library's lower\n"
    "temperature limit to the critical point, lines of constant quality, isotherms,\n"
    "isentropes in the vapour, a few isochores and the critical point, on axes of\n"
    "pressure (log scale) and specific enthalpy.\n"
    "\n"
    "options:\n"
    "  -o FILE.svg           the file to write (required)\n"
    "  --units si|bar        si: p in kPa, T in K (the default); bar: p in bar, T in °C\n"
    "  --p MIN:MAX           the pressure range, in the chosen unit of p\n"
    "  --h MIN:MAX           the enthalpy range in kJ/kg\n"
    "  --lines LIST          the families to draw, from dome,quality,isotherms,\n"
    "                        isentropes,isochores,critical (all by default)\n"
    "  --cycle TE,TC,SH,SC   overlay a vapour-compression cycle evaporating at TE and\n"
    "                        condensing at TC, with SH of superheat and SC of\n"
    "                        subcooling (temperatures in the chosen unit of T,\n"
    "                        differences in K), with an isentropic compressor; its\n"
    "                        states and COP are printed as a table as well\n"
    "  --size WxH            the page in pixels (default 1587x1123, A3 at 96 dpi)\n"
    "\n"
    "The library's units are taken to be SI (Pa, K, J/kg, kg/m3). States that the\n"
    "library cannot give (NaN) end a line; they are never drawn.\n"
    "\n"
    "example: refdll chart R134a --units bar --cycle -10,40,5,0 -o r134a.svg\n";

constexpr double kCelsiusZero = 273.15;

// The page's units for what it prints.
struct Units {
  bool bar = false;
  double pressure(double pa) const { return bar ? pa / 1e5 : pa / 1e3; }
  double to_pascal(double value) const { return bar ? value * 1e5 : value * 1e3; }
  const char* pressure_unit() const { return bar ? "bar" : "kPa"; }
  double temperature(double kelvin) const { return bar ? kelvin - kCelsiusZero : kelvin; }
  double to_kelvin(double value) const { return bar ? value + kCelsiusZero : value; }
  const char* temperature_unit() const { return bar ? "°C" : "K"; }
};

const std::vector<std::string> kFamilies = {"dome",       "quality",   "isotherms",
                                            "isentropes", "isochores", "critical"};

struct Options {
  std::string name;
  std::string output;
  Units units;
  bool p_given = false, h_given = false;
  double p_min = 0.0, p_max = 0.0;  // Pa
  double h_min = 0.0, h_max = 0.0;  // J/kg
  std::set<std::string> families{kFamilies.begin(), kFamilies.end()};
  bool cycle = false;
  double T_evaporating = 0.0, T_condensing = 0.0, superheat = 0.0, subcooling = 0.0;  // K
  double width = 1587.0, height = 1123.0;
};

std::pair<double, double> range_of(const std::string& text, const char* what) {
  const std::vector<std::string> ends = split(text, ':');
  if (ends.size() != 2) bad_input("\"" + text + "\" is not MIN:MAX (" + what + ")");
  const double low = number(ends[0], std::string("MIN of ") + what);
  const double high = number(ends[1], std::string("MAX of ") + what);
  if (!(std::isfinite(low) && std::isfinite(high) && low < high)) {
    bad_input("\"" + text + "\" is not a range from a lower to a higher finite number (" + what +
              ")");
  }
  return {low, high};
}

Options options_of(const std::vector<std::string>& arguments) {
  if (arguments.empty()) bad_input("chart needs NAME ('refdll chart --help')");
  Options options;
  options.name = arguments[0];
  bool output_given = false, units_given = false, lines_given = false, size_given = false;
  std::string p_text, h_text, cycle_text;
  for (std::size_t a = 1; a < arguments.size(); ++a) {
    const std::string& option = arguments[a];
    if (option == "-o") {
      options.output = option_value(arguments, a, output_given, "a file name");
    } else if (option == "--units") {
      const std::string& units = option_value(arguments, a, units_given, "si or bar");
      if (units != "si" && units != "bar") bad_input("\"" + units + "\" is not si or bar");
      options.units.bar = units == "bar";
    } else if (option == "--p") {
      p_text = option_value(arguments, a, options.p_given, "MIN:MAX");
    } else if (option == "--h") {
      h_text = option_value(arguments, a, options.h_given, "MIN:MAX");
    } else if (option == "--lines") {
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
      cycle_text = option_value(arguments, a, options.cycle, "TE,TC,SH,SC");
    } else if (option == "--size") {
      const std::string& size = option_value(arguments, a, size_given, "WxH");
      const std::vector<std::string> sides = split(size, 'x');
      if (sides.size() != 2) bad_input("\"" + size + "\" is not WxH");
      options.width = static_cast<double>(whole_number(sides[0], 400, 20000, "a page width"));
      options.height = static_cast<double>(whole_number(sides[1], 300, 20000, "a page height"));
    } else {
      bad_input("\"" + option + "\" is not an option of chart ('refdll chart --help')");
    }
  }
  if (!output_given) bad_input("chart needs -o FILE.svg");
  // Ranges and temperatures are read in the units chosen, wherever --units stands.
  if (options.p_given) {
    const auto [low, high] = range_of(p_text, "--p");
    if (low <= 0.0) bad_input("the pressure range must be above zero (--p)");
    options.p_min = options.units.to_pascal(low);
    options.p_max = options.units.to_pascal(high);
  }
  if (options.h_given) {
    const auto [low, high] = range_of(h_text, "--h");
    options.h_min = low * 1e3;
    options.h_max = high * 1e3;
  }
  if (options.cycle) {
    const std::vector<std::string> values = split(cycle_text, ',');
    if (values.size() != 4) bad_input("\"" + cycle_text + "\" is not TE,TC,SH,SC");
    double cycle[4];
    const char* names[4] = {"TE", "TC", "SH", "SC"};
    for (int i = 0; i < 4; ++i) {
      cycle[i] = number(values[i], std::string(names[i]) + " of --cycle");
      if (!std::isfinite(cycle[i])) bad_input(std::string(names[i]) + " of --cycle is not finite");
    }
    options.T_evaporating = options.units.to_kelvin(cycle[0]);
    options.T_condensing = options.units.to_kelvin(cycle[1]);
    options.superheat = cycle[2];
    options.subcooling = cycle[3];
    if (!(options.T_evaporating < options.T_condensing) || options.superheat < 0.0 ||
        options.subcooling < 0.0) {
      bad_input("--cycle needs TE below TC, and superheat and subcooling of 0 or more");
    }
  }
  return options;
}

// The size of the chart's labels, and the unit of its layout.
double label_size_of(const Options& options) { return std::max(10.0, options.width / 140.0); }

// The number formatted with `decimals` decimals, as a page prints it: a
// minus sign rather than a hyphen, and no sign on a zero.
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (text[0] != '-') return text;
  if (std::strtod(text, nullptr) == 0.0) return text + 1;
  return "\u2212" + std::string(text + 1);
}

// A round step for about `count` divisions of `span`: 1, 2, 2.5 or 5 times a
// power of ten.
double round_step(double span, double count) {
  const double rough = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 2.5, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10.0 * power;
}

// The decimals that show every multiple of `step`.
int decimals_of(double step) {
  int decimals = 0;
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                   std::round(step * std::pow(10.0, decimals))) > 1e-9) {
    ++decimals;
  }
  return decimals;
}

// What the chart needs to know of the fluid, from its exports.
struct Fluid {
  refdll_handle* handle;
  double T_low, T_high, T_critical, p_critical, h_critical, s_critical;

  double p_saturated(double T) const { return p_Tx(handle, T, 0.0); }
  double h_liquid(double p) const { return h_px(handle, p, 0.0); }
  double h_vapour(double p) const { return h_px(handle, p, 1.0); }
};

Fluid fluid_of(refdll_handle* handle) {
  Fluid fluid{handle, Tlow(handle), Thigh(handle), Tc(handle), pc(handle), NAN, NAN};
  if (!(std::isfinite(fluid.T_low) && std::isfinite(fluid.T_critical) &&
        std::isfinite(fluid.p_critical) && fluid.T_low < fluid.T_critical &&
        fluid.p_critical > 0.0)) {
    bad_input(
        "the library gives no temperature range below a critical point (Tlow, Tc, pc): "
        "there is no dome to draw");
  }
  if (!std::isfinite(fluid.T_high) || fluid.T_high < fluid.T_critical) {
    fluid.T_high = fluid.T_critical;
  }
  // The enthalpy at the critical point: where the saturated phases meet at
  // pc, or else the middle of the two as T rises towards Tc, as close as the
  // library gives them; each pair must lie inside the one before, as the dome
  // narrows. (h_pT at the critical point itself is ill-posed: the pressure
  // does not change with density there.)
  fluid.h_critical = 0.5 * (fluid.h_liquid(fluid.p_critical) + fluid.h_vapour(fluid.p_critical));
  double liquid = -INFINITY, vapour = INFINITY;
  for (int digits = 1; !std::isfinite(fluid.h_critical) && digits <= 12; ++digits) {
    const double T = fluid.T_critical - (fluid.T_critical - fluid.T_low) * std::pow(10.0, -digits);
    const double p = fluid.p_saturated(T);
    const double h_liquid = fluid.h_liquid(p), h_vapour = fluid.h_vapour(p);
    if (h_liquid >= liquid && h_vapour <= vapour && h_liquid <= h_vapour) {
      liquid = h_liquid;
      vapour = h_vapour;
    }
  }
  if (!std::isfinite(fluid.h_critical)) fluid.h_critical = 0.5 * (liquid + vapour);
  fluid.s_critical = s_ph(handle, fluid.p_critical, fluid.h_critical);
  return fluid;
}

// Where a state of the chart lies on the page.
struct Frame {
  Box area;
  double h_min, h_max, p_min, p_max;

  Point at(double h, double p) const {
    if (!(std::isfinite(h) && std::isfinite(p) && p > 0.0)) return {NAN, NAN};
    const double across = (h - h_min) / (h_max - h_min);
    const double up = std::log(p / p_min) / std::log(p_max / p_min);
    return {area.left + across * (area.right - area.left),
            area.bottom - up * (area.bottom - area.top)};
  }
};

// The temperature where the fluid saturates at `p`, by bisection over the
// saturation pressure: the chart relies on p_Tx alone for the dome.
double saturation_temperature(const Fluid& fluid, double p) {
  double low = fluid.T_low, high = fluid.T_critical;
  if (!(fluid.p_saturated(low) < p)) return low;
  for (int i = 0; i < 200 && high - low > 1e-9 * high; ++i) {
    const double middle = 0.5 * (low + high);
    (fluid.p_saturated(middle) < p ? low : high) = middle;
  }
  return 0.5 * (low + high);
}

// The enthalpy where rho_ph(p, h) is `density`, between `low` and `high`:
// regula falsi (the Illinois form) on the logarithm of the density, which
// falls as h rises at constant p, with a bisection step wherever the falsi
// step would leave the bracket. NaN where the bracket holds no such state.
double h_at_density(refdll_handle* handle, double p, double density, double low, double high) {
  const auto excess = [&](double h) { return std::log(rho_ph(handle, p, h) / density); };
  double f_low = excess(low), f_high = excess(high);
  if (!(f_low >= 0.0 && f_high <= 0.0)) return NAN;
  int kept_side = 0;  // which end stayed put last time: -1 low, +1 high
  for (int i = 0; i < 60 && high - low > 1e-11 * std::fabs(high); ++i) {
    double middle = low + (high - low) * f_low / (f_low - f_high);
    if (!(middle > low && middle < high)) middle = 0.5 * (low + high);
    const double f = excess(middle);
    if (!std::isfinite(f)) return NAN;
    if (f == 0.0) return middle;
    if (f > 0.0) {
      low = middle;
      f_low = f;
      if (kept_side == 1) f_high *= 0.5;
      kept_side = 1;
    } else {
      high = middle;
      f_high = f;
      if (kept_side == -1) f_low *= 0.5;
      kept_side = -1;
    }
  }
  return 0.5 * (low + high);
}

// Polylines that continue one another, end to start, made one.
std::vector<Polyline> joined(std::vector<std::vector<Polyline>> pieces) {
  std::vector<Polyline> lines;
  for (std::vector<Polyline>& piece : pieces) {
    for (Polyline& line : piece) {
      if (!lines.empty() && std::hypot(lines.back().back().x - line.front().x,
                                       lines.back().back().y - line.front().y) < 1e-6) {
        lines.back().insert(lines.back().end(), line.begin() + 1, line.end());
      } else {
        lines.push_back(std::move(line));
      }
    }
  }
  return lines;
}

// The longest run of a line's points inside `box`, where its label can go.
Polyline inside(const std::vector<Polyline>& lines, const Box& box) {
  Polyline best, run;
  for (const Polyline& line : lines) {
    for (const Point& point : line) {
      if (box.contains(point)) {
        run.push_back(point);
      } else {
        if (run.size() > best.size()) best = run;
        run.clear();
      }
    }
    if (run.size() > best.size()) best = run;
    run.clear();
  }
  return best;
}

std::vector<double> multiples_of(double step, double from, double to) {
  std::vector<double> values;
  for (double k = std::ceil(from / step - 1e-9); k * step <= to + 1e-9 * std::fabs(to); k += 1.0) {
    values.push_back(k * step);
  }
  return values;
}

// The reference state as the library's own numbers show it: the saturated
// liquid at 0 °C where the fluid has one.
std::string reference_state(const Fluid& fluid_, const Units& units) {
  const double T = std::clamp(kCelsiusZero, fluid_.T_low, fluid_.T_critical - 1.0);
  const double p = fluid_.p_saturated(T);
  const double h = fluid_.h_liquid(p);
  const double s = s_ph(fluid_.handle, p, h);
  std::string text = "Reference state: saturated liquid at " + fixed(units.temperature(T), 2) +
                     " " + units.temperature_unit() + " has h = " + fixed(h / 1e3, 2) + " kJ/kg";
  if (std::isfinite(s)) text += ", s = " + fixed(s / 1e3, 4) + " kJ/(kg·K)";
  return text;
}

std::string fluid_name(const Fluid& fluid, const Options& options) {
  const char* name = getName(fluid.handle);
  return name != nullptr && *name != '\0' ? name : options.name;
}

// The lines of the title block below the fluid's name: the library and its
// equation of state (getVersionInfo, wrapped), its reference state, critical point and the
// cycle drawn, if any. They fit beside the legend.
std::vector<std::string> title_lines(const Options& options, const Fluid& fluid,
                                     const Cycle* cycle) {
  const double size = label_size_of(options);
  const double width = options.width - 11.0 * size - 32.0 * size;
  const char* version = getVersionInfo(fluid.handle);
  std::vector<std::string> lines = plot::wrapped(
      std::string("Library: ") + (version != nullptr && *version != '\0'
                                      ? version
                                      : "no equation of state given (getVersionInfo)"),
      width, size, 3);
  const Units& units = options.units;
  lines.push_back(reference_state(fluid, units));
  lines.push_back("Critical point: T = " + fixed(units.temperature(fluid.T_critical), 2) + " " +
                  units.temperature_unit() +
                  ", p = " + fixed(units.pressure(fluid.p_critical), units.bar ? 3 : 1) + " " +
                  units.pressure_unit() + ", h = " + fixed(fluid.h_critical / 1e3, 2) + " kJ/kg");
  if (cycle != nullptr) {
    lines.push_back(
        "Cycle (orange): evaporating at " + fixed(units.temperature(options.T_evaporating), 1) +
        " " + units.temperature_unit() + ", condensing at " +
        fixed(units.temperature(options.T_condensing), 1) + " " + units.temperature_unit() + ", " +
        fixed(options.superheat, 1) + " K superheat, " + fixed(options.subcooling, 1) +
        " K subcooling, isentropic compressor: COP " + fixed(cycle->cooling_cop, 2) + " cooling, " +
        fixed(cycle->heating_cop, 2) + " heating");
  }
  return lines;
}

// Everything drawn, with its styles, and where the labels went.
class Chart {
 public:
  Chart(const Options& options, const Fluid& fluid, const Frame& frame,
        std::vector<std::string> title)
      : options_(options),
        fluid_(fluid),
        frame_(frame),
        title_(std::move(title)),
        page_(options.width, options.height, "log p-h diagram of " + options.name),
        labels_(frame.area, label_size()) {
    // Lines reach a little beyond the frame, which clips them.
    p_low_ = frame.p_min / 1.05;
    p_high_ = frame.p_max * 1.05;
  }

  std::string drawn(const Cycle* cycle) {
    page_.rectangle({0, 0}, options_.width, options_.height, attribute("fill", "white"));
    page_.element("<defs><clipPath id=\"plot-area\"><rect" + attribute("class", "plot-area") +
                  attribute("x", frame_.area.left) + attribute("y", frame_.area.top) +
                  attribute("width", frame_.area.right - frame_.area.left) +
                  attribute("height", frame_.area.bottom - frame_.area.top) +
                  "/></clipPath></defs>");
    page_.open(attribute("font-family", "DejaVu Sans, Verdana, Arial, sans-serif"));
    grid();
    page_.open(attribute("clip-path", "url(#plot-area)") + attribute("fill", "none") +
               attribute("stroke-linejoin", "round"));
    const std::pair<const char*, void (Chart::*)()> families[] = {
        {"isochores", &Chart::isochores},
        {"isentropes", &Chart::isentropes},
        {"quality", &Chart::quality_lines},
        {"isotherms", &Chart::isotherms},
        {"dome", &Chart::dome}};
    for (const auto& [family, lines] : families) {
      family_ = family;
      if (wants(family)) (this->*lines)();
    }
    if (cycle != nullptr) draw_cycle(*cycle);
    page_.close();
    if (wants("critical")) critical_point();
    frame_border();
    title_block();
    place_labels();
    return page_.finished();
  }

 private:
  // A line waiting for its label: labels are placed after every line is
  // drawn, in order of importance.
  struct Pending {
    int rank;
    Polyline line;
    std::string text;
    std::vector<double> at;
    const char* colour;
  };

  double label_size() const { return label_size_of(options_); }
  bool wants(const char* family) const { return options_.families.count(family) > 0; }

  Point at(double h, double p) const { return frame_.at(h, p); }

  // Samples a curve given by the state at a parameter from 0 to 1.
  std::vector<Polyline> curve(const std::function<Point(double)>& state) const {
    return plot::sample(state, 0.0, 1.0, frame_.area);
  }

  // The pressure at a parameter from 0 to 1, evenly in log p from `from` to `to`.
  static double log_between(double from, double to, double t) {
    if (t <= 0.0) return from;
    if (t >= 1.0) return to;
    return from * std::pow(to / from, t);
  }

  // The saturation temperature at a parameter from 0 (the critical point)
  // to 1 (the lower limit), crowded towards the critical point, where the dome
  // turns fastest.
  double dome_temperature(double t) const {
    return fluid_.T_critical - (fluid_.T_critical - fluid_.T_low) * t * t * t;
  }

  void draw(const std::vector<Polyline>& lines, const std::string& attributes) {
    for (const Polyline& line : lines) page_.polyline(line, attributes);
    if (!lines.empty()) drawn_.insert(family_);
  }

  void label_later(int rank, const std::vector<Polyline>& lines, const std::string& text,
                   std::vector<double> at, const char* colour) {
    Polyline visible = inside(lines, frame_.area);
    if (visible.size() >= 2) pending_.push_back({rank, visible, text, std::move(at), colour});
  }

  void grid() {
    const Box& area = frame_.area;
    const double size = label_size();
    page_.open(attribute("class", "grid") + attribute("font-size", size) +
               attribute("fill", "#3d4852"));
    // Pressure: every 1..9 times a power of ten, labelled at 1, 2 and 5.
    for (double decade = std::pow(10.0, std::floor(std::log10(frame_.p_min)));
         decade <= frame_.p_max; decade *= 10.0) {
      for (int m = 1; m <= 9; ++m) {
        const double p = m * decade;
        if (p < frame_.p_min * (1 - 1e-9) || p > frame_.p_max * (1 + 1e-9)) continue;
        const bool major = m == 1 || m == 2 || m == 5;
        const double y = at(frame_.h_min, p).y;
        page_.line({area.left, y}, {area.right, y},
                   attribute("class", major ? "grid-p major" : "grid-p minor") +
                       attribute("data-p", exact(p)) +
                       attribute("stroke", major ? "#aab4be" : "#dde3e8") +
                       attribute("stroke-width", major ? 0.7 : 0.5));
        if (!major) continue;
        const std::string text = exact(options_.units.pressure(p));
        page_.text({area.left - 0.5 * size, y + 0.35 * size}, text,
                   attribute("text-anchor", "end"));
        page_.text({area.right + 0.5 * size, y + 0.35 * size}, text,
                   attribute("text-anchor", "start"));
      }
    }
    // Enthalpy: labelled every major step.
    const double major = round_step((frame_.h_max - frame_.h_min) / 1e3, 14.0) * 1e3;
    const double minor = major / 5.0;
    for (double h : multiples_of(minor, frame_.h_min, frame_.h_max)) {
      const bool is_major = std::fabs(std::remainder(h, major)) < 1e-6 * major;
      const double x = at(h, frame_.p_min).x;
      page_.line({x, area.top}, {x, area.bottom},
                 attribute("class", is_major ? "grid-h major" : "grid-h minor") +
                     attribute("data-h", exact(h)) +
                     attribute("stroke", is_major ? "#aab4be" : "#dde3e8") +
                     attribute("stroke-width", is_major ? 0.7 : 0.5));
      if (!is_major) continue;
      const std::string text = fixed(h / 1e3, decimals_of(major / 1e3));
      page_.text({x, area.bottom + 1.4 * size}, text, attribute("text-anchor", "middle"));
      page_.text({x, area.top - 0.6 * size}, text, attribute("text-anchor", "middle"));
    }
    const double title = 1.25 * size;
    page_.text({0.5 * (area.left + area.right), area.bottom + 3.0 * size},
               "specific enthalpy h [kJ/kg]",
               attribute("text-anchor", "middle") + attribute("font-size", title));
    const Point side{area.left - 4.2 * size, 0.5 * (area.top + area.bottom)};
    page_.text(side, std::string("pressure p [") + options_.units.pressure_unit() + "]",
               attribute("text-anchor", "middle") + attribute("font-size", title) +
                   attribute("transform", "rotate(-90 " + svg::number(side.x) + " " +
                                              svg::number(side.y) + ")"));
    page_.close();
  }

  void frame_border() {
    const Box& area = frame_.area;
    page_.rectangle({area.left, area.top}, area.right - area.left, area.bottom - area.top,
                    attribute("fill", "none") + attribute("stroke", "#3d4852") +
                        attribute("stroke-width", 1.2));
  }

  void dome() {
    // From the lower limit up the liquid line, through the critical point,
    // down the vapour line: one line, t from -1 to 1.
    const auto state = [&](double t) {
      if (t == 0.0) return at(fluid_.h_critical, fluid_.p_critical);
      const double p = fluid_.p_saturated(dome_temperature(std::fabs(t)));
      return at(t < 0.0 ? fluid_.h_liquid(p) : fluid_.h_vapour(p), p);
    };
    const std::vector<Polyline> lines = plot::sample(state, -1.0, 1.0, frame_.area);
    page_.open(attribute("class", "dome") + attribute("stroke", "#111111") +
               attribute("stroke-width", 2.2));
    draw(lines, attribute("class", "dome"));
    page_.close();
  }

  void quality_lines() {
    page_.open(attribute("class", "quality-lines") + attribute("stroke", "#6b7580") +
               attribute("stroke-width", 0.8));
    for (int tenth = 1; tenth <= 9; ++tenth) {
      const double x = tenth / 10.0;
      // From the lower limit (t = 0) to the critical point (t = 1).
      const auto state = [&](double t) {
        if (t == 1.0) return at(fluid_.h_critical, fluid_.p_critical);
        const double p = fluid_.p_saturated(dome_temperature(1.0 - t));
        return at(h_px(fluid_.handle, p, x), p);
      };
      const std::vector<Polyline> lines = curve(state);
      draw(lines, attribute("class", "quality") + attribute("data-x", fixed(x, 1)));
      label_later(1, lines, "x = " + fixed(x, 1), {0.12, 0.18, 0.08, 0.24, 0.3, 0.05}, "#4a525a");
    }
    page_.close();
  }

  void isotherms() {
    const Units& units = options_.units;
    const double step = 10.0;  // K, or °C
    const double T_bottom = saturation_temperature(fluid_, frame_.p_min);
    page_.open(attribute("class", "isotherms") + attribute("stroke", "#c0392b") +
               attribute("stroke-width", 0.9));
    for (double shown : multiples_of(step, units.temperature(std::max(fluid_.T_low, T_bottom)),
                                     units.temperature(fluid_.T_high))) {
      const double T = units.to_kelvin(shown);
      const auto single_phase = [&](double from, double to, Point end) {
        return curve([=](double t) {
          if (t == 1.0 && plot::drawn(end)) return end;
          const double p = log_between(from, to, t);
          return at(h_pT(fluid_.handle, p, T), p);
        });
      };
      std::vector<Polyline> lines, liquid, vapour;
      if (T < fluid_.T_critical) {
        // Across the dome along x at T: at one pressure for a pure fluid, from
        // the bubble to the dew pressure for a blend, across its glide.
        const double p = fluid_.p_saturated(T), p_dew = p_Tx(fluid_.handle, T, 1.0);
        const Point liquid_end = at(fluid_.h_liquid(p), p);
        const Point vapour_end = at(fluid_.h_vapour(p_dew), p_dew);
        std::vector<Polyline> boiling;
        if (p != p_dew) {
          boiling = curve([&](double x) {
            const double p_x = p_Tx(fluid_.handle, T, x);
            return at(h_px(fluid_.handle, p_x, x), p_x);
          });
        } else if (plot::drawn(liquid_end) && plot::drawn(vapour_end)) {
          boiling.push_back({liquid_end, vapour_end});
        }
        vapour = single_phase(p_low_, p_dew, vapour_end);
        for (Polyline& line : vapour) std::reverse(line.begin(), line.end());
        std::reverse(vapour.begin(), vapour.end());
        liquid = single_phase(p_high_, p, liquid_end);
        lines = joined({liquid, boiling, vapour});
      } else {
        lines = single_phase(p_high_, p_low_, {NAN, NAN});
        liquid = lines;
      }
      draw(lines, attribute("class", "isotherm") + attribute("data-T", exact(T)));
      // One label where the line leaves the vapour line, one near the top.
      const std::string text = fixed(shown, 0) + " " + units.temperature_unit();
      label_later(2, vapour, text, {0.3, 0.4, 0.22, 0.5, 0.15, 0.6, 0.7}, "#a93226");
      label_later(2, liquid, text, {0.06, 0.12, 0.18, 0.25, 0.32}, "#a93226");
    }
    page_.close();
  }

  void isentropes() {
    const double s_high = s_ph(fluid_.handle, frame_.p_min, frame_.h_max);
    const double s_low = std::isfinite(fluid_.s_critical)
                             ? fluid_.s_critical
                             : s_ph(fluid_.handle, frame_.p_min, fluid_.h_vapour(frame_.p_min));
    if (!(std::isfinite(s_low) && std::isfinite(s_high) && s_low < s_high)) return;
    const double step = round_step((s_high - s_low) / 1e3, 12.0) * 1e3;
    page_.open(attribute("class", "isentropes") + attribute("stroke", "#1e8449") +
               attribute("stroke-width", 0.9));
    for (double s : multiples_of(step, s_low, s_high)) {
      // Vapour only: below the critical pressure a state left of the vapour
      // line has no point, so the line ends on the dome.
      const auto state = [&](double t) {
        const double p = log_between(p_low_, p_high_, t);
        const double h = h_ps(fluid_.handle, p, s);
        if (p < fluid_.p_critical && !(h >= fluid_.h_vapour(p) * (1.0 - 1e-12))) {
          return Point{NAN, NAN};
        }
        return at(h, p);
      };
      const std::vector<Polyline> lines = curve(state);
      draw(lines, attribute("class", "isentrope") + attribute("data-s", exact(s)));
      label_later(3, lines, "s = " + fixed(s / 1e3, decimals_of(step / 1e3)),
                  {0.5, 0.42, 0.58, 0.35, 0.65, 0.28, 0.72, 0.2, 0.8}, "#196f3d");
    }
    page_.close();
  }

  void isochores() {
    // Vapour densities from the chart's lowest pressure to the critical one,
    // at 1, 2 and 5 times powers of ten.
    const double lowest = rho_ph(fluid_.handle, frame_.p_min, fluid_.h_vapour(frame_.p_min));
    const double highest = rho_ph(fluid_.handle, fluid_.p_critical, fluid_.h_critical);
    if (!(std::isfinite(lowest) && std::isfinite(highest) && lowest < highest)) return;
    std::vector<double> densities;
    for (double decade = std::pow(10.0, std::floor(std::log10(lowest))); decade < highest;
         decade *= 10.0) {
      for (double m : {1.0, 2.0, 5.0}) {
        if (m * decade > 1.2 * lowest && m * decade < 0.8 * highest)
          densities.push_back(m * decade);
      }
    }
    const double h_span = frame_.h_max - frame_.h_min;
    page_.open(attribute("class", "isochores") + attribute("stroke", "#2e86c1") +
               attribute("stroke-width", 0.8) + attribute("stroke-dasharray", "7 4"));
    for (double density : densities) {
      // Two-phase and vapour states: from the liquid line rightwards.
      const auto state = [&](double t) {
        const double p = log_between(p_low_, p_high_, t);
        const double from = p < fluid_.p_critical ? fluid_.h_liquid(p) : frame_.h_min;
        // Up to the frame, or the hottest state the library has at p.
        const double hottest = h_pT(fluid_.handle, p, fluid_.T_high);
        const double to = std::isfinite(hottest) ? std::min(hottest, frame_.h_max + 0.02 * h_span)
                                                 : frame_.h_max + 0.02 * h_span;
        return at(h_at_density(fluid_.handle, p, density, from, to), p);
      };
      const std::vector<Polyline> lines = curve(state);
      const double v = 1.0 / density;
      char label[48];
      std::snprintf(label, sizeof label, "v = %.3g m³/kg", v);
      draw(lines, attribute("class", "isochore") + attribute("data-v", exact(v)));
      label_later(4, lines, label, {0.75, 0.68, 0.82, 0.6, 0.88, 0.52}, "#21618c");
    }
    page_.close();
  }

  void critical_point() {
    const Point point = at(fluid_.h_critical, fluid_.p_critical);
    if (!plot::drawn(point)) return;
    page_.circle(point, 3.5,
                 attribute("class", "critical-point") + attribute("fill", "#111111") +
                     attribute("data-h", exact(fluid_.h_critical)) +
                     attribute("data-p", exact(fluid_.p_critical)));
    labels_.place_at({point.x, point.y - 1.4 * label_size()}, "critical point", "#111111");
  }

  void draw_cycle(const Cycle& cycle) {
    const auto& states = cycle.states;
    // 1 to 2 along the isentrope, then at constant p, through the valve at
    // constant h, and back at constant p.
    const double s = states[0].s;
    const std::vector<Polyline> compression = plot::sample(
        [&](double t) {
          if (t == 0.0) return at(states[0].h, states[0].p);
          if (t == 1.0) return at(states[1].h, states[1].p);
          const double p = log_between(states[0].p, states[1].p, t);
          return at(h_ps(fluid_.handle, p, s), p);
        },
        0.0, 1.0, frame_.area);
    std::vector<Polyline> rest = {{at(states[1].h, states[1].p), at(states[2].h, states[2].p),
                                   at(states[3].h, states[3].p), at(states[0].h, states[0].p)}};
    const std::vector<Polyline> lines = joined({compression, rest});
    page_.open(attribute("class", "cycle") + attribute("stroke", "#e67e22") +
               attribute("stroke-width", 2.6));
    draw(lines, attribute("class", "cycle"));
    page_.close();
    // No label hides the cycle: its path is reserved, a box every little way.
    const double step = 0.5 * label_size();
    for (const Polyline& line : lines) {
      for (std::size_t i = 1; i < line.size(); ++i) {
        const double length = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        for (double along = 0.0; along <= length; along += step) {
          const double share = length > 0.0 ? along / length : 0.0;
          const Point at{line[i - 1].x + share * (line[i].x - line[i - 1].x),
                         line[i - 1].y + share * (line[i].y - line[i - 1].y)};
          labels_.reserve({at.x - step, at.y - step, at.x + step, at.y + step});
        }
      }
    }
    page_.open(attribute("class", "cycle-states") + attribute("font-size", label_size()));
    for (int i = 0; i < 4; ++i) {
      const Point point = at(states[i].h, states[i].p);
      if (!plot::drawn(point)) continue;
      page_.circle(point, 0.55 * label_size(),
                   attribute("class", "cycle-state") + attribute("data-state", i + 1) +
                       attribute("fill", "#e67e22") + attribute("stroke", "white") +
                       attribute("stroke-width", 1.2));
      page_.text({point.x, point.y + 0.36 * label_size()}, std::to_string(i + 1),
                 attribute("text-anchor", "middle") + attribute("fill", "white") +
                     attribute("font-weight", "bold"));
      labels_.reserve({point.x - 0.7 * label_size(), point.y - 0.7 * label_size(),
                       point.x + 0.7 * label_size(), point.y + 0.7 * label_size()});
    }
    page_.close();
  }

  void title_block() {
    const double size = label_size();
    const Box& area = frame_.area;
    const double left = area.left, top = 0.9 * size;
    page_.open(attribute("class", "title-block") + attribute("fill", "#1c2833") +
               attribute("font-size", size));
    page_.text({left, top + 2.0 * size},
               fluid_name(fluid_, options_) + " — pressure–enthalpy diagram",
               attribute("font-size", 2.0 * size) + attribute("font-weight", "bold"));
    for (std::size_t line = 0; line < title_.size(); ++line) {
      page_.text({left, top + (3.7 + 1.35 * line) * size}, title_[line], "");
    }
    legend({area.right, top + 1.6 * size});
    page_.text({area.right, options_.height - 0.8 * size},
               std::string("drawn by refdll ") + refdll_version() + " chart from " + options_.name +
                   ".dll",
               attribute("text-anchor", "end") + attribute("fill", "#7b8794") +
                   attribute("font-size", 0.85 * size));
    page_.close();
  }

  void legend(Point top_right) {
    const double size = label_size();
    struct Entry {
      const char* family;
      const char* text;
      const char* colour;
      double width;
      const char* dash;
    };
    const Entry entries[] = {
        {"dome", "saturation", "#111111", 2.2, ""},
        {"quality", "quality x", "#6b7580", 0.8, ""},
        {"isotherms", options_.units.bar ? "temperature [°C]" : "temperature [K]", "#c0392b", 0.9,
         ""},
        {"isentropes", "entropy s [kJ/(kg·K)]", "#1e8449", 0.9, ""},
        {"isochores", "specific volume v [m³/kg]", "#2e86c1", 0.8, "7 4"},
    };
    double y = top_right.y;
    const double column = 15.0 * size;
    int shown = 0;
    for (const Entry& entry : entries) {
      if (drawn_.count(entry.family) == 0) continue;
      const double x = top_right.x - column * (2 - shown % 2);
      const double row = y + 1.5 * size * (shown / 2);
      page_.line({x, row - 0.35 * size}, {x + 2.2 * size, row - 0.35 * size},
                 attribute("stroke", entry.colour) + attribute("stroke-width", entry.width) +
                     (*entry.dash ? attribute("stroke-dasharray", entry.dash) : ""));
      page_.text({x + 2.8 * size, row}, entry.text, attribute("font-size", size));
      ++shown;
    }
  }

  void place_labels() {
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.rank < b.rank; });
    for (const Pending& label : pending_) {
      labels_.place_along(label.line, label.text, label.at, label.colour);
    }
    // Each label on a white patch of its own size, turned with it, which
    // cuts the lines beneath as a printed chart does.
    page_.open(attribute("class", "labels") + attribute("text-anchor", "middle"));
    for (const plot::Label& label : labels_.placed()) {
      const std::string turned =
          label.angle != 0.0 ? attribute("transform", "rotate(" + svg::number(label.angle) + " " +
                                                          svg::number(label.centre.x) + " " +
                                                          svg::number(label.centre.y) + ")")
                             : "";
      const double inset = 0.1 * label_size();
      page_.rectangle(
          {label.centre.x - 0.5 * label.width + inset, label.centre.y - 0.5 * label.height + inset},
          label.width - 2 * inset, label.height - 2 * inset,
          attribute("fill", "white") + attribute("fill-opacity", 0.88) +
              attribute("rx", 0.3 * label_size()) + turned);
      // The baseline sits a third of the font size below the centre.
      page_.text({label.centre.x, label.centre.y + 0.35 * label_size()}, label.text,
                 attribute("class", "label") + attribute("font-size", label_size()) +
                     attribute("fill", label.colour) + turned);
    }
    page_.close();
  }

  const Options& options_;
  const Fluid& fluid_;
  Frame frame_;
  std::vector<std::string> title_;
  svg::Document page_;
  plot::Labels labels_;
  std::vector<Pending> pending_;
  const char* family_ = "";      // the family being drawn
  std::set<std::string> drawn_;  // the families that have a line on the page
  double p_low_ = 0.0, p_high_ = 0.0;
};

// The chart's ranges: those given, or the fluid's dome from a 200th of the
// critical pressure (or the lower limit's saturation pressure) to two and a
// half times it, and its vapour some 60 K beyond the critical temperature.
Frame frame_of(const Options& options, const Fluid& fluid, std::size_t title_lines) {
  const double size = label_size_of(options);
  Frame frame;
  // Below the title block's lines and the enthalpy labels over the frame.
  const double top = (0.9 + 3.7 + 1.35 * (static_cast<double>(title_lines) - 1.0) + 2.6) * size;
  frame.area = {6.5 * size, top, options.width - 4.5 * size, options.height - 4.5 * size};
  const auto round_down = [](double p) {
    const double decade = std::pow(10.0, std::floor(std::log10(p)));
    for (double m : {5.0, 2.0, 1.0}) {
      if (m * decade <= p) return m * decade;
    }
    return decade;
  };
  const auto round_up = [](double p) {
    const double decade = std::pow(10.0, std::floor(std::log10(p)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
      if (m * decade >= p) return m * decade;
    }
    return 10.0 * decade;
  };
  if (options.p_given) {
    frame.p_min = options.p_min;
    frame.p_max = options.p_max;
  } else {
    const double lowest = fluid.p_saturated(fluid.T_low);
    frame.p_min =
        round_down(std::max(std::isfinite(lowest) ? lowest : 0.0, fluid.p_critical / 200));
    frame.p_max = round_up(2.5 * fluid.p_critical);
  }
  if (options.h_given) {
    frame.h_min = options.h_min;
    frame.h_max = options.h_max;
  } else {
    const double liquid = fluid.h_liquid(frame.p_min), vapour = fluid.h_vapour(frame.p_min);
    const double hottest =
        h_pT(fluid.handle, frame.p_min, std::min(fluid.T_high, fluid.T_critical + 60.0));
    if (!(std::isfinite(liquid) && std::isfinite(vapour))) {
      bad_input(
          "the library gives no saturated enthalpies at the chart's lowest pressure: "
          "give the ranges with --p and --h");
    }
    const double step = round_step((vapour - liquid) / 1e3, 10.0) * 1e3;
    frame.h_min = std::floor((liquid - 0.03 * (vapour - liquid)) / step) * step;
    frame.h_max =
        std::ceil((std::isfinite(hottest) ? hottest : vapour + 0.5 * (vapour - liquid)) / step) *
        step;
  }
  return frame;
}

void print_cycle(const Options& options, const Fluid& fluid, const Cycle& cycle) {
  const Units& units = options.units;
  std::printf(
      "cycle of %s: evaporating at %g %s, condensing at %g %s, %g K superheat, "
      "%g K subcooling, isentropic compression\n\n",
      fluid_name(fluid, options).c_str(), units.temperature(options.T_evaporating),
      units.temperature_unit(), units.temperature(options.T_condensing), units.temperature_unit(),
      options.superheat, options.subcooling);
  std::printf("%-20s %12s %10s %12s %16s %10s\n", "state",
              (std::string("p [") + units.pressure_unit() + "]").c_str(),
              (std::string("T [") + units.temperature_unit() + "]").c_str(), "h [kJ/kg]",
              "s [kJ/(kg K)]", "x");
  const char* names[4] = {"1 compressor inlet", "2 compressor outlet", "3 condenser outlet",
                          "4 evaporator inlet"};
  for (int i = 0; i < 4; ++i) {
    const CycleState& state = cycle.states[i];
    std::printf("%-20s %12.3f %10.2f %12.3f %16.5f %10.4f\n", names[i], units.pressure(state.p),
                units.temperature(state.T), state.h / 1e3, state.s / 1e3, state.x);
  }
  const auto& s = cycle.states;
  std::printf("\nrefrigerating effect  h1 - h4 = %.3f kJ/kg\n", (s[0].h - s[3].h) / 1e3);
  std::printf("compressor work       h2 - h1 = %.3f kJ/kg\n", (s[1].h - s[0].h) / 1e3);
  std::printf("heat rejected         h2 - h3 = %.3f kJ/kg\n", (s[1].h - s[2].h) / 1e3);
  std::printf("COP cooling = %s\n", exact(cycle.cooling_cop).c_str());
  std::printf("COP heating = %s\n", exact(cycle.heating_cop).c_str());
}

}  // namespace

int chart(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") return std::fputs(kChartHelp, stdout), 0;
  }
  const Options options = options_of(arguments);
  refdll_handle* handle = load(options.name);
  std::string document;
  try {
    const Fluid fluid = fluid_of(handle);
    Cycle cycle;
    if (options.cycle) {
      cycle = simple_cycle(handle, options.T_evaporating, options.T_condensing, options.superheat,
                           options.subcooling);
      print_cycle(options, fluid, cycle);
    }
    const Cycle* drawn_cycle = options.cycle ? &cycle : nullptr;
    std::vector<std::string> title = title_lines(options, fluid, drawn_cycle);
    const Frame frame = frame_of(options, fluid, title.size());
    document = Chart(options, fluid, frame, std::move(title)).drawn(drawn_cycle);
  } catch (...) {
    engine_threw("a property call of the chart");
  }
  std::ofstream file(options.output, std::ios::binary);
  file << document;
  file.close();
  if (!file) {
    std::fprintf(stderr, "refdll: %s could not be written\n", options.output.c_str());
    return kOutputFailed;
  }
  return 0;
}

}  // namespace cli
