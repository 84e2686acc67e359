#include "tools/chart/fluid.h"

#include <algorithm>
#include <cmath>

#include "tools/arguments.h"
#include "tools/chart/numbers.h"

namespace cli {

Fluid fluid_of(refdll_handle* handle) {
  Fluid fluid{handle,     Tlow(handle), Thigh(handle), Tc(handle),
              pc(handle), NAN,          NAN,           getRefComNum(handle) > 1};
  if (!(std::isfinite(fluid.T_low) && std::isfinite(fluid.T_critical) &&
        std::isfinite(fluid.p_critical) && fluid.T_low < fluid.T_critical &&
        fluid.p_critical > 0.0)) {
    bad_input(
        "the library gives no temperature range below a critical point (Tlow, Tc, pc): "
        "there is no dome to draw");
  }
  if (!std::isfinite(fluid.T_high) || fluid.T_high < fluid.T_critical) {
    fluid.T_high = fluid.T_critical;
  }
  // The enthalpy at the critical point: where the saturated phases meet at
  // pc, or else the middle of the two as T rises towards Tc, as close as the
  // library gives them; each pair must lie inside the one before, as the dome
  // narrows. (h_pT at the critical point itself is ill-posed: the pressure
  // does not change with density there.)
  fluid.h_critical = 0.5 * (fluid.h_liquid(fluid.p_critical) + fluid.h_vapour(fluid.p_critical));
  double liquid = -INFINITY, vapour = INFINITY;
  for (int digits = 1; !std::isfinite(fluid.h_critical) && digits <= 12; ++digits) {
    const double T = fluid.T_critical - (fluid.T_critical - fluid.T_low) * std::pow(10.0, -digits);
    const double p = fluid.p_saturated(T);
    const double h_liquid = fluid.h_liquid(p), h_vapour = fluid.h_vapour(p);
    if (h_liquid >= liquid && h_vapour <= vapour && h_liquid <= h_vapour) {
      liquid = h_liquid;
      vapour = h_vapour;
    }
  }
  if (!std::isfinite(fluid.h_critical)) fluid.h_critical = 0.5 * (liquid + vapour);
  fluid.s_critical = s_ph(handle, fluid.p_critical, fluid.h_critical);
  return fluid;
}

// The temperature where the fluid saturates at `p`, by bisection over the
// saturation pressure: the chart relies on p_Tx alone for the dome.
double saturation_temperature(const Fluid& fluid, double p) {
  double low = fluid.T_low, high = fluid.T_critical;
  if (!(fluid.p_saturated(low) < p)) return low;
  for (int i = 0; i < 200 && high - low > 1e-9 * high; ++i) {
    const double middle = 0.5 * (low + high);
    (fluid.p_saturated(middle) < p ? low : high) = middle;
  }
  return 0.5 * (low + high);
}

// The enthalpy where rho_ph(p, h) is `density`, between `low` and `high`:
// regula falsi (the Illinois form) on the logarithm of the density, which
// falls as h rises at constant p, with a bisection step wherever the falsi
// step would leave the bracket. NaN where the bracket holds no such state.
double h_at_density(refdll_handle* handle, double p, double density, double low, double high) {
  const auto excess = [&](double h) { return std::log(rho_ph(handle, p, h) / density); };
  double f_low = excess(low), f_high = excess(high);
  if (!(f_low >= 0.0 && f_high <= 0.0)) return NAN;
  int kept_side = 0;  // which end stayed put last time: -1 low, +1 high
  for (int i = 0; i < 60 && high - low > 1e-11 * std::fabs(high); ++i) {
    double middle = low + (high - low) * f_low / (f_low - f_high);
    if (!(middle > low && middle < high)) middle = 0.5 * (low + high);
    const double f = excess(middle);
    if (!std::isfinite(f)) return NAN;
    if (f == 0.0) return middle;
    if (f > 0.0) {
      low = middle;
      f_low = f;
      if (kept_side == 1) f_high *= 0.5;
      kept_side = 1;
    } else {
      high = middle;
      f_high = f;
      if (kept_side == -1) f_low *= 0.5;
      kept_side = -1;
    }
  }
  return 0.5 * (low + high);
}

Range range_over(const Fluid& fluid, double (*property)(refdll_handle*, double, double),
                 double p_min, double p_max, double h_min, double h_max) {
  constexpr int kSteps = 24;
  Range range{INFINITY, -INFINITY};
  for (int i = 0; i <= kSteps; ++i) {
    const double p = p_min * std::pow(p_max / p_min, static_cast<double>(i) / kSteps);
    for (int j = 0; j <= kSteps; ++j) {
      const double h = h_min + (h_max - h_min) * j / kSteps;
      const double value = property(fluid.handle, p, h);
      if (!std::isfinite(value)) continue;
      range.low = std::min(range.low, value);
      range.high = std::max(range.high, value);
    }
  }
  return range;
}

std::string reference_state(const Fluid& fluid, const PageUnits& units) {
  const double T = std::clamp(kCelsiusZero, fluid.T_low, fluid.T_critical - 1.0);
  const double p = fluid.p_saturated(T);
  const double h = fluid.h_liquid(p);
  const double s = s_ph(fluid.handle, p, h);
  const char* liquid = fluid.blend ? "bubble-point liquid" : "saturated liquid";
  if (T == kCelsiusZero && std::fabs(h - 200e3) < 10.0 && std::fabs(s - 1e3) < 0.01) {
    return std::string("Reference state: IIR, h = 200 kJ/kg and s = 1 kJ/(kg·K) for the ") +
           liquid + " at 0 °C";
  }
  std::string text = std::string("Reference state: the ") + liquid + " at " +
                     fixed(units.temperature(T), 2) + " " + units.temperature_unit() +
                     " has h = " + fixed(h / 1e3, 2) + " kJ/kg";
  if (std::isfinite(s)) text += ", s = " + fixed(s / 1e3, 4) + " kJ/(kg·K)";
  return text;
}

std::string fluid_name(const Fluid& fluid, const std::string& loaded) {
  const char* name = getName(fluid.handle);
  return name != nullptr && *name != '\0' ? name : loaded;
}

}  // namespace cli
