/*
 * Turns options, fluid data and a frame into one SVG string. A Chart object writes the page from
 * back to front: background, grid, clipped line families and cycle, then the critical point,
 * border and title block. While the families are drawn, their labels queue in pending_ and the
 * names of those with lines collect in drawn_; the legend reads drawn_ and place_labels() empties
 * nothing but works through the queue, so both must come after the families. The space taken by
 * the cycle is reserved before the queued labels look for a place.
 */
#include "tools/chart/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

#include "api/refdll_host.h"
#include "tools/chart/labels.h"
#include "tools/chart/lines.h"
#include "tools/chart/numbers.h"
#include "tools/chart/svg.h"
#include "tools/host.h"

namespace cli {
namespace {

using plot::Polyline;
using svg::attribute;

// The longest run of a line's points inside `box`, where its label can go.
Polyline inside(const std::vector<Polyline>& lines, const Box& box) {
  // A run ends at the first point outside the box or at the end of its line, so two polylines are
  // never joined. On equal length the earlier run stays: runs of 4, 7 and 7 points give the
  // second. The result is empty if no point lies inside.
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
    // A line that ends inside the box has its last run still open, so it is compared here too.
    if (run.size() > best.size()) best = run;
    run.clear();
  }
  return best;
}

// Everything drawn, with its styles, and where the labels went.
// How a family of lines looks: its group's class and stroke, its lines'
// class, and its labels' rank (the lower placed first) and colour.
struct FamilyStyle {
  const char* family;  // as --lines names it
  const char* group_class;
  const char* line_class;
  const char* colour;
  double width;
  const char* dash;  // "" for a solid line
  int label_rank;
  const char* label_colour;
};
// The dome stays first because style_of() falls back to the first entry.
constexpr FamilyStyle kFamilyStyles[] = {
    {"dome", "dome", "dome", "#111111", 2.2, "", 0, "#111111"},
    {"quality", "quality-lines", "quality", "#6b7580", 0.8, "", 1, "#4a525a"},
    {"isotherms", "isotherms", "isotherm", "#c0392b", 0.9, "", 2, "#a93226"},
    {"isentropes", "isentropes", "isentrope", "#1e8449", 0.9, "", 3, "#196f3d"},
    {"isochores", "isochores", "isochore", "#2e86c1", 0.8, "7 4", 4, "#21618c"},
};

// A name missing from the table gets the dome's style. The returned reference is to a constant of
// static lifetime, so callers may keep it.
const FamilyStyle& style_of(const std::string& family) {
  for (const FamilyStyle& style : kFamilyStyles) {
    if (family == style.family) return style;
  }
  return kFamilyStyles[0];
}

// Holds the options and the fluid by reference, so both must outlive the object. The page, the
// queue and the label places build up as it draws, so one object serves one call of drawn().
class Chart {
 public:
  // The initialiser of labels_ calls label_size(), which reads options_. Members are initialised
  // in the order of their declaration, so options_ must stay declared before labels_.
  Chart(const ChartOptions& options, const Fluid& fluid, const Frame& frame,
        std::vector<std::string> title)
      : options_(options),
        fluid_(fluid),
        frame_(frame),
        title_(std::move(title)),
        page_(options.width, options.height, "log p-h diagram of " + options.name),
        labels_(frame.area, label_size()) {}

  // The order of the calls is the painting order, as SVG puts later elements over earlier ones.
  // title_block() needs the families drawn, for its legend, and place_labels() needs every line
  // queued and the cycle's space reserved.
  std::string drawn(const Cycle* cycle) {
    page_.rectangle({0, 0}, options_.width, options_.height, attribute("fill", "white"));
    // The clip group below refers to this path by its id, so the two names must change together.
    page_.element("<defs><clipPath id=\"plot-area\"><rect" + attribute("class", "plot-area") +
                  attribute("x", frame_.area.left) + attribute("y", frame_.area.top) +
                  attribute("width", frame_.area.right - frame_.area.left) +
                  attribute("height", frame_.area.bottom - frame_.area.top) +
                  "/></clipPath></defs>");
    page_.open(attribute("font-family", "DejaVu Sans, Verdana, Arial, sans-serif"));
    grid();
    page_.open(attribute("clip-path", "url(#plot-area)") + attribute("fill", "none") +
               attribute("stroke-linejoin", "round"));
    // The families go from the least to the most prominent, which leaves the dome over the other
    // lines and the cycle over the dome.
    const ChartLines lines(options_, fluid_, frame_);
    if (wants("isochores")) draw_family(style_of("isochores"), lines.isochores());
    if (wants("isentropes")) draw_family(style_of("isentropes"), lines.isentropes());
    if (wants("quality")) draw_family(style_of("quality"), lines.quality_lines());
    if (wants("isotherms")) draw_family(style_of("isotherms"), lines.isotherms());
    if (wants("dome")) draw_family(style_of("dome"), lines.dome());
    if (cycle != nullptr) draw_cycle(*cycle);
    // Ends the clipped group, so a critical point near the edge keeps its whole marker and the
    // border its full width.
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

  // Takes enthalpy first and pressure second, the reverse of property calls such as s_ph(p, h).
  Point at(double h, double p) const { return frame_.at(h, p); }

  // A family's lines in a group of its style, their labels waiting to be
  // placed; nothing where the family has no lines to trace.
  void draw_family(const FamilyStyle& style, const std::optional<std::vector<ChartLine>>& lines) {
    // No value leaves nothing on the page, while an empty list still writes an empty group.
    if (!lines) return;
    std::string group = attribute("class", style.group_class) + attribute("stroke", style.colour) +
                        attribute("stroke-width", style.width);
    // Tests the first character of the dash pattern, so "" adds no attribute and the stroke is
    // solid.
    if (*style.dash) group += attribute("stroke-dasharray", style.dash);
    page_.open(group);
    for (const ChartLine& line : *lines) {
      std::string attributes = attribute("class", style.line_class);
      if (!line.data_name.empty()) attributes += attribute(line.data_name, line.data_value);
      for (const Polyline& polyline : line.polylines) page_.polyline(polyline, attributes);
      // The legend lists just the families noted here, so one that was asked for but gave no
      // polyline does not appear in it.
      if (!line.polylines.empty()) drawn_.insert(style.family);
      for (const LineLabel& label : line.labels) {
        label_later(style.label_rank, label.along, label.text, label.at, style.label_colour);
      }
    }
    page_.close();
  }

  void label_later(int rank, const std::vector<Polyline>& lines, const std::string& text,
                   std::vector<double> at, const char* colour) {
    // Only the longest stretch within the plot area is kept, so a label is not put on a part of
    // the line that the clip hides. Fewer than two points give no direction to lay text along, and
    // the label is dropped.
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
        // The decades start at or below p_min, so the first multiples can lie outside: with p_min
        // at 3e5 Pa, 1e5 and 2e5 are skipped. The small tolerance keeps a line that sits on a
        // limit and misses it by rounding alone.
        if (p < frame_.p_min * (1 - 1e-9) || p > frame_.p_max * (1 + 1e-9)) continue;
        const bool major = m == 1 || m == 2 || m == 5;
        // Only the y of this point is used, as the line runs across the whole area.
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
    // Four minor lines fall between two major ones: a major step of 50 kJ/kg gives a minor one of
    // 10.
    const double minor = major / 5.0;
    for (double h : multiples_of(minor, frame_.h_min, frame_.h_max)) {
      // std::remainder measures to the nearest multiple, so a value just below one counts as well
      // as one just above. With a major step of 50000 J/kg, 149999.99 is 0.01 away, within the
      // tolerance of 0.05, and is major.
      const bool is_major = std::fabs(std::remainder(h, major)) < 1e-6 * major;
      const double x = at(h, frame_.p_min).x;
      page_.line({x, area.top}, {x, area.bottom},
                 attribute("class", is_major ? "grid-h major" : "grid-h minor") +
                     attribute("data-h", exact(h)) +
                     attribute("stroke", is_major ? "#aab4be" : "#dde3e8") +
                     attribute("stroke-width", is_major ? 0.7 : 0.5));
      if (!is_major) continue;
      // The text is in kJ/kg while data-h keeps J/kg; the decimals follow the step, also in kJ/kg.
      const std::string text = fixed(h / 1e3, decimals_of(major / 1e3));
      page_.text({x, area.bottom + 1.4 * size}, text, attribute("text-anchor", "middle"));
      page_.text({x, area.top - 0.6 * size}, text, attribute("text-anchor", "middle"));
    }
    const double title = 1.25 * size;
    page_.text({0.5 * (area.left + area.right), area.bottom + 3.0 * size},
               "specific enthalpy h [kJ/kg]",
               attribute("text-anchor", "middle") + attribute("font-size", title));
    // The title is turned about its own anchor, so it stays centred on the height of the area;
    // turned about the page's origin, it would land elsewhere.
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

  void critical_point() {
    const Point point = at(fluid_.h_critical, fluid_.p_critical);
    if (!plot::drawn(point)) return;
    page_.circle(point, 3.5,
                 attribute("class", "critical-point") + attribute("fill", "#111111") +
                     attribute("data-h", exact(fluid_.h_critical)) +
                     attribute("data-p", exact(fluid_.p_critical)));
    // Placed at once, ahead of the queued line labels, which are handled last.
    labels_.place_at({point.x, point.y - 1.4 * label_size()}, "critical point", "#111111");
  }

  void draw_cycle(const Cycle& cycle) {
    const auto& states = cycle.states;
    const std::vector<Polyline> lines = ChartLines(options_, fluid_, frame_).cycle(cycle);
    page_.open(attribute("class", "cycle") + attribute("stroke", "#e67e22") +
               attribute("stroke-width", 2.6));
    for (const Polyline& line : lines) page_.polyline(line, attribute("class", "cycle"));
    page_.close();
    // No label hides the cycle: its path is reserved, a box every little way.
    const double step = 0.5 * label_size();
    for (const Polyline& line : lines) {
      for (std::size_t i = 1; i < line.size(); ++i) {
        const double length = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        for (double along = 0.0; along <= length; along += step) {
          // Two equal points give a length of zero: the loop still runs once, and the share of 0
          // avoids a division by zero.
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
      // A state that cannot be drawn is passed over alone; the others keep their own numbers
      // because these come from the index.
      if (!plot::drawn(point)) continue;
      page_.circle(point, 0.55 * label_size(),
                   attribute("class", "cycle-state") + attribute("data-state", i + 1) +
                       attribute("fill", "#e67e22") + attribute("stroke", "white") +
                       attribute("stroke-width", 1.2));
      page_.text({point.x, point.y + 0.36 * label_size()}, std::to_string(i + 1),
                 attribute("text-anchor", "middle") + attribute("fill", "white") +
                     attribute("font-weight", "bold"));
      // The reserved square reaches 0.7 of the label size from the centre, a little beyond the
      // circle's 0.55, to keep labels off its rim.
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
               fluid_name(fluid_, options_.name) + " — pressure–enthalpy diagram",
               attribute("font-size", 2.0 * size) + attribute("font-weight", "bold"));
    for (std::size_t line = 0; line < title_.size(); ++line) {
      // The first line's baseline is 0.9 + 3.7 = 4.6 label sizes down, and each further one 1.35
      // lower. frame_of() uses the same figures to set the top of the plot area, so change both
      // together.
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

  // Entries fill two columns row by row. Only the shown ones are counted, so a family left out
  // leaves no hole.
  void legend(Point top_right) {
    const double size = label_size();
    const std::pair<const char*, const char*> entries[] = {
        {"dome", "saturation"},
        {"quality", "quality x"},
        {"isotherms", options_.units.engineering ? "temperature [°C]" : "temperature [K]"},
        {"isentropes", "entropy s [kJ/(kg·K)]"},
        {"isochores", "specific volume v [m³/kg]"},
    };
    double y = top_right.y;
    const double column = 15.0 * size;
    int shown = 0;
    for (const auto& [family, text] : entries) {
      if (drawn_.count(family) == 0) continue;
      const FamilyStyle& style = style_of(family);
      // The entries counted 0, 1 and 2 start 30, 15 and 30 label sizes left of the right edge; the
      // integer division below puts the first two in row 0 and the third in row 1.
      const double x = top_right.x - column * (2 - shown % 2);
      const double row = y + 1.5 * size * (shown / 2);
      // Raised by 0.35 of the label size from the baseline, to run level with the middle of the
      // text.
      page_.line({x, row - 0.35 * size}, {x + 2.2 * size, row - 0.35 * size},
                 attribute("stroke", style.colour) + attribute("stroke-width", style.width) +
                     (*style.dash ? attribute("stroke-dasharray", style.dash) : ""));
      page_.text({x + 2.8 * size, row}, text, attribute("font-size", size));
      ++shown;
    }
  }

  void place_labels() {
    // The sort must be stable: labels of equal rank keep the order in which their lines were
    // traced. Lower ranks go first and so have the first choice of free space.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.rank < b.rank; });
    for (const Pending& label : pending_) {
      labels_.place_along(label.line, label.text, label.at, label.colour);
    }
    // Each label on a white patch of its own size, turned with it, which
    // cuts the lines beneath as a printed chart does.
    page_.open(attribute("class", "labels") + attribute("text-anchor", "middle"));
    for (const plot::Label& label : labels_.placed()) {
      // The patch and the text share this rotation about the label's centre, so they stay aligned;
      // an angle of zero needs no attribute.
      const std::string turned =
          label.angle != 0.0 ? attribute("transform", "rotate(" + svg::number(label.angle) + " " +
                                                          svg::number(label.centre.x) + " " +
                                                          svg::number(label.centre.y) + ")")
                             : "";
      // Trims the patch on each side: at a label size of 10, a label of 40 by 14 gets a patch of
      // 38 by 12.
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

  const ChartOptions& options_;
  const Fluid& fluid_;
  Frame frame_;
  std::vector<std::string> title_;
  svg::Document page_;
  plot::Labels labels_;
  std::vector<Pending> pending_;
  std::set<std::string> drawn_;  // the families that have a line on the page
};

}  // namespace

std::string drawn_chart(const ChartOptions& options, const Fluid& fluid, const Frame& frame,
                        std::vector<std::string> title, const Cycle* cycle) {
  return Chart(options, fluid, frame, std::move(title)).drawn(cycle);
}

}  // namespace cli
