#include "engines/core/state.h"

#include <cmath>
#include <limits>

namespace refeng {

ThermoState evaluate(const HelmholtzEnergy& eos, double T, double rho_mass, int order) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const HelmholtzDerivatives none{nan, nan, nan, nan, nan, nan, nan, nan, nan, nan};
  ThermoState state{T,   rho_mass, nan, nan, nan,  nan,  nan, nan,
                    nan, nan,      nan, nan, none, none, nan, nan};
  const EquationOfStateTable& table = eos.table();
  if (!(T > 0.0 && rho_mass > 0.0 && std::isfinite(T) && std::isfinite(rho_mass))) {
    state.T = state.rho = nan;
    return state;
  }
  const double rho = rho_mass / table.M;  // mol/m³
  state.tau = table.T_reducing / T;
  state.delta = rho / table.rho_reducing;
  const double tau = state.tau, delta = state.delta;
  const HelmholtzDerivatives& a0 = state.ideal = eos.ideal(tau, delta, order);
  const HelmholtzDerivatives& ar = state.residual = eos.residual(tau, delta, order);

  const double R = table.R, R_mass = R / table.M;
  const double tau_a_t = tau * (a0.a_t + ar.a_t);
  const double delta_ar_d = delta * ar.a_d;
  state.p = rho * R * T * (1.0 + delta_ar_d);
  state.h = R_mass * T * (1.0 + tau_a_t + delta_ar_d);
  state.s = R_mass * (tau_a_t - a0.a - ar.a);
  state.u = R_mass * T * tau_a_t;
  state.g = R_mass * T * (1.0 + a0.a + ar.a + delta_ar_d);
  if (order < 2) return state;

  // (∂p/∂ρ)_T = RT·stiffness and (∂p/∂T)_ρ = ρR·thermal per mole.
  const double stiffness = 1.0 + 2.0 * delta_ar_d + delta * delta * ar.a_dd;
  const double thermal = 1.0 + delta_ar_d - delta * tau * ar.a_dt;
  state.cv = -R_mass * tau * tau * (a0.a_tt + ar.a_tt);
  state.cp = state.cv + R_mass * thermal * thermal / stiffness;
  state.dp_drho_T = R_mass * T * stiffness;
  state.dp_dT_rho = rho * R * thermal;
  state.w = std::sqrt(state.cp / state.cv * state.dp_drho_T);
  return state;
}

}  // namespace refeng
