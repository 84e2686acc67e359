#include "tools/chart/lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "api/refdll_host.h"
#include "tools/chart/numbers.h"
#include "tools/host.h"

namespace cli {
namespace {

using plot::Point;
using plot::Polyline;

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

// The pressure at a parameter from 0 to 1, evenly in log p from `from` to `to`.
double log_between(double from, double to, double t) {
  if (t <= 0.0) return from;
  if (t >= 1.0) return to;
  return from * std::pow(to / from, t);
}

// The saturation temperature at a parameter from 0 (the critical point) to 1
// (the lower limit), crowded towards the critical point, where the dome turns
// fastest.
double dome_temperature(const Fluid& fluid, double t) {
  return fluid.T_critical - (fluid.T_critical - fluid.T_low) * t * t * t;
}

}  // namespace

ChartLines::ChartLines(const ChartOptions& options, const Fluid& fluid, const Frame& frame)
    : options_(options),
      fluid_(fluid),
      frame_(frame),
      p_low_(frame.p_min / 1.05),
      p_high_(frame.p_max * 1.05) {}

std::vector<Polyline> ChartLines::curve(const std::function<Point(double)>& state) const {
  return plot::sample(state, 0.0, 1.0, frame_.area);
}

std::vector<ChartLine> ChartLines::dome() const {
  // From the lower limit up the liquid line, through the critical point,
  // down the vapour line: one line, t from -1 to 1.
  const auto state = [&](double t) {
    if (t == 0.0) return at(fluid_.h_critical, fluid_.p_critical);
    const double p = fluid_.p_saturated(dome_temperature(fluid_, std::fabs(t)));
    return at(t < 0.0 ? fluid_.h_liquid(p) : fluid_.h_vapour(p), p);
  };
  return {{plot::sample(state, -1.0, 1.0, frame_.area), "", "", {}}};
}

std::vector<ChartLine> ChartLines::quality_lines() const {
  std::vector<ChartLine> lines;
  for (int tenth = 1; tenth <= 9; ++tenth) {
    const double x = tenth / 10.0;
    // From the lower limit (t = 0) to the critical point (t = 1).
    const auto state = [&](double t) {
      if (t == 1.0) return at(fluid_.h_critical, fluid_.p_critical);
      const double p = fluid_.p_saturated(dome_temperature(fluid_, 1.0 - t));
      return at(h_px(fluid_.handle, p, x), p);
    };
    const std::vector<Polyline> line = curve(state);
    lines.push_back({line,
                     "data-x",
                     fixed(x, 1),
                     {{line, "x = " + fixed(x, 1), {0.12, 0.18, 0.08, 0.24, 0.3, 0.05}}}});
  }
  return lines;
}

std::vector<ChartLine> ChartLines::isotherms() const {
  const PageUnits& units = options_.units;
  const double step = 10.0;  // K, or °C
  const double T_bottom = saturation_temperature(fluid_, frame_.p_min);
  std::vector<ChartLine> isotherms;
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
    // One label where the line leaves the vapour line, one near the top.
    const std::string text = fixed(shown, 0) + " " + units.temperature_unit();
    isotherms.push_back({lines,
                         "data-T",
                         exact(T),
                         {{vapour, text, {0.3, 0.4, 0.22, 0.5, 0.15, 0.6, 0.7}},
                          {liquid, text, {0.06, 0.12, 0.18, 0.25, 0.32}}}});
  }
  return isotherms;
}

std::optional<std::vector<ChartLine>> ChartLines::isentropes() const {
  // Every entropy of the vapour side that a state inside the frame has,
  // found across the frame rather than at one corner, which may lie beyond
  // the library's range (hotter than Thigh).
  const Range range =
      range_over(fluid_, s_ph, frame_.p_min, frame_.p_max, frame_.h_min, frame_.h_max);
  const double s_high = range.high;
  const double s_low = std::isfinite(fluid_.s_critical)
                           ? std::max(fluid_.s_critical, range.low)
                           : s_ph(fluid_.handle, frame_.p_min, fluid_.h_vapour(frame_.p_min));
  if (!(std::isfinite(s_low) && std::isfinite(s_high) && s_low < s_high)) return std::nullopt;
  const double step = round_step((s_high - s_low) / 1e3, 12.0) * 1e3;
  std::vector<ChartLine> isentropes;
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
    const std::vector<Polyline> line = curve(state);
    isentropes.push_back({line,
                          "data-s",
                          exact(s),
                          {{line,
                            "s = " + fixed(s / 1e3, decimals_of(step / 1e3)),
                            {0.5, 0.42, 0.58, 0.35, 0.65, 0.28, 0.72, 0.2, 0.8}}}});
  }
  return isentropes;
}

std::optional<std::vector<ChartLine>> ChartLines::isochores() const {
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
  if (!(std::isfinite(lowest) && std::isfinite(highest) && lowest < highest)) return std::nullopt;
  std::vector<double> densities;
  for (double decade = std::pow(10.0, std::floor(std::log10(lowest))); decade < highest;
       decade *= 10.0) {
    for (double m : {1.0, 2.0, 5.0}) {
      if (m * decade > 1.2 * lowest && m * decade < 0.8 * highest) densities.push_back(m * decade);
    }
  }
  const double h_span = frame_.h_max - frame_.h_min;
  std::vector<ChartLine> isochores;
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
    const std::vector<Polyline> line = curve(state);
    const double v = 1.0 / density;
    char label[48];
    std::snprintf(label, sizeof label, "v = %.3g m³/kg", v);
    isochores.push_back(
        {line, "data-v", exact(v), {{line, label, {0.75, 0.68, 0.82, 0.6, 0.88, 0.52}}}});
  }
  return isochores;
}

std::vector<Polyline> ChartLines::cycle(const Cycle& cycle) const {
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
  return joined({compression, rest});
}

}  // namespace cli
