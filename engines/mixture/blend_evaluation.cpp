#include "engines/mixture/blend_evaluation.h"

#include <algorithm>
#include <cmath>

#include "engines/core/root_finding.h"

namespace refeng {
namespace {

using Unknowns = TwoPhaseUnknowns;

// The two phases of an equilibrium as numbers that carry derivatives along K
// directions of its unknowns (dX/dv for K chosen variables v).
template <int K>
struct PhasesAlong {
  Dual<K> T, quality;
  PhaseValues<Dual<K>> liquid, vapour;
  Composition<Dual<K>> x, y;
};

template <int K>
PhasesAlong<K> phases_along(const Blend& blend, const Unknowns& X,
                            const Unknowns (&directions)[K]) {
  const int n = blend.size();
  Dual<K> u[kMaxUnknowns];
  for (int k = 0; k < n + 4; ++k) {
    u[k] = Dual<K>(X[k]);
    for (int j = 0; j < K; ++j) u[k].d[j] = directions[j][k];
  }
  PhasesAlong<K> out;
  out.T = exp(u[Unknowns::kLnT]);
  const Dual<K>& beta = u[Unknowns::kBeta];
  Dual<K> x[kMaxComponents], y[kMaxComponents];
  for (int i = 0; i < n; ++i) {
    const Dual<K> K_i = exp(u[Unknowns::kLnK + i]);
    x[i] = blend.composition()[i] / (1.0 + beta * (K_i - 1.0));
    y[i] = K_i * x[i];
  }
  out.liquid = blend.phase(out.T, exp(u[Unknowns::kLnRhoLiquid]), x, 3);
  out.vapour = blend.phase(out.T, exp(u[Unknowns::kLnRhoVapour]), y, 3);
  for (int i = 0; i < n; ++i) {
    out.x[i] = x[i];
    out.y[i] = y[i];
  }
  out.quality = beta * blend.model().molar_mass(y) / blend.molar_mass();
  return out;
}

// The directions of the unknowns for derivatives with respect to (p, v)
// from their sensitivities to (ln p, v).
void by_pressure_and(const Unknowns (&sensitivities)[2], double p, int unknowns,
                     Unknowns (&directions)[2]) {
  for (int k = 0; k < unknowns; ++k) {
    directions[0][k] = sensitivities[0][k] / p;
    directions[1][k] = sensitivities[1][k];
  }
}

// Whether a single phase lies on the liquid side of the dome: its enthalpy
// nearer the bubble point's than the dew point's, which a state at its bubble
// point keeps through the roundings that put it a hair above h'.
bool liquid_side(const BlendLocal<double>& L) {
  return L.phase.h < 0.5 * (L.saturated_liquid.h + L.saturated_vapour.h);
}

// The viscosity and conductivity of one phase of the state: the single phase,
// a two-phase state's coexisting liquid or vapour at its own composition, or
// the bubble-point liquid or dew-point vapour of the blend's composition.
template <class Num>
BlendTransport::Properties<Num> phase_transport(const Blend& blend, const BlendTransport& transport,
                                                const BlendLocal<Num>& L, StatePhase phase) {
  Num z[kMaxComponents];
  for (int i = 0; i < blend.size(); ++i) z[i] = Num(blend.composition()[i]);
  const Num* x = phase == StatePhase::liquid   ? L.liquid_x.data()
                 : phase == StatePhase::vapour ? L.vapour_x.data()
                                               : z;
  const PhaseValues<Num>& values = phase_of(L, phase);
  // The phase's mass density over its molar mass.
  return transport.properties(values.T, values.rho / blend.model().molar_mass(x), x);
}

// A transport quantity of the state, with `of(phase)` the phase_transport of
// a phase (which a caller may keep for the state's other quantities); σ is
// that of the bubble-point liquid.
template <class Num, class Of>
Num blend_transport_quantity(const Blend& blend, const BlendTransport& transport,
                             const BlendLocal<Num>& L, Quantity q, Of&& of) {
  auto viscosity = [&](StatePhase phase) { return of(phase).viscosity; };
  auto conductivity = [&](StatePhase phase) { return of(phase).conductivity; };
  auto surface_tension = [&] {
    Num z[kMaxComponents];
    for (int i = 0; i < blend.size(); ++i) z[i] = Num(blend.composition()[i]);
    return transport.surface_tension(L.saturated_liquid.T, z);
  };
  return transport_quantity(L, q, viscosity, conductivity, surface_tension);
}

// Every quantity but the transport quantities, the derivative quantities and
// the two-phase heat capacities and sound speed, which the evaluation adds
// from the derivative forms.
template <class Num>
Num compute(const BlendLocal<Num>& L, Quantity q) {
  Num out;
  return phase_quantity(L, q, out) ? out : not_a_number<Num>();
}

}  // namespace

BlendEvaluation::BlendEvaluation(const Blend& blend, const BlendState& state,
                                 const BlendTransport* transport)
    : blend_(blend), transport_(transport), state_(state) {
  BlendLocal<double>& L = values_;
  L.exists = state.exists;
  if (!state.exists) return;
  L.two_phase = state.two_phase;
  L.p = state.p;
  L.T = state.T;
  if (state.two_phase) {
    L.quality = state.quality;
    L.Ts = state.T;
    L.liquid = blend.liquid(state.X);
    L.vapour = blend.vapour(state.X);
    const TwoPhaseState phases = blend.equilibrium().state(state.X, false);
    L.liquid_x = phases.x;
    L.vapour_x = phases.y;
  } else {
    L.phase = blend.phase_of(state);
  }
  // A phase with Cp <= 0 or no speed of sound is not a stable fluid: a flash
  // that ends on one has not found the state asked for.
  auto stable = [](const PhaseValues<double>& f) { return f.cp > 0.0 && !std::isnan(f.w); };
  // Near the critical point a split can come out with its phases' roles
  // swapped, the "liquid" the lighter one: its quality is then that of the
  // other phase, not the state asked for.
  if (state.two_phase ? !(stable(L.liquid) && stable(L.vapour) && L.liquid.rho > L.vapour.rho)
                      : !stable(L.phase)) {
    L.exists = false;
  }
}

const BlendLocal<double>& BlendEvaluation::values(bool with_saturation) {
  BlendLocal<double>& L = values_;
  if (with_saturation && !have_saturation_ && L.exists) {
    have_saturation_ = true;
    // No bubble point lies at or above the critical pressure: there the
    // envelope's points at the pressure are both dew points, no saturated
    // liquid and vapour.
    L.saturated = L.p < blend_.critical().p &&
                  blend_.saturation_at_p(Curve::bubble, L.p, bubble_) &&
                  blend_.saturation_at_p(Curve::dew, L.p, dew_);
    if (L.saturated) {
      L.saturated_liquid = blend_.liquid(bubble_);
      L.saturated_vapour = blend_.vapour(dew_);
      // A rounding from the critical point's pressure the saturated phases
      // coincide: h″ − h′ vanishes and gives no quality.
      L.saturated = L.saturated_vapour.h > L.saturated_liquid.h;
    }
    if (L.saturated) {
      if (!L.two_phase) {
        // A saturation temperature a rounding beyond the range, as the bubble
        // point of a liquid at T_min comes out, is the range's end.
        const double Ts = liquid_side(L) ? L.saturated_liquid.T : L.saturated_vapour.T;
        const double end = std::clamp(Ts, blend_.T_min(), blend_.T_max());
        L.Ts = std::fabs(Ts - end) <= 1e-9 * end ? end : Ts;
      }
    }
    // One phase between the bubble and the dew temperature is inside the
    // dome, not the stable state; one colder than the bubble point with more
    // enthalpy than the bubble-point liquid (or the converse) contradicts its
    // saturation, a point of the other branch found near the critical point.
    const double margin = 1e-9 * L.T;
    if (L.saturated && !L.two_phase &&
        ((L.T > L.saturated_liquid.T + margin && L.T < L.saturated_vapour.T - margin) ||
         (L.T < L.saturated_liquid.T - margin && L.phase.h > L.saturated_liquid.h) ||
         (L.T > L.saturated_vapour.T + margin && L.phase.h < L.saturated_vapour.h))) {
      L.exists = false;
    }
  }
  return L;
}

const BlendLocal<Dual<2>>& BlendEvaluation::with_derivatives(Inputs inputs) {
  std::optional<BlendLocal<Dual<2>>>& built = derivatives_[static_cast<int>(inputs)];
  if (built) return *built;
  BlendLocal<Dual<2>>& D = built.emplace();
  const BlendLocal<double>& L = values(true);
  begin_derivatives(L, D);
  if (!L.exists) return D;
  const int unknowns = blend_.size() + 4;
  const PhaseEquilibrium& equilibrium = blend_.equilibrium();
  if (L.saturated) {
    // Along the bubble and dew curves: the sensitivities of their points to ln p.
    for (Curve curve : {Curve::bubble, Curve::dew}) {
      const bool bubble = curve == Curve::bubble;
      const Unknowns& X = bubble ? bubble_ : dew_;
      Unknowns sensitivities[2], directions[2]{};
      if (!equilibrium.sensitivities(X, Constraint::vapour_fraction(bubble ? 0.0 : 1.0),
                                     Constraint::pressure(L.p), sensitivities)) {
        D.exists = false;
        return D;
      }
      for (int k = 0; k < unknowns; ++k) directions[0][k] = sensitivities[1][k] / L.p;
      const PhasesAlong<2> along = phases_along(blend_, X, directions);
      (bubble ? D.saturated_liquid : D.saturated_vapour) = bubble ? along.liquid : along.vapour;
    }
  }
  const bool by_quality = inputs == Inputs::pressure_quality;
  // Beyond the dome x needs the bubble and dew points at p; two phases
  // carry their own (at the range's lowest pressures the state's p may have
  // no bubble point within the range).
  if (by_quality && !L.saturated && !L.two_phase) {
    D.exists = false;
    return D;
  }
  if (L.two_phase) {
    // The equilibrium's sensitivities to (ln p, x) or (ln p, h).
    const double h = lever(L.quality, L.liquid.h, L.vapour.h);
    Unknowns sensitivities[2], directions[2];
    if (!equilibrium.sensitivities(
            state_.X, Constraint::pressure(L.p),
            by_quality ? Constraint::quality(L.quality) : Constraint::enthalpy_of(h),
            sensitivities)) {
      D.exists = false;
      return D;
    }
    by_pressure_and(sensitivities, L.p, unknowns, directions);
    const PhasesAlong<2> along = phases_along(blend_, state_.X, directions);
    D.T = D.Ts = along.T;
    D.quality = along.quality;
    D.liquid = along.liquid;
    D.vapour = along.vapour;
    D.liquid_x = along.x;
    D.vapour_x = along.y;
    return D;
  }
  // One phase: T and ρ from p and h, with h = h′ + x (h″ − h′) at (p, x).
  Dual<2> h;
  if (by_quality) {
    D.quality = Dual<2>::variable(compute(L, Quantity::x), 1);
    h = lever(D.quality, D.saturated_liquid.h, D.saturated_vapour.h);
  } else {
    h = Dual<2>::variable(L.phase.h, 1);
  }
  Dual<2> T, rho_mass;
  from_pressure_and_enthalpy(L.phase, D.p, h, T, rho_mass);
  Dual<2> z[kMaxComponents];
  for (int i = 0; i < blend_.size(); ++i) z[i] = Dual<2>(blend_.composition()[i]);
  D.phase = blend_.phase(T, rho_mass / blend_.molar_mass(), z, 3);
  D.T = D.phase.T;
  if (L.saturated) D.Ts = liquid_side(L) ? D.saturated_liquid.T : D.saturated_vapour.T;
  return D;
}

bool BlendEvaluation::exists() {
  if (!stability_known_) {
    stability_known_ = true;
    if (!values_.two_phase) values(true);
    if (values_.exists && values_.two_phase &&
        !(heat_capacity_at_constant_pressure() > 0.0 && sound_speed() >= 0.0)) {
      values_.exists = false;
      for (std::optional<BlendLocal<Dual<2>>>& built : derivatives_) built.reset();
    }
  }
  return values_.exists;
}

double BlendEvaluation::heat_capacity_at_constant_pressure() {
  const BlendLocal<Dual<2>>& D = with_derivatives(Inputs::pressure_quality);
  if (!D.exists) return kNaN;
  return compute(D, Quantity::h).d[1] / D.T.d[1];
}

double BlendEvaluation::heat_capacity_at_constant_volume() {
  const BlendLocal<double>& L = values_;
  const double v = compute(L, Quantity::v);
  Unknowns sensitivities[2], directions[1];
  if (!blend_.equilibrium().sensitivities(state_.X, Constraint::temperature(L.T),
                                          Constraint::volume_of(v), sensitivities)) {
    return kNaN;
  }
  for (int k = 0; k < blend_.size() + 4; ++k) directions[0][k] = sensitivities[0][k] / L.T;
  const PhasesAlong<1> along = phases_along(blend_, state_.X, directions);
  return lever(along.quality, along.liquid.u, along.vapour.u).d[0];
}

double BlendEvaluation::sound_speed() {
  const BlendLocal<double>& L = values_;
  const double s = compute(L, Quantity::s);
  Unknowns sensitivities[2], directions[1];
  if (!blend_.equilibrium().sensitivities(state_.X, Constraint::pressure(L.p),
                                          Constraint::entropy_of(s), sensitivities)) {
    return kNaN;
  }
  for (int k = 0; k < blend_.size() + 4; ++k) directions[0][k] = sensitivities[0][k] / L.p;
  const PhasesAlong<1> along = phases_along(blend_, state_.X, directions);
  const Dual<1> v = lever(along.quality, 1.0 / along.liquid.rho, 1.0 / along.vapour.rho);
  return std::sqrt(-v.v * v.v / v.d[0]);
}

double BlendEvaluation::pressure_differential(double dT, double dx) {
  const BlendLocal<double>& L = values_;
  Unknowns sensitivities[2], directions[2];
  if (!(L.exists && L.two_phase) ||
      !blend_.equilibrium().sensitivities(state_.X, Constraint::temperature(L.T),
                                          Constraint::quality(L.quality), sensitivities)) {
    return kNaN;
  }
  for (int k = 0; k < blend_.size() + 4; ++k) {
    directions[0][k] = sensitivities[0][k] / L.T;
    directions[1][k] = sensitivities[1][k];
  }
  const Dual<2> p = phases_along(blend_, state_.X, directions).vapour.p;
  return p.d[0] * dT + p.d[1] * dx;
}

double BlendEvaluation::value(Quantity q) {
  // A two-phase state's quality and equilibrium temperature are its own.
  const bool own =
      values_.two_phase && (q == Quantity::x || q == Quantity::Ts || q == Quantity::dTsh);
  const BlendLocal<double>& L = values(needs_saturation(q) && !own);
  switch (q) {
    case Quantity::hp: return d_dp(Quantity::h);
    case Quantity::hx: return d_dx(Quantity::h);
    case Quantity::vp: return d_dp(Quantity::v);
    case Quantity::vx: return d_dx(Quantity::v);
    case Quantity::rhop_x: return d_dp(Quantity::rho);
    case Quantity::rhox_p: return d_dx(Quantity::rho);
    case Quantity::rhop_h: return d_dp_at_h(Quantity::rho);
    case Quantity::rhoh_p: return d_dh_at_p(Quantity::rho);
    default: break;
  }
  if (is_transport_quantity(q)) {
    if (!transport_) return kNaN;
    auto of = [this, &L](StatePhase phase) -> const BlendTransport::Properties<double>& {
      std::optional<BlendTransport::Properties<double>>& kept =
          transport_values_[static_cast<int>(phase)];
      if (!kept) kept = phase_transport(blend_, *transport_, L, phase);
      return *kept;
    };
    return blend_transport_quantity(blend_, *transport_, L, q, of);
  }
  if (L.exists && L.two_phase) {
    switch (q) {
      case Quantity::Cp: return heat_capacity_at_constant_pressure();
      case Quantity::Cv: return heat_capacity_at_constant_volume();
      case Quantity::CpCv:
        return heat_capacity_at_constant_pressure() / heat_capacity_at_constant_volume();
      case Quantity::c: return sound_speed();
      case Quantity::n_is: {
        const double c = sound_speed(), v = compute(L, Quantity::v);
        return c * c / (L.p * v);
      }
      default: break;
    }
  }
  return compute(L, q);
}

double BlendEvaluation::derivative(Quantity q, Inputs inputs, int index) {
  const BlendLocal<Dual<2>>& D = with_derivatives(inputs);
  if (!D.exists) return kNaN;
  const bool two = D.two_phase;
  const bool by_quality = inputs == Inputs::pressure_quality && index == 1;
  const bool by_pressure = inputs == Inputs::pressure_quality && index == 0;
  switch (q) {
    // In one phase h = h′ + x (h″ − h′): hx = h″ − h′ and hp = h′_p + x (h″ − h′)_p,
    // whose derivatives need only the curves' slopes. In two phases, where the
    // phases change with x, they would need second derivatives: not modelled.
    case Quantity::hx:
    case Quantity::hp: return two ? kNaN : enthalpy_slope_derivative(D, q, by_pressure, by_quality);
    case Quantity::vx:
    case Quantity::vp:
    case Quantity::rhop_h:
    case Quantity::rhoh_p:
    case Quantity::rhop_x:
    case Quantity::rhox_p: return kNaN;
    // Of the two-phase heat capacities and sound speed, themselves derivatives.
    case Quantity::Cp:
    case Quantity::Cv:
    case Quantity::CpCv:
    case Quantity::c:
    case Quantity::n_is:
      if (two) return kNaN;
      break;
    default: break;
  }
  if (is_transport_quantity(q)) {
    if (!transport_) return kNaN;
    auto of = [this, &D](StatePhase phase) {
      return phase_transport(blend_, *transport_, D, phase);
    };
    return blend_transport_quantity(blend_, *transport_, D, q, of).d[index];
  }
  return compute(D, q).d[index];
}

}  // namespace refeng
