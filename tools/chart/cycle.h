// A vapour-compression cycle through a refrigerant library's exports: a
// compressor of a given isentropic efficiency, a condenser (or, above the
// critical pressure, a gas cooler) at constant pressure, an isenthalpic valve
// and an evaporator at constant pressure.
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

// What fixes a cycle. The evaporating temperature is the dew point at the
// evaporator's pressure, and the condensing temperature the bubble point at
// the condenser's: for a blend, the temperatures where the refrigerant leaves
// each exchanger saturated; for a pure fluid, the one saturation temperature.
struct CycleDesign {
  double T_evaporating = 0.0;  // K, the dew point
  double superheat = 0.0;      // K, above the dew point
  double efficiency = 1.0;     // isentropic efficiency of the compressor
  bool transcritical = false;
  double T_condensing = 0.0;  // K, the bubble point (subcritical)
  double subcooling = 0.0;    // K, below the bubble point (subcritical)
  double p_gas_cooler = 0.0;  // Pa (transcritical)
  double T_gas_cooler = 0.0;  // K, the gas cooler's exit (transcritical)
};

struct Cycle {
  // 1 compressor inlet, 2 compressor outlet, 3 condenser or gas cooler outlet,
  // 4 evaporator inlet.
  std::array<CycleState, 4> states;
  double cooling_cop = 0.0;  // (h1 - h4) / (h2 - h1)
  double heating_cop = 0.0;  // (h2 - h3) / (h2 - h1)
};

// The cycle of `design`. The compressor's outlet has h2 = h1 + (h2s - h1) / eta,
// h2s at the outlet pressure and the inlet's entropy. States the library
// cannot give are NaN.
Cycle cycle_of(refdll_handle* fluid, const CycleDesign& design);

}  // namespace cli

#endif  // REFDLL_TOOLS_CHART_CYCLE_H
