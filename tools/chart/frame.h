// The chart's frame: the ranges of p and h it shows and where on the page a
// state of them lies.
#ifndef REFDLL_TOOLS_CHART_FRAME_H
#define REFDLL_TOOLS_CHART_FRAME_H

#include <cmath>
#include <cstddef>

#include "tools/chart/fluid.h"
#include "tools/chart/options.h"
#include "tools/chart/sampling.h"

namespace cli {

using plot::Box;
using svg::Point;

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

// The size of the chart's labels, and the unit of its layout.
double label_size_of(const ChartOptions& options);

// The chart's ranges: those given, or the fluid's dome from a 200th of the
// critical pressure (never below the lower limit's saturation pressure, where
// the fluid has no liquid) to two and a half times it, and its vapour some
// 60 K beyond the critical temperature; the frame on the page below a title
// block of `title_lines` lines.
Frame frame_of(const ChartOptions& options, const Fluid& fluid, std::size_t title_lines);

}  // namespace cli

#endif  // REFDLL_TOOLS_CHART_FRAME_H
