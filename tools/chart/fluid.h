// What the chart asks of a refrigerant library, through its exports alone:
// its limits and critical point, saturated states, and the searches that find
// the states of a line of constant entropy or density, and its reference
// state as its own numbers show it.
#ifndef REFDLL_TOOLS_CHART_FLUID_H
#define REFDLL_TOOLS_CHART_FLUID_H

#include <string>

#include "api/refdll.h"
#include "tools/chart/options.h"

namespace cli {

// What the chart needs to know of the fluid, from its exports.
struct Fluid {
  refdll_handle* handle;
  double T_low, T_high, T_critical, p_critical, h_critical, s_critical;
  bool blend;  // more than one component (getRefComNum)

  double p_saturated(double T) const { return p_Tx(handle, T, 0.0); }
  double h_liquid(double p) const { return h_px(handle, p, 0.0); }
  double h_vapour(double p) const { return h_px(handle, p, 1.0); }
};

// The fluid behind `handle`; one with no dome (no Tlow below a critical
// point) is bad input.
Fluid fluid_of(refdll_handle* handle);

// The temperature where the fluid saturates at `p` (the bubble point of a
// blend), by bisection over p_Tx from Tlow to Tc.
double saturation_temperature(const Fluid& fluid, double p);

// The enthalpy where rho_ph(p, h) is `density`, between `low` and `high`;
// NaN where the bracket holds no such state.
double h_at_density(refdll_handle* handle, double p, double density, double low, double high);

// The range of a property over a box of states: the least and greatest
// finite values of `property(p, h)` over a grid across the box, from p_min to
// p_max (log-spaced) and h_min to h_max, where the library gives a state.
struct Range {
  double low, high;
  bool empty() const { return !(low < high); }
};
Range range_over(const Fluid& fluid, double (*property)(refdll_handle*, double, double),
                 double p_min, double p_max, double h_min, double h_max);

// The reference state as the library's own numbers show it, for the title
// block: "IIR (h = 200 kJ/kg, s = 1 kJ/(kg·K) for the saturated liquid at
// 0 °C)" where they are those, else the liquid's h and s at 0 °C (the
// bubble-point liquid of a blend).
std::string reference_state(const Fluid& fluid, const PageUnits& units);

// The fluid's name as the library gives it, or as it was loaded.
std::string fluid_name(const Fluid& fluid, const std::string& loaded);

}  // namespace cli

#endif  // REFDLL_TOOLS_CHART_FLUID_H
