/*
 * Works out the two pressures first, then h1, the inlet entropy s1 that h2 depends on, and h3.
 * Each state is then filled from its pressure and enthalpy alone, so T, s and x are read back the
 * same way whichever branch gave the enthalpy.
 */
#include "tools/chart/cycle.h"

namespace cli {
namespace {

CycleState state_ph(refdll_handle* fluid, double p, double h) {
  return {p, T_ph(fluid, p, h), h, s_ph(fluid, p, h), x_ph(fluid, p, h)};
}

}  // namespace

Cycle cycle_of(refdll_handle* fluid, const CycleDesign& design) {
  const double p_evaporating = p_Tx(fluid, design.T_evaporating, 1.0);
  const double p_high =
      design.transcritical ? design.p_gas_cooler : p_Tx(fluid, design.T_condensing, 0.0);
  // At the saturation line itself h_pT may give either phase: take the
  // saturated state there.
  const double h1 = design.superheat > 0.0
                        ? h_pT(fluid, p_evaporating, design.T_evaporating + design.superheat)
                        : h_px(fluid, p_evaporating, 1.0);
  const double s1 = s_ph(fluid, p_evaporating, h1);
  // With h1 = 400 kJ/kg, an isentropic outlet at 430 and an efficiency of 0.75, h2 is 400 + 30 /
  // 0.75 = 440.
  const double h2 = h1 + (h_ps(fluid, p_high, s1) - h1) / design.efficiency;
  double h3 = 0.0;
  if (design.transcritical) {
    h3 = h_pT(fluid, p_high, design.T_gas_cooler);
  } else {
    h3 = design.subcooling > 0.0 ? h_pT(fluid, p_high, design.T_condensing - design.subcooling)
                                 : h_px(fluid, p_high, 0.0);
  }
  Cycle cycle;
  cycle.states = {state_ph(fluid, p_evaporating, h1), state_ph(fluid, p_high, h2),
                  state_ph(fluid, p_high, h3), state_ph(fluid, p_evaporating, h3)};
  // h3 serves for h4 here, since the valve keeps the enthalpy.
  cycle.cooling_cop = (h1 - h3) / (h2 - h1);
  cycle.heating_cop = (h2 - h3) / (h2 - h1);
  return cycle;
}

}  // namespace cli
