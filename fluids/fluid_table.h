// A refrigerant as data: the coefficients of its reference equation of state,
// saturation ancillaries, melting line, surface tension and transport models,
// each beside the citation of its paper. fluids/generate_tables.py writes one
// table per fluid from the fluid's data sheet (fluids/tables/<identifier>.cpp).
//
// Units are SI and molar: T in K, p in Pa, molar density in mol/m³, molar mass
// in kg/mol, R in J/(mol·K), viscosity in Pa·s, conductivity in W/(m·K),
// surface tension in N/m. Arrays that a term, form or part does not use are
// null. A number the sheet does not give is NaN (kNotGiven). Every table lives
// in static storage and is constant-initialised: it can be read from any thread
// at any time, before or after main. The generators write every value beside
// its field's name (/*T0=*/273.15), the names read from these structs' members
// in declaration order.
#ifndef REFDLL_FLUIDS_FLUID_TABLE_H
#define REFDLL_FLUIDS_FLUID_TABLE_H

#include <limits>

namespace refeng {

inline constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

// ---- Equation of state: α(τ, δ) = α⁰ + αʳ with τ = T_reducing/T, δ = ρ/rho_reducing.

enum class IdealTermType {
  kLead,                       // ln δ + a1 + a2·τ
  kLogTau,                     // a·ln τ
  kPower,                      // Σ nᵢ τ^tᵢ
  kPlanckEinstein,             // Σ nᵢ ln(1 − exp(−θᵢ τ))
  kEnthalpyEntropyOffset,      // a1 + a2·τ, the shift to a reference state
  kCp0PolyT,                   // c_p⁰/R = Σ cᵢ T^tᵢ (T in K) integrated from T0
  kCp0Constant,                // c_p⁰/R = c integrated from T0: the kCp0PolyT term of t = 0
  kPlanckEinsteinGeneralized,  // Σ nᵢ ln(cᵢ + dᵢ exp(θᵢ τ))
};

struct IdealTermBlock {
  IdealTermType type;
  double a1, a2;        // kLead, kEnthalpyEntropyOffset
  double a;             // kLogTau
  int count;            // length of the arrays below
  const double* n;      // kPower, kPlanckEinstein, kPlanckEinsteinGeneralized
  const double* t;      // kPower, kCp0PolyT
  const double* theta;  // kPlanckEinstein (Θᵢ/T_reducing), kPlanckEinsteinGeneralized
  const double* c;      // kCp0PolyT, kCp0Constant (one c), kPlanckEinsteinGeneralized
  // kCp0PolyT, kCp0Constant [K]. The term sees the temperature Tc/τ, with the
  // equation's τ: where Tc is not T_reducing, T·Tc/T_reducing.
  double T0, Tc;
  const char* reference;  // kEnthalpyEntropyOffset: the label of the convention ("IIR", ...)
  const double* d;        // kPlanckEinsteinGeneralized
};

enum class ResidualTermType {
  kPower,       // Σ nᵢ δ^dᵢ τ^tᵢ · (lᵢ = 0 ? 1 : exp(−δ^lᵢ))
  kGaussian,    // Σ nᵢ δ^dᵢ τ^tᵢ exp(−ηᵢ(δ−εᵢ)² − βᵢ(τ−γᵢ)²)
  kLemmon2005,  // Σ nᵢ δ^dᵢ τ^tᵢ exp(−[lᵢ > 0: δ^lᵢ] − [mᵢ ≠ 0: τ^mᵢ])
  kGaoB,        // Σ nᵢ δ^dᵢ τ^tᵢ exp(ηᵢ(δ−εᵢ)² + 1/(βᵢ(τ−γᵢ)² + bᵢ))
  kNonAnalytic,  // Σ nᵢ Δ^bᵢ δ ψ (Span & Wagner 1996)
  kGerg2008,  // Σ nᵢ δ^dᵢ τ^tᵢ exp(−ηᵢ(δ−εᵢ)² − βᵢ(δ−γᵢ)) (Kunz & Wagner 2012)
  kExponential,  // Σ nᵢ δ^dᵢ τ^tᵢ exp(−gᵢ δ^lᵢ)
};

struct ResidualTermBlock {
  ResidualTermType type;
  int count;  // length of every array of the block
  const double* n;
  const double* d;
  const double* t;
  const double* l;        // kPower, kLemmon2005, kExponential
  const double* m;        // kLemmon2005
  const double* eta;      // kGaussian, kGaoB, kGerg2008
  const double* epsilon;  // kGaussian, kGaoB, kGerg2008
  const double* beta;     // kGaussian, kGaoB, kNonAnalytic, kGerg2008
  const double* gamma;    // kGaussian, kGaoB, kGerg2008
  const double* b;        // kGaoB, kNonAnalytic
  const double* a;        // kNonAnalytic
  const double* A;        // kNonAnalytic
  const double* B;        // kNonAnalytic
  const double* C;        // kNonAnalytic
  const double* D;        // kNonAnalytic
  const double* g;        // kExponential
};

struct EquationOfStateTable {
  const char* citation;
  const char* bibtex_key;
  const char* ideal_gas_citation;  // the paper of α⁰ where it is another one, else null
  const char* ideal_gas_bibtex_key;
  double R;             // gas constant [J/(mol·K)]
  double M;             // molar mass [kg/mol]
  double T_reducing;    // [K]
  double rho_reducing;  // [mol/m³]
  double T_min, T_max, p_max;
  double T_triple;  // the EOS's triple-point temperature
  double p_triple;  // its saturation pressure at T_min
  double acentric;
  bool pseudo_pure;
  int ideal_count;
  const IdealTermBlock* ideal;
  int residual_count;
  const ResidualTermBlock* residual;
};

// ---- Saturation ancillaries: θ = 1 − T/T_reducing, S = Σ nᵢ θ^tᵢ.

enum class AncillaryForm {
  kExponential,  // y = reducing_value · exp(F·S), F = T_reducing/T or 1
  kLinear,       // y = reducing_value · (1 + S)
};

struct AncillaryTable {
  AncillaryForm form;
  const char* source_type;  // the source's label ("pV", "rhoLnoexp", ...)
  double T_reducing;
  double reducing_value;  // Pa or mol/m³
  bool multiply_by_Tr_over_T;
  int count;
  const double* n;
  const double* t;
  double T_min, T_max;
  double max_abs_error_percent;  // as reported; NaN if not
};

enum class MeltingLineType {
  kSimon,              // p = p0 + a·((T/T0)^c − 1)
  kPolynomialInTr,     // p = p0·(1 + Σ aᵢ((T/T0)^tᵢ − 1))
  kPolynomialInTheta,  // p = p0·(1 + Σ aᵢ(T/T0 − 1)^tᵢ)
};

struct MeltingLinePart {
  double T0, p0;
  double T_min, T_max;
  double a_Pa, c;  // kSimon
  int count;       // kPolynomialIn*: length of a and t
  const double* a;
  const double* t;
};

struct MeltingLineTable {
  const char* citation;
  const char* bibtex_key;
  MeltingLineType type;
  double T_m_as_given;  // copied from the source; not used by the formulas
  int part_count;
  const MeltingLinePart* parts;
};

// σ(T) = Σ aᵢ (1 − T/T_c)^nᵢ for T ≤ T_c.
struct SurfaceTensionTable {
  const char* citation;
  const char* bibtex_key;
  double T_c;
  int count;
  const double* a;  // N/m
  const double* n;
};

// ---- Transport models, as the sheet gives them. A part whose correlation is
// built into the source's program code, not given in its data, is kNotReproduced
// and carries the source's label of that correlation.

struct FluidTable;

// kLaeseckeMuzny2017: η₀ = C·√T / D(T) of carbon dioxide, a[0..6] the seven
// coefficients of D (Laesecke & Muzny 2017, Eq. 4).
enum class DiluteViscosityType {
  kNone,
  kCollisionIntegral,
  kKineticTheory,
  kLaeseckeMuzny2017,
  kNotReproduced,
  kPowersOfT,  // η₀ = Σ aᵢ T^tᵢ [Pa·s], T in K
};
struct DiluteViscosity {
  DiluteViscosityType type;
  const char* source_label;  // kNotReproduced
  double C;                  // kCollisionIntegral, kLaeseckeMuzny2017 [Pa·s]
  int count;
  const double* a;  // kCollisionIntegral, kLaeseckeMuzny2017, kPowersOfT
  const double* t;
  double molar_mass;  // kCollisionIntegral: this block's own [kg/mol]
};

enum class InitialDensityViscosityType { kNone, kRainwaterFriend, kNotReproduced };
struct InitialDensityViscosity {
  InitialDensityViscosityType type;
  const char* source_label;
  int count;
  const double* b;
  const double* t;
};

// The residual viscosity of carbon dioxide scaled by the triple-point liquid
// (Laesecke & Muzny 2017, Eqs. 8-9), with the constants it was fitted with.
struct TripleLiquidScaledViscosity {
  double T_triple;         // [K]
  double rho_liquid_mass;  // [kg/m³], the triple-point liquid's
  double c1, c2, gamma;
  double R;    // [J/(mol K)]
  double M;    // [kg/mol]
  double N_A;  // [1/mol]
};

enum class HigherOrderViscosityType {
  kNone,
  kModifiedBatschinskiHildebrand,
  kLaeseckeMuzny2017,
  kNotReproduced
};
struct HigherOrderViscosity {
  HigherOrderViscosityType type;
  const char* source_label;
  double T_reducing;    // [K]
  double rho_reducing;  // [mol/m³]
  int count;            // a, t1, d1, gamma, l
  const double* a;
  const double* t1;
  const double* d1;
  const double* gamma;
  const double* l;
  int f_count;  // f, t2, d2
  const double* f;
  const double* t2;
  const double* d2;
  int g_count;  // g, h
  const double* g;
  const double* h;
  int p_count;  // p, q
  const double* p;
  const double* q;
  TripleLiquidScaledViscosity triple_liquid;  // kLaeseckeMuzny2017
};

// The residual-entropy scaling model's numbers (Bell & Laesecke 2016).
struct EntropyScalingViscosity {
  double C;
  double c_liq[4];
  double c_vap[4];
  double rhosr_critical;
  double x_crossover;
};

// ψ = Σ aᵢ (ρ/rho_reducing)^tᵢ of an extended-corresponding-states model.
struct EcsDensityFactor {
  int count;
  const double* a;
  const double* t;
  double rho_reducing;  // [mol/m³]
};

// f_int = Σ aᵢ (T/T_reducing)^tᵢ of an extended-corresponding-states conductivity.
struct EcsInternalFactor {
  int count;
  const double* a;
  const double* t;
  double T_reducing;  // [K]
};

enum class ViscosityModelType {
  kSumOfContributions,
  kExtendedCorrespondingStates,
  kEntropyScaling
};
struct ViscosityModel {
  const char* citation;
  const char* bibtex_key;
  ViscosityModelType model;
  double sigma;           // Lennard-Jones σ [m]; NaN where the model gives none
  double epsilon_over_k;  // [K]; NaN where the model gives none
  DiluteViscosity dilute;
  InitialDensityViscosity initial_density;
  HigherOrderViscosity higher_order;
  EntropyScalingViscosity entropy_scaling;  // kEntropyScaling
  const char* reference_fluid_name;         // kExtendedCorrespondingStates: as the sheet names it
  const FluidTable* reference_fluid;        // ... and its table
  EcsDensityFactor psi;                     // kExtendedCorrespondingStates
  double dilute_factor;                     // kExtendedCorrespondingStates: on η₀ (1: none)
};

enum class DiluteConductivityType {
  kNone,
  kRatioOfPolynomials,
  kNotReproduced,
  // λ₀ = A₀·η₀/(1 µPa·s) + Σ_{i≥1} Aᵢ τ^nᵢ, τ = T_reducing of the EOS/T, with η₀
  // the fluid's own dilute-gas viscosity (Lemmon & Jacobsen 2004).
  kDiluteViscosityAndPolynomial,
};
struct DiluteConductivity {
  DiluteConductivityType type;
  const char* source_label;
  double T_reducing;
  int A_count;
  const double* A;
  const double* n;  // the exponents of A
  int B_count;
  const double* B;
  const double* m;
};

enum class ResidualConductivityType {
  kNone,
  kPolynomial,
  kNotReproduced,
  // λ_r = Σ Bᵢ τ^tᵢ δ^dᵢ exp(−γᵢ δ^lᵢ) with the EOS's reducing τ and molar δ
  // (Lemmon & Jacobsen 2004); T_reducing and rho_reducing are not used.
  kPolynomialAndExponential,
};
struct ResidualConductivity {
  ResidualConductivityType type;
  const char* source_label;
  double T_reducing;
  double rho_reducing;  // mass density [kg/m³]
  int count;
  const double* B;
  const double* t;
  const double* d;
  const double* gamma;  // kPolynomialAndExponential
  const double* l;      // kPolynomialAndExponential
};

enum class CriticalConductivityType { kNone, kSimplifiedOlchowySengers, kNotReproduced };
// The fields the sheet leaves out are NaN: the model's defaults apply.
struct CriticalConductivity {
  CriticalConductivityType type;
  const char* source_label;
  double qD;     // [1/m]
  double zeta0;  // [m]
  double GAMMA;
  double gamma;
  double R0;
  double nu;
  double T_ref;  // [K]
};

enum class ConductivityModelType { kSumOfContributions, kExtendedCorrespondingStates };
struct ConductivityModel {
  const char* citation;
  const char* bibtex_key;
  ConductivityModelType model;
  DiluteConductivity dilute;
  ResidualConductivity residual;
  CriticalConductivity critical;
  const char* reference_fluid_name;  // kExtendedCorrespondingStates
  const FluidTable* reference_fluid;
  EcsDensityFactor psi;
  EcsInternalFactor f_int;
  double q_D_as_given;  // [1/m]; NaN if not given
};

struct TransportTable {
  const ViscosityModel* viscosity;  // the default model; null: none
  int viscosity_alternative_count;
  const ViscosityModel* viscosity_alternatives;
  const ConductivityModel* conductivity;  // null: none
};

// ---- The fluid.

struct CriticalPointTable {
  double T, p, rho;  // K, Pa, mol/m³: the values listed with the EOS
};

struct FluidTable {
  const char* name;
  const char* const* aliases;  // null-terminated
  const char* cas;
  EquationOfStateTable eos;
  int eos_alternative_count;
  const EquationOfStateTable* eos_alternatives;
  CriticalPointTable critical;
  AncillaryTable p_sat;
  AncillaryTable rho_liquid;
  AncillaryTable rho_vapour;
  const MeltingLineTable* melting_line;        // null: none
  const SurfaceTensionTable* surface_tension;  // null: none
  TransportTable transport;
  const char* reference_state_note;
  // The reference state of h and s in one line ("IIR (h = 200 kJ/kg, ...)").
  const char* reference_state;
  // A pseudo-pure fluid (eos.pseudo_pure): the mixture's bubble- and dew-point
  // pressures, where p_sat has no terms; null for a pure fluid.
  const AncillaryTable* bubble_line;
  const AncillaryTable* dew_line;
};

}  // namespace refeng

#endif  // REFDLL_FLUIDS_FLUID_TABLE_H
