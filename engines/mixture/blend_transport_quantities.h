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
#include "engines/exports/quantity.h"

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

// The viscosity and conductivity of one phase of the state: the single phase,
// a two-phase state's coexisting liquid or vapour at its own composition, or
// the bubble-point liquid or dew-point vapour of the blend's composition.
template <class Num>
BlendTransport::Properties<Num> phase_transport(const Blend& blend, const BlendTransport& transport,
                                                const BlendLocal<Num>& L, TransportPhase phase) {
  Num z[kMaxComponents];
  for (int i = 0; i < blend.size(); ++i) z[i] = Num(blend.composition()[i]);
  const PhaseValues<Num>* values = &L.phase;
  const Num* x = z;
  switch (phase) {
    case TransportPhase::single: break;
    case TransportPhase::liquid: values = &L.liquid, x = L.liquid_x.data(); break;
    case TransportPhase::vapour: values = &L.vapour, x = L.vapour_x.data(); break;
    case TransportPhase::bubble: values = &L.bubble; break;
    case TransportPhase::dew: values = &L.dew; break;
  }
  // The phase's mass density over its molar mass.
  return transport.properties(values->T, values->rho / blend.model().molar_mass(x), x);
}

// A transport quantity of the state, with `of(phase)` the phase_transport of
// a phase (which a caller may keep for the state's other quantities).
template <class Num, class Of>
Num blend_transport_quantity(const Blend& blend, const BlendTransport& transport,
                             const BlendLocal<Num>& L, Quantity q, Of&& of) {
  if (!L.exists) return not_a_number<Num>();
  using P = TransportPhase;
  auto viscosity = [&](P phase) { return of(phase).viscosity; };
  auto conductivity = [&](P phase) { return of(phase).conductivity; };
  auto prandtl = [&](P phase, const PhaseValues<Num>& values) {
    return viscosity(phase) * values.cp / conductivity(phase);
  };
  // Only a pressure with a bubble and a dew point has saturated phases.
  auto saturated = [&](auto&& value) { return L.saturated ? value() : not_a_number<Num>(); };
  const bool two = L.two_phase;
  const PhaseValues<Num>& l = L.liquid;
  const PhaseValues<Num>& g = L.vapour;
  auto mixture_viscosity = [&] {
    if (!two) return viscosity(P::single);
    return 1.0 / (L.quality / viscosity(P::vapour) + (1.0 - L.quality) / viscosity(P::liquid));
  };
  auto mixture_conductivity = [&] {
    if (!two) return conductivity(P::single);
    const Num void_fraction = L.quality / g.rho / lever(L.quality, 1.0 / l.rho, 1.0 / g.rho);
    return lever(void_fraction, conductivity(P::liquid), conductivity(P::vapour));
  };
  const Num rho = two ? 1.0 / lever(L.quality, 1.0 / l.rho, 1.0 / g.rho) : L.phase.rho;
  switch (q) {
    case Quantity::mu: return mixture_viscosity();
    case Quantity::lambda: return mixture_conductivity();
    case Quantity::nu: return mixture_viscosity() / rho;
    case Quantity::Pr: return two ? not_a_number<Num>() : prandtl(P::single, L.phase);
    case Quantity::a:
      return two ? not_a_number<Num>() : conductivity(P::single) / (L.phase.rho * L.phase.cp);
    case Quantity::musl: return saturated([&] { return viscosity(P::bubble); });
    case Quantity::musv: return saturated([&] { return viscosity(P::dew); });
    case Quantity::lambdasl: return saturated([&] { return conductivity(P::bubble); });
    case Quantity::lambdasv: return saturated([&] { return conductivity(P::dew); });
    case Quantity::Prsl: return saturated([&] { return prandtl(P::bubble, L.bubble); });
    case Quantity::Prsv: return saturated([&] { return prandtl(P::dew, L.dew); });
    case Quantity::sigma:
      return saturated([&] {
        Num z[kMaxComponents];
        for (int i = 0; i < blend.size(); ++i) z[i] = Num(blend.composition()[i]);
        return transport.surface_tension(L.bubble.T, z);
      });
    default: return not_a_number<Num>();
  }
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_BLEND_TRANSPORT_QUANTITIES_H
