#include "tools/chart/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "api/refdll_host.h"
#include "tools/chart/labels.h"
#include "tools/chart/numbers.h"
#include "tools/chart/svg.h"
#include "tools/host.h"

namespace cli {
namespace {

using plot::Polyline;
using svg::attribute;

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

// Everything drawn, with its styles, and where the labels went.
class Chart {
 public:
  Chart(const ChartOptions& options, const Fluid& fluid, const Frame& frame,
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
    const PageUnits& units = options_.units;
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
    // Every entropy of the vapour side that a state inside the frame has,
    // found across the frame rather than at one corner, which may lie beyond
    // the library's range (hotter than Thigh).
    const Range range =
        range_over(fluid_, s_ph, frame_.p_min, frame_.p_max, frame_.h_min, frame_.h_max);
    const double s_high = range.high;
    const double s_low = std::isfinite(fluid_.s_critical)
                             ? std::max(fluid_.s_critical, range.low)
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
    // The least found across the frame; the greatest that of the critical
    // point, or where the library gives none there (a blend's saturation
    // curves may stop short of it), of the densest saturated vapour below.
    const double lowest =
        range_over(fluid_, rho_ph, frame_.p_min, frame_.p_max, frame_.h_min, frame_.h_max).low;
    double highest = rho_ph(fluid_.handle, fluid_.p_critical, fluid_.h_critical);
    for (int step = 1; !std::isfinite(highest) && step <= 50; ++step) {
      const double p = fluid_.p_critical * (1.0 - 0.01 * step);
      highest = rho_ph(fluid_.handle, p, fluid_.h_vapour(p));
    }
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
        const double liquid = p < fluid_.p_critical ? fluid_.h_liquid(p) : NAN;
        const double from = std::isfinite(liquid) ? liquid : frame_.h_min;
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
    // 1 to 2 along the isentrope, or for a compressor that makes entropy
    // along the path whose entropy rises evenly in log p from s1 to s2; then
    // at constant p, through the valve at constant h, and back at constant p.
    const double s1 = states[0].s, s2 = states[1].s;
    const std::vector<Polyline> compression = plot::sample(
        [&](double t) {
          if (t == 0.0) return at(states[0].h, states[0].p);
          if (t == 1.0) return at(states[1].h, states[1].p);
          const double p = log_between(states[0].p, states[1].p, t);
          return at(h_ps(fluid_.handle, p, s1 + (s2 - s1) * t), p);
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
               fluid_name(fluid_, options_.name) + " — pressure–enthalpy diagram",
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
        {"isotherms", options_.units.engineering ? "temperature [°C]" : "temperature [K]",
         "#c0392b", 0.9, ""},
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

  const ChartOptions& options_;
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

}  // namespace

std::string drawn_chart(const ChartOptions& options, const Fluid& fluid, const Frame& frame,
                        std::vector<std::string> title, const Cycle* cycle) {
  return Chart(options, fluid, frame, std::move(title)).drawn(cycle);
}

}  // namespace cli
