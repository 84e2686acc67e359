// refdll chart: the log p-h diagram of a refrigerant library as plain SVG,
// drawn from the library's exports alone, as any host would call them.
#ifndef REFDLL_TOOLS_CHART_CHART_H
#define REFDLL_TOOLS_CHART_CHART_H

#include <string>
#include <vector>

namespace cli {

// `refdll chart NAME [OPTION...] -o FILE.svg`; returns the exit status.
int chart(const std::vector<std::string>& arguments);

}  // namespace cli

#endif  // REFDLL_TOOLS_CHART_CHART_H
