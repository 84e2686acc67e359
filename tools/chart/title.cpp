/*
 * Puts a refrigeration cycle and its fluid into words and figures, for the heading of the drawn
 * page and for a table on standard output. Both title_lines and print_cycle take their summary of
 * the design from cycle_description, told apart by its page flag. Stored values are in SI units
 * and are converted to the chosen page units only as they are formatted.
 */
#include "tools/chart/title.h"

#include <cstdio>

#include "tools/chart/frame.h"
#include "tools/chart/labels.h"
#include "tools/chart/numbers.h"
#include "tools/host.h"

namespace cli {

// Superheat and subcooling are temperature differences, so they stay in K and skip the unit
// conversion: in engineering units 278.15 K evaporating reads 5.0 °C, while 5 K of superheat still
// reads 5.0 K.
std::string cycle_description(const ChartOptions& options, const Fluid& fluid, bool page) {
  const PageUnits& units = options.units;
  const CycleDesign& design = options.design;
  const std::string T_unit = std::string(" ") + units.temperature_unit();
  std::string text = "evaporating at " + fixed(units.temperature(design.T_evaporating), 1, page) +
                     T_unit + (fluid.blend ? " (dew point)" : "");
  // A transcritical design gives its gas cooler by pressure and outlet temperature, with no
  // subcooling. Otherwise the condensing temperature and the subcooling are named.
  if (design.transcritical) {
    text += ", gas cooler at " + fixed(units.pressure(design.p_gas_cooler), 3, page) + " " +
            units.pressure_unit() + " to " +
            fixed(units.temperature(design.T_gas_cooler), 1, page) + T_unit + ", " +
            fixed(design.superheat, 1, page) + " K superheat";
  } else {
    text += ", condensing at " + fixed(units.temperature(design.T_condensing), 1, page) + T_unit +
            (fluid.blend ? " (bubble point)" : "") + ", " + fixed(design.superheat, 1, page) +
            " K superheat, " + fixed(design.subcooling, 1, page) + " K subcooling";
  }
  text += design.efficiency == 1.0
              ? ", isentropic compressor"
              : ", compressor of isentropic efficiency " + fixed(design.efficiency, 2, page);
  return text;
}

// Gives up to three lines for the library, one for the reference state, one for the critical
// point, and a last one only if cycle is not null.
std::vector<std::string> title_lines(const ChartOptions& options, const Fluid& fluid,
                                     const Cycle* cycle) {
  const double size = label_size_of(options);
  // Keeps 43 label sizes of the page width clear of the library text: a size of 10 on a page 1587
  // wide leaves 1157.
  const double width = options.width - 11.0 * size - 32.0 * size;
  const char* version = getVersionInfo(fluid.handle);
  std::vector<std::string> lines = plot::wrapped(
      std::string("Library: ") + (version != nullptr && *version != '\0'
                                      ? version
                                      : "no equation of state given (getVersionInfo)"),
      width, size, 3);
  const PageUnits& units = options.units;
  lines.push_back(reference_state(fluid, units));
  // Three decimals in bar and one in kPa show the same step of 100 Pa: 4059.3 kPa is 40.593 bar.
  lines.push_back("Critical point: T = " + fixed(units.temperature(fluid.T_critical), 2) + " " +
                  units.temperature_unit() + ", p = " +
                  fixed(units.pressure(fluid.p_critical), units.engineering ? 3 : 1) + " " +
                  units.pressure_unit() + ", h = " + fixed(fluid.h_critical / 1e3, 2) + " kJ/kg");
  if (cycle != nullptr) {
    lines.push_back("Cycle (orange): " + cycle_description(options, fluid, true) + ": COP " +
                    fixed(cycle->cooling_cop, 2) + " cooling, " + fixed(cycle->heating_cop, 2) +
                    " heating");
  }
  return lines;
}

void print_cycle(const ChartOptions& options, const Fluid& fluid, const Cycle& cycle) {
  const PageUnits& units = options.units;
  std::printf("cycle of %s: %s\n\n", fluid_name(fluid, options.name).c_str(),
              cycle_description(options, fluid, false).c_str());
  // The column widths here must match those of the row format in the loop below.
  std::printf("%-20s %12s %10s %12s %16s %10s\n", "state",
              (std::string("p [") + units.pressure_unit() + "]").c_str(),
              (std::string("T [") + units.temperature_unit() + "]").c_str(), "h [kJ/kg]",
              "s [kJ/(kg K)]", "x");
  // Ordered as cycle.states is, so state number n is at index n - 1.
  const char* names[4] = {
      "1 compressor inlet", "2 compressor outlet",
      options.design.transcritical ? "3 gas cooler outlet" : "3 condenser outlet",
      "4 evaporator inlet"};
  for (int i = 0; i < 4; ++i) {
    const CycleState& state = cycle.states[i];
    // Quality has no meaning above the critical pressure.
    const std::string x = state.p < fluid.p_critical ? fixed(state.x, 4, false) : "-";
    std::printf("%-20s %12s %10s %12s %16s %10s\n", names[i],
                fixed(units.pressure(state.p), 3, false).c_str(),
                fixed(units.temperature(state.T), 2, false).c_str(),
                fixed(state.h / 1e3, 3, false).c_str(), fixed(state.s / 1e3, 5, false).c_str(),
                x.c_str());
  }
  const auto& s = cycle.states;
  // With h1 = 400, h2 = 430 and h3 = h4 = 250 kJ/kg, the effect is 150, the work 30 and the heat
  // rejected 180, the sum of the two. That balance holds only while h3 equals h4.
  std::printf("\nrefrigerating effect  h1 - h4 = %s kJ/kg\n",
              fixed((s[0].h - s[3].h) / 1e3, 3, false).c_str());
  std::printf("compressor work       h2 - h1 = %s kJ/kg\n",
              fixed((s[1].h - s[0].h) / 1e3, 3, false).c_str());
  std::printf("heat rejected         h2 - h3 = %s kJ/kg\n",
              fixed((s[1].h - s[2].h) / 1e3, 3, false).c_str());
  std::printf("COP cooling = %s\n", exact(cycle.cooling_cop).c_str());
  std::printf("COP heating = %s\n", exact(cycle.heating_cop).c_str());
}

}  // namespace cli
