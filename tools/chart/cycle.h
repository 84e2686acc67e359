// A simple vapour-compression cycle through a refrigerant library's exports:
// an isentropic compressor, a condenser at constant pressure, an isenthalpic
// valve and an evaporator at constant pressure.
#ifndef REFDLL_TOOLS_CHART_CYCLE_H
#define REFDLL_TOOLS_CHART_CYCLE_H

#include <array>

#include "api/refdll.h"

namespace cli {

struct CycleState {
  double p = 0.0;  // Pa
  double T = 0.0;  // K
  double h = 0.0;  // J/kg
  double s = 0.0;  // J/(kg K)
  double x = 0.0;  // the engine's x_ph
};

struct Cycle {
  // 1 compressor inlet, 2 compressor outlet, 3 condenser outlet, 4 evaporator
  // inlet.
  std::array<CycleState, 4> states;
  double cooling_cop = 0.0;  // (h1 - h4) / (h2 - h1)
  double heating_cop = 0.0;  // (h2 - h3) / (h2 - h1)
};

// The cycle that evaporates at `T_evaporating` and condenses at
// `T_condensing` (K), with `superheat` at the compressor inlet and `subcooling`
// at the condenser outlet (K). States the library cannot give are NaN.
Cycle simple_cycle(refdll_handle* fluid, double T_evaporating, double T_condensing,
                   double superheat, double subcooling);

}  // namespace cli

#endif  // REFDLL_TOOLS_CHART_CYCLE_H
