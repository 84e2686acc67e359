#pragma once
#include "engines/core/helmholtz.h"
#include "fluids/fluid_table.h"
namespace refeng {
struct SaturationPoint { double T, p, rho_liquid, rho_vapour; };
struct CriticalPoint { double T, p, rho; };
class SaturationCurve {
 public:
  SaturationCurve(const HelmholtzEnergy& eos, const FluidTable& fluid);
  double T_min() const;
  const CriticalPoint& critical() const;
  bool at_T(double T, SaturationPoint& out) const;
  bool at_p(double p, SaturationPoint& out) const;
  bool solve(double T, SaturationPoint& out) const;
};
}
