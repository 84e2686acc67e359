// refdll chart, checked as a reader checks a chart: the file is well-formed
// SVG that a renderer turns into a picture of the size asked for, and what is
// drawn lies where the library's own exports, called here, say it belongs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "api/refdll.h"
#include "api/refdll_host.h"
#include "support/command.h"

namespace {

struct Point {
  double x, y;
};

struct Element {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string text;  // of a <text>

  bool has_class(const std::string& name) const {
    const auto found = attributes.find("class");
    if (found == attributes.end()) return false;
    std::istringstream classes(found->second);
    for (std::string one; classes >> one;) {
      if (one == name) return true;
    }
    return false;
  }
  double number(const std::string& name) const { return std::stod(attributes.at(name)); }
  std::vector<Point> points() const {
    std::vector<Point> out;
    std::istringstream text(attributes.at("points"));
    for (std::string pair; text >> pair;) {
      const std::size_t comma = pair.find(',');
      out.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
    }
    return out;
  }
};

// The SVG's drawing elements with their attributes, in document order.
std::vector<Element> elements_of(const std::string& svg) {
  static const std::regex element(
      R"(<(line|polyline|circle|rect|text)\b([^>]*?)(/>|>([^<]*)</text>))");
  static const std::regex attribute(R"(([A-Za-z][\w:-]*)="([^"]*)\")");
  std::vector<Element> elements;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
       it != std::sregex_iterator(); ++it) {
    Element parsed;
    parsed.tag = (*it)[1];
    parsed.text = (*it)[4];
    const std::string attributes = (*it)[2];
    for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
         a != std::sregex_iterator(); ++a) {
      parsed.attributes[(*a)[1]] = (*a)[2];
    }
    elements.push_back(parsed);
  }
  return elements;
}

using Ran = support::CommandResult;

Ran shell(const std::string& command) { return support::run_command(command + " 2>&1"); }

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A chart drawn by the tool into a file of its own; the SVG text, and what the
// tool printed.
struct Drawn {
  ~Drawn() { std::remove(path.c_str()); }
  Ran run;
  std::string path;
  std::string svg;
  std::vector<Element> elements;
};

Drawn chart(const std::string& name, const std::string& options) {
  static int count = 0;
  Drawn drawn;
  drawn.path = "chart_test_" + std::to_string(getpid()) + "_" + std::to_string(++count) + ".svg";
  drawn.run =
      shell(std::string(REFDLL_CLI) + " chart " + name + " " + options + " -o " + drawn.path);
  drawn.svg = read_file(drawn.path);
  drawn.elements = elements_of(drawn.svg);
  return drawn;
}

refdll_handle* load(const char* name) {
  static refdll_callbacks callbacks = {nullptr, printf};
  return refdll_load(name, &callbacks);
}

// The page position of a state, read from the chart's own labelled grid lines:
// a straight line through them in h across and in log p up. The test fails if
// the grid lines themselves are not so placed.
class Axes {
 public:
  explicit Axes(const std::vector<Element>& elements) {
    std::vector<std::pair<double, double>> p_lines, h_lines;  // (value, page coordinate)
    for (const Element& e : elements) {
      if (e.tag != "line") continue;
      if (e.has_class("grid-p"))
        p_lines.push_back({std::log10(e.number("data-p")), e.number("y1")});
      if (e.has_class("grid-h")) h_lines.push_back({e.number("data-h"), e.number("x1")});
    }
    fit(p_lines, y_of_log_p_);
    fit(h_lines, x_of_h_);
  }

  Point at(double h, double p) const {
    return {x_of_h_[0] + x_of_h_[1] * h, y_of_log_p_[0] + y_of_log_p_[1] * std::log10(p)};
  }
  double h_at(double x) const { return (x - x_of_h_[0]) / x_of_h_[1]; }
  double p_at(double y) const { return std::pow(10.0, (y - y_of_log_p_[0]) / y_of_log_p_[1]); }

 private:
  static void fit(const std::vector<std::pair<double, double>>& lines,
                  std::array<double, 2>& line) {
    ASSERT_GE(lines.size(), 4u) << "too few grid lines";
    const auto [low, high] = std::minmax_element(lines.begin(), lines.end());
    line[1] = (high->second - low->second) / (high->first - low->first);
    line[0] = low->second - line[1] * low->first;
    for (const auto& [value, coordinate] : lines) {
      EXPECT_NEAR(line[0] + line[1] * value, coordinate, 0.02) << "a grid line out of place";
    }
  }

  std::array<double, 2> x_of_h_{}, y_of_log_p_{};
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Whether the horizontal position of `point` is that of the curve h(p) at its
// height, within `tolerance`: the curve is taken at the point's height and a
// hundredth of a unit above and below it, which the coordinates' two decimals
// leave open.
bool on_curve(const Axes& axes, Point point, const std::function<double(double)>& h,
              double tolerance = 0.5) {
  double low = INFINITY, high = -INFINITY;
  for (double dy : {-0.01, 0.0, 0.01}) {
    const double p = axes.p_at(point.y + dy);
    const double x = axes.at(h(p), p).x;
    low = std::min(low, x);
    high = std::max(high, x);
  }
  return point.x >= low - tolerance && point.x <= high + tolerance;
}

struct Area {
  double left, top, right, bottom;
  bool contains(Point p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
};

Area plot_area(const std::vector<Element>& elements) {
  for (const Element& e : elements) {
    if (e.has_class("plot-area")) {
      return {e.number("x"), e.number("y"), e.number("x") + e.number("width"),
              e.number("y") + e.number("height")};
    }
  }
  ADD_FAILURE() << "no plot area";
  return {0, 0, 0, 0};
}

std::vector<const Element*> of_class(const std::vector<Element>& elements,
                                     const std::string& name) {
  std::vector<const Element*> found;
  for (const Element& e : elements) {
    if (e.has_class(name)) found.push_back(&e);
  }
  return found;
}

// The chart of the reference fluid, drawn once for the tests that read it.
const Drawn& fluid_chart() {
  static const Drawn drawn = chart(REFDLL_CHART_FLUID, "--units bar --cycle -10,40,5,0");
  return drawn;
}

TEST(Chart, IsWellFormedSvgThatRendersAtTheSizeAskedFor) {
  const Drawn drawn = chart(REFDLL_CHART_FLUID, "--size 1200x850");
  ASSERT_EQ(drawn.run.status, 0) << drawn.run.output;
  const Ran lint = shell("xmllint --noout " + drawn.path);
  EXPECT_EQ(lint.status, 0) << lint.output;
  const std::string png = drawn.path + ".png";
  const Ran render = shell("rsvg-convert -o " + png + " " + drawn.path);
  ASSERT_EQ(render.status, 0) << render.output;
  // The PNG's IHDR chunk: width and height, big-endian, from byte 16.
  const std::string image = read_file(png);
  ASSERT_GE(image.size(), 24u);
  EXPECT_EQ(image.substr(1, 3), "PNG");
  const auto word = [&](std::size_t at) {
    return (static_cast<unsigned char>(image[at]) << 24) |
           (static_cast<unsigned char>(image[at + 1]) << 16) |
           (static_cast<unsigned char>(image[at + 2]) << 8) |
           static_cast<unsigned char>(image[at + 3]);
  };
  EXPECT_EQ(word(16), 1200);
  EXPECT_EQ(word(20), 850);
  std::remove(png.c_str());
}

// The dome of the chart of `name` runs along the saturated states to its apex
// at the critical point.
void expect_dome_to_critical_point(const Drawn& drawn, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_EQ(drawn.run.status, 0) << drawn.run.output;
  const Axes axes(drawn.elements);
  refdll_handle* fluid = load(name);
  // The critical point lies between the saturated liquid and vapour a
  // thousandth below the critical pressure, which are a few units apart.
  const double p_critical = pc(fluid), p_near = p_critical * (1 - 1e-3);
  const double h_low = h_px(fluid, p_near, 0.0), h_high = h_px(fluid, p_near, 1.0);
  ASSERT_TRUE(std::isfinite(h_low) && std::isfinite(h_high))
      << "the library gives no saturated states at " << p_near << " Pa";

  const std::vector<const Element*> dome = of_class(drawn.elements, "dome");
  ASSERT_EQ(dome.size(), 1u) << "the dome is one line";
  const std::vector<Point> points = dome[0]->points();
  ASSERT_GT(points.size(), 50u);
  const Point apex =
      *std::min_element(points.begin(), points.end(), [](Point a, Point b) { return a.y < b.y; });
  EXPECT_NEAR(apex.y, axes.at(1.0, p_critical).y, 0.5);
  EXPECT_GT(apex.x, axes.at(h_low, p_near).x - 0.5);
  EXPECT_LT(apex.x, axes.at(h_high, p_near).x + 0.5);
  const std::vector<const Element*> marker = of_class(drawn.elements, "critical-point");
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_NEAR(marker[0]->number("cx"), apex.x, 0.5);
  EXPECT_NEAR(marker[0]->number("cy"), apex.y, 0.5);
  const Point critical = apex;

  // Every other point lies on the saturated liquid or vapour line, and the
  // line has no gap on the page.
  const Area area = plot_area(drawn.elements);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0 && (area.contains(points[i - 1]) || area.contains(points[i]))) {
      EXPECT_LT(distance(points[i - 1], points[i]), 45.0) << "a gap before point " << i;
    }
    if (distance(points[i], critical) < 1.0) continue;
    const bool on_liquid = on_curve(axes, points[i], [&](double p) { return h_px(fluid, p, 0.0); });
    const bool on_vapour = on_curve(axes, points[i], [&](double p) { return h_px(fluid, p, 1.0); });
    EXPECT_TRUE(on_liquid || on_vapour)
        << "dome point " << i << " at p = " << axes.p_at(points[i].y);
  }
}

TEST(Chart, DomeRunsAlongTheSaturatedStatesToItsApexAtTheCriticalPoint) {
  expect_dome_to_critical_point(fluid_chart(), REFDLL_CHART_FLUID);
  // And a fluid whose dome is in closed form up to the critical point.
  expect_dome_to_critical_point(chart("toyfluid", ""), "toyfluid");
}

// The isotherms of the chart of `name` cross the dome at the saturation
// pressure of their temperature, from the saturated liquid to the vapour.
void expect_isotherms_across_the_dome(const Drawn& drawn, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_EQ(drawn.run.status, 0) << drawn.run.output;
  const Axes axes(drawn.elements);
  refdll_handle* fluid = load(name);
  int crossing = 0;
  for (const Element* isotherm : of_class(drawn.elements, "isotherm")) {
    const double T = isotherm->number("data-T");
    if (T >= Tc(fluid)) continue;
    const double p = p_Tx(fluid, T, 0.0);
    const std::vector<Point> points = isotherm->points();
    // The two-phase stretch: a level segment from the liquid to the vapour line.
    for (std::size_t i = 1; i < points.size(); ++i) {
      if (points[i].y != points[i - 1].y || points[i].x - points[i - 1].x < 1.0) continue;
      SCOPED_TRACE("isotherm at " + std::to_string(T) + " K");
      EXPECT_NEAR(points[i].y, axes.at(1.0, p).y, 0.5);
      EXPECT_NEAR(points[i - 1].x, axes.at(h_px(fluid, p, 0.0), p).x, 0.5);
      EXPECT_NEAR(points[i].x, axes.at(h_px(fluid, p, 1.0), p).x, 0.5);
      ++crossing;
    }
  }
  EXPECT_GE(crossing, 8) << "isotherms crossing the dome";
}

TEST(Chart, IsothermsCrossTheDomeAtTheSaturationPressureOfTheirTemperature) {
  expect_isotherms_across_the_dome(fluid_chart(), REFDLL_CHART_FLUID);
  expect_isotherms_across_the_dome(chart("toyfluid", "--units bar"), "toyfluid");
}

TEST(Chart, CycleCopMatchesOneWorkedOutFromTheLibrarysExports) {
  const Drawn& drawn = fluid_chart();
  ASSERT_EQ(drawn.run.status, 0) << drawn.run.output;
  // -10 °C evaporating, 40 °C condensing, 5 K superheat, no subcooling; an
  // isentropic compressor.
  refdll_handle* fluid = load(REFDLL_CHART_FLUID);
  const double p_low = p_Tx(fluid, 263.15, 1.0), p_high = p_Tx(fluid, 313.15, 0.0);
  const double h_in = h_pT(fluid, p_low, 268.15);
  const double h_out = h_ps(fluid, p_high, s_ph(fluid, p_low, h_in));
  const double h_liquid = h_px(fluid, p_high, 0.0);
  const double cop = (h_in - h_liquid) / (h_out - h_in);
  ASSERT_TRUE(std::isfinite(cop));

  std::smatch printed;
  ASSERT_TRUE(std::regex_search(drawn.run.output, printed, std::regex("COP cooling = (\\S+)")))
      << drawn.run.output;
  EXPECT_NEAR(std::stod(printed[1]), cop, 1e-12 * cop);
  ASSERT_TRUE(std::regex_search(drawn.run.output, printed, std::regex("COP heating = (\\S+)")));
  EXPECT_NEAR(std::stod(printed[1]), cop + 1.0, 1e-12 * cop);

  // The four states drawn where they are.
  const Axes axes(drawn.elements);
  const std::vector<Point> states = {axes.at(h_in, p_low), axes.at(h_out, p_high),
                                     axes.at(h_liquid, p_high), axes.at(h_liquid, p_low)};
  const std::vector<const Element*> markers = of_class(drawn.elements, "cycle-state");
  ASSERT_EQ(markers.size(), 4u);
  for (const Element* marker : markers) {
    const Point expected = states[std::stoi(marker->attributes.at("data-state")) - 1];
    EXPECT_NEAR(marker->number("cx"), expected.x, 0.5);
    EXPECT_NEAR(marker->number("cy"), expected.y, 0.5);
  }
}

// A label's box as this test reckons it: 0.55 em a character, 1 em high,
// turned as its transform says.
std::array<Point, 4> label_box(const Element& label) {
  const double size = label.number("font-size");
  double characters = 0;
  for (unsigned char c : label.text) characters += (c & 0xC0) != 0x80;
  const double half_width = 0.5 * 0.55 * size * characters, half_height = 0.5 * size;
  Point centre{label.number("x"), label.number("y") - 0.35 * size};
  double angle = 0.0;
  std::smatch rotation;
  const std::string transform =
      label.attributes.count("transform") ? label.attributes.at("transform") : "";
  if (std::regex_search(transform, rotation, std::regex(R"(rotate\((\S+) (\S+) (\S+)\))"))) {
    angle = std::stod(rotation[1]) * M_PI / 180.0;
    centre = {std::stod(rotation[2]), std::stod(rotation[3])};
  }
  std::array<Point, 4> corners;
  const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    const double x = signs[i][0] * half_width, y = signs[i][1] * half_height;
    corners[i] = {centre.x + x * std::cos(angle) - y * std::sin(angle),
                  centre.y + x * std::sin(angle) + y * std::cos(angle)};
  }
  return corners;
}

bool boxes_overlap(const std::array<Point, 4>& a, const std::array<Point, 4>& b) {
  for (const std::array<Point, 4>* box : {&a, &b}) {
    for (int edge = 0; edge < 2; ++edge) {
      const double nx = (*box)[edge + 1].y - (*box)[edge].y;
      const double ny = (*box)[edge].x - (*box)[edge + 1].x;
      double a_min = INFINITY, a_max = -INFINITY, b_min = INFINITY, b_max = -INFINITY;
      for (const Point& p : a) {
        a_min = std::min(a_min, p.x * nx + p.y * ny);
        a_max = std::max(a_max, p.x * nx + p.y * ny);
      }
      for (const Point& p : b) {
        b_min = std::min(b_min, p.x * nx + p.y * ny);
        b_max = std::max(b_max, p.x * nx + p.y * ny);
      }
      if (a_max < b_min || b_max < a_min) return false;
    }
  }
  return true;
}

// The labels of a chart, checked pairwise.
void expect_no_collisions(const Drawn& drawn, std::size_t at_least) {
  ASSERT_EQ(drawn.run.status, 0) << drawn.run.output;
  const std::vector<const Element*> labels = of_class(drawn.elements, "label");
  EXPECT_GE(labels.size(), at_least);
  std::vector<std::array<Point, 4>> boxes;
  for (const Element* label : labels) boxes.push_back(label_box(*label));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      EXPECT_FALSE(boxes_overlap(boxes[i], boxes[j]))
          << "\"" << labels[i]->text << "\" and \"" << labels[j]->text << "\"";
    }
  }
}

TEST(Chart, LabelsDoNotCollide) {
  expect_no_collisions(fluid_chart(), 20);
  // A small page crowds the labels together.
  expect_no_collisions(chart("toyfluid", "--size 400x300"), 5);
}

TEST(Chart, TheLegendNamesTheFamiliesDrawnAndNoOther) {
  // The cycle is no family: with the isotherms alone, the legend has no dome.
  const Drawn drawn = chart(REFDLL_CHART_FLUID, "--lines isotherms --cycle -10,40,5,0");
  ASSERT_EQ(drawn.run.status, 0) << drawn.run.output;
  EXPECT_NE(drawn.svg.find(">temperature [K]<"), std::string::npos);
  for (const char* other : {">saturation<", ">quality x<", ">entropy s", ">specific volume v"}) {
    EXPECT_EQ(drawn.svg.find(other), std::string::npos) << other;
  }
  EXPECT_TRUE(of_class(drawn.elements, "dome").empty());
  EXPECT_FALSE(of_class(drawn.elements, "cycle").empty());
}

TEST(Chart, AFailedStateEndsALineWithoutASpike) {
  // The toy fluid has no single-phase state between 1 and 2 MPa.
  const Drawn drawn = chart("toyfluid", "--lines dome,isotherms,critical");
  ASSERT_EQ(drawn.run.status, 0) << drawn.run.output;
  const Axes axes(drawn.elements);
  refdll_handle* fluid = load("toyfluid");
  const Area area = plot_area(drawn.elements);
  std::map<std::string, int> pieces;
  for (const Element* isotherm : of_class(drawn.elements, "isotherm")) {
    const double T = isotherm->number("data-T");
    ++pieces[isotherm->attributes.at("data-T")];
    const std::vector<Point> points = isotherm->points();
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double p = axes.p_at(points[i].y);
      SCOPED_TRACE("isotherm at " + std::to_string(T) + " K, p = " + std::to_string(p));
      const bool boiling = (i > 0 && points[i - 1].y == points[i].y) ||
                           (i + 1 < points.size() && points[i + 1].y == points[i].y);
      if (boiling) continue;
      // No single-phase point inside the band, beyond what two decimals of a
      // coordinate hide, and every one on the fluid's isotherm.
      EXPECT_FALSE(p > 1e6 * 1.001 && p < 2e6 / 1.001);
      if (!std::isfinite(h_pT(fluid, p, T))) continue;  // on the band's edge, within rounding
      EXPECT_TRUE(on_curve(axes, points[i], [&](double at) { return h_pT(fluid, at, T); }))
          << points[i].x;
      // A line that stops near the band stops at its edge, not short of it.
      const bool end = i == 0 || i + 1 == points.size();
      if (end && area.contains(points[i]) && p > 1e6 / 1.5 && p < 2e6 * 1.5) {
        const double to_edge = std::min(std::fabs(points[i].y - axes.at(1.0, 1e6).y),
                                        std::fabs(points[i].y - axes.at(1.0, 2e6).y));
        EXPECT_LT(to_edge, 1.0) << "a line that stops short of the band";
      }
    }
  }
  int split = 0;
  for (const auto& [T, count] : pieces) split += count >= 2;
  EXPECT_GE(split, 5) << "isotherms that the band cuts in two";
}

// The angle of a label's rotate() transform in degrees, 0 where it has none.
double angle_of(const Element& label) {
  std::smatch rotation;
  const std::string transform =
      label.attributes.count("transform") ? label.attributes.at("transform") : "";
  if (!std::regex_search(transform, rotation, std::regex(R"(rotate\((\S+) )"))) return 0.0;
  return std::stod(rotation[1]);
}

// The number after `start` in the tool's output.
double printed(const std::string& output, const std::string& start) {
  std::smatch found;
  EXPECT_TRUE(std::regex_search(output, found, std::regex(start + R"(\s*(\S+))"))) << output;
  return found.empty() ? NAN : std::stod(found[1]);
}

// The row of cycle state `state` in the printed table: p, T, h, s.
std::array<double, 4> cycle_row(const std::string& output, const std::string& state) {
  std::smatch found;
  std::array<double, 4> row{NAN, NAN, NAN, NAN};
  const std::regex line(state + R"( [a-z ]+ +(\S+) +(\S+) +(\S+) +(\S+))");
  EXPECT_TRUE(std::regex_search(output, found, line)) << output;
  for (std::size_t i = 0; i < 4 && !found.empty(); ++i) row[i] = std::stod(found[i + 1]);
  return row;
}

TEST(Chart, ATranscriticalCycleWithACompressorEfficiency) {
  // R744 evaporating at -5 °C with 5 K superheat, a gas cooler at 90 bar to
  // 35 °C, a compressor of isentropic efficiency 0.7: worked out here.
  const Drawn drawn =
      chart("R744", "--units engineering --transcritical -5,90,35,5 --efficiency 0.7");
  ASSERT_EQ(drawn.run.status, 0) << drawn.run.output;
  refdll_handle* fluid = load("R744");
  const double p_low = p_Tx(fluid, 268.15, 1.0), p_high = 9e6;
  const double h1 = h_pT(fluid, p_low, 273.15);
  const double h2 = h1 + (h_ps(fluid, p_high, s_ph(fluid, p_low, h1)) - h1) / 0.7;
  const double h3 = h_pT(fluid, p_high, 308.15);
  const double cop = (h1 - h3) / (h2 - h1);
  EXPECT_NEAR(printed(drawn.run.output, "COP cooling ="), cop, 1e-12 * cop);
  EXPECT_NEAR(cycle_row(drawn.run.output, "2")[2], h2 / 1e3, 5e-4);
  EXPECT_NEAR(cycle_row(drawn.run.output, "3")[1], 35.0, 5e-3);
  // No signed zero in the table: the compressor inlet is at 0 °C.
  EXPECT_NE(drawn.run.output.find("       0.00 "), std::string::npos) << drawn.run.output;
  EXPECT_EQ(drawn.run.output.find("-0.00"), std::string::npos) << drawn.run.output;
  EXPECT_NE(drawn.run.output.find("3 gas cooler outlet"), std::string::npos);
  const Axes axes(drawn.elements);
  const std::vector<Point> states = {axes.at(h1, p_low), axes.at(h2, p_high), axes.at(h3, p_high),
                                     axes.at(h3, p_low)};
  const std::vector<const Element*> markers = of_class(drawn.elements, "cycle-state");
  ASSERT_EQ(markers.size(), 4u);
  for (const Element* marker : markers) {
    const Point expected = states[std::stoi(marker->attributes.at("data-state")) - 1];
    EXPECT_NEAR(marker->number("cx"), expected.x, 0.5);
    EXPECT_NEAR(marker->number("cy"), expected.y, 0.5);
  }
}

TEST(Chart, ABlendsCycleEvaporatesAtItsDewPointAndCondensesAtItsBubblePoint) {
  const Drawn drawn = chart("R454B", "--units engineering --cycle -10,40,5,2");
  ASSERT_EQ(drawn.run.status, 0) << drawn.run.output;
  EXPECT_NE(drawn.run.output.find("evaporating at -10.0 °C (dew point), condensing at 40.0 °C "
                                  "(bubble point)"),
            std::string::npos)
      << drawn.run.output;
  refdll_handle* fluid = load("R454B");
  const std::array<double, 4> inlet = cycle_row(drawn.run.output, "1");
  EXPECT_NEAR(inlet[0], p_Tx(fluid, 263.15, 1.0) / 1e5, 5e-4);
  EXPECT_NEAR(inlet[1], -5.0, 5e-3);
  const std::array<double, 4> outlet = cycle_row(drawn.run.output, "3");
  EXPECT_NEAR(outlet[0], p_Tx(fluid, 313.15, 0.0) / 1e5, 5e-4);
  EXPECT_NEAR(outlet[1], 38.0, 5e-3);
  EXPECT_NE(drawn.svg.find("(dew point)"), std::string::npos);
}

TEST(Chart, LabelsOfSteepLinesReadUpwardsAndNoneUpsideDown) {
  for (const char* name : {REFDLL_CHART_FLUID, "R744"}) {
    SCOPED_TRACE(name);
    const Drawn drawn = chart(name, "");
    ASSERT_EQ(drawn.run.status, 0) << drawn.run.output;
    int steep = 0;
    for (const Element* label : of_class(drawn.elements, "label")) {
      const double angle = angle_of(*label);
      EXPECT_GT(angle, -100.0) << label->text;
      EXPECT_LE(angle, 80.0) << label->text;
      steep += std::fabs(angle) > 80.0;
    }
    EXPECT_GE(steep, 3) << "steep isotherm labels, all reading upwards";
  }
}

TEST(Chart, StatesItsReferenceState) {
  // Pure fluids on the IIR convention; a blend where its numbers land.
  EXPECT_NE(fluid_chart().svg.find("Reference state: IIR, h = 200 kJ/kg and s = 1 kJ/(kg·K) "
                                   "for the saturated liquid at 0 °C"),
            std::string::npos);
  // R410A's bubble-point liquid at 0 °C lands at 201.21 kJ/kg.
  const Drawn blend = chart("R410A", "--units engineering");
  EXPECT_NE(blend.svg.find("Reference state: the bubble-point liquid at 0.00 °C has h = 201.21 "
                           "kJ/kg"),
            std::string::npos);
}

// A name that a test's name can carry: "R1234ze(E)" as "R1234ze_E_".
std::string test_name_of(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

std::vector<std::string> built_fluids() {
  std::vector<std::string> names;
  for (int index = 0; index < refdll_fluid_count(); ++index) {
    names.emplace_back(refdll_fluid_name(index));
  }
  return names;
}

class EveryLibrarysChart : public testing::TestWithParam<std::string> {};

// The default chart of every library of the build: it draws, its frame starts
// at or above the lowest saturation pressure, every family of lines is there,
// and every label lies inside the frame.
TEST_P(EveryLibrarysChart, HasEveryFamilyOfLinesAndItsLabelsInsideTheFrame) {
  const std::string name = GetParam();
  const Drawn drawn = chart("'" + name + "'", "");
  ASSERT_EQ(drawn.run.status, 0) << drawn.run.output;
  for (const char* family :
       {"dome", "quality", "isotherm", "isentrope", "isochore", "critical-point"}) {
    EXPECT_FALSE(of_class(drawn.elements, family).empty()) << "no " << family;
  }
  EXPECT_GE(of_class(drawn.elements, "quality").size(), 9u);
  const Area area = plot_area(drawn.elements);
  const Axes axes(drawn.elements);
  refdll_handle* fluid = load(name.c_str());
  EXPECT_GE(axes.p_at(area.bottom), p_Tx(fluid, Tlow(fluid), 0.0) * (1 - 1e-6));
  const std::vector<const Element*> labels = of_class(drawn.elements, "label");
  EXPECT_GE(labels.size(), 10u);
  for (const Element* label : labels) {
    for (const Point& corner : label_box(*label)) {
      EXPECT_TRUE(corner.x >= area.left - 1.0 && corner.x <= area.right + 1.0 &&
                  corner.y >= area.top - 1.0 && corner.y <= area.bottom + 1.0)
          << "\"" << label->text << "\" outside the frame";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Chart, EveryLibrarysChart, testing::ValuesIn(built_fluids()),
                         test_name_of);

TEST(Chart, DomesOfOtherFluidsRunToTheirCriticalPoints) {
  for (const char* name : {"R744", "R32"}) expect_dome_to_critical_point(chart(name, ""), name);
}

TEST(Chart, BadOptionsAreBadInput) {
  support::expect_bad_input(
      std::string(REFDLL_CLI) + " chart toyfluid",
      {
          {"", "chart needs -o FILE.svg"},
          {"-o a.svg -o b.svg", "-o is given twice"},
          {"--units kelvin -o a.svg", "\"kelvin\" is not si or engineering"},
          {"--p 10 -o a.svg", "\"10\" is not MIN:MAX"},
          {"--p 100:10 -o a.svg", "is not a range from a lower to a higher finite number"},
          {"--p 0:10 -o a.svg", "the pressure range must be above zero"},
          {"--h 100:1e999 -o a.svg", "is beyond the range of a double"},
          {"--lines dome,clouds -o a.svg", "\"clouds\" is not a family of lines"},
          {"--cycle -10,40,5 -o a.svg", "is not TE,TC,SH,SC"},
          {"--cycle 40,-10,5,0 -o a.svg", "--cycle needs TE below TC"},
          {"--size 100x100 -o a.svg", "is not a page width"},
          {"--transcritical -5,90,35 -o a.svg", "is not TE,PGC,TGC,SH"},
          {"--transcritical 40,90,35,5 -o a.svg", "TE below TGC"},
          {"--cycle -10,40,5,0 --transcritical -5,90,35,5 -o a.svg", "give one"},
          {"--efficiency 0.7 -o a.svg", "give --cycle or --transcritical"},
          {"--cycle -10,40,5,0 --efficiency 1.2 -o a.svg", "above 0 and at most 1"},
          {"--cycle -10,40,5,0 --efficiency 0 -o a.svg", "above 0 and at most 1"},
          {"--frobnicate -o a.svg", "\"--frobnicate\" is not an option of chart"},
      });
  const Ran unwritable =
      shell(std::string(REFDLL_CLI) + " chart toyfluid -o /nonexistent/folder/chart.svg");
  EXPECT_EQ(unwritable.status, 4) << unwritable.output;
  EXPECT_NE(unwritable.output.find("could not be written"), std::string::npos);
}

}  // namespace
