// The transport quantities of a blend's state, by the rules of the pure
// fluids (engines/README.md): a single phase by the blend transport model at
// its own composition; a two-phase state by the homogeneous model over its
// coexisting phases, each at its own composition and density, the viscosity
// by McAdams, Woods & Heroman (1942), 1/μ = x/μ″ + (1 − x)/μ′, the
// conductivity weighted by the homogeneous void fraction; Pr and a in one
// phase only. The saturated quantities (musl … Prsv) are those of the
// bubble-point liquid and the dew-point vapour at the state's pressure, both
// of the blend's composition, and σ that of the bubble-point liquid.
#ifndef REFDLL_ENGINES_MIXTURE_BLEND_TRANSPORT_QUANTITIES_H
#define REFDLL_ENGINES_MIXTURE_BLEND_TRANSPORT_QUANTITIES_H

#include "engines/mixture/blend.h"
#include "engines/mixture/blend_evaluation.h"
#include "engines/mixture/blend_transport.h"
#include "engines/reference/quantity.h"

namespace refeng {

inline bool is_transport_quantity(Quantity q) {
  switch (q) {
    case Quantity::mu:
    case Quantity::lambda:
    case Quantity::Pr:
    case Quantity::nu:
    case Quantity::a:
    case Quantity::musl:
    case Quantity::musv:
    case Quantity::lambdasl:
    case Quantity::lambdasv:
    case Quantity::Prsl:
    case Quantity::Prsv:
    case Quantity::sigma: return true;
    default: return false;
  }
}

template <class Num>
Num blend_transport_quantity(const Blend& blend, const BlendTransport& transport,
                             const BlendLocal<Num>& L, Quantity q) {
  if (!L.exists) return not_a_number<Num>();
  const MixtureModel& model = blend.model();
  Num z[kMaxComponents];
  for (int i = 0; i < blend.size(); ++i) z[i] = Num(blend.composition()[i]);
  // A phase of mole fractions x: its mass density over its molar mass.
  auto viscosity = [&](const PhaseValues<Num>& phase, const Num* x) {
    return transport.viscosity(phase.T, phase.rho / model.molar_mass(x), x);
  };
  auto conductivity = [&](const PhaseValues<Num>& phase, const Num* x) {
    return transport.conductivity(phase.T, phase.rho / model.molar_mass(x), x);
  };
  auto prandtl = [&](const PhaseValues<Num>& phase) {
    return viscosity(phase, z) * phase.cp / conductivity(phase, z);
  };
  auto saturated = [&](const Num& value) { return L.saturated ? value : not_a_number<Num>(); };
  const bool two = L.two_phase;
  const PhaseValues<Num>& l = L.liquid;
  const PhaseValues<Num>& g = L.vapour;
  const Num* x_liquid = L.liquid_x.data();
  const Num* x_vapour = L.vapour_x.data();
  auto mixture_viscosity = [&] {
    if (!two) return viscosity(L.phase, z);
    return 1.0 / (L.quality / viscosity(g, x_vapour) + (1.0 - L.quality) / viscosity(l, x_liquid));
  };
  auto mixture_conductivity = [&] {
    if (!two) return conductivity(L.phase, z);
    const Num void_fraction = L.quality / g.rho / lever(L.quality, 1.0 / l.rho, 1.0 / g.rho);
    return lever(void_fraction, conductivity(l, x_liquid), conductivity(g, x_vapour));
  };
  const Num rho = two ? 1.0 / lever(L.quality, 1.0 / l.rho, 1.0 / g.rho) : L.phase.rho;
  switch (q) {
    case Quantity::mu: return mixture_viscosity();
    case Quantity::lambda: return mixture_conductivity();
    case Quantity::nu: return mixture_viscosity() / rho;
    case Quantity::Pr: return two ? not_a_number<Num>() : prandtl(L.phase);
    case Quantity::a:
      return two ? not_a_number<Num>() : conductivity(L.phase, z) / (L.phase.rho * L.phase.cp);
    case Quantity::musl: return saturated(viscosity(L.bubble, z));
    case Quantity::musv: return saturated(viscosity(L.dew, z));
    case Quantity::lambdasl: return saturated(conductivity(L.bubble, z));
    case Quantity::lambdasv: return saturated(conductivity(L.dew, z));
    case Quantity::Prsl: return saturated(prandtl(L.bubble));
    case Quantity::Prsv: return saturated(prandtl(L.dew));
    case Quantity::sigma: return saturated(transport.surface_tension(L.bubble.T, z));
    default: return not_a_number<Num>();
  }
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_BLEND_TRANSPORT_QUANTITIES_H
