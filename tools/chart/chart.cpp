// refdll chart: the log p-h diagram of a refrigerant library as plain SVG,
// drawn from the library's exports alone, as any host would call them. Its
// parts: the options (options.h), what is asked of the fluid and the searches
// (fluid.h), the frame (frame.h), the lines traced through the fluid
// (lines.h, sampling.h), the drawing (drawing.h, svg.h), its labels
// (labels.h), the cycle (cycle.h) and the words (title.h).

#include "tools/chart/chart.h"

#include <cstdio>
#include <fstream>

#include "tools/arguments.h"
#include "tools/chart/cycle.h"
#include "tools/chart/drawing.h"
#include "tools/chart/fluid.h"
#include "tools/chart/frame.h"
#include "tools/chart/options.h"
#include "tools/chart/title.h"
#include "tools/host.h"

namespace cli {

int chart(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") return std::fputs(kChartHelp, stdout), 0;
  }
  const ChartOptions options = chart_options(arguments);
  refdll_handle* handle = load(options.name);
  std::string document;
  try {
    const Fluid fluid = fluid_of(handle);
    Cycle cycle;
    if (options.cycle) {
      cycle = cycle_of(handle, options.design);
      print_cycle(options, fluid, cycle);
    }
    const Cycle* drawn_cycle = options.cycle ? &cycle : nullptr;
    std::vector<std::string> title = title_lines(options, fluid, drawn_cycle);
    const Frame frame = frame_of(options, fluid, title.size());
    document = drawn_chart(options, fluid, frame, std::move(title), drawn_cycle);
  } catch (...) {
    engine_threw("a property call of the chart");
  }
  std::ofstream file(options.output, std::ios::binary);
  file << document;
  file.close();
  if (!file) {
    std::fprintf(stderr, "refdll: %s could not be written\n", options.output.c_str());
    return kOutputFailed;
  }
  return 0;
}

}  // namespace cli
