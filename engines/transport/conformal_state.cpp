#include "engines/transport/conformal_state.h"

#include <cmath>
#include <limits>

namespace refeng {
namespace transport {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kMaxHalvings = 12;
// Newton steps this small (relative) end a search: conformal_state takes the
// last one, after which, the convergence being quadratic, ~1e-18 is left.
constexpr double kStepTolerance = 1e-9;
constexpr double kRoundOff = 8.0 * 2.22e-16;

// One search: the reference fluid, the targets, and the evaluations it may
// still spend (each search is capped by that budget, whichever way it goes).
class Search {
 public:
  Search(const HelmholtzEnergy& reference, double alpha_r, double z_minus_1, int budget)
      : reference_(reference), alpha_r_(alpha_r), z_minus_1_(z_minus_1), budget_(budget) {}

  ConformalIterate along_compressibility(double tau, double delta);
  ConformalIterate newton_in_both(double tau, double delta);

 private:
  ConformalIterate evaluate(double tau, double delta);
  ConformalIterate at_compressibility(double tau, double delta);
  // The squared norm of the residuals, scaled by the targets' size.
  double merit(const ConformalIterate& s) const {
    const double scale = std::fmax(std::fabs(alpha_r_), std::fabs(z_minus_1_));
    const double r_alpha = (s.alpha_r - alpha_r_) / scale, r_z = (s.z_minus_1 - z_minus_1_) / scale;
    return r_alpha * r_alpha + r_z * r_z;
  }

  const HelmholtzEnergy& reference_;
  const double alpha_r_, z_minus_1_;
  int budget_;
};

// The reference fluid's αʳ, Z − 1 and their Jacobian at (τ, δ); `found` false
// where they are not numbers or the budget is spent.
ConformalIterate Search::evaluate(double tau, double delta) {
  ConformalIterate s;
  if (budget_-- <= 0) return s;
  const HelmholtzDerivatives r = reference_.residual(tau, delta, 2);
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
// each step changing δ by at most half.
ConformalIterate Search::at_compressibility(double tau, double delta) {
  for (;;) {
    ConformalIterate s = evaluate(tau, delta);
    if (!s.found) return s;
    const double residual = s.z_minus_1 - z_minus_1_;
    if (std::fabs(residual) <= kRoundOff * std::fabs(z_minus_1_)) return s;
    const double step =
        std::fmin(std::fmax(residual / s.jacobian[1][1], -0.5 * delta), 0.5 * delta);
    if (!std::isfinite(step)) return ConformalIterate{};
    if (std::fabs(step) <= kStepTolerance * delta) return s;
    delta -= step;
  }
}

// The two conditions agree to first order in density (αʳ ≈ Z − 1 ≈ δB): in the
// dilute gas the solution lies in a narrow curved valley, which a Newton step
// in both variables leaves. Here the density is eliminated instead: at each τ₀
// the Z condition fixes δ₀, and Newton's method in τ₀ alone, bisecting once
// the residual has changed sign, meets αʳ.
ConformalIterate Search::along_compressibility(double tau_start, double delta_start) {
  // Round-off in αʳ: near zero density τ₀ is known no better than this allows.
  const double noise = kRoundOff * std::fmax(std::fabs(alpha_r_), std::fabs(z_minus_1_));
  double below = kNaN, above = kNaN;  // the latest τ₀ with αʳ below and above the target
  ConformalIterate s = at_compressibility(tau_start, delta_start);
  while (s.found) {
    const double(&J)[2][2] = s.jacobian;
    const double residual = s.alpha_r - alpha_r_, tau = s.tau;
    if (std::fabs(residual) <= noise) return s;
    (residual < 0.0 ? below : above) = tau;
    const double delta_slope = -J[1][0] / J[1][1];  // dδ₀/dτ₀ at constant Z
    double next = tau - residual / (J[0][0] + J[0][1] * delta_slope);
    next = std::fmin(std::fmax(next, 0.5 * tau), 2.0 * tau);
    if (!std::isfinite(next)) break;
    if (!std::isnan(below) && !std::isnan(above) &&
        !(next > std::fmin(below, above) && next < std::fmax(below, above))) {
      next = 0.5 * (below + above);
    }
    if (std::fabs(next - tau) <= kStepTolerance * tau) return s;
    s = at_compressibility(next, s.delta + delta_slope * (next - tau));
  }
  return ConformalIterate{};
}

// Newton's method in (τ₀, δ₀) with a backtracking line search on the
// residuals, each step scaled as a whole (so that it keeps its direction) to
// change τ₀ and δ₀ by at most half. It finds the states that the elimination
// cannot reach: those where Z(δ₀) at the conformal τ₀ is not monotonic, inside
// the reference fluid's two-phase region near its critical point.
ConformalIterate Search::newton_in_both(double tau_start, double delta_start) {
  ConformalIterate s = evaluate(tau_start, delta_start);
  double current = merit(s);
  while (s.found) {
    // Residuals at round-off: near zero density τ₀ is known no better than this.
    if (current <= kRoundOff * kRoundOff) return s;
    const double(&J)[2][2] = s.jacobian;
    const double determinant = J[0][0] * J[1][1] - J[0][1] * J[1][0];
    const double r_alpha = s.alpha_r - alpha_r_, r_z = s.z_minus_1 - z_minus_1_;
    double step_tau = (J[1][1] * r_alpha - J[0][1] * r_z) / determinant;
    double step_delta = (J[0][0] * r_z - J[1][0] * r_alpha) / determinant;
    if (!std::isfinite(step_tau) || !std::isfinite(step_delta)) break;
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
      const ConformalIterate next = evaluate(s.tau - step_tau, s.delta - step_delta);
      if (!next.found) break;
      const double value = merit(next);
      if (value < current) {
        s = next;
        current = value;
        improved = true;
      }
    }
    if (!improved) break;
  }
  return ConformalIterate{};
}

}  // namespace

ConformalIterate find_conformal_state(const HelmholtzEnergy& reference, double alpha_r,
                                      double z_minus_1, const ReducedState<double>& start,
                                      int budget) {
  if (!(std::isfinite(alpha_r) && std::isfinite(z_minus_1))) return ConformalIterate{};
  const ConformalIterate s =
      Search(reference, alpha_r, z_minus_1, budget).newton_in_both(start.tau, start.delta);
  if (s.found) return s;
  return Search(reference, alpha_r, z_minus_1, budget)
      .along_compressibility(start.tau, start.delta);
}

ConformalStarts::ConformalStarts(const HelmholtzEnergy& fluid, const HelmholtzEnergy& reference)
    : ratios_(kTauNodes * kDeltaNodes) {
  const EquationOfStateTable& eos = fluid.table();
  tau_low_ = eos.T_reducing / eos.T_max;
  tau_step_ = (eos.T_reducing / eos.T_min - tau_low_) / (kTauNodes - 1);
  log_delta_step_ = (std::log(kDeltaHigh) - std::log(kDeltaLow)) / (kDeltaNodes - 1);
  for (int i = 0; i < kTauNodes; ++i) {
    for (int j = 0; j < kDeltaNodes; ++j) {
      const double tau = tau_low_ + i * tau_step_;
      const double delta = kDeltaLow * std::exp(j * log_delta_step_);
      // From the neighbour in density, else in temperature, else the fluid's own (τ, δ).
      Ratios from{1.0, 0.0};
      if (j > 0 && !std::isnan(ratios_[index(i, j - 1)].tau)) {
        from = ratios_[index(i, j - 1)];
      } else if (i > 0 && !std::isnan(ratios_[index(i - 1, j)].tau)) {
        from = ratios_[index(i - 1, j)];
      }
      const HelmholtzDerivatives a = fluid.residual(tau, delta, 2);
      // Inside the fluid's spinodal, (∂p/∂ρ)_T < 0, no state is ever asked for.
      if (1.0 + 2.0 * delta * a.a_d + delta * delta * a.a_dd < 0.0) {
        ratios_[index(i, j)] = {kNaN, kNaN};
        continue;
      }
      const ConformalIterate s =
          find_conformal_state(reference, a.a, delta * a.a_d,
                               {tau * from.tau, delta * std::exp(from.log_delta)}, kBuildBudget);
      ratios_[index(i, j)] =
          s.found ? Ratios{s.tau / tau, std::log(s.delta / delta)} : Ratios{kNaN, kNaN};
    }
  }
}

ReducedState<double> ConformalStarts::start(double tau, double delta) const {
  // The cell, and the position in it, of (τ, ln δ), both clamped to the grid.
  auto locate = [](double x, int nodes, int& cell) {
    const double clamped = std::fmin(std::fmax(x, 0.0), nodes - 1.0);
    cell = std::fmin(static_cast<int>(clamped), nodes - 2);
    return clamped - cell;
  };
  int i = 0, j = 0;
  const double u = locate((tau - tau_low_) / tau_step_, kTauNodes, i);
  const double v = locate(std::log(delta / kDeltaLow) / log_delta_step_, kDeltaNodes, j);
  // Bilinear in the corners that have a conformal state.
  double weight = 0.0, tau_ratio = 0.0, log_delta = 0.0;
  for (int di = 0; di < 2; ++di) {
    for (int dj = 0; dj < 2; ++dj) {
      const Ratios& r = ratios_[index(i + di, j + dj)];
      if (std::isnan(r.tau)) continue;
      const double w = (di ? u : 1.0 - u) * (dj ? v : 1.0 - v) + 1e-12;
      weight += w;
      tau_ratio += w * r.tau;
      log_delta += w * r.log_delta;
    }
  }
  if (!(weight > 0.0)) return {tau, delta};
  return {tau * tau_ratio / weight, delta * std::exp(log_delta / weight)};
}

}  // namespace transport
}  // namespace refeng
