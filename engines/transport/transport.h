// Viscosity, thermal conductivity and surface tension of one fluid, from the
// correlations its table gives (engines/transport/README.md says which, per
// fluid). Each answers NaN where the fluid has no model of the property, where
// a model's part is not given in the table, or outside the equation of state's
// temperature range; the derivative forms carry the derivatives of T and ρ.
// Immutable after construction.
#ifndef REFDLL_ENGINES_TRANSPORT_TRANSPORT_H
#define REFDLL_ENGINES_TRANSPORT_TRANSPORT_H

#include <optional>

#include "engines/core/dual.h"
#include "engines/core/helmholtz.h"
#include "engines/transport/conformal_state.h"
#include "engines/transport/correlations.h"
#include "fluids/fluid_table.h"

namespace refeng {

// The conductivity as its background and its critical enhancement [W/(m K)].
struct ConductivityParts {
  double background, critical;
};

class TransportModel {
 public:
  // The viscosity model is the first of the table's, in its order (the default,
  // then the alternatives), whose parts the table gives in full. `eos` is the
  // fluid's equation of state; it must outlive the model.
  TransportModel(const FluidTable& fluid, const HelmholtzEnergy& eos);
  // The same with one of the table's viscosity models chosen (null: none).
  TransportModel(const FluidTable& fluid, const HelmholtzEnergy& eos,
                 const ViscosityModel* viscosity);

  bool has_viscosity() const { return viscosity_ != nullptr; }
  bool has_conductivity() const { return conductivity_ != nullptr; }
  bool has_surface_tension() const { return surface_tension_ != nullptr; }
  const ViscosityModel* viscosity_model() const { return viscosity_; }
  const ConductivityModel* conductivity_model() const { return conductivity_; }

  // At T [K] and mass density rho [kg/m³].
  double viscosity(double T, double rho) const;  // Pa s
  Dual<2> viscosity(const Dual<2>& T, const Dual<2>& rho) const;
  double conductivity(double T, double rho) const;  // W/(m K)
  Dual<2> conductivity(const Dual<2>& T, const Dual<2>& rho) const;
  ConductivityParts conductivity_parts(double T, double rho) const;
  double surface_tension(double T) const;  // N/m, at saturation
  Dual<2> surface_tension(const Dual<2>& T) const;

 private:
  // The reference fluid of an extended-corresponding-states model.
  struct Reference {
    const FluidTable* fluid;
    HelmholtzEnergy eos;
    transport::LennardJones lennard_jones;  // of its viscosity model
    transport::ConformalStarts starts;
  };
  enum class CriticalTerm { none, olchowy_sengers, ammonia };
  template <class Num>
  struct Point;
  template <class Num>
  struct Parts {
    Num background, critical;
  };

  template <class Num>
  Point<Num> point(const Num& T, const Num& rho_mass, int order) const;
  template <class Num>
  bool conformal(const Reference& reference, const Point<Num>& at, Num& T0, Num& rho0) const;
  template <class Num>
  Num viscosity_at(const Point<Num>& at) const;
  template <class Num>
  Parts<Num> conductivity_at(const Point<Num>& at) const;
  template <class Num>
  Num dilute_conductivity_of(const Point<Num>& at) const;
  template <class Num>
  static Num residual_conductivity_of(const FluidTable& table, const ResidualConductivity& r,
                                      const Num& T, const Num& rho);
  template <class Num>
  Num viscosity_of(const Num& T, const Num& rho_mass) const;
  template <class Num>
  Parts<Num> conductivity_of(const Num& T, const Num& rho_mass) const;
  template <class Num>
  Num surface_tension_of(const Num& T) const;
  bool in_range(double T, double rho_mass) const;

  const FluidTable& fluid_;
  const HelmholtzEnergy& eos_;
  const ViscosityModel* viscosity_;
  const ConductivityModel* conductivity_;
  const SurfaceTensionTable* surface_tension_;
  transport::LennardJones viscosity_lennard_jones_{};
  transport::LennardJones conductivity_lennard_jones_{};  // of an ECS conductivity's η₀
  CriticalTerm critical_term_ = CriticalTerm::none;
  transport::OlchowySengers olchowy_sengers_{};
  std::optional<Reference> viscosity_reference_, conductivity_reference_;
  double molar_mass_, gas_constant_;  // kg/mol, J/(mol K)
  double T_min_, T_max_;
  double T_critical_;  // the highest critical temperature the table lists
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_TRANSPORT_TRANSPORT_H
