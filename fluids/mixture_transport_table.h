// The blend components' parameters of the extended-corresponding-states
// transport model of blends (Klein, McLinden & Laesecke 1997 for the
// viscosity, McLinden, Klein & Perkins 2000 for the thermal conductivity),
// each relative to one reference fluid. fluids/generate_mixture_tables.py
// writes them to fluids/mixtures/transport.cpp from the mixture data.
//
// A component whose parameter the data does not give carries the model's
// default in its place and names it in `defaults_used`: ψ = 1, f_int = 1.32e-3;
// σ and ε/k are then NaN, and the model takes the estimate of Chung et al.
// (1988) from the component's equation of state. A component not listed at all
// takes every default.
#ifndef REFDLL_FLUIDS_MIXTURE_TRANSPORT_TABLE_H
#define REFDLL_FLUIDS_MIXTURE_TRANSPORT_TABLE_H

#include "fluids/fluid_table.h"

namespace refeng {

struct EcsComponentTable {
  const char* component;   // FluidTable::name
  double sigma;            // Lennard-Jones σ [m]; NaN: not given
  double epsilon_over_k;   // [K]; NaN: not given
  double dilute_factor;    // on a kinetic-theory η₀ (1: none)
  EcsDensityFactor psi_viscosity;     // ψ_η = Σ aₖ (ρᵢ/ρ_ψ)^tₖ
  EcsDensityFactor psi_conductivity;  // ψ_λ
  EcsInternalFactor f_int;            // Σ aₖ (T/T_reducing)^tₖ
  const char* defaults_used;          // the parameters set to the defaults; "" if none
};

struct MixtureTransportTable {
  const char* citation;
  const FluidTable* reference;  // the reference fluid
  int count;
  const EcsComponentTable* components;
  EcsDensityFactor default_psi;  // of a component that is not listed (ρ_ψ: 1 mol/m³)
  EcsInternalFactor default_f_int;
};

}  // namespace refeng

extern const refeng::MixtureTransportTable kMixtureTransport;

#endif  // REFDLL_FLUIDS_MIXTURE_TRANSPORT_TABLE_H
