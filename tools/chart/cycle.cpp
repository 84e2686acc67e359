#include "tools/chart/cycle.h"

namespace cli {
namespace {

CycleState state_ph(refdll_handle* fluid, double p, double h) {
  return {p, T_ph(fluid, p, h), h, s_ph(fluid, p, h), x_ph(fluid, p, h)};
}

}  // namespace

Cycle simple_cycle(refdll_handle* fluid, double T_evaporating, double T_condensing,
                   double superheat, double subcooling) {
  const double p_evaporating = p_Tx(fluid, T_evaporating, 1.0);
  const double p_condensing = p_Tx(fluid, T_condensing, 0.0);
  // At the saturation line itself h_pT may give either phase: take the
  // saturated state there.
  const double h1 = superheat > 0.0 ? h_pT(fluid, p_evaporating, T_evaporating + superheat)
                                    : h_px(fluid, p_evaporating, 1.0);
  const double s1 = s_ph(fluid, p_evaporating, h1);
  const double h2 = h_ps(fluid, p_condensing, s1);
  const double h3 = subcooling > 0.0 ? h_pT(fluid, p_condensing, T_condensing - subcooling)
                                     : h_px(fluid, p_condensing, 0.0);
  Cycle cycle;
  cycle.states = {state_ph(fluid, p_evaporating, h1), state_ph(fluid, p_condensing, h2),
                  state_ph(fluid, p_condensing, h3), state_ph(fluid, p_evaporating, h3)};
  cycle.cooling_cop = (h1 - h3) / (h2 - h1);
  cycle.heating_cop = (h2 - h3) / (h2 - h1);
  return cycle;
}

}  // namespace cli
