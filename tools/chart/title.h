// The words of the chart: the lines of its title block, and the cycle's
// description that the title block and the printed table share.
#ifndef REFDLL_TOOLS_CHART_TITLE_H
#define REFDLL_TOOLS_CHART_TITLE_H

#include <string>
#include <vector>

#include "tools/chart/cycle.h"
#include "tools/chart/fluid.h"
#include "tools/chart/options.h"

namespace cli {

// "evaporating at -10.0 °C (dew point), condensing at 40.0 °C (bubble point),
// 5.0 K superheat, 0.0 K subcooling, isentropic compressor": for a blend the
// temperatures say which point of the glide they are. `page` writes minus
// signs as the page sets them.
std::string cycle_description(const ChartOptions& options, const Fluid& fluid, bool page);

// The lines of the title block below the fluid's name: the library and its
// equations of state (getVersionInfo, wrapped), its reference state, critical
// point and the cycle drawn, if any. They fit beside the legend.
std::vector<std::string> title_lines(const ChartOptions& options, const Fluid& fluid,
                                     const Cycle* cycle);

// Prints the cycle's states, its exchanges of heat and work and its COPs.
void print_cycle(const ChartOptions& options, const Fluid& fluid, const Cycle& cycle);

}  // namespace cli

#endif  // REFDLL_TOOLS_CHART_TITLE_H
