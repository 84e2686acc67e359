// Viscosity, thermal conductivity and surface tension of one fluid, from the
// correlations its table gives. Each answers NaN where the fluid has no model
// or the state lies outside the model's range; the derivative forms carry the
// derivatives of T and ρ.
#ifndef REFDLL_ENGINES_TRANSPORT_TRANSPORT_H
#define REFDLL_ENGINES_TRANSPORT_TRANSPORT_H

#include "engines/core/dual.h"
#include "engines/reference/fluid_model.h"

namespace refeng {

class TransportModel {
 public:
  explicit TransportModel(const FluidModel& model);

  bool has_viscosity() const;
  bool has_conductivity() const;
  bool has_surface_tension() const;

  double viscosity(double T, double rho) const;  // Pa s
  Dual<2> viscosity(const Dual<2>& T, const Dual<2>& rho) const;
  double conductivity(double T, double rho) const;  // W/(m K)
  Dual<2> conductivity(const Dual<2>& T, const Dual<2>& rho) const;
  double surface_tension(double T) const;  // N/m, at saturation
  Dual<2> surface_tension(const Dual<2>& T) const;

 private:
  const FluidModel& model_;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_TRANSPORT_TRANSPORT_H
