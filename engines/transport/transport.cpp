/*
 * Computes a fluid's viscosity, thermal conductivity and surface tension at a temperature and mass
 * density from its table's correlations. The constructor decides once which models can be
 * evaluated, together with their Lennard-Jones parameters, reference fluids and critical term;
 * later calls only read that choice. Each public function goes through a template that checks the
 * model and the range, builds a Point with Helmholtz derivatives to the order the model reads,
 * evaluates the correlation and turns unphysical results into NaN. The same templates serve plain
 * doubles and dual numbers, so values and derivatives follow one path. Conductivity leans on
 * viscosity, through dilute-gas terms and the critical enhancement, so the viscosity model is
 * settled first.
 */
#include "engines/transport/transport.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engines/core/phase_values.h"
#include "engines/transport/conformal_state.h"

namespace refeng {

using namespace transport;

namespace {

bool finite(double x) { return std::isfinite(x); }

bool lennard_jones_given(const ViscosityModel& m) {
  // A NaN or infinite entry counts as absent, and so does zero or less. An entropy-scaling model
  // without the pair is still usable, because lennard_jones_of then falls back to the Chung
  // estimate.
  return finite(m.sigma) && m.sigma > 0.0 && finite(m.epsilon_over_k) && m.epsilon_over_k > 0.0;
}

bool sum_of_contributions_given(const ViscosityModel& m) {
  // The dilute types are an allow-list: a newly added one counts as not given until it is named
  // here. The other two parts are only tested against kNotReproduced, so a new type there passes
  // at once.
  return m.model == ViscosityModelType::kSumOfContributions && lennard_jones_given(m) &&
         (m.dilute.type == DiluteViscosityType::kCollisionIntegral ||
          m.dilute.type == DiluteViscosityType::kKineticTheory ||
          m.dilute.type == DiluteViscosityType::kLaeseckeMuzny2017 ||
          m.dilute.type == DiluteViscosityType::kPowersOfT) &&
         m.initial_density.type != InitialDensityViscosityType::kNotReproduced &&
         m.higher_order.type != HigherOrderViscosityType::kNotReproduced;
}

// Whether the table gives every part of the model (and of its reference fluid's).
bool viscosity_given(const ViscosityModel& m) {
  switch (m.model) {
    case ViscosityModelType::kSumOfContributions: return sum_of_contributions_given(m);
    case ViscosityModelType::kEntropyScaling: return true;
    case ViscosityModelType::kExtendedCorrespondingStates: {
      // The reference's default viscosity alone is considered, not its alternatives. It must be a
      // sum of contributions because viscosity_at evaluates its dilute and dense parts directly,
      // which also rules out a chain of references. The constructor relies on this check when it
      // dereferences reference_fluid.
      const ViscosityModel* reference =
          m.reference_fluid ? m.reference_fluid->transport.viscosity : nullptr;
      return lennard_jones_given(m) && reference && sum_of_contributions_given(*reference);
    }
  }
  return false;
}

const ViscosityModel* first_given_viscosity(const TransportTable& t) {
  // The default wins whenever it is complete; the alternatives are then tried in table order.
  if (t.viscosity && viscosity_given(*t.viscosity)) return t.viscosity;
  for (int i = 0; i < t.viscosity_alternative_count; ++i) {
    if (viscosity_given(t.viscosity_alternatives[i])) return &t.viscosity_alternatives[i];
  }
  return nullptr;
}

bool is_ammonia_term(const CriticalConductivity& c) {
  // This term is recognised by its label although its type says not reproduced, since
  // ammonia_critical_enhancement computes it in code. The match is exact, including case, and the
  // null test must come before strcmp.
  return c.type == CriticalConductivityType::kNotReproduced && c.source_label &&
         std::strcmp(c.source_label, "Ammonia") == 0;
}

bool residual_conductivity_given(const ResidualConductivity& r) {
  return r.type == ResidualConductivityType::kPolynomial ||
         r.type == ResidualConductivityType::kPolynomialAndExponential;
}

// Whether the table gives every part of the model; its critical term needs a
// viscosity, and so does a dilute part from the dilute-gas viscosity (whose
// model must then have a dilute part of its own: a sum of contributions).
bool conductivity_given(const ConductivityModel& m, const ViscosityModel* viscosity) {
  const bool has_viscosity = viscosity != nullptr;
  if (m.model == ConductivityModelType::kExtendedCorrespondingStates) {
    // Only the reference's residual part is used, so its dilute and critical parts may be absent.
    // The viscosity is required because this kind of model gets an Olchowy-Sengers critical term,
    // which takes the viscosity at the same point.
    const ConductivityModel* reference =
        m.reference_fluid ? m.reference_fluid->transport.conductivity : nullptr;
    return has_viscosity && reference && residual_conductivity_given(reference->residual);
  }
  const CriticalConductivity& c = m.critical;
  const bool dilute_given =
      m.dilute.type == DiluteConductivityType::kRatioOfPolynomials ||
      (m.dilute.type == DiluteConductivityType::kDiluteViscosityAndPolynomial && has_viscosity &&
       viscosity->model == ViscosityModelType::kSumOfContributions && m.dilute.A_count > 0);
  return dilute_given && m.residual.type != ResidualConductivityType::kNotReproduced &&
         (c.type == CriticalConductivityType::kNone || is_ammonia_term(c) ||
          (c.type == CriticalConductivityType::kSimplifiedOlchowySengers && has_viscosity));
}

double given_or(double value, double fallback) { return finite(value) ? value : fallback; }

// The model's Lennard-Jones parameters; the Chung estimate for a model without.
LennardJones lennard_jones_of(const ViscosityModel& m, const EquationOfStateTable& eos) {
  if (lennard_jones_given(m)) return {m.sigma, m.epsilon_over_k};
  return chung_estimate(eos);
}

// The Lennard-Jones parameters of an extended-corresponding-states
// conductivity's dilute-gas viscosity: those of the table's viscosity model
// from the same paper, as published (Huber et al. 2003 for R32), else those of
// the viscosity model in use.
LennardJones conductivity_lennard_jones(const TransportTable& t, const ConductivityModel& m,
                                        const LennardJones& in_use) {
  auto same_paper = [&m](const ViscosityModel* v) {
    return v && lennard_jones_given(*v) && std::strcmp(v->bibtex_key, m.bibtex_key) == 0;
  };
  // The search covers the table's models, not the one in use. Choosing another viscosity model
  // therefore leaves the conductivity's dilute part unchanged as long as one from the same paper
  // gives its parameters.
  if (same_paper(t.viscosity)) return {t.viscosity->sigma, t.viscosity->epsilon_over_k};
  for (int i = 0; i < t.viscosity_alternative_count; ++i) {
    const ViscosityModel& v = t.viscosity_alternatives[i];
    if (same_paper(&v)) return {v.sigma, v.epsilon_over_k};
  }
  return in_use;
}

ReducedHelmholtz<double> helmholtz(const HelmholtzEnergy& eos, const ReducedState<double>& at,
                                   int order) {
  return as_values(eos.ideal(at.tau, at.delta, order), eos.residual(at.tau, at.delta, order));
}
// Derivatives of order + 1 give the entries of order `order` their derivatives.
template <int N>
ReducedHelmholtz<Dual<N>> helmholtz(const HelmholtzEnergy& eos, const ReducedState<Dual<N>>& at,
                                    int order) {
  // The temperature or density derivative of an entry needs, by the chain rule, the next
  // derivative in τ or δ. A dual point of order 2 thus evaluates the equation of state to order 3.
  return with_derivatives(eos.ideal(at.tau.v, at.delta.v, order + 1),
                          eos.residual(at.tau.v, at.delta.v, order + 1), at);
}

// A viscosity or conductivity is positive: a correlation that gives zero or
// less is used beyond the states where it is physical.
template <class Num>
Num positive_or_not_a_number(const Num& x) {
  // Only the value is tested; derivatives pass through unexamined. NaN fails the finiteness test
  // and comes back as NaN.
  return finite(value_of(x)) && value_of(x) > 0.0 ? x : not_a_number<Num>();
}
// For the critical enhancement, where zero is legitimate: a model without a critical term leaves
// it at 0, which the positive test would wrongly turn into NaN.
template <class Num>
Num finite_or_not_a_number(const Num& x) {
  return finite(value_of(x)) ? x : not_a_number<Num>();
}

}  // namespace

// The fluid at (T, ρ): T [K], ρ [mol/m³] and [kg/m³], its reduced state and,
// where asked for, α to the order asked.
template <class Num>
struct TransportModel::Point {
  Num T, rho, rho_mass;
  ReducedState<Num> reduced;
  ReducedHelmholtz<Num> alpha;
};

TransportModel::TransportModel(const FluidTable& fluid, const HelmholtzEnergy& eos)
    : TransportModel(fluid, eos, first_given_viscosity(fluid.transport)) {}

// A model passed in but not given in full is treated as none. The viscosity must be set up before
// the conductivity, whose completeness test and Lennard-Jones fallback both read it. std::fmax
// ignores a NaN argument, so T_critical_ is usable if either temperature is listed.
TransportModel::TransportModel(const FluidTable& fluid, const HelmholtzEnergy& eos,
                               const ViscosityModel* viscosity)
    : fluid_(fluid),
      eos_(eos),
      viscosity_(viscosity && viscosity_given(*viscosity) ? viscosity : nullptr),
      conductivity_(nullptr),
      surface_tension_(fluid.surface_tension),
      molar_mass_(fluid.eos.M),
      gas_constant_(fluid.eos.R),
      T_min_(fluid.eos.T_min),
      T_max_(fluid.eos.T_max),
      T_critical_(std::fmax(fluid.eos.T_reducing, fluid.critical.T)) {
  auto reference_of = [&eos](const FluidTable* table) {
    const ViscosityModel* model = table->transport.viscosity;
    HelmholtzEnergy reference(table->eos);
    // Built while `reference` still holds the equation of state, which is moved from just below.
    ConformalStarts starts(eos, reference);
    // A reference without a viscosity model gets zero parameters. That can only happen for a
    // conductivity reference, and conductivity_at never reads them.
    return Reference{table, std::move(reference),
                     model ? lennard_jones_of(*model, table->eos) : LennardJones{},
                     std::move(starts)};
  };
  if (viscosity_) {
    viscosity_lennard_jones_ = lennard_jones_of(*viscosity_, fluid.eos);
    if (viscosity_->model == ViscosityModelType::kExtendedCorrespondingStates) {
      viscosity_reference_.emplace(reference_of(viscosity_->reference_fluid));
    }
  }
  const ConductivityModel* conductivity = fluid.transport.conductivity;
  // Tests the filtered viscosity_, not the constructor's argument, so an incomplete viscosity
  // model also disables a conductivity that depends on it. Returning here leaves conductivity_
  // null, which conductivity_of answers with NaN.
  if (!conductivity || !conductivity_given(*conductivity, viscosity_)) return;
  conductivity_ = conductivity;
  const CriticalConductivity& c = conductivity->critical;
  if (conductivity->model == ConductivityModelType::kExtendedCorrespondingStates) {
    conductivity_reference_.emplace(reference_of(conductivity->reference_fluid));
    conductivity_lennard_jones_ =
        conductivity_lennard_jones(fluid.transport, *conductivity, viscosity_lennard_jones_);
    critical_term_ = CriticalTerm::olchowy_sengers;  // with every constant at its default
  } else if (c.type == CriticalConductivityType::kSimplifiedOlchowySengers) {
    critical_term_ = CriticalTerm::olchowy_sengers;
    OlchowySengers& o = olchowy_sengers_;
    // An entry that is not finite keeps the default already in the struct.
    o.qD = given_or(c.qD, o.qD);
    o.zeta0 = given_or(c.zeta0, o.zeta0);
    o.GAMMA = given_or(c.GAMMA, o.GAMMA);
    o.gamma = given_or(c.gamma, o.gamma);
    o.R0 = given_or(c.R0, o.R0);
    o.nu = given_or(c.nu, o.nu);
    // Copied even when NaN, because its fallback depends on the fluid and is filled in below.
    o.T_ref = c.T_ref;
  } else if (is_ammonia_term(c)) {
    critical_term_ = CriticalTerm::ammonia;
  }
  if (critical_term_ == CriticalTerm::olchowy_sengers) {
    // Reached both by extended corresponding states and by a tabulated Olchowy-Sengers term. With
    // T_reducing = 400 K a missing T_ref becomes 600 K; 10000 mol/m³ at 0.05 kg/mol gives
    // rho_c_mass = 500 kg/m³.
    OlchowySengers& o = olchowy_sengers_;
    o.T_ref = given_or(o.T_ref, 1.5 * fluid.eos.T_reducing);
    o.p_c = fluid.critical.p;
    o.rho_c_mass = fluid.eos.rho_reducing * fluid.eos.M;
  }
}

bool TransportModel::in_range(double T, double rho_mass) const {
  // Both temperature limits are included. NaN fails every comparison and is rejected. Zero density
  // is excluded because the corresponding-states factors divide by it; there is no upper density
  // limit.
  return T >= T_min_ && T <= T_max_ && rho_mass > 0.0 && finite(rho_mass);
}

// With order 0 the equation of state is not evaluated and alpha must not be read. Example:
// T_reducing = 400 K, T = 320 K give τ = 1.25; 500 kg/m³ at 0.05 kg/mol is 10000 mol/m³, so δ = 2
// for a reducing density of 5000. No range check is made here.
template <class Num>
TransportModel::Point<Num> TransportModel::point(const Num& T, const Num& rho_mass,
                                                 int order) const {
  const EquationOfStateTable& eos = fluid_.eos;
  Point<Num> at;
  at.T = T;
  at.rho_mass = rho_mass;
  at.rho = rho_mass / molar_mass_;
  at.reduced = {eos.T_reducing / T, at.rho / eos.rho_reducing};
  if (order > 0) at.alpha = helmholtz(eos_, at.reduced, order);
  return at;
}

// Finds the reference fluid's state with the same residual Helmholtz energy and the same Z - 1 as
// this point, so alpha is needed to order 1 at least. On failure it returns false and leaves T0
// and rho0 unset, so callers must stop there.
template <class Num>
bool TransportModel::conformal(const Reference& reference, const Point<Num>& at, Num& T0,
                               Num& rho0) const {
  // Z - 1 = δ ∂αr/∂δ, the second quantity to be matched.
  const Num z_minus_1 = at.reduced.delta * at.alpha.ar_d;
  const double tau = value_of(at.reduced.tau), delta = value_of(at.reduced.delta);
  // The search runs on plain values even for dual numbers; conformal_state below receives the Num
  // targets, so that the result can carry derivatives.
  const ConformalIterate iterate =
      find_conformal_state(reference.eos, value_of(at.alpha.ar), value_of(z_minus_1),
                           reference.starts.start(tau, delta));
  if (!iterate.found) return false;
  const ReducedState<Num> s = conformal_state(iterate, at.alpha.ar, z_minus_1);
  T0 = reference.fluid->eos.T_reducing / s.tau;
  rho0 = s.delta * reference.fluid->eos.rho_reducing;
  return true;
}

// Needs a non-null viscosity_ and, except for a sum of contributions, alpha to order 1. The result
// is not screened for sign here; viscosity_of does that.
template <class Num>
Num TransportModel::viscosity_at(const Point<Num>& at) const {
  using std::pow;
  using std::sqrt;
  const ViscosityModel& m = *viscosity_;
  const LennardJones& lj = viscosity_lennard_jones_;
  switch (m.model) {
    case ViscosityModelType::kSumOfContributions: {
      const Num eta0 = dilute_viscosity(m.dilute, lj, molar_mass_, at.T);
      return eta0 + dense_viscosity(m, lj, molar_mass_, eta0, at.T, at.rho);
    }
    case ViscosityModelType::kEntropyScaling: {
      const Num eta0 = kinetic_theory_viscosity(at.T, molar_mass_, lj);
      // Molar residual entropy, R(τ ∂αr/∂τ - αr). With τ = 1.25, ∂αr/∂τ = -2 and αr = -1 the
      // bracket is -1.5, about -12.5 J/(mol K).
      const Num residual_entropy = gas_constant_ * (at.reduced.tau * at.alpha.ar_t - at.alpha.ar);
      return entropy_scaling_viscosity(m.entropy_scaling, eta0, at.rho, residual_entropy);
    }
    case ViscosityModelType::kExtendedCorrespondingStates: {
      const Reference& reference = *viscosity_reference_;
      Num T0, rho0;
      if (!conformal(reference, at, T0, rho0)) return not_a_number<Num>();
      const ViscosityModel& r = *reference.fluid->transport.viscosity;
      const double M_ref = reference.fluid->eos.M;
      const Num psi = power_sum(m.psi.count, m.psi.a, m.psi.t, at.rho / m.psi.rho_reducing);
      // Passed to dense_viscosity only, and never added to the result: the dilute part returned is
      // this fluid's own. ψ scales the density at which the reference is evaluated, but not the
      // rho0 in the factor below.
      const Num eta0_ref = dilute_viscosity(r.dilute, reference.lennard_jones, M_ref, T0);
      const Num background =
          dense_viscosity(r, reference.lennard_jones, M_ref, eta0_ref, T0, psi * rho0);
      // Example: T = T0, rho0/ρ = 8 and M/M_ref = 4 give 1 × 0.25 × 2 = 0.5.
      const Num factor =
          sqrt(at.T / T0) * pow(rho0 / at.rho, -2.0 / 3.0) * std::sqrt(molar_mass_ / M_ref);
      return m.dilute_factor * kinetic_theory_viscosity(at.T, molar_mass_, lj) +
             background * factor;
    }
  }
  return not_a_number<Num>();
}

template <class Num>
TransportModel::Parts<Num> TransportModel::conductivity_at(const Point<Num>& at) const {
  using std::pow;
  using std::sqrt;
  const ConductivityModel& m = *conductivity_;
  // The critical part starts at zero and stays there when the model has no critical term.
  Parts<Num> parts{Num(0.0), Num(0.0)};
  if (m.model == ConductivityModelType::kSumOfContributions) {
    // A dilute-gas conductivity that is not positive is its polynomial
    // extrapolated below the temperatures where it holds (R1234yf below 129 K).
    const Num dilute = positive_or_not_a_number(dilute_conductivity_of(at));
    // The dilute part is screened before the sum, because a positive residual could hide it:
    // -0.002 + 0.050 = 0.048 would pass the later check on the background.
    parts.background = dilute + residual_conductivity_of(fluid_, m.residual, at.T, at.rho);
  } else {
    // Huber et al. (2003): internal and translational dilute parts from η₀ in
    // µPa s, and the reference fluid's residual part at the conformal state.
    const double R_mass = gas_constant_ / molar_mass_;  // J/(kg K)
    const Num eta0 = 1e6 * kinetic_theory_viscosity(at.T, molar_mass_, conductivity_lennard_jones_);
    const Num f_int = power_sum(m.f_int.count, m.f_int.a, m.f_int.t, at.T / m.f_int.T_reducing);
    // Ideal-gas heat capacity from α0. Where τ² ∂²α0/∂τ² = -1.5, as for a monatomic gas, cp0 is
    // 2.5 R and the internal part below vanishes.
    const Num cp0 = R_mass * (1.0 - at.reduced.tau * at.reduced.tau * at.alpha.a0_tt);
    const Num internal = f_int * eta0 * (cp0 - 2.5 * R_mass) / 1000.0;
    // This is 15/4 R η₀ with the factor 1e-6 from µPa s split in two: R = 100 J/(kg K) and η₀ = 20
    // µPa s give 0.0075 W/(m K).
    const Num translational = (15e-3 / 4.0) * (R_mass / 1000.0) * eta0;
    const Reference& reference = *conductivity_reference_;
    Num T0, rho0;
    if (!conformal(reference, at, T0, rho0)) return {not_a_number<Num>(), not_a_number<Num>()};
    const double M_ref = reference.fluid->eos.M;
    const Num psi = power_sum(m.psi.count, m.psi.a, m.psi.t, at.rho / m.psi.rho_reducing);
    const Num residual = residual_conductivity_of(
        *reference.fluid, reference.fluid->transport.conductivity->residual, T0, psi * rho0);
    // The mass ratio is the inverse of the one for viscosity: with T = T0, rho0/ρ = 8 and M/M_ref
    // = 4 the factor is 0.25 × 0.5 = 0.125.
    const Num factor =
        sqrt(at.T / T0) * pow(rho0 / at.rho, -2.0 / 3.0) * std::sqrt(M_ref / molar_mass_);
    parts.background = internal + translational + residual * factor;
  }
  switch (critical_term_) {
    case CriticalTerm::none: break;
    case CriticalTerm::ammonia:
      parts.critical = ammonia_critical_enhancement(at.T, at.rho_mass);
      break;
    case CriticalTerm::olchowy_sengers: {
      const double R_mass = gas_constant_ / molar_mass_;
      const PhaseValues<Num> at_T = phase_values(at.T, at.rho_mass, at.reduced, at.alpha, R_mass);
      // A constant, so it carries no derivatives in T. The density is passed on unchanged and
      // keeps its own, which makes both phase evaluations vary with ρ.
      const Num T_ref(olchowy_sengers_.T_ref);
      const Point<Num> reference = point(T_ref, at.rho_mass, 2);
      const PhaseValues<Num> at_T_ref =
          phase_values(T_ref, at.rho_mass, reference.reduced, reference.alpha, R_mass);
      parts.critical = olchowy_sengers(olchowy_sengers_, at_T, at_T_ref, viscosity_at(at));
      break;
    }
  }
  return parts;
}

// The viscosity-based branch may dereference viscosity_ because conductivity_given accepts that
// type only with a sum-of-contributions viscosity.
template <class Num>
Num TransportModel::dilute_conductivity_of(const Point<Num>& at) const {
  const DiluteConductivity& d = conductivity_->dilute;
  if (d.type != DiluteConductivityType::kDiluteViscosityAndPolynomial) {
    return dilute_conductivity(d, at.T);
  }
  const Num eta0 =
      dilute_viscosity(viscosity_->dilute, viscosity_lennard_jones_, molar_mass_, at.T);
  return dilute_conductivity_from_viscosity(d, eta0, at.reduced.tau);
}

// The residual conductivity of a fluid's table at T [K] and molar density [mol/m³].
template <class Num>
Num TransportModel::residual_conductivity_of(const FluidTable& table, const ResidualConductivity& r,
                                             const Num& T, const Num& rho) {
  // The exponential form takes τ and δ, the polynomial one T and mass density. Both conversions
  // use `table`, so it must be the fluid that owns `r`: for corresponding states the reference,
  // not this fluid.
  if (r.type == ResidualConductivityType::kPolynomialAndExponential) {
    return residual_conductivity_exponential(r, table.eos.T_reducing / T,
                                             rho / table.eos.rho_reducing);
  }
  return residual_conductivity(r, T, rho * table.eos.M);
}

template <class Num>
Num TransportModel::viscosity_of(const Num& T, const Num& rho_mass) const {
  if (!viscosity_ || !in_range(value_of(T), value_of(rho_mass))) return not_a_number<Num>();
  // Order 1 supplies αr and its first derivatives, all that entropy scaling and the conformal
  // search read.
  const bool needs_alpha = viscosity_->model != ViscosityModelType::kSumOfContributions;
  return positive_or_not_a_number(viscosity_at(point(T, rho_mass, needs_alpha ? 1 : 0)));
}

template <class Num>
TransportModel::Parts<Num> TransportModel::conductivity_of(const Num& T,
                                                           const Num& rho_mass) const {
  if (!conductivity_ || !in_range(value_of(T), value_of(rho_mass))) {
    return {not_a_number<Num>(), not_a_number<Num>()};
  }
  // Order 2 is needed for cp0 and for the phase values of the Olchowy-Sengers term. A sum of
  // contributions with the ammonia term or none reads only T and ρ, so the equation of state is
  // skipped.
  const bool needs_alpha = critical_term_ == CriticalTerm::olchowy_sengers ||
                           conductivity_->model != ConductivityModelType::kSumOfContributions;
  const Parts<Num> parts = conductivity_at(point(T, rho_mass, needs_alpha ? 2 : 0));
  return {positive_or_not_a_number(parts.background), finite_or_not_a_number(parts.critical)};
}

// The upper limit comes from the critical temperatures, not T_max_. With a correlation T_c of
// 369.0 K and T_critical_ of 369.3 K, 369.2 K gives 0 and 369.5 K gives NaN.
template <class Num>
Num TransportModel::surface_tension_of(const Num& T) const {
  const double t = value_of(T);
  // Written as a negated comparison so that a NaN temperature is rejected too.
  if (!surface_tension_ || !(t >= T_min_)) return not_a_number<Num>();
  if (t <= surface_tension_->T_c) return transport::surface_tension(*surface_tension_, T);
  // The correlation's T_c may lie a little below the equation of state's: its
  // value there, 0, holds up to the critical point.
  if (t <= T_critical_) return Num(0.0);
  return not_a_number<Num>();
}

double TransportModel::viscosity(double T, double rho) const { return viscosity_of(T, rho); }
Dual<2> TransportModel::viscosity(const Dual<2>& T, const Dual<2>& rho) const {
  return viscosity_of(T, rho);
}
// NaN in either part makes the total NaN; conductivity_parts keeps them apart, so a valid
// background can still be read when the critical part fails.
double TransportModel::conductivity(double T, double rho) const {
  const Parts<double> parts = conductivity_of(T, rho);
  return parts.background + parts.critical;
}
Dual<2> TransportModel::conductivity(const Dual<2>& T, const Dual<2>& rho) const {
  const Parts<Dual<2>> parts = conductivity_of(T, rho);
  return parts.background + parts.critical;
}
ConductivityParts TransportModel::conductivity_parts(double T, double rho) const {
  const Parts<double> parts = conductivity_of(T, rho);
  return {parts.background, parts.critical};
}
double TransportModel::surface_tension(double T) const { return surface_tension_of(T); }
Dual<2> TransportModel::surface_tension(const Dual<2>& T) const { return surface_tension_of(T); }

}  // namespace refeng
