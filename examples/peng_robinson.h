// R134a (1,1,1,2-tetrafluoroethane) by the Peng–Robinson equation of state with
// a constant Péneloux volume translation and an ideal-gas heat capacity
// quadratic in T. SI units throughout: Pa, K, kg/m³, m³/kg, J/kg, J/(kg·K).
//
// The reference state is h = 200 kJ/kg and s = 1 kJ/(kg·K) for the saturated
// liquid at 0 °C. Quality is defined by enthalpy, h = hl + x (hv − hl), also
// outside the two-phase region: below 0 for subcooled liquid, above 1 for
// superheated vapour.
#ifndef REFDLL_EXAMPLES_PENG_ROBINSON_H
#define REFDLL_EXAMPLES_PENG_ROBINSON_H

#include <algorithm>
#include <cmath>
#include <limits>

namespace example {

struct Fluid {
  double critical_temperature;  // K
  double critical_pressure;     // Pa
  double acentric_factor;
  double molar_mass;  // kg/mol
  double rackett_z;   // Rackett compressibility, for the volume translation
  double cp0[3];      // ideal-gas cp = cp0[0] + cp0[1] T + cp0[2] T², J/(mol·K)
};

// Critical data and acentric factor of R134a; its ideal-gas heat capacity as a
// quadratic through about 0.74, 0.83 and 0.92 kJ/(kg·K) at 250, 300 and 350 K.
inline constexpr Fluid kR134a = {374.21,   4.0593e6, 0.32684,
                                 0.102032, 0.2579,   {19.4, 0.2580, -1.30e-4}};

// One phase at (T, p): what the equation gives for it.
struct Phase {
  double compressibility;  // Z of the untranslated equation
  double molar_volume;     // m³/mol, translated
  double enthalpy;         // J/mol, before the reference shift
  double entropy;          // J/(mol·K), before the reference shift
  double ln_fugacity_coefficient;
};

// Both phases at saturation, per kilogram.
struct Saturation {
  double temperature, pressure;
  double liquid_enthalpy, vapour_enthalpy;
  double liquid_entropy, vapour_entropy;
  double liquid_volume, vapour_volume;
};

// A state: temperature, pressure, quality by enthalpy, and the specific
// enthalpy, entropy and volume.
struct State {
  double temperature, pressure, quality, enthalpy, entropy, volume;
};

class PengRobinson {
 public:
  static constexpr double kGasConstant = 8.314462618;  // J/(mol·K)
  static constexpr double kReferenceTemperature = 273.15;
  static constexpr double kReferencePressure = 1.0e5;  // of the ideal-gas entropy

  explicit PengRobinson(const Fluid& fluid) : fluid_(fluid) {
    const double tc = fluid.critical_temperature, pc = fluid.critical_pressure;
    const double w = fluid.acentric_factor;
    kappa_ = 0.37464 + 1.54226 * w - 0.26992 * w * w;
    a_critical_ = 0.45724 * kGasConstant * kGasConstant * tc * tc / pc;
    b_ = 0.07780 * kGasConstant * tc / pc;
    // Péneloux's translation in its Peng–Robinson form, from the Rackett compressibility.
    translation_ = 0.50033 * kGasConstant * tc / pc * (0.25969 - fluid.rackett_z);
    // Reference state: saturated liquid at 0 °C.
    const double p0 = saturation_pressure(kReferenceTemperature);
    const Phase liquid = phase(kReferenceTemperature, p0, Root::Liquid);
    enthalpy_offset_ = 200.0e3 * fluid.molar_mass - liquid.enthalpy;
    entropy_offset_ = 1.0e3 * fluid.molar_mass - liquid.entropy;
  }

  const Fluid& fluid() const { return fluid_; }
  double molar_mass() const { return fluid_.molar_mass; }

  // The vapour pressure at T, for T below the critical temperature; NaN above.
  double saturation_pressure(double temperature) const {
    if (!(temperature > 0.0 && temperature < fluid_.critical_temperature)) return kNaN;
    const double tc = fluid_.critical_temperature, pc = fluid_.critical_pressure;
    // Wilson's estimate, then Newton on ln p for equal fugacities: the
    // difference of ln φ between the phases changes with ln p by Z_liquid - Z_vapour.
    double pressure =
        pc * std::exp(5.373 * (1.0 + fluid_.acentric_factor) * (1.0 - tc / temperature));
    for (int iteration = 0; iteration < 100; ++iteration) {
      const Phase liquid = phase(temperature, pressure, Root::Liquid);
      const Phase vapour = phase(temperature, pressure, Root::Vapour);
      const double difference = liquid.ln_fugacity_coefficient - vapour.ln_fugacity_coefficient;
      const double slope = liquid.compressibility - vapour.compressibility;
      // Where one phase has no root of its own, fall back to substitution.
      const double step = slope < -1.0e-9 ? -difference / slope : difference;
      const double next = pressure * std::exp(std::clamp(step, -0.5, 0.5));
      if (std::fabs(next - pressure) <= 1.0e-15 * pressure) return next;
      pressure = next;
    }
    return pressure;
  }

  // The saturation temperature at p, for p below the critical pressure; NaN above.
  double saturation_temperature(double pressure) const {
    if (!(pressure > 0.0 && pressure < fluid_.critical_pressure)) return kNaN;
    const double tc = fluid_.critical_temperature, pc = fluid_.critical_pressure;
    double low = 0.3 * tc, high = tc * (1.0 - 1.0e-9);
    double guess = tc / (1.0 - std::log(pressure / pc) / (5.373 * (1.0 + fluid_.acentric_factor)));
    guess = std::clamp(guess, low, high);
    // Newton on ln p(T), kept inside a bracket that bisection narrows.
    for (int iteration = 0; iteration < 200; ++iteration) {
      const double ln_p = std::log(saturation_pressure(guess));
      if (ln_p > std::log(pressure))
        high = guess;
      else
        low = guess;
      const double step = 1.0e-6 * guess;
      const double slope = (std::log(saturation_pressure(guess + step)) - ln_p) / step;
      double next = guess - (ln_p - std::log(pressure)) / slope;
      if (!(next > low && next < high)) next = 0.5 * (low + high);
      if (std::fabs(next - guess) <= 1.0e-14 * guess) return next;
      guess = next;
    }
    return guess;
  }

  Saturation saturation_at_pressure(double pressure) const {
    return saturation(saturation_temperature(pressure), pressure);
  }

  Saturation saturation_at_temperature(double temperature) const {
    return saturation(temperature, saturation_pressure(temperature));
  }

  // The state at p and quality x.
  State at_quality(double pressure, double quality) const {
    const Saturation sat = saturation_at_pressure(pressure);
    return mixture(sat, quality);
  }

  // The stable state at p and T.
  State at_temperature(double pressure, double temperature) const {
    const Phase stable = phase(temperature, pressure, Root::Stable);
    return single_phase(pressure, temperature, stable);
  }

  // The state at p and h: two-phase inside the dome, otherwise the temperature
  // of the single phase whose enthalpy is h.
  State at_enthalpy(double pressure, double enthalpy) const {
    return at_property(pressure, enthalpy, &State::enthalpy);
  }

  // The state at p and s, likewise.
  State at_entropy(double pressure, double entropy) const {
    return at_property(pressure, entropy, &State::entropy);
  }

  // The pressure at which the state of quality x has the value `target` of a
  // property (enthalpy or entropy), below the critical pressure.
  double pressure_at_quality(double quality, double target, double State::*property) const {
    double low = 1.0e3, high = fluid_.critical_pressure * (1.0 - 1.0e-6);
    const auto value = [&](double pressure) { return at_quality(pressure, quality).*property; };
    const double at_low = value(low) - target, at_high = value(high) - target;
    if (!(at_low * at_high <= 0.0)) return kNaN;
    const bool rising = at_high > at_low;
    for (int iteration = 0; iteration < 200; ++iteration) {
      const double middle = std::sqrt(low * high);
      if ((value(middle) - target > 0.0) == rising)
        high = middle;
      else
        low = middle;
      if (high - low <= 1.0e-15 * high) break;
    }
    return 0.5 * (low + high);
  }

 private:
  enum class Root { Liquid, Vapour, Stable };
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  static constexpr double kPi = 3.14159265358979323846;

  double alpha(double temperature) const {
    const double root = 1.0 + kappa_ * (1.0 - std::sqrt(temperature / fluid_.critical_temperature));
    return root * root;
  }

  double cp0(double t) const { return fluid_.cp0[0] + fluid_.cp0[1] * t + fluid_.cp0[2] * t * t; }

  // ∫ cp0 dT and ∫ cp0 / T dT from the reference temperature.
  double ideal_enthalpy(double t) const {
    const double t0 = kReferenceTemperature;
    const double* c = fluid_.cp0;
    return c[0] * (t - t0) + c[1] / 2 * (t * t - t0 * t0) + c[2] / 3 * (t * t * t - t0 * t0 * t0);
  }
  double ideal_entropy(double t, double p) const {
    const double t0 = kReferenceTemperature;
    const double* c = fluid_.cp0;
    return c[0] * std::log(t / t0) + c[1] * (t - t0) + c[2] / 2 * (t * t - t0 * t0) -
           kGasConstant * std::log(p / kReferencePressure);
  }

  // The real roots of Z³ + c2 Z² + c1 Z + c0 = 0 above B, smallest and largest.
  static void compressibility_roots(double c2, double c1, double c0, double minimum,
                                    double& smallest, double& largest) {
    const double q = (c2 * c2 - 3.0 * c1) / 9.0;
    const double r = (2.0 * c2 * c2 * c2 - 9.0 * c2 * c1 + 27.0 * c0) / 54.0;
    double roots[3];
    int count;
    if (r * r < q * q * q) {
      const double theta = std::acos(r / std::sqrt(q * q * q));
      const double scale = -2.0 * std::sqrt(q);
      roots[0] = scale * std::cos(theta / 3.0) - c2 / 3.0;
      roots[1] = scale * std::cos((theta + 2.0 * kPi) / 3.0) - c2 / 3.0;
      roots[2] = scale * std::cos((theta - 2.0 * kPi) / 3.0) - c2 / 3.0;
      count = 3;
    } else {
      const double s = -std::copysign(std::cbrt(std::fabs(r) + std::sqrt(r * r - q * q * q)), r);
      roots[0] = s + (s != 0.0 ? q / s : 0.0) - c2 / 3.0;
      count = 1;
    }
    smallest = std::numeric_limits<double>::infinity();
    largest = -smallest;
    for (int i = 0; i < count; ++i) {
      // One Newton step polishes the trigonometric roots.
      double z = roots[i];
      const double f = ((z + c2) * z + c1) * z + c0, df = (3.0 * z + 2.0 * c2) * z + c1;
      if (df != 0.0) z -= f / df;
      if (z <= minimum) continue;
      smallest = std::min(smallest, z);
      largest = std::max(largest, z);
    }
  }

  Phase phase(double t, double p, Root root) const {
    const double rt = kGasConstant * t;
    const double a = a_critical_ * alpha(t);
    const double sqrt_alpha = std::sqrt(alpha(t));
    const double da_dt =
        -a_critical_ * kappa_ * sqrt_alpha / std::sqrt(t * fluid_.critical_temperature);
    const double big_a = a * p / (rt * rt), big_b = b_ * p / rt;
    double liquid, vapour;
    compressibility_roots(-(1.0 - big_b), big_a - 3.0 * big_b * big_b - 2.0 * big_b,
                          -(big_a * big_b - big_b * big_b - big_b * big_b * big_b), big_b, liquid,
                          vapour);
    const auto evaluate = [&](double z) {
      const double sqrt2 = std::sqrt(2.0);
      const double log_term = std::log((z + (1.0 + sqrt2) * big_b) / (z + (1.0 - sqrt2) * big_b));
      Phase result;
      result.compressibility = z;
      result.ln_fugacity_coefficient =
          z - 1.0 - std::log(z - big_b) - big_a / (2.0 * sqrt2 * big_b) * log_term;
      result.molar_volume = z * rt / p - translation_;
      result.enthalpy = ideal_enthalpy(t) + rt * (z - 1.0) +
                        (t * da_dt - a) / (2.0 * sqrt2 * b_) * log_term - translation_ * p;
      result.entropy = ideal_entropy(t, p) + kGasConstant * std::log(z - big_b) +
                       da_dt / (2.0 * sqrt2 * b_) * log_term;
      return result;
    };
    if (root == Root::Liquid) return evaluate(liquid);
    if (root == Root::Vapour) return evaluate(vapour);
    const Phase first = evaluate(liquid), second = evaluate(vapour);
    return first.ln_fugacity_coefficient <= second.ln_fugacity_coefficient ? first : second;
  }

  Saturation saturation(double t, double p) const {
    const double m = fluid_.molar_mass;
    const Phase liquid = phase(t, p, Root::Liquid), vapour = phase(t, p, Root::Vapour);
    return {t,
            p,
            (liquid.enthalpy + enthalpy_offset_) / m,
            (vapour.enthalpy + enthalpy_offset_) / m,
            (liquid.entropy + entropy_offset_) / m,
            (vapour.entropy + entropy_offset_) / m,
            liquid.molar_volume / m,
            liquid.molar_volume / m + (vapour.molar_volume - liquid.molar_volume) / m};
  }

  static State mixture(const Saturation& sat, double x) {
    return {sat.temperature,
            sat.pressure,
            x,
            sat.liquid_enthalpy + x * (sat.vapour_enthalpy - sat.liquid_enthalpy),
            sat.liquid_entropy + x * (sat.vapour_entropy - sat.liquid_entropy),
            sat.liquid_volume + x * (sat.vapour_volume - sat.liquid_volume)};
  }

  State single_phase(double p, double t, const Phase& phase) const {
    const double m = fluid_.molar_mass;
    State state{t,
                p,
                kNaN,
                (phase.enthalpy + enthalpy_offset_) / m,
                (phase.entropy + entropy_offset_) / m,
                phase.molar_volume / m};
    if (p < fluid_.critical_pressure) {
      const Saturation sat = saturation_at_pressure(p);
      state.quality =
          (state.enthalpy - sat.liquid_enthalpy) / (sat.vapour_enthalpy - sat.liquid_enthalpy);
    }
    return state;
  }

  State at_property(double p, double target, double State::*property) const {
    double low = 0.3 * fluid_.critical_temperature, high = 3.0 * fluid_.critical_temperature;
    if (p < fluid_.critical_pressure) {
      const Saturation sat = saturation_at_pressure(p);
      const State liquid = mixture(sat, 0.0), vapour = mixture(sat, 1.0);
      if (target >= liquid.*property && target <= vapour.*property) {
        return mixture(sat, (target - liquid.*property) / (vapour.*property - liquid.*property));
      }
      if (target < liquid.*property)
        high = sat.temperature;
      else
        low = sat.temperature;
    }
    // Both properties rise with T at constant p: bisection, then a secant polish.
    const auto value = [&](double t) { return at_temperature(p, t).*property - target; };
    if (!(value(low) <= 0.0 && value(high) >= 0.0)) return {kNaN, p, kNaN, kNaN, kNaN, kNaN};
    for (int iteration = 0; iteration < 200 && high - low > 1.0e-15 * high; ++iteration) {
      const double middle = 0.5 * (low + high);
      if (value(middle) > 0.0)
        high = middle;
      else
        low = middle;
    }
    return at_temperature(p, 0.5 * (low + high));
  }

  Fluid fluid_;
  double kappa_, a_critical_, b_, translation_;
  double enthalpy_offset_ = 0.0, entropy_offset_ = 0.0;
};

}  // namespace example

#endif  // REFDLL_EXAMPLES_PENG_ROBINSON_H
