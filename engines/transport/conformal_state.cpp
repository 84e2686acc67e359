#include "engines/transport/conformal_state.h"

#include <cmath>

namespace refeng {
namespace transport {
namespace {

constexpr int kMaxSteps = 60;
constexpr int kMaxHalvings = 30;
constexpr int kMaxDensitySteps = 30;
// The last step is the one conformal_state takes, so 1e-12 leaves ~1e-24.
constexpr double kStepTolerance = 1e-12;
constexpr double kRoundOff = 8.0 * 2.22e-16;

// The reference fluid's αʳ, Z − 1 and their Jacobian at (τ, δ).
ConformalIterate evaluate(const HelmholtzEnergy& reference, double tau, double delta) {
  const HelmholtzDerivatives r = reference.residual(tau, delta, 2);
  ConformalIterate s;
  s.tau = tau;
  s.delta = delta;
  s.alpha_r = r.a;
  s.z_minus_1 = delta * r.a_d;
  s.jacobian[0][0] = r.a_t;
  s.jacobian[0][1] = r.a_d;
  s.jacobian[1][0] = delta * r.a_dt;
  s.jacobian[1][1] = r.a_d + delta * r.a_dd;
  s.found = std::isfinite(s.alpha_r) && std::isfinite(s.z_minus_1) &&
            std::isfinite(s.jacobian[0][0]) && std::isfinite(s.jacobian[1][0]) &&
            std::isfinite(s.jacobian[1][1]);
  return s;
}

// The reference state at τ whose Z − 1 is the target: Newton in δ from delta,
// each step changing δ by at most half. `found` false where there is none.
ConformalIterate at_compressibility(const HelmholtzEnergy& reference, double tau, double delta,
                                    double z_minus_1) {
  for (int i = 0; i < kMaxDensitySteps; ++i) {
    ConformalIterate s = evaluate(reference, tau, delta);
    if (!s.found) return s;
    const double residual = s.z_minus_1 - z_minus_1;
    if (std::fabs(residual) <= kRoundOff * std::fabs(z_minus_1)) return s;
    const double slope = s.jacobian[1][1];
    if (!(slope != 0.0)) break;
    const double step = std::fmin(std::fmax(residual / slope, -0.5 * delta), 0.5 * delta);
    if (std::fabs(step) <= kStepTolerance * delta) return s;
    delta -= step;
  }
  ConformalIterate none;
  return none;
}

// The scaled residuals of the two conditions and their squared norm.
double merit(const ConformalIterate& s, double alpha_r, double z_minus_1, double scale) {
  const double r_alpha = (s.alpha_r - alpha_r) / scale, r_z = (s.z_minus_1 - z_minus_1) / scale;
  return r_alpha * r_alpha + r_z * r_z;
}

ConformalIterate along_compressibility(const HelmholtzEnergy& reference, double alpha_r,
                                       double z_minus_1, double tau_start, double delta_start) {
  ConformalIterate failed;
  // Round-off in αʳ: near zero density τ₀ is known no better than this allows.
  const double noise = kRoundOff * std::fmax(std::fabs(alpha_r), std::fabs(z_minus_1));
  double below = NAN, above = NAN;  // the latest τ₀ with αʳ below and above the target
  ConformalIterate s = at_compressibility(reference, tau_start, delta_start, z_minus_1);
  for (int i = 0; i < kMaxSteps && s.found; ++i) {
    const double(&J)[2][2] = s.jacobian;
    const double residual = s.alpha_r - alpha_r, tau = s.tau;
    if (std::fabs(residual) <= noise) return s;
    (residual < 0.0 ? below : above) = tau;
    // d(αʳ)/dτ along the states of the target Z.
    const double delta_slope = -J[1][0] / J[1][1];
    const double step = residual / (J[0][0] + J[0][1] * delta_slope);
    double next = std::fmin(std::fmax(tau - step, 0.5 * tau), 2.0 * tau);
    if (!std::isfinite(next)) break;
    if (!std::isnan(below) && !std::isnan(above) &&
        !(next > std::fmin(below, above) && next < std::fmax(below, above))) {
      next = 0.5 * (below + above);
    }
    if (std::fabs(next - tau) <= kStepTolerance * tau) return s;
    s = at_compressibility(reference, next, s.delta + delta_slope * (next - tau), z_minus_1);
  }
  return failed;
}

// The two conditions agree to first order in density (αʳ ≈ Z − 1 ≈ δB), so the
// Jacobian is nearly singular in the dilute gas and a Newton step is good only
// once the density fits: δ₀ is first fitted to Z at the starting τ₀ (where Z
// is monotonic enough for that), then Newton's method in (τ₀, δ₀) runs with a
// backtracking line search on the residuals, each step scaled as a whole (so
// that it keeps its direction) to change τ₀ and δ₀ by at most half.
ConformalIterate newton_in_both(const HelmholtzEnergy& reference, double alpha_r, double z_minus_1,
                                double tau_start, double delta_start) {
  ConformalIterate failed;
  const double scale = std::fmax(std::fabs(alpha_r), std::fabs(z_minus_1));
  if (!(scale > 0.0 && std::isfinite(scale))) return failed;
  ConformalIterate s = at_compressibility(reference, tau_start, delta_start, z_minus_1);
  if (!s.found) s = evaluate(reference, tau_start, delta_start);
  double current = merit(s, alpha_r, z_minus_1, scale);
  for (int i = 0; i < kMaxSteps && s.found; ++i) {
    // Residuals at round-off: near zero density τ₀ is known no better than this.
    if (current <= kRoundOff * kRoundOff) return s;
    const double(&J)[2][2] = s.jacobian;
    const double determinant = J[0][0] * J[1][1] - J[0][1] * J[1][0];
    if (!(determinant != 0.0 && std::isfinite(determinant))) break;
    const double r_alpha = s.alpha_r - alpha_r, r_z = s.z_minus_1 - z_minus_1;
    double step_tau = (J[1][1] * r_alpha - J[0][1] * r_z) / determinant;
    double step_delta = (J[0][0] * r_z - J[1][0] * r_alpha) / determinant;
    if (std::fabs(step_tau) <= kStepTolerance * s.tau &&
        std::fabs(step_delta) <= kStepTolerance * s.delta) {
      return s;
    }
    const double largest = std::fmax(std::fabs(step_tau) / s.tau, std::fabs(step_delta) / s.delta);
    if (largest > 0.5) {
      step_tau *= 0.5 / largest;
      step_delta *= 0.5 / largest;
    }
    bool improved = false;
    for (int k = 0; k < kMaxHalvings && !improved; ++k, step_tau *= 0.5, step_delta *= 0.5) {
      const ConformalIterate next = evaluate(reference, s.tau - step_tau, s.delta - step_delta);
      const double value = merit(next, alpha_r, z_minus_1, scale);
      if (next.found && value < current) {
        s = next;
        current = value;
        improved = true;
      }
    }
    if (!improved) break;
  }
  return failed;
}

}  // namespace

ConformalIterate find_conformal_state(const HelmholtzEnergy& reference, double alpha_r,
                                      double z_minus_1, double tau_start, double delta_start) {
  if (!(std::isfinite(alpha_r) && std::isfinite(z_minus_1))) return ConformalIterate{};
  const ConformalIterate s =
      along_compressibility(reference, alpha_r, z_minus_1, tau_start, delta_start);
  if (s.found) return s;
  return newton_in_both(reference, alpha_r, z_minus_1, tau_start, delta_start);
}

}  // namespace transport
}  // namespace refeng
