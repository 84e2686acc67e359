// The thermodynamic state at (T, ρ) from the Helmholtz energy, in SI mass units.
#ifndef REFDLL_ENGINES_CORE_STATE_H
#define REFDLL_ENGINES_CORE_STATE_H

#include "engines/core/helmholtz.h"

namespace refeng {

// T [K], rho [kg/m³], p [Pa], h, u, g [J/kg], s, cv, cp [J/(kg·K)], w [m/s],
// dp_drho_T [Pa·m³/kg], dp_dT_rho [Pa/K]; ideal and residual are α⁰, αʳ and
// their derivatives at tau = T_r/T, delta = ρ/ρ_r.
struct ThermoState {
  double T, rho, p, h, s, u, g, cv, cp, w, dp_drho_T, dp_dT_rho;
  HelmholtzDerivatives ideal, residual;
  double tau, delta;
};

// The state at T and mass density rho_mass, with α's derivatives up to `order`
// (1, 2 or 3). Order 1 leaves cv, cp, w, dp_drho_T and dp_dT_rho NaN, which
// need the second derivatives. T ≤ 0, ρ ≤ 0 or input not finite: every field
// NaN. Never throws.
ThermoState evaluate(const HelmholtzEnergy& eos, double T, double rho_mass, int order);

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_STATE_H
