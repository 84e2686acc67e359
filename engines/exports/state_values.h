// The quantities that follow from a state's phases, written once for every
// engine: a single phase's own properties, a two-phase state's by the lever
// rule in the vapour mass fraction over its coexisting phases, the quality and
// the saturated phases' properties from the saturated liquid and vapour at the
// state's pressure, and the transport quantities by the homogeneous model.
//
// The formulas are templates over the number type: on `double` they give the
// values, on `Dual<N>` (phases that carry their derivatives with respect to
// the state's inputs) the exact derivatives. An engine fills a StateValues
// from its state and answers here every quantity but those its own model
// decides (a two-phase state's heat capacities and sound speed, the
// derivative quantities).
#ifndef REFDLL_ENGINES_EXPORTS_STATE_VALUES_H
#define REFDLL_ENGINES_EXPORTS_STATE_VALUES_H

#include "engines/core/phase_values.h"
#include "engines/exports/quantity.h"

namespace refeng {

// A state's inputs, as numbers of type Num: a single phase, or the coexisting
// phases with the quality; and the saturated liquid and vapour at the state's
// pressure where it has them (`saturated`). A pure fluid's coexisting phases
// are its saturated ones; a blend's coexisting phases have compositions of
// their own, its saturated phases (the bubble-point liquid and the dew-point
// vapour) the overall one.
template <class Num>
struct StateValues {
  bool exists = false;
  bool two_phase = false;
  bool saturated = false;
  // T is the state's temperature; Ts, where `saturated`, that of the
  // saturated phase on the state's side of the dome (a two-phase state's own).
  Num p{}, quality{}, T{}, Ts{};
  PhaseValues<Num> phase;                               // a single phase
  PhaseValues<Num> liquid, vapour;                      // of a two-phase state
  PhaseValues<Num> saturated_liquid, saturated_vapour;  // where `saturated`
};

// Where a state's derivatives begin: its flags, and its pressure as the first
// of the N variables.
template <int N>
void begin_derivatives(const StateValues<double>& values, StateValues<Dual<N>>& D) {
  D.exists = values.exists;
  D.two_phase = values.two_phase;
  D.saturated = values.saturated;
  D.p = Dual<N>::variable(values.p, 0);
}

// The phases of a state that a property may be of.
enum class StatePhase { single, liquid, vapour, saturated_liquid, saturated_vapour };
inline constexpr int kStatePhases = 5;

template <class Num>
const PhaseValues<Num>& phase_of(const StateValues<Num>& state, StatePhase phase) {
  switch (phase) {
    case StatePhase::liquid: return state.liquid;
    case StatePhase::vapour: return state.vapour;
    case StatePhase::saturated_liquid: return state.saturated_liquid;
    case StatePhase::saturated_vapour: return state.saturated_vapour;
    case StatePhase::single: break;
  }
  return state.phase;
}

// The density of the state: a two-phase state's from the lever rule in v.
template <class Num>
Num state_density(const StateValues<Num>& state) {
  return state.two_phase
             ? 1.0 / lever(state.quality, 1.0 / state.liquid.rho, 1.0 / state.vapour.rho)
             : state.phase.rho;
}

// The quantities of the state that follow from its phases into `out`; false
// for the transport quantities (transport_quantity) and those an engine
// decides itself. A two-phase state's Cp, CpCv, Cv, c and n_is are NaN here.
template <class Num>
bool phase_quantity(const StateValues<Num>& state, Quantity q, Num& out) {
  if (!state.exists) {
    out = not_a_number<Num>();
    return true;
  }
  const bool two = state.two_phase;
  const PhaseValues<Num>& phase = state.phase;
  const PhaseValues<Num>& liquid = state.liquid;
  const PhaseValues<Num>& vapour = state.vapour;
  const PhaseValues<Num>& sl = state.saturated_liquid;
  const PhaseValues<Num>& sv = state.saturated_vapour;
  auto saturated = [&](const Num& value) { return state.saturated ? value : not_a_number<Num>(); };
  auto single = [&](const Num& value) { return two ? not_a_number<Num>() : value; };
  Num saturated_value;
  if (saturated_phase_quantity(q, sl, sv, saturated_value)) {
    out = saturated(saturated_value);
    return true;
  }
  switch (q) {
    case Quantity::T: out = state.T; return true;
    case Quantity::p: out = state.p; return true;
    // x = (h − h′) / (h″ − h′) at the state's pressure.
    case Quantity::x:
      out = two ? state.quality : saturated((phase.h - sl.h) / (sv.h - sl.h));
      return true;
    case Quantity::h: out = two ? lever(state.quality, liquid.h, vapour.h) : phase.h; return true;
    case Quantity::s: out = two ? lever(state.quality, liquid.s, vapour.s) : phase.s; return true;
    case Quantity::u: out = two ? lever(state.quality, liquid.u, vapour.u) : phase.u; return true;
    case Quantity::rho: out = state_density(state); return true;
    case Quantity::v: out = 1.0 / state_density(state); return true;
    // Ts: the temperature at which the state's pressure and quality (held in
    // [0, 1]) are in equilibrium; a liquid's bubble point, a vapour's dew point.
    case Quantity::Ts: out = two ? state.T : saturated(state.Ts); return true;
    case Quantity::dTsh: out = two ? Num(0.0) : saturated(state.T - state.Ts); return true;
    case Quantity::dTglide: out = saturated(sv.T - sl.T); return true;
    case Quantity::Cp: out = single(phase.cp); return true;
    case Quantity::CpCv: out = single(phase.cp / phase.cv); return true;
    case Quantity::Cv: out = single(phase.cv); return true;
    case Quantity::c: out = single(phase.w); return true;
    case Quantity::n_is: out = single(phase.rho * phase.w * phase.w / phase.p); return true;
    case Quantity::cliq:
      // The liquid present: the state itself below the dome, else the coexisting liquid.
      if (two) {
        out = liquid.cp;
      } else {
        out =
            state.saturated && value_of(phase.h) < value_of(sl.h) ? phase.cp : not_a_number<Num>();
      }
      return true;
    default: return false;
  }
}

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

// A transport quantity of the state, from `viscosity(phase)` and
// `conductivity(phase)` of its phases (StatePhase) and `surface_tension()` at
// its saturation. A two-phase state by the homogeneous model: the viscosity by
// McAdams, Woods & Heroman (1942), 1/μ = x/μ″ + (1 − x)/μ′, the conductivity
// weighted by the homogeneous void fraction ε = x v″ / v; Pr and a in one
// phase only (they need Cp, which two phases do not have as one fluid's).
template <class Num, class Viscosity, class Conductivity, class SurfaceTension>
Num transport_quantity(const StateValues<Num>& state, Quantity q, Viscosity&& viscosity,
                       Conductivity&& conductivity, SurfaceTension&& surface_tension) {
  if (!state.exists) return not_a_number<Num>();
  using Phase = StatePhase;
  const bool two = state.two_phase;
  const PhaseValues<Num>& liquid = state.liquid;
  const PhaseValues<Num>& vapour = state.vapour;
  auto prandtl = [&](Phase phase) {
    return viscosity(phase) * phase_of(state, phase).cp / conductivity(phase);
  };
  // Only a state with saturated phases at its pressure has these.
  auto saturated = [&](auto&& value) { return state.saturated ? value() : not_a_number<Num>(); };
  auto mixture_viscosity = [&] {
    if (!two) return viscosity(Phase::single);
    return 1.0 / (state.quality / viscosity(Phase::vapour) +
                  (1.0 - state.quality) / viscosity(Phase::liquid));
  };
  auto mixture_conductivity = [&] {
    if (!two) return conductivity(Phase::single);
    const Num void_fraction =
        state.quality / vapour.rho / lever(state.quality, 1.0 / liquid.rho, 1.0 / vapour.rho);
    return lever(void_fraction, conductivity(Phase::liquid), conductivity(Phase::vapour));
  };
  switch (q) {
    case Quantity::mu: return mixture_viscosity();
    case Quantity::lambda: return mixture_conductivity();
    case Quantity::nu: return mixture_viscosity() / state_density(state);
    case Quantity::Pr: return two ? not_a_number<Num>() : prandtl(Phase::single);
    case Quantity::a:
      return two ? not_a_number<Num>()
                 : conductivity(Phase::single) / (state.phase.rho * state.phase.cp);
    case Quantity::musl: return saturated([&] { return viscosity(Phase::saturated_liquid); });
    case Quantity::musv: return saturated([&] { return viscosity(Phase::saturated_vapour); });
    case Quantity::lambdasl:
      return saturated([&] { return conductivity(Phase::saturated_liquid); });
    case Quantity::lambdasv:
      return saturated([&] { return conductivity(Phase::saturated_vapour); });
    case Quantity::Prsl: return saturated([&] { return prandtl(Phase::saturated_liquid); });
    case Quantity::Prsv: return saturated([&] { return prandtl(Phase::saturated_vapour); });
    case Quantity::sigma: return saturated([&] { return surface_tension(); });
    default: return not_a_number<Num>();
  }
}

// A quantity of the state from its phases, with the transport quantities by
// `transport_quantity`; NaN for those an engine decides itself.
template <class Num, class Viscosity, class Conductivity, class SurfaceTension>
Num state_quantity(const StateValues<Num>& state, Quantity q, Viscosity&& viscosity,
                   Conductivity&& conductivity, SurfaceTension&& surface_tension) {
  if (is_transport_quantity(q)) {
    return transport_quantity(state, q, viscosity, conductivity, surface_tension);
  }
  Num out;
  return phase_quantity(state, q, out) ? out : not_a_number<Num>();
}

// (∂h/∂x)_p and (∂h/∂p)_x's derivatives of a single phase, where
// h = h′ + x (h″ − h′) at (p, x): (hx)_x = 0, (hx)_p = (hp)_x = (h″ − h′)_p,
// with index 0 the pressure and 1 the quality; NaN for other pairs.
template <int N>
double enthalpy_slope_derivative(const StateValues<Dual<N>>& D, Quantity q, bool by_pressure,
                                 bool by_quality) {
  const double dhlv_dp = (D.saturated_vapour.h - D.saturated_liquid.h).d[0];
  if (q == Quantity::hx) return by_quality ? 0.0 : by_pressure ? dhlv_dp : not_a_number<double>();
  return by_quality ? dhlv_dp : not_a_number<double>();
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_EXPORTS_STATE_VALUES_H
