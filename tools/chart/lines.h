// The families of lines of a chart, traced through the fluid's exports: the
// dome, the lines of constant quality, the isotherms, the isentropes and the
// isochores. Each line is the polylines on the page where the fluid has its
// states, with the stretches its labels may sit on; the drawing (drawing.h)
// styles them, draws them and places the labels.
#ifndef REFDLL_TOOLS_CHART_LINES_H
#define REFDLL_TOOLS_CHART_LINES_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/chart/cycle.h"
#include "tools/chart/fluid.h"
#include "tools/chart/frame.h"
#include "tools/chart/options.h"
#include "tools/chart/sampling.h"

namespace cli {

// A label a line asks for: its text, on the stretch `along`, at the first of
// the places `at` (fractions of the stretch's length) where it covers nothing.
struct LineLabel {
  std::vector<plot::Polyline> along;
  std::string text;
  std::vector<double> at;
};

struct ChartLine {
  std::vector<plot::Polyline> polylines;
  // The SVG attribute that says which line of its family it is ("data-T" and
  // the temperature in K), if any.
  std::string data_name, data_value;
  std::vector<LineLabel> labels;
};

// The lines of each family over `frame`; none (no family at all, rather than
// a family without lines) where the fluid gives no range of the family's
// property across the frame.
class ChartLines {
 public:
  ChartLines(const ChartOptions& options, const Fluid& fluid, const Frame& frame);

  std::vector<ChartLine> dome() const;
  std::vector<ChartLine> quality_lines() const;
  std::vector<ChartLine> isotherms() const;
  std::optional<std::vector<ChartLine>> isentropes() const;
  std::optional<std::vector<ChartLine>> isochores() const;
  // The path of the cycle through its four states.
  std::vector<plot::Polyline> cycle(const Cycle& cycle) const;

 private:
  plot::Point at(double h, double p) const { return frame_.at(h, p); }
  // Samples a curve given by the state at a parameter from 0 to 1.
  std::vector<plot::Polyline> curve(const std::function<plot::Point(double)>& state) const;

  const ChartOptions& options_;
  const Fluid& fluid_;
  const Frame& frame_;
  // Lines reach a little beyond the frame, which clips them.
  double p_low_, p_high_;
};

}  // namespace cli

#endif  // REFDLL_TOOLS_CHART_LINES_H
