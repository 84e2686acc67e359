/*
 * Computes the thermodynamic state at a temperature and mass density from one evaluation of the
 * ideal and one of the residual Helmholtz energy. The density is made molar and reduced for the
 * equation of state, and phase_values turns the derivatives back into mass-based properties.
 */
#include "engines/core/state.h"

#include "engines/core/phase_values.h"

#include <cmath>
#include <limits>

namespace refeng {

ThermoState evaluate(const HelmholtzEnergy& eos, double T, double rho_mass, int order) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const HelmholtzDerivatives none{nan, nan, nan, nan, nan, nan, nan, nan, nan, nan};
  // Unknown fields start as NaN, so both early returns below leave what was not computed NaN.
  ThermoState state{T,   rho_mass, nan, nan, nan,  nan,  nan, nan,
                    nan, nan,      nan, nan, none, none, nan, nan};
  const EquationOfStateTable& table = eos.table();
  // Negating the whole conjunction also rejects NaN, for which a comparison is false.
  if (!(T > 0.0 && rho_mass > 0.0 && std::isfinite(T) && std::isfinite(rho_mass))) {
    state.T = state.rho = nan;
    return state;
  }
  const double rho = rho_mass / table.M;  // mol/m³
  state.tau = table.T_reducing / T;
  state.delta = rho / table.rho_reducing;
  const double tau = state.tau, delta = state.delta;
  // The reference binds to the field just assigned, so no second copy is made.
  const HelmholtzDerivatives& a0 = state.ideal = eos.ideal(tau, delta, order);
  const HelmholtzDerivatives& ar = state.residual = eos.residual(tau, delta, order);

  const double R_mass = table.R / table.M;
  const PhaseValues<double> v =
      phase_values(T, rho_mass, ReducedState<double>{tau, delta}, as_values(a0, ar), R_mass);
  state.p = v.p;
  state.h = v.h;
  state.s = v.s;
  state.u = v.u;
  state.g = v.h - T * v.s;
  if (order < 2) return state;
  state.cv = v.cv;
  state.cp = v.cp;
  state.w = v.w;
  state.dp_drho_T = v.dp_drho;
  state.dp_dT_rho = v.dp_dT;
  return state;
}

}  // namespace refeng
