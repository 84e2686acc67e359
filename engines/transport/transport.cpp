#include "engines/transport/transport.h"

#include "engines/reference/root_finding.h"

namespace refeng {

// Not modelled yet: every property answers NaN.
TransportModel::TransportModel(const FluidModel& model) : model_(model) {}
bool TransportModel::has_viscosity() const { return false; }
bool TransportModel::has_conductivity() const { return false; }
bool TransportModel::has_surface_tension() const { return false; }
double TransportModel::viscosity(double, double) const { return kNaN; }
Dual<2> TransportModel::viscosity(const Dual<2>&, const Dual<2>&) const {
  return Dual<2>::undefined();
}
double TransportModel::conductivity(double, double) const { return kNaN; }
Dual<2> TransportModel::conductivity(const Dual<2>&, const Dual<2>&) const {
  return Dual<2>::undefined();
}
double TransportModel::surface_tension(double) const { return kNaN; }
Dual<2> TransportModel::surface_tension(const Dual<2>&) const { return Dual<2>::undefined(); }

}  // namespace refeng
