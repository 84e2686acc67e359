// Refrigerant blends as data: the binary interaction parameters and departure
// functions of the multi-fluid (GERG-form) Helmholtz-energy mixture model, each
// beside the citation of its paper, and each blend's components and
// composition. fluids/generate_mixture_tables.py writes them from the mixture
// data files: fluids/mixtures/pairs.cpp holds every pair, and
// fluids/mixtures/<blend>.cpp one blend, which refers to its components' fluid
// tables (fluids/fluid_table.h) and to nothing else.
//
// The model (Kunz & Wagner 2012), for mole fractions x:
//   T_r(x) = Σ xᵢ² T_c,i + Σ_{i<j} 2 xᵢxⱼ β_T γ_T (xᵢ + xⱼ)/(β_T² xᵢ + xⱼ) (T_c,i T_c,j)^½
//   v_r(x) = Σ xᵢ² v_c,i + Σ_{i<j} 2 xᵢxⱼ β_v γ_v (xᵢ + xⱼ)/(β_v² xᵢ + xⱼ) ⅛(v_c,i^⅓ + v_c,j^⅓)³
//   αʳ(τ, δ, x) = Σ xᵢ αʳ_i(τ, δ) + Σ_{i<j} xᵢxⱼ F_ij αʳ_ij(τ, δ)
// with T_c,i, v_c,i the reducing values of component i's equation of state,
// τ = T_r/T, δ = ρ v_r. β_T and β_v belong to the order (component_1,
// component_2) of a pair; the reverse order has 1/β_T and 1/β_v.
#ifndef REFDLL_FLUIDS_MIXTURE_TABLE_H
#define REFDLL_FLUIDS_MIXTURE_TABLE_H

#include "fluids/fluid_table.h"

namespace refeng {

// αʳ_ij(τ, δ) as residual terms of the kinds of an equation of state: power
// terms n δ^d τ^t exp(−δ^l), the exponential terms of Kunz & Wagner (2012)
// n δ^d τ^t exp(−η(δ−ε)² − β(δ−γ)), and Gaussian terms (Tkaczuk et al. 2020).
struct DepartureFunctionTable {
  const char* name;
  const char* citation;
  const char* bibtex_key;
  int block_count;
  const ResidualTermBlock* blocks;
};

// How far a pair's parameters rest on mixture data.
enum class PairFit {
  kFitted,        // all parameters fitted to mixture data
  kPartlyFitted,  // β_T, γ_T fitted; β_v = γ_v = 1 and F = 0 set, not fitted
  kGammaTOnly,    // only γ_T adjusted; β_T = β_v = γ_v = 1 and F = 0 set
  kEstimated,     // nothing fitted: all four 1, or γ from a combining rule
};

struct BinaryPairTable {
  const char* component_1;  // FluidTable::name of the components
  const char* component_2;
  double beta_T, gamma_T, beta_v, gamma_v;
  double F;
  const DepartureFunctionTable* departure;  // null where F = 0
  const char* citation;
  const char* bibtex_key;
  PairFit fit;
  const char* note;  // how the parameters were found, and any caveat
};

struct BinaryPairList {
  int count;
  const BinaryPairTable* pairs;
};

// A blend of fixed composition, its components in the order of its ASHRAE 34
// designation (R-125/143a/134a for R404A).
struct BlendTable {
  const char* name;  // the ASHRAE 34 designation: "R404A"
  int component_count;
  const FluidTable* const* components;
  const double* mole_fractions;
  const double* mass_fractions;
  const char* composition_source;  // where the composition comes from
  // The blend's lowest temperature where it lies above its components' [K]
  // (0: theirs), and why.
  double lowest_temperature = 0.0;
  const char* lowest_temperature_reason = nullptr;
};

struct BlendList {
  int count;
  const BlendTable* const* blends;
};

}  // namespace refeng

#endif  // REFDLL_FLUIDS_MIXTURE_TABLE_H
