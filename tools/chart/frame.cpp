/*
 * Sets the plot area from the page size and the number of title lines, then the ranges of pressure
 * and enthalpy. Given ranges are taken as they are; otherwise they come from the fluid and are
 * rounded outwards, save where the library's lowest pressure sets a limit. Pressure comes first,
 * because the enthalpy range is read at p_min.
 */
#include "tools/chart/frame.h"

#include <algorithm>

#include "tools/arguments.h"
#include "tools/chart/numbers.h"

namespace cli {

// Widths up to 1400 give 10; 2100 gives 15.
double label_size_of(const ChartOptions& options) { return std::max(10.0, options.width / 140.0); }

Frame frame_of(const ChartOptions& options, const Fluid& fluid, std::size_t title_lines) {
  const double size = label_size_of(options);
  Frame frame;
  // Below the title block's lines and the enthalpy labels over the frame.
  const double top = (0.9 + 3.7 + 1.35 * (static_cast<double>(title_lines) - 1.0) + 2.6) * size;
  frame.area = {6.5 * size, top, options.width - 4.5 * size, options.height - 4.5 * size};
  const auto round_down = [](double p) {
    const double decade = std::pow(10.0, std::floor(std::log10(p)));
    for (double m : {5.0, 2.0, 1.0}) {
      if (m * decade <= p) return m * decade;
    }
    return decade;
  };
  const auto round_up = [](double p) {
    const double decade = std::pow(10.0, std::floor(std::log10(p)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
      if (m * decade >= p) return m * decade;
    }
    return 10.0 * decade;
  };
  // Up to a finer round number, for a lower limit that the frame must not
  // pass (R744's triple point, 5.18 bar, gives 6 bar).
  const auto round_up_finely = [](double p) {
    const double decade = std::pow(10.0, std::floor(std::log10(p)));
    for (double m : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0}) {
      if (m * decade >= p) return m * decade;
    }
    return 10.0 * decade;
  };
  if (options.p_given) {
    frame.p_min = options.p_min;
    frame.p_max = options.p_max;
  } else {
    const double lowest = fluid.p_saturated(fluid.T_low);
    const bool has_lowest = std::isfinite(lowest) && lowest > 0.0;
    // With a critical pressure of 37 bar and a lowest saturation pressure of 0.35, this rounds
    // down to 0.2 bar. That is below the lowest, so the next line raises it to 0.4; p_max becomes
    // 100 bar, from 92.5.
    frame.p_min = round_down(std::max(has_lowest ? lowest : 0.0, fluid.p_critical / 200));
    if (has_lowest && frame.p_min < lowest) frame.p_min = round_up_finely(lowest);
    frame.p_max = round_up(2.5 * fluid.p_critical);
  }
  if (options.h_given) {
    frame.h_min = options.h_min;
    frame.h_max = options.h_max;
  } else {
    const double liquid = fluid.h_liquid(frame.p_min), vapour = fluid.h_vapour(frame.p_min);
    const double hottest =
        h_pT(fluid.handle, frame.p_min, std::min(fluid.T_high, fluid.T_critical + 60.0));
    if (!(std::isfinite(liquid) && std::isfinite(vapour))) {
      bad_input(
          "the library gives no saturated enthalpies at the chart's lowest pressure: "
          "give the ranges with --p and --h");
    }
    const double step = round_step((vapour - liquid) / 1e3, 10.0) * 1e3;
    // With liquid at 200 kJ/kg, vapour at 400 and a step of 50, the margin gives 194, rounded down
    // to 150. Without a finite hottest state, h_max is 400 + 100 = 500.
    frame.h_min = std::floor((liquid - 0.03 * (vapour - liquid)) / step) * step;
    frame.h_max =
        std::ceil((std::isfinite(hottest) ? hottest : vapour + 0.5 * (vapour - liquid)) / step) *
        step;
  }
  return frame;
}

}  // namespace cli
