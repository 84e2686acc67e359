// The conformal state of extended corresponding states: the state (τ₀, δ₀) of
// a reference fluid with the same residual Helmholtz energy αʳ and the same
// compressibility factor Z as a state of the fluid, each fluid in its own
// reduced variables.
#ifndef REFDLL_ENGINES_TRANSPORT_CONFORMAL_STATE_H
#define REFDLL_ENGINES_TRANSPORT_CONFORMAL_STATE_H

#include "engines/core/helmholtz.h"
#include "engines/reference/phase_values.h"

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

// Newton's method in (τ₀, δ₀) from (tau_start, delta_start) for the targets αʳ
// and Z − 1; capped, and `found` false where it does not converge.
ConformalIterate find_conformal_state(const HelmholtzEnergy& reference, double alpha_r,
                                      double z_minus_1, double tau_start, double delta_start);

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
