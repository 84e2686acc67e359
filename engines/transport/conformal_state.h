// The conformal state of extended corresponding states: the state (τ₀, δ₀) of
// a reference fluid with the same residual Helmholtz energy αʳ and the same
// compressibility factor Z as a state of the fluid, each fluid in its own
// reduced variables (Klein, McLinden & Laesecke 1997; McLinden, Klein & Perkins
// 2000; the fluid data's definitions, §5.3, step 3).
#ifndef REFDLL_ENGINES_TRANSPORT_CONFORMAL_STATE_H
#define REFDLL_ENGINES_TRANSPORT_CONFORMAL_STATE_H

#include <vector>

#include "engines/core/helmholtz.h"
#include "engines/core/phase_values.h"

namespace refeng {
namespace transport {

// The last Newton iterate of the search, with the reference fluid's αʳ, Z − 1
// and their Jacobian with respect to (τ, δ) there.
struct ConformalIterate {
  bool found = false;
  double tau = 0.0, delta = 0.0;
  double alpha_r = 0.0, z_minus_1 = 0.0;
  double jacobian[2][2] = {};  // rows αʳ, Z − 1; columns τ, δ
};

// The search from `start`, capped at `budget` evaluations of the reference
// fluid's αʳ; `found` false where it does not converge.
ConformalIterate find_conformal_state(const HelmholtzEnergy& reference, double alpha_r,
                                      double z_minus_1, const ReducedState<double>& start,
                                      int budget = 100);

// Conformal states of one fluid in a reference fluid on a grid over the
// fluid's (τ, ln δ), found once: a search started from their interpolation
// takes a few steps, where one started from the fluid's own (τ, δ) takes many.
// Immutable after construction.
class ConformalStarts {
 public:
  ConformalStarts(const HelmholtzEnergy& fluid, const HelmholtzEnergy& reference);
  // A starting point of the search for the fluid's (τ, δ).
  ReducedState<double> start(double tau, double delta) const;

 private:
  static constexpr int kTauNodes = 24, kDeltaNodes = 32;
  static constexpr double kDeltaLow = 1e-4, kDeltaHigh = 4.0;
  static constexpr int kBuildBudget = 40;
  // τ₀/τ and ln(δ₀/δ) at a node; NaN where no conformal state exists.
  struct Ratios {
    double tau, log_delta;
  };
  static int index(int i, int j) { return i * kDeltaNodes + j; }
  std::vector<Ratios> ratios_;
  double tau_low_, tau_step_, log_delta_step_;
};

// The conformal state as numbers of type Num: one more Newton step, taken in Num
// arithmetic, from the converged iterate toward targets that carry derivatives,
// which gives (τ₀, δ₀) the derivatives of the implicit function.
template <class Num>
ReducedState<Num> conformal_state(const ConformalIterate& s, const Num& alpha_r,
                                  const Num& z_minus_1) {
  const double(&J)[2][2] = s.jacobian;
  const double determinant = J[0][0] * J[1][1] - J[0][1] * J[1][0];
  const Num r_alpha = s.alpha_r - alpha_r;
  const Num r_z = s.z_minus_1 - z_minus_1;
  const Num step_tau = (J[1][1] * r_alpha - J[0][1] * r_z) / determinant;
  const Num step_delta = (J[0][0] * r_z - J[1][0] * r_alpha) / determinant;
  return {s.tau - step_tau, s.delta - step_delta};
}

}  // namespace transport
}  // namespace refeng

#endif  // REFDLL_ENGINES_TRANSPORT_CONFORMAL_STATE_H
