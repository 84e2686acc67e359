// Viscosity, thermal conductivity and surface tension of a blend's phase at
// (T, ρ, x), by the one-fluid extended corresponding states of Klein, McLinden
// & Laesecke (1997, viscosity) and McLinden, Klein & Perkins (2000, thermal
// conductivity): the phase is one hypothetical fluid, conformal with the
// reference fluid (R134a) at T₀ = T/f_x, ρ₀ = ρ·h_x.
//
//   η = η*_x(T) + F_η·Δη₀(T₀, ψ_η,x·ρ₀),   F_η = f_x^½ h_x^(−2/3) (M_η,x/M₀)^½
//   λ = λ*_x(T) + F_λ·Δλ₀(T₀, ψ_λ,x·ρ₀),   F_λ = f_x^½ h_x^(−2/3) (M₀/M_λ,x)^½
//
// Each component i is mapped onto the reference fluid at the phase's reduced
// state (its own T_i = T·T_c,i/T_r(x), ρ_i = ρ·ρ_c,i/ρ_r(x), that is the phase's
// τ and δ), which gives f_i = T_i/T₀,i and h_i = ρ₀,i/ρ_i; f_x, h_x and the
// two molar masses follow by the van der Waals one-fluid rules, ψ by the mole
// average of the components' ψ(ρ_i). Δη₀ is the reference's viscosity less its
// dilute part, Δλ₀ its residual conductivity; there is no critical
// enhancement. The dilute-gas parts η*_x, λ*_x mix the components' own by the
// rule of Wilke (1950) and, for λ, the Wassiljewa form with the coefficients
// of Mason & Saxena (1958). The surface tension is the mole average of the
// components' at T. engines/README.md compares the model with published blend
// data.
//
// Written once for double and Dual<2> (T, ρ and the mole fractions carrying
// derivatives). Where a component has no conformal state, a correlation is
// outside its physical range, or a value is not positive, the answer is NaN.
// Immutable after construction.
#ifndef REFDLL_ENGINES_MIXTURE_BLEND_TRANSPORT_H
#define REFDLL_ENGINES_MIXTURE_BLEND_TRANSPORT_H

#include <optional>
#include <string>
#include <vector>

#include "engines/core/dual.h"
#include "engines/core/helmholtz.h"
#include "engines/mixture/mixture_model.h"
#include "engines/transport/conformal_state.h"
#include "engines/transport/correlations.h"
#include "fluids/mixture_transport_table.h"

namespace refeng {

class BlendTransport {
 public:
  // The model's components are those of `model`, which must outlive this.
  BlendTransport(const MixtureModel& model, const MixtureTransportTable& parameters);

  // The viscosity [Pa s] and thermal conductivity [W/(m K)] of a phase, from
  // one conformal state.
  template <class Num>
  struct Properties {
    Num viscosity, conductivity;
  };
  // At T [K], molar density rho [mol/m³] and mole fractions x of the phase.
  Properties<double> properties(double T, double rho, const double* x) const;
  Properties<Dual<2>> properties(const Dual<2>& T, const Dual<2>& rho, const Dual<2>* x) const;
  double viscosity(double T, double rho, const double* x) const {
    return properties(T, rho, x).viscosity;
  }
  double conductivity(double T, double rho, const double* x) const {
    return properties(T, rho, x).conductivity;
  }
  double surface_tension(double T, const double* x) const;  // N/m, of a liquid of x
  Dual<2> surface_tension(const Dual<2>& T, const Dual<2>* x) const;

  // The components whose parameters the model's defaults stand in for, and
  // which ones ("R290: psi_eta, psi_lambda"); empty if none.
  const std::string& defaults_used() const { return defaults_used_; }
  const char* citation() const { return citation_; }

 private:
  struct Component {
    const FluidTable* table;
    HelmholtzEnergy eos;
    bool is_reference;
    std::optional<transport::ConformalStarts> starts;  // onto the reference fluid
    transport::LennardJones lennard_jones;             // of its kinetic-theory η₀
    double dilute_factor;
    const ViscosityModel* own_dilute_viscosity;         // null: kinetic theory
    transport::LennardJones own_lennard_jones;          // of that model
    const DiluteConductivity* own_dilute_conductivity;  // null: from η₀ and f_int
    EcsDensityFactor psi_viscosity, psi_conductivity;
    EcsInternalFactor f_int;
    double M, T_c, rho_c, R_mass;  // kg/mol, K, mol/m³, J/(kg K)
  };
  // The phase as one fluid conformal with the reference.
  template <class Num>
  struct Conformal {
    bool found;
    Num T0, rho0;  // the reference's state: T/f_x, ρ·h_x
    Num psi_viscosity, psi_conductivity;
    Num F_viscosity, F_conductivity;
  };
  template <class Num>
  Conformal<Num> conformal(const Num& T, const Num& rho, const Num* x) const;
  // The components' dilute-gas viscosities [Pa s] and conductivities [W/(m K)]
  // at T, and the Wilke factors Σⱼ xⱼ Φᵢⱼ that mix both.
  template <class Num>
  void dilute(const Num& T, const Num* x, Num* eta, Num* lambda, Num* mixing) const;
  template <class Num>
  Properties<Num> properties_of(const Num& T, const Num& rho, const Num* x) const;
  template <class Num>
  Num surface_tension_of(const Num& T, const Num* x) const;

  const MixtureModel& model_;
  const FluidTable& reference_;
  HelmholtzEnergy reference_eos_;
  transport::LennardJones reference_lennard_jones_;
  std::vector<Component> components_;
  std::string defaults_used_;
  const char* citation_;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_BLEND_TRANSPORT_H
