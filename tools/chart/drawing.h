// The drawing of a chart: its grid, the families of lines (traced by
// lines.h) each in its style, the cycle, the critical point, the title block
// and legend, and the labels, placed last where they cover nothing else.
#ifndef REFDLL_TOOLS_CHART_DRAWING_H
#define REFDLL_TOOLS_CHART_DRAWING_H

#include <string>
#include <vector>

#include "tools/chart/cycle.h"
#include "tools/chart/fluid.h"
#include "tools/chart/frame.h"
#include "tools/chart/options.h"

namespace cli {

// The SVG document of the chart of `fluid` in `frame`, with the title
// block's `title` lines, and `cycle` over it where it is not null.
std::string drawn_chart(const ChartOptions& options, const Fluid& fluid, const Frame& frame,
                        std::vector<std::string> title, const Cycle* cycle);

}  // namespace cli

#endif  // REFDLL_TOOLS_CHART_DRAWING_H
