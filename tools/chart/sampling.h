// Curves on a page: a parametric curve sampled adaptively into polylines that
// end where the curve has no state.
#ifndef REFDLL_TOOLS_CHART_SAMPLING_H
#define REFDLL_TOOLS_CHART_SAMPLING_H

#include <functional>
#include <string>
#include <vector>

#include "tools/chart/svg.h"

namespace cli::plot {

using svg::Point;
using Polyline = std::vector<Point>;

struct Box {
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
  bool contains(Point point) const {
    return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
  }
};

// A point of a curve on the page, or none where the curve has no state
// (NaN coordinates).
bool drawn(Point point);

// Samples `curve` from parameter `from` to `to` into polylines whose chords
// stay within `tolerance` page units of the curve inside `visible` (outside it
// it matters little). A stretch where the curve has no point ends a polyline;
// where one begins again, another starts. The edge of such a stretch is found
// by bisection, so that a line ends at its last state. A jump that no
// subdivision closes ends the line too, and specks shorter than a page unit
// are dropped: a curve that fails now and then is drawn as the lines it has,
// never as spikes.
std::vector<Polyline> sample(const std::function<Point(double)>& curve, double from, double to,
                             const Box& visible, double tolerance = 0.2);

}  // namespace cli::plot

#endif  // REFDLL_TOOLS_CHART_SAMPLING_H
