#include "engines/mixture/blend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engines/core/pressure_search.h"
#include "engines/core/root_finding.h"
#include "fluids/mixture_tables.h"

namespace refeng {
namespace {

using Unknowns = TwoPhaseUnknowns;
using Kind = Constraint::Kind;

constexpr int kMaxSinglePhaseIterations = 60;
// How far outside a curve a state must lie for the curve's expansion to
// decide its side: in ln p at a temperature, in ln T at a pressure, a million
// times the expansions' accuracy (1e-12).
constexpr double kCurveMargin = 1e-6;

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// The specified quantity (h, s or v) of one phase.
double quantity_of(const PhaseValues<double>& f, Kind kind) {
  switch (kind) {
    case Kind::enthalpy: return f.h;
    case Kind::entropy: return f.s;
    case Kind::volume: return 1.0 / f.rho;
    default: return kNaN;
  }
}

// Linear between the bubble point (w = 0) and the dew point (w = 1): a start
// for the two-phase state in between.
Unknowns between(const Unknowns& bubble, const Unknowns& dew, double w, int n) {
  Unknowns X;
  for (int k = 0; k < n + 4; ++k) X[k] = bubble[k] + w * (dew[k] - bubble[k]);
  return X;
}

}  // namespace

Blend::Blend(const FluidTable* const* components, const double* mole_fractions, int count,
             double T_lowest) {
  double total = 0.0, R = 0.0;
  T_min_ = T_lowest;
  T_max_ = p_max_ = std::numeric_limits<double>::infinity();
  for (int i = 0; i < count; ++i) {
    const EquationOfStateTable& eos = components[i]->eos;
    total += mole_fractions[i];
    R += mole_fractions[i] * eos.R;
    T_min_ = std::max(T_min_, eos.T_min);
    T_max_ = std::min(T_max_, eos.T_max);
    p_max_ = std::min(p_max_, eos.p_max);
  }
  model_ = std::make_unique<MixtureModel>(components, count, kBinaryPairs, R / total);
  equilibrium_ = std::make_unique<PhaseEquilibrium>(*model_, mole_fractions);
  if (!model_->valid()) return;
  model_->keep_reducing_at(equilibrium_->overall().data());
  envelope_ = std::make_unique<PhaseEnvelope>(*equilibrium_, T_min_, p_max_);
  curves_ = std::make_unique<SaturationCurves>(*equilibrium_, *envelope_);
  valid_ = curves_->ok();
  if (valid_) bound_the_envelope();
}

void Blend::bound_the_envelope() {
  // The highest traced point in ln T or ln p, raised by its larger step to a
  // neighbour: a smooth curve peaks within a quarter of that above its
  // highest sample. A peak at an end of the trace bounds nothing.
  const std::vector<EnvelopePoint>& points = envelope_->points();
  auto bound = [&](auto&& variable) {
    size_t top = 0;
    for (size_t i = 1; i < points.size(); ++i) {
      if (variable(points[i]) > variable(points[top])) top = i;
    }
    if (top == 0 || top + 1 >= points.size()) return std::numeric_limits<double>::infinity();
    const double v = variable(points[top]);
    return std::exp(v + std::max(v - variable(points[top - 1]), v - variable(points[top + 1])));
  };
  T_cricondentherm_ = bound([](const EnvelopePoint& e) { return e.X[Unknowns::kLnT]; });
  p_cricondenbar_ = bound([](const EnvelopePoint& e) { return e.ln_p; });
  // The model can split a blend's cold liquid into two liquids (R465A's,
  // R430A's), which the curves of vapour and liquid do not show: tested once
  // where it would, at the lowest temperature, just above the bubble pressure
  // and at the highest pressure. Such a blend's liquids keep the stability test.
  liquid_splits_ = false;
  const double p_bubble = curves_->pressure(Curve::bubble, T_min_);
  for (const double p : {1.01 * p_bubble, p_max_}) {
    const double rho = density(T_min_, p, Side::liquid);
    Composition<double> K;
    if (!(p <= p_max_) || std::isnan(rho) || equilibrium_->unstable(T_min_, p, rho, K)) {
      liquid_splits_ = true;
    }
  }
}

Blend::Blend(const BlendTable& table)
    : Blend(table.components, table.mole_fractions, table.component_count,
            table.lowest_temperature) {}

// ---------------------------------------------------------------- phases

PhaseValues<double> Blend::liquid(const Unknowns& X) const {
  const TwoPhaseState s = equilibrium_->state(X, false);
  return phase(s.T, s.rho_liquid, s.x.data());
}

PhaseValues<double> Blend::vapour(const Unknowns& X) const {
  const TwoPhaseState s = equilibrium_->state(X, false);
  return phase(s.T, s.rho_vapour, s.y.data());
}

double Blend::vapour_mass_fraction(const Unknowns& X) const {
  const TwoPhaseState s = equilibrium_->state(X, false);
  return s.beta * model_->molar_mass(s.y.data()) / molar_mass();
}

bool Blend::saturation_at_p(Curve curve, double p, Unknowns& X, bool exact) const {
  return valid_ && p > 0.0 && p <= p_max_ && curves_->at_p(curve, p, X, exact);
}

bool Blend::saturation_at_T(Curve curve, double T, Unknowns& X, bool exact) const {
  return valid_ && T >= T_min_ && T <= T_max_ && curves_->at_T(curve, T, X, exact);
}

double Blend::density(double T, double p, Side side) const {
  return equilibrium_->density(T, p, composition().data(),
                               side == Side::liquid ? Branch::liquid : Branch::vapour);
}

double Blend::density(double T, double p) const {
  // Hotter than the cricondentherm the isotherm has one root: the vapour's
  // search finds it where p(ρ) is concave, the liquid's where it is convex.
  if (T >= T_cricondentherm_) {
    const double vapour = density(T, p, Side::vapour);
    return std::isnan(vapour) ? density(T, p, Side::liquid) : vapour;
  }
  const double liquid = density(T, p, Side::liquid), vapour = density(T, p, Side::vapour);
  if (std::isnan(liquid) || std::isnan(vapour)) return std::isnan(liquid) ? vapour : liquid;
  // Where both exist, the phase of lower Gibbs energy, Σ zᵢ ln fᵢ.
  const double* z = composition().data();
  const MixturePhase<double> l = model_->phase(T, liquid, z, 2, false);
  const MixturePhase<double> v = model_->phase(T, vapour, z, 2, false);
  double g_liquid = 0.0, g_vapour = 0.0;
  for (int i = 0; i < size(); ++i) {
    g_liquid += z[i] * l.ln_f[i];
    g_vapour += z[i] * v.ln_f[i];
  }
  return g_liquid <= g_vapour ? liquid : vapour;
}

double Blend::liquid_start(double T, double p, double rho_below) const {
  // p(ρ) is convex along the liquid branch: a Newton step from below the root
  // lands above it, on the branch.
  const MixturePhase<double> m = model_->phase(T, rho_below, composition().data(), 2, false);
  const double slope = gas_constant() * T * stiffness(m);
  return slope > 0.0 ? rho_below - (m.p - p) / slope : kNaN;
}

double Blend::liquid_density_from_below(double T, double p, double rho_below) const {
  return equilibrium_->density(T, p, composition().data(), Branch::liquid,
                               liquid_start(T, p, rho_below));
}

double Blend::vapour_density_from(double T, double p, double rho_dew, double p_dew) const {
  // Z = p/(ρRT) linear in ρ between the ideal gas and the saturated vapour,
  // Z = 1 + Bρ: it lies above the isotherm where its curvature (the third
  // virial coefficient) is positive, so that the root of p = ρRT(1 + Bρ) is
  // a start below the vapour's, where the branch's search accepts it.
  const double RT = gas_constant() * T, B = (p_dew / (rho_dew * RT) - 1.0) / rho_dew;
  const double start = 2.0 * (p / RT) / (1.0 + std::sqrt(std::fmax(0.0, 1.0 + 4.0 * B * p / RT)));
  return equilibrium_->density(T, p, composition().data(), Branch::vapour, start);
}

// ---------------------------------------------------------------- states

// A state found at the range's edge may round across it: T within 1e-12 of
// [T_min, T_max] is in the range, and is reported in it.
bool Blend::within_range(double T) const {
  return T >= T_min_ * (1.0 - 1e-12) && T <= T_max_ * (1.0 + 1e-12);
}

BlendState Blend::single(double T, double rho, bool branch_root, bool decided_only) const {
  BlendState state;
  if (!finite(T, rho) || !(T > 0.0 && rho > 0.0)) return state;
  const double* z = composition().data();
  const MixturePhase<double> m = model_->phase(T, rho, z, 2);
  if (!(m.p > 0.0 && m.p <= p_max_ * (1.0 + 1e-9) && within_range(T)) || !(stiffness(m) > 0.0)) {
    return state;
  }
  // Where the curves cannot tell, a phase that a trial phase would lower the
  // Gibbs energy of splits: it is not this single phase; nor is one between
  // the bubble and the dew temperature at its pressure, which near the
  // critical point that test, from Wilson's K-factors, can take for stable.
  Composition<double> K;
  if (!one_phase_by_curves(T, m.p, rho, branch_root) &&
      (decided_only || inside_dome(T, m.p) || equilibrium_->unstable(T, m.p, rho, K))) {
    return state;
  }
  state.exists = true;
  state.T = std::clamp(T, T_min_, T_max_);
  state.p = m.p;
  state.rho = rho;
  state.phase = state.T == T ? phase_values(T, rho * m.M, m.reduced, m.alpha, gas_constant() / m.M)
                             : phase(state.T, rho, z);
  return state;
}

bool Blend::one_phase_by_curves(double T, double p, double rho, bool branch_root) const {
  // No isotherm hotter than the cricondentherm meets the envelope, and it is
  // one branch.
  if (T > T_cricondentherm_) return true;
  const double ln_rho = std::log(rho);
  double bubble = kNaN, dew = kNaN, ln_rho_bubble = kNaN, ln_rho_dew = kNaN;
  // Below the expansions' tops an isotherm meets each curve once: beyond both
  // the state is the vapour or the liquid, where it is the root of its
  // branch. The pieces of a multiparameter isotherm between the spinodals lie
  // between the saturated densities: a vapour lighter than the dew point's is
  // on its branch. A liquid denser than the bubble point's is, up to where an
  // isotherm can turn back: along the convex liquid branch the first root
  // lies below the Newton step from the bubble-point liquid, and a root
  // beyond that step is not taken as the liquid without the test.
  if (T <= std::min(curves_->T_high(Curve::bubble), curves_->T_high(Curve::dew))) {
    if (!curves_->expanded_at_T(Curve::bubble, T, bubble, ln_rho_bubble) ||
        !curves_->expanded_at_T(Curve::dew, T, dew, ln_rho_dew)) {
      return false;
    }
    const double ln_p = std::log(p);
    if (ln_p <= dew - kCurveMargin && ln_rho <= ln_rho_dew) return true;
    if (liquid_splits_ || !(ln_p >= bubble + kCurveMargin && ln_rho >= ln_rho_bubble)) return false;
    return branch_root || rho <= liquid_start(T, p, std::exp(ln_rho_bubble)) * (1.0 + 1e-12);
  }
  // Hotter than the critical point, where the isotherm is one branch, above
  // the cricondenbar nothing meets the envelope; below it, the isobar meets
  // the dew curve once, and a vapour beyond it is one phase.
  if (T >= critical().T && p > p_cricondenbar_) return true;
  if (!(p <= std::min(curves_->p_high(Curve::bubble), curves_->p_high(Curve::dew))) ||
      !curves_->expanded_at_p(Curve::dew, p, dew, ln_rho_dew)) {
    return false;
  }
  return std::log(T) >= std::log(dew) + kCurveMargin && ln_rho <= ln_rho_dew;
}

bool Blend::within_dome(double T, double p) const {
  // Where the expansions give the curve's temperature at p, a split lies
  // between the bubble and the dew point: Newton's method can also end on an
  // equilibrium of phases off their branches, hotter or colder than the dome.
  const double margin = 1e-9 * T;
  const double T_bubble = curves_->temperature(Curve::bubble, p);
  const double T_dew = curves_->temperature(Curve::dew, p);
  return !(T < T_bubble - margin) && !(T > T_dew + margin);
}

double Blend::quality_scale(double p) const {
  // x = (h − h′)/(h″ − h′) carries h's accuracy, 1e-9 of 1e5 J/kg, divided by
  // h″ − h′ of the bubble-point liquid and the dew-point vapour at p.
  constexpr double kEnthalpyScale = 1e5;
  Unknowns bubble, dew;
  if (!(p < critical().p) || !saturation_at_p(Curve::bubble, p, bubble, false) ||
      !saturation_at_p(Curve::dew, p, dew, false)) {
    return 1.0;
  }
  const double h_lv = vapour(dew).h - liquid(bubble).h;
  return h_lv > 0.0 ? std::max(1.0, kEnthalpyScale / h_lv) : 1.0;
}

bool Blend::well_determined(const Unknowns& X, const Constraint& first,
                            const Constraint& second) const {
  // The equations' roundings move β, and v with it, by their amplification:
  // without bound where the phases nearly coincide (near the critical point,
  // and above the critical pressure up to the cricondenbar), and in v where
  // the vapour's volume exceeds the whole's a thousandfold and more (a liquid
  // barely boiling at a few pascals, where the liquid's terms sum large). Near
  // the critical point x is held to 1e-6 of its scale (quality_scale) and v
  // to 1e-6 of v, elsewhere to 1e-9; a split that the equations do not
  // determine that well is no state. Phases that differ by more than kClose
  // in ln ρ or ln K, with a vapour's volume below kVolumeSpread times the
  // whole's, are far from that.
  constexpr double kClose = 0.1, kVolumeSpread = 1e3, kAccuracy = 1e-9,
                   kNearCriticalAccuracy = 1e-6;
  double split = std::fabs(X[Unknowns::kLnRhoLiquid] - X[Unknowns::kLnRhoVapour]);
  for (int i = 0; i < size(); ++i) split = std::max(split, std::fabs(X[Unknowns::kLnK + i]));
  const double beta = X[Unknowns::kBeta];
  const double v_liquid = std::exp(-X[Unknowns::kLnRhoLiquid]),
               v_vapour = std::exp(-X[Unknowns::kLnRhoVapour]);
  const double spread =
      std::fabs(v_vapour - v_liquid) / ((1.0 - beta) * v_liquid + beta * v_vapour);
  const bool close = split < kClose;
  if (!close && !(spread >= kVolumeSpread)) return true;
  const double accuracy = close ? kNearCriticalAccuracy : kAccuracy;
  const PhaseEquilibrium::Uncertainty u = equilibrium_->uncertainty(X, first, second);
  return u.beta <= accuracy * quality_scale(equilibrium_->state(X).p) && u.volume <= accuracy;
}

bool Blend::inside_dome(double T, double p) const {
  if (!(p < critical().p)) {
    // Above the critical pressure, up to the cricondenbar: between the dew
    // and the bubble pressure at T.
    Unknowns bubble, dew;
    if (!(T < critical().T) || !curves_->at_T(Curve::bubble, T, bubble) ||
        !curves_->at_T(Curve::dew, T, dew)) {
      return false;
    }
    const double margin = 1e-9 * p;
    return p < equilibrium_->state(bubble).p - margin && p > equilibrium_->state(dew).p + margin;
  }
  double T_bubble = curves_->temperature(Curve::bubble, p);
  double T_dew = curves_->temperature(Curve::dew, p);
  if (std::isnan(T_bubble) || std::isnan(T_dew)) {
    // Between the expansions' ends and the critical point.
    Unknowns bubble, dew;
    if (!curves_->at_p(Curve::bubble, p, bubble) || !curves_->at_p(Curve::dew, p, dew)) {
      return false;
    }
    T_bubble = std::exp(bubble[Unknowns::kLnT]);
    T_dew = std::exp(dew[Unknowns::kLnT]);
  }
  const double margin = 1e-9 * T;
  return T > T_bubble + margin && T < T_dew - margin;
}

BlendState Blend::two_phase(Unknowns X, const Constraint& first, const Constraint& second) const {
  BlendState state;
  if (!equilibrium_->solve(X, first, second)) return state;
  // Near the critical point Newton's method can end with the lighter phase in
  // the liquid's slot, where the phases nearly coincide and the split is
  // ill-determined: no state.
  if (X[Unknowns::kLnRhoVapour] > X[Unknowns::kLnRhoLiquid]) return state;
  // β within rounding of the dome's edge (a state specified at the bubble or
  // dew point itself) belongs to the dome.
  const double beta = X[Unknowns::kBeta];
  if (!(beta >= -1e-9 && beta <= 1.0 + 1e-9)) return state;
  const TwoPhaseState s = equilibrium_->state(X);
  if (!(s.p > 0.0 && s.p <= p_max_ && within_range(s.T) && within_dome(s.T, s.p)) ||
      !well_determined(X, first, second)) {
    return state;
  }
  state.exists = state.two_phase = true;
  state.T = std::clamp(s.T, T_min_, T_max_);
  state.p = s.p;
  state.X = X;
  state.quality = std::clamp(vapour_mass_fraction(X), 0.0, 1.0);
  return state;
}

BlendState Blend::on_curve(const Unknowns& X, double p, double x) const {
  BlendState state;
  const double T = std::exp(X[Unknowns::kLnT]);
  if (!(p > 0.0 && p <= p_max_ && within_range(T) && within_dome(T, p))) return state;
  // Phases in exchanged slots: the caller's x is not this state's.
  if (X[Unknowns::kLnRhoVapour] > X[Unknowns::kLnRhoLiquid]) return state;
  state.exists = state.two_phase = true;
  state.T = std::clamp(T, T_min_, T_max_);
  state.p = p;
  state.X = X;
  state.quality = x;
  return state;
}

BlendState Blend::along(Unknowns X, const Constraint& fixed, Kind kind, double from,
                        double to) const {
  // From a predicted start Newton's method converges in a few steps, or the
  // step is too long: each solve is held to kStepIterations.
  constexpr int kSteps = 32, kStepIterations = 10;
  const double distance = std::fabs(to - from);
  double at = from, step = 0.05 * distance;
  for (int i = 0; i < kSteps && at != to && step > 1e-3 * distance; ++i) {
    Unknowns sensitivity[2];
    if (!equilibrium_->sensitivities(X, fixed, {kind, at}, sensitivity)) return BlendState{};
    const double next = std::fabs(to - at) <= step ? to : at + std::copysign(step, to - at);
    Unknowns predicted = X;
    for (int k = 0; k < size() + 4; ++k) predicted[k] += (next - at) * sensitivity[1][k];
    if (equilibrium_->solve(predicted, fixed, {kind, next}, nullptr, kStepIterations)) {
      X = predicted;
      at = next;
      step = std::min(1.5 * step, 0.25 * distance);
    } else {
      step *= 0.5;
    }
  }
  if (at != to || !well_determined(X, fixed, {kind, to})) return BlendState{};
  const BlendState state = on_curve(X, equilibrium_->state(X).p, vapour_mass_fraction(X));
  return reproduces(state, fixed) ? state : BlendState{};
}

BlendState Blend::from_a_curve(bool by_temperature, double value, const Constraint& second,
                               bool bubble_first) const {
  // Near the critical point Newton's method from between the curves can fall
  // to the trivial solution of two equal phases, and at the lowest
  // temperatures, where the curves' pressures lie orders of magnitude apart,
  // to phases off their branches: the nearer curve's own point, and from it
  // along the isobar or isotherm in steps of the second quantity; else the
  // other curve's.
  const Constraint fixed =
      by_temperature ? Constraint::temperature(value) : Constraint::pressure(value);
  for (const Curve curve : bubble_first ? std::array{Curve::bubble, Curve::dew}
                                        : std::array{Curve::dew, Curve::bubble}) {
    Unknowns X;
    const bool found = by_temperature ? saturation_at_T(curve, value, X, true)
                                      : saturation_at_p(curve, value, X, true);
    if (!found) continue;
    const double x = curve == Curve::bubble ? 0.0 : 1.0;
    const double p = equilibrium_->state(X).p;
    const double from = second.kind == Kind::vapour_mass_fraction ? x
                        : second.kind == Kind::unknown            ? X[second.index]
                        : second.kind == Kind::ln_pressure
                            ? std::log(p)
                            : value_of(on_curve(X, p, x), second.kind);
    const BlendState state = along(X, fixed, second.kind, from, second.value);
    if (state.exists) return state;
  }
  return BlendState{};
}

BlendState Blend::single_phase(double T, double rho, const Constraint& first,
                               const Constraint& second, bool decided_only) const {
  using D = Dual<2>;
  const double R = gas_constant(), M = molar_mass();
  D z[kMaxComponents];
  for (int i = 0; i < size(); ++i) z[i] = D(composition()[i]);
  double u[2] = {std::log(T), std::log(rho)}, previous = kNaN;
  for (int iteration = 0; iteration < kMaxSinglePhaseIterations; ++iteration) {
    const D ln_T = D::variable(u[0], 0), ln_rho = D::variable(u[1], 1);
    const MixturePhase<D> m = model_->phase(exp(ln_T), exp(ln_rho), z, 2);
    D E[2];
    const Constraint* constraints[2] = {&first, &second};
    for (int s = 0; s < 2; ++s) {
      const Constraint& constraint = *constraints[s];
      switch (constraint.kind) {
        case Kind::unknown:
          E[s] = (constraint.index == Unknowns::kLnT ? ln_T : ln_rho) - constraint.value;
          break;
        case Kind::ln_pressure:
          // ln p where p is about proportional to ρ (a gas); p itself where
          // it rises far faster (a liquid, convex in ρ, as Newton likes it).
          if (m.p.d[1] > 10.0 * m.p.v) {
            E[s] = m.p / std::exp(constraint.value) - 1.0;
          } else {
            if (!(m.p.v > 0.0)) return BlendState{};
            E[s] = log(m.p) - constraint.value;
          }
          break;
        case Kind::enthalpy:
          E[s] = (molar_enthalpy(m, R) / M - constraint.value) / (R * m.T.v / M);
          break;
        case Kind::entropy: E[s] = (molar_entropy(m, R) / M - constraint.value) * (M / R); break;
        case Kind::volume: E[s] = log(1.0 / (m.rho * M)) - std::log(constraint.value); break;
        default: return BlendState{};
      }
    }
    const double det = E[0].d[0] * E[1].d[1] - E[0].d[1] * E[1].d[0];
    double step[2] = {(-E[0].v * E[1].d[1] + E[1].v * E[0].d[1]) / det,
                      (-E[1].v * E[0].d[0] + E[0].v * E[1].d[0]) / det};
    if (!finite(step[0], step[1])) return BlendState{};
    const double scale = std::min({1.0, 0.1 / std::fabs(step[0]), 0.5 / std::fabs(step[1])});
    u[0] += scale * step[0];
    u[1] += scale * step[1];
    // Done when the step is negligible, or small and shrinking quadratically
    // so that the next one, step³/previous², would be.
    const double size = std::fmax(std::fabs(step[0]), std::fabs(step[1]));
    const bool converged =
        size <= 1e-13 || (size <= 1e-5 && size * size * size <= 1e-15 * previous * previous);
    previous = scale == 1.0 ? size : kNaN;
    if (scale == 1.0 && converged) {
      return single(std::exp(u[0]), std::exp(u[1]), false, decided_only);
    }
  }
  return BlendState{};
}

// ---------------------------------------------------------------- flashes

BlendState Blend::at_pT(double p, double T) const {
  if (!valid_ || !finite(p, T) || !(p > 0.0 && p <= p_max_ && T >= T_min_ && T <= T_max_)) {
    return BlendState{};
  }
  // The curves' points serve as bounds and starts: the expansions' own, not refined.
  Unknowns bubble, dew;
  const bool both = saturation_at_T(Curve::bubble, T, bubble, false) &&
                    saturation_at_T(Curve::dew, T, dew, false);
  if (both) {
    // Beyond a curve by more than the expansions' accuracy, the one phase on
    // that side, from the saturated phase of the overall composition there.
    const double ln_p = std::log(p);
    const double p_bubble_expanded = curves_->pressure(Curve::bubble, T);
    const double p_dew_expanded = curves_->pressure(Curve::dew, T);
    const bool liquid = ln_p >= std::log(p_bubble_expanded) + kCurveMargin;
    if (liquid || ln_p <= std::log(p_dew_expanded) - kCurveMargin) {
      return at_pressure(
          p,
          single(T,
                 liquid ? liquid_density_from_below(T, p, std::exp(bubble[Unknowns::kLnRhoLiquid]))
                        : vapour_density_from(T, p, std::exp(dew[Unknowns::kLnRhoVapour]),
                                              p_dew_expanded),
                 true));
    }
    // Between the curves, or close to one: the two phases, or the phase the
    // stability test finds.
    const double p_bubble = equilibrium_->state(bubble).p, p_dew = equilibrium_->state(dew).p;
    if (p > p_dew && p < p_bubble) {
      const double w = std::log(p / p_bubble) / std::log(p_dew / p_bubble);
      const BlendState state = two_phase(between(bubble, dew, w, size()),
                                         Constraint::temperature(T), Constraint::pressure(p));
      return determined_by_pT(at_pressure(
          p, state.exists ? state : from_a_curve(true, T, Constraint::pressure(p), w < 0.5)));
    }
    return at_pressure(p, single(T, density(T, p, p >= p_bubble ? Side::liquid : Side::vapour)));
  }
  const double rho = density(T, p);
  const BlendState state = at_pressure(p, single(T, rho, true));
  if (state.exists) {
    // Between the critical point and the cricondentherm, between the bubble
    // and the dew temperature at p, the tangent-plane test from Wilson's
    // K-factors can miss a split whose phases nearly coincide: the split from
    // the curves' points at p, where it has the lower Gibbs energy.
    if (saturation_at_p(Curve::bubble, p, bubble, false) &&
        saturation_at_p(Curve::dew, p, dew, false)) {
      const double T_bubble = std::exp(bubble[Unknowns::kLnT]),
                   T_dew = std::exp(dew[Unknowns::kLnT]);
      if (T > T_bubble && T < T_dew) {
        const double w = (T - T_bubble) / (T_dew - T_bubble);
        BlendState other = two_phase(between(bubble, dew, w, size()), Constraint::temperature(T),
                                     Constraint::pressure(p));
        if (!other.exists) other = from_a_curve(false, p, Constraint::temperature(T), w < 0.5);
        if (other.exists && gibbs_below_single_phase(other)) {
          return determined_by_pT(at_pressure(p, other));
        }
      }
    }
    return state;
  }
  if (std::isnan(rho)) return state;
  // Past the bubble curve's top a vapour of the overall composition can still
  // split (between the critical point and the cricondentherm, where the dew
  // curve turns back): the equilibrium from the stability test's trial phase.
  return determined_by_pT(at_pressure(p, split(T, p, rho)));
}

BlendState Blend::determined_by_pT(const BlendState& state) const {
  if (!state.exists || !state.two_phase) return state;
  // The split's vapour fraction follows T at fixed p by 1/glide: where the
  // glide is a few millikelvin (an azeotrope, the critical point near), the
  // roundings of the equations move x by more than its accuracy (1e-9 of its
  // scale), and v = v′ + x(v″ − v′) by x's uncertainty times (v″ − v′)/v (at
  // a few kPa, where v″/v′ is in the thousands, a β uncertain by 1e-12 leaves
  // v uncertain by 1e-9) by more than 1e-9 of v. Where (p, T) do not
  // determine the state that well they give none; within the uncertainty of a
  // curve they give its point, which the state cannot be told from. Within
  // 1e-2 of the critical temperature and pressure, where the phases nearly
  // coincide, the state is held to a thousandth of that.
  constexpr double kAccuracy = 1e-9, kNearCritical = 1e-2, kNearCriticalAccuracy = 1e-6;
  const bool near_critical = std::fabs(state.T / critical().T - 1.0) <= kNearCritical &&
                             std::fabs(state.p / critical().p - 1.0) <= kNearCritical;
  const double allowed = near_critical ? kNearCriticalAccuracy : kAccuracy;
  const PhaseEquilibrium::Uncertainty u = equilibrium_->uncertainty(
      state.X, Constraint::temperature(state.T), Constraint::pressure(state.p));
  if (!(u.beta <= allowed * quality_scale(state.p))) return BlendState{};
  if (std::optional<BlendState> point = curve_point_within(state, true, u.beta)) return *point;
  return u.volume <= allowed ? state : BlendState{};
}

std::optional<BlendState> Blend::curve_point_within(const BlendState& state, bool by_temperature,
                                                    double uncertainty) const {
  const double beta = state.X[Unknowns::kBeta];
  if (!(beta <= uncertainty || 1.0 - beta <= uncertainty)) return std::nullopt;
  const Curve curve = beta <= uncertainty ? Curve::bubble : Curve::dew;
  const double x = curve == Curve::bubble ? 0.0 : 1.0;
  Unknowns X;
  if (by_temperature) {
    if (!saturation_at_T(curve, state.T, X)) return BlendState{};
    return at_pressure(state.p, on_curve(X, equilibrium_->state(X).p, x));
  }
  return saturation_at_p(curve, state.p, X) ? on_curve(X, state.p, x) : BlendState{};
}

BlendState Blend::settled(const BlendState& state, bool by_temperature, double uncertainty) const {
  // v = v′ + x(v″ − v′) and h carry x's uncertainty times (v″ − v′)/v and
  // (h″ − h′)/(1e5 J/kg): at a few kPa, where v″/v′ is in the thousands, a
  // β uncertain by 1e-12 leaves v uncertain by 1e-9. Where that exceeds
  // 1e-9 the inputs do not determine the state; within the uncertainty of a
  // curve they give its point, which the state cannot be told from.
  constexpr double kAccuracy = 1e-9, kEnthalpyScale = 1e5;
  if (!(uncertainty >= 0.0)) return state;
  if (std::optional<BlendState> point = curve_point_within(state, by_temperature, uncertainty)) {
    return *point;
  }
  const PhaseValues<double> liquid_phase = liquid(state.X), vapour_phase = vapour(state.X);
  const double x = state.quality;
  const double v = (1.0 - x) / liquid_phase.rho + x / vapour_phase.rho;
  const double amplification = std::max((1.0 / vapour_phase.rho - 1.0 / liquid_phase.rho) / v,
                                        (vapour_phase.h - liquid_phase.h) / kEnthalpyScale);
  return amplification > 1.0 && uncertainty * amplification > kAccuracy ? BlendState{} : state;
}

bool Blend::gibbs_below_single_phase(const BlendState& split) const {
  // The Gibbs energy of the split, Σ zᵢ ln fᵢ with the phases' common
  // fugacities, against that of the overall composition in one phase at its
  // (T, p), in RT a mole: lower by more than their roundings.
  const int n = size();
  const double* z = composition().data();
  const double rho = density(split.T, split.p);
  if (std::isnan(rho)) return true;
  const TwoPhaseState s = equilibrium_->state(split.X, false);
  const MixturePhase<double> one = model_->phase(split.T, rho, z, 2, false);
  const MixturePhase<double> liquid = model_->phase(s.T, s.rho_liquid, s.x.data(), 2, false);
  double difference = 0.0;
  for (int i = 0; i < n; ++i) difference += z[i] * (liquid.ln_f[i] - one.ln_f[i]);
  return difference < -1e-12;
}

BlendState Blend::at_pressure(double p, BlendState state) const {
  // The state found at p holds p to its unknowns' rounding; the pressure from
  // them would differ from p by that rounding, in a liquid by ρ(∂p/∂ρ) times
  // its density's, and a rounding from pc on the other side of it.
  if (state.exists && reproduces(state, Constraint::pressure(p))) state.p = p;
  return state;
}

BlendState Blend::split(double T, double p, double rho) const {
  const int n = size();
  const double* z = composition().data();
  Composition<double> K, w;
  if (!equilibrium_->unstable(T, p, rho, K)) return BlendState{};
  double total = 0.0;
  for (int i = 0; i < n; ++i) total += w[i] = K[i] * z[i];
  for (int i = 0; i < n; ++i) w[i] /= total;
  const double rho_trial = equilibrium_->density(T, p, w.data(), Branch::liquid);
  const double rho_other = equilibrium_->density(T, p, w.data(), Branch::vapour);
  const bool trial_denser = !std::isnan(rho_trial) && rho_trial > rho;
  const double rho_w = trial_denser ? rho_trial : rho_other;
  if (std::isnan(rho_w)) return BlendState{};
  // The feed is most of the whole: the trial phase is the incipient one.
  Unknowns X;
  X[Unknowns::kLnT] = std::log(T);
  X[Unknowns::kLnRhoLiquid] = std::log(trial_denser ? rho_w : rho);
  X[Unknowns::kLnRhoVapour] = std::log(trial_denser ? rho : rho_w);
  X[Unknowns::kBeta] = trial_denser ? 0.9 : 0.1;
  for (int i = 0; i < n; ++i) {
    X[Unknowns::kLnK + i] = trial_denser ? std::log(z[i] / w[i]) : std::log(w[i] / z[i]);
  }
  return two_phase(X, Constraint::temperature(T), Constraint::pressure(p));
}

double Blend::value_of(const BlendState& state, Constraint::Kind kind) const {
  if (!state.exists) return kNaN;
  if (!state.two_phase) return quantity_of(phase_of(state), kind);
  const double x = state.quality;
  const double liquid = quantity_of(this->liquid(state.X), kind);
  const double vapour = quantity_of(this->vapour(state.X), kind);
  return (1.0 - x) * liquid + x * vapour;
}

bool Blend::reproduces(const BlendState& state, const Constraint& c) const {
  if (!state.exists) return false;
  // Each to a few orders of magnitude above the solvers' convergence, in the
  // scale of the equations they solve, and far below any other root.
  constexpr double kTolerance = 1e-9;
  const double M = molar_mass(), R = gas_constant();
  switch (c.kind) {
    case Kind::unknown:
      if (c.index == Unknowns::kLnT) return std::fabs(std::log(state.T) - c.value) <= 1e-12;
      return false;
    case Kind::ln_pressure: {
      // A liquid's pressure to the rounding of its density, p changing by
      // ρ(∂p/∂ρ)_T ≫ p per unit of ln ρ.
      const double p = std::exp(c.value);
      double scale = p;
      if (!state.two_phase) {
        const PhaseValues<double> f = phase_of(state);
        scale = std::fmax(p, f.rho * f.dp_drho);
      }
      return std::fabs(state.p - p) <= kTolerance * scale;
    }
    case Kind::vapour_mass_fraction: return std::fabs(quality(state) - c.value) <= kTolerance;
    case Kind::enthalpy:
      return std::fabs(value_of(state, c.kind) - c.value) * M / (R * state.T) <= kTolerance;
    case Kind::entropy: return std::fabs(value_of(state, c.kind) - c.value) * M / R <= kTolerance;
    case Kind::volume: return std::fabs(value_of(state, c.kind) / c.value - 1.0) <= kTolerance;
    default: return false;
  }
}

BlendState Blend::at_curve_and(bool by_temperature, double value, const Constraint& second) const {
  // Whatever the path that found it, a state is returned only where it is
  // the one asked for.
  BlendState state = curve_and(by_temperature, value, second);
  const Constraint first =
      by_temperature ? Constraint::temperature(value) : Constraint::pressure(value);
  if (!reproduces(state, first) || !reproduces(state, second)) return BlendState{};
  if (state.two_phase) {
    // β to the rounding of the phases' h, s or v (about 1e-14 of their
    // magnitude) over the change of that quantity across the dome (the
    // equations' own, amplified by their condition, well_determined holds).
    constexpr double kRoundingQuantity = 1e-14;
    const double q_liquid = quantity_of(liquid(state.X), second.kind);
    const double q_vapour = quantity_of(vapour(state.X), second.kind);
    const double uncertainty = kRoundingQuantity *
                               std::max(std::fabs(q_liquid), std::fabs(q_vapour)) /
                               std::fabs(q_vapour - q_liquid);
    state = settled(state, by_temperature, uncertainty);
  }
  return by_temperature ? state : at_pressure(value, state);
}

BlendState Blend::curve_and(bool by_temperature, double value, const Constraint& second) const {
  if (!valid_ || !finite(value, second.value)) return BlendState{};
  if (by_temperature ? !(value >= T_min_ && value <= T_max_) : !(value > 0.0 && value <= p_max_)) {
    return BlendState{};
  }
  const Constraint first =
      by_temperature ? Constraint::temperature(value) : Constraint::pressure(value);
  const double target = second.value;
  Unknowns bubble, dew;
  const bool saturated = by_temperature ? saturation_at_T(Curve::bubble, value, bubble, false) &&
                                              saturation_at_T(Curve::dew, value, dew, false)
                                        : saturation_at_p(Curve::bubble, value, bubble, false) &&
                                              saturation_at_p(Curve::dew, value, dew, false);
  if (saturated) {
    // h, s and v of the dew-point vapour exceed the bubble-point liquid's: a
    // target above the vapour's needs no liquid.
    const PhaseValues<double> vapour = this->vapour(dew);
    const double q_vapour = quantity_of(vapour, second.kind);
    const PhaseValues<double> liquid = target > q_vapour ? vapour : this->liquid(bubble);
    const double q_liquid = target > q_vapour ? q_vapour : quantity_of(liquid, second.kind);
    if (target >= q_liquid && target <= q_vapour) {
      const double w = (target - q_liquid) / (q_vapour - q_liquid);
      const BlendState state = two_phase(between(bubble, dew, w, size()), first, second);
      return state.exists ? state : from_a_curve(by_temperature, value, second, w < 0.5);
    }
    // One phase beyond the saturated phase on its side: Newton from there,
    // else the bracketed search along the isobar or isotherm.
    const bool on_liquid_side = target < q_liquid;
    if (by_temperature) {
      // A target within rounding of the saturated phase's own at T is that
      // phase: at low pressure a liquid's h, s and v hardly change with p, and
      // a liquid found from them would have any pressure about the bubble
      // point's, and so another quality and bubble temperature.
      const double q_edge = on_liquid_side ? q_liquid : q_vapour;
      Unknowns X;
      if (std::fabs(target - q_edge) <= 1e-8 * std::fabs(q_edge) &&
          saturation_at_T(on_liquid_side ? Curve::bubble : Curve::dew, value, X)) {
        const double q_exact =
            quantity_of(on_liquid_side ? this->liquid(X) : this->vapour(X), second.kind);
        if (std::fabs(target - q_exact) <= 1e-14 * std::fabs(q_exact)) {
          return on_curve(X, equilibrium_->state(X).p, on_liquid_side ? 0.0 : 1.0);
        }
      }
    }
    const PhaseValues<double>& edge = on_liquid_side ? liquid : vapour;
    const double rho_edge = edge.rho / molar_mass();
    double T_start = edge.T, rho_start = rho_edge;
    if (!by_temperature && second.kind != Kind::volume) {
      // A first-order step from the saturated phase in T along the isobar.
      const double slope = second.kind == Kind::enthalpy ? edge.cp : edge.cp / edge.T;
      const double q_edge = on_liquid_side ? q_liquid : q_vapour;
      T_start = std::clamp(edge.T + (target - q_edge) / slope, T_min_, T_max_);
      // Newton from the density of the same step, (∂ρ/∂T)_p = −(∂p/∂T)_ρ/(∂p/∂ρ)_T
      // for a liquid, scaled as a gas for a vapour, where it ends on a state
      // the curves make one phase; else from the density on the isobar at
      // the start, which keeps Newton from the roots between the spinodals.
      const double rho_step =
          on_liquid_side
              ? (edge.rho + (value - edge.p - edge.dp_dT * (T_start - edge.T)) / edge.dp_drho) /
                    molar_mass()
              : rho_edge * edge.T / T_start;
      if (rho_step > 0.0) {
        const BlendState found = single_phase(T_start, rho_step, first, second, true);
        if (found.exists) return found;
      }
      const double rho = density(T_start, value, on_liquid_side ? Side::liquid : Side::vapour);
      if (!std::isnan(rho)) rho_start = rho;
    } else if (second.kind == Kind::volume) {
      rho_start = 1.0 / (target * molar_mass());
    }
    const BlendState found = single_phase(T_start, rho_start, first, second);
    if (found.exists) return found;
    // Within the expansions' rounding of the dome's edge, the saturated state.
    const double q_edge = on_liquid_side ? q_liquid : q_vapour;
    if (std::fabs(target - q_edge) <= 1e-8 * std::fabs(q_edge)) {
      const BlendState edge_state = two_phase(on_liquid_side ? bubble : dew, first, second);
      if (edge_state.exists) return edge_state;
    }
    // Along the isobar in T, or the isotherm in ρ, from the saturated phase outward.
    const Side side = on_liquid_side ? Side::liquid : Side::vapour;
    if (by_temperature) {
      const double far = on_liquid_side ? 5.0 * rho_edge : 1e-9 * rho_edge;
      auto along = [&](double rho) {
        return quantity_of(phase(value, rho, composition().data()), second.kind) - target;
      };
      const double rho = regula_falsi(along, rho_edge, along(rho_edge), far, along(far));
      return std::isnan(rho) ? BlendState{} : single(value, rho);
    }
    const double T_far = on_liquid_side ? T_min_ : T_max_;
    const double T = along_isobar(value, second, side == Side::liquid ? 1 : 0, edge.T, T_far);
    return std::isnan(T) ? BlendState{} : single(T, density(T, value, side), true);
  }
  // No bubble and dew point here (above the critical point, or below the
  // curves): one phase, found along the isobar or isotherm.
  if (by_temperature) {
    // Along the isotherm from the dilute gas up: h falls to a minimum and
    // rises again in the dense fluid, and the lighter state is returned.
    const double rho_max = 5.0 * critical().rho;
    auto along = [&](double rho) {
      return quantity_of(phase(value, rho, composition().data()), second.kind) - target;
    };
    const double rho = first_root_on_log_grid(along, 1e-9 * rho_max, rho_max, 24);
    return std::isnan(rho) ? BlendState{} : single(value, rho);
  }
  // Newton from the cricondentherm's isotherm, which is one branch; where it
  // fails, along the isobar.
  const double T_start =
      std::clamp(std::fmax(critical().T, T_cricondentherm_), T_min_, std::fmax(T_min_, T_max_));
  const double rho_start = second.kind == Kind::volume
                               ? 1.0 / (target * molar_mass())
                               : std::fmin(value / (gas_constant() * T_start), critical().rho);
  if (std::isfinite(rho_start)) {
    // Only a state that the curves make one phase: near the critical point,
    // where a vapour can still split, the search along the isobar decides.
    const BlendState found = single_phase(T_start, rho_start, first, second, true);
    if (found.exists) return found;
  }
  const double T = along_isobar(value, second, -1, T_min_, T_max_);
  return std::isnan(T) ? BlendState{} : single(T, density(T, value), true);
}

double Blend::along_isobar(double p, const Constraint& target, int side, double a, double b) const {
  // The one-phase states along the isobar: h, s and v rise with T, at the
  // slopes cp, cp/T and (∂v/∂T)_p, for Newton's steps within the bracket.
  auto along = [&](double T, double& value, double& slope) {
    const double rho = side < 0    ? density(T, p)
                       : side == 1 ? density(T, p, Side::liquid)
                                   : density(T, p, Side::vapour);
    if (std::isnan(rho)) return false;
    const PhaseValues<double> f = phase(T, rho, composition().data());
    value = quantity_of(f, target.kind) - target.value;
    slope = target.kind == Kind::enthalpy  ? f.cp
            : target.kind == Kind::entropy ? f.cp / f.T
                                           : f.dp_dT / (f.dp_drho * f.rho * f.rho);
    return std::isfinite(value) && std::isfinite(slope);
  };
  double f_a = 0.0, f_b = 0.0, slope = 0.0;
  if (!along(a, f_a, slope) || !along(b, f_b, slope)) return kNaN;
  return newton_in_bracket(along, a, f_a, b, f_b, a + (b - a) * f_a / (f_a - f_b));
}

BlendState Blend::at_ph(double p, double h) const {
  return at_curve_and(false, p, Constraint::enthalpy_of(h));
}
BlendState Blend::at_ps(double p, double s) const {
  return at_curve_and(false, p, Constraint::entropy_of(s));
}
BlendState Blend::at_pv(double p, double v) const {
  return v > 0.0 ? at_curve_and(false, p, Constraint::volume_of(v)) : BlendState{};
}
BlendState Blend::at_Th(double T, double h) const {
  return at_curve_and(true, T, Constraint::enthalpy_of(h));
}
BlendState Blend::at_Ts(double T, double s) const {
  return at_curve_and(true, T, Constraint::entropy_of(s));
}
BlendState Blend::at_Tv(double T, double v) const {
  return v > 0.0 ? at_curve_and(true, T, Constraint::volume_of(v)) : BlendState{};
}

BlendState Blend::at_px(double p, double x) const {
  // In two phases the curves' points are starts; beyond, h′ and h″ define x.
  const bool inside = x >= 0.0 && x <= 1.0;
  Unknowns bubble, dew;
  if (!std::isfinite(x) || !saturation_at_p(Curve::bubble, p, bubble, !inside) ||
      !saturation_at_p(Curve::dew, p, dew, !inside)) {
    return BlendState{};
  }
  if (x == 0.0 || x == 1.0) {
    // On a curve: its point at p, exact as far as the equations' condition allows.
    Unknowns X;
    return saturation_at_p(x == 0.0 ? Curve::bubble : Curve::dew, p, X) ? on_curve(X, p, x)
                                                                        : BlendState{};
  }
  if (inside) {
    const BlendState state =
        two_phase(between(bubble, dew, x, size()), Constraint::pressure(p), Constraint::quality(x));
    return at_pressure(
        p, state.exists ? state : from_a_curve(false, p, Constraint::quality(x), x < 0.5));
  }
  const double h_liquid = liquid(bubble).h, h_vapour = vapour(dew).h;
  return at_ph(p, h_liquid + x * (h_vapour - h_liquid));
}

double Blend::quality(const BlendState& state) const {
  if (!state.exists) return kNaN;
  if (state.two_phase) return state.quality;
  Unknowns bubble, dew;
  if (!saturation_at_p(Curve::bubble, state.p, bubble) ||
      !saturation_at_p(Curve::dew, state.p, dew)) {
    return kNaN;
  }
  const double h_liquid = liquid(bubble).h, h_vapour = vapour(dew).h;
  // At the critical point's pressure, within rounding, h″ − h′ vanishes: no quality.
  if (!(h_vapour > h_liquid)) return kNaN;
  return (phase_of(state).h - h_liquid) / (h_vapour - h_liquid);
}

BlendState Blend::at_Tx(double T, double x) const {
  Unknowns bubble, dew;
  if (!std::isfinite(x) || !(T >= T_min_ && T <= T_max_)) return BlendState{};
  const bool saturated = saturation_at_T(Curve::bubble, T, bubble, false) &&
                         saturation_at_T(Curve::dew, T, dew, false);
  if (!saturated) {
    // Hotter than the bubble curve's top a vapour still has a quality at
    // pressures below the critical one.
    if (!(x > 1.0 && T > critical().T)) return BlendState{};
    return at_T_with_quality(T, x, curves_->p_low(Curve::dew), critical().p);
  }
  if (x == 0.0 || x == 1.0) {
    Unknowns X;
    return saturation_at_T(x == 0.0 ? Curve::bubble : Curve::dew, T, X)
               ? on_curve(X, equilibrium_->state(X).p, x)
               : BlendState{};
  }
  if (x >= 0.0 && x <= 1.0) {
    const BlendState state = two_phase(between(bubble, dew, x, size()), Constraint::temperature(T),
                                       Constraint::quality(x));
    return state.exists ? state : from_a_curve(true, T, Constraint::quality(x), x < 0.5);
  }
  // Beyond the dome the quality falls with pressure along the isotherm on either side.
  const bool liquid_side = x < 0.0;
  const double p_bubble = equilibrium_->state(bubble).p, p_dew = equilibrium_->state(dew).p;
  return liquid_side ? at_T_with_quality(T, x, p_bubble, critical().p)
                     : at_T_with_quality(T, x, curves_->p_low(Curve::dew), p_dew);
}

BlendState Blend::at_T_with_quality(double T, double x, double lo, double hi) const {
  // The pressure in (lo, hi) at which the state at T has quality x.
  auto mismatch = [&](double p) { return quality(at_pT(p, T)) - x; };
  const double p = first_root_on_log_grid(mismatch, lo * (1.0 + 1e-12), hi * (1.0 - 1e-12), 12);
  if (std::isnan(p)) return BlendState{};
  const BlendState state = at_pT(p, T);
  return std::fabs(quality(state) - x) <= 1e-9 * std::fmax(1.0, std::fabs(x)) ? state
                                                                              : BlendState{};
}

template <class Flash>
BlendState Blend::search_pressure(Flash&& flash, const Constraint& target) const {
  if (!valid_ || !std::isfinite(target.value)) return BlendState{};
  int budget = kSearchBudget;
  auto mismatch = [&](double p) {
    if (--budget < 0) return kNaN;
    const BlendState state = flash(p);
    return state.exists ? value_of(state, target.kind) - target.value : kNaN;
  };
  const double lo = std::fmin(curves_->p_low(Curve::dew), 1.0), hi = p_max_;
  // First Newton's method in ln p within the bracket of the range's ends,
  // the bubble curve's lowest pressure and the critical one (a few flashes
  // where the grid and its refinement make some thirty). The mismatch in s
  // has the slope −pv/T at fixed h (T ds = dh − v dp, for the whole of a
  // split state too); in v, secants.
  const double M = molar_mass(), R = gas_constant();
  auto direct = [&](const BlendState& state, double& g, double& slope) {
    if (target.kind == Kind::entropy) {
      g = (value_of(state, Kind::entropy) - target.value) * M / R;
      slope = -state.p * value_of(state, Kind::volume) / state.T * M / R;
    } else {
      g = std::log(value_of(state, Kind::volume) / target.value);
      slope = kNaN;
    }
    return true;
  };
  const double p_bubble = std::clamp(curves_->p_low(Curve::bubble), lo, hi);
  const double p_critical = std::clamp(critical().p, p_bubble, hi);
  SolveEnd end = SolveEnd::iteration_cap;
  auto counted = [&](double p) { return --budget < 0 ? BlendState{} : flash(p); };
  const BlendState direct_state =
      newton_in_ln_p<BlendState>(counted, direct, {lo, p_bubble, p_critical, hi}, 1e-10, end);
  if (end == SolveEnd::no_root) return BlendState{};
  if (end == SolveEnd::converged && reproduces(direct_state, target)) return direct_state;
  // s at fixed h (T ds = −v dp), v at fixed h and v at fixed s all fall with
  // p, so the first sign change on a coarse grid in ln p brackets the one
  // root; where the flashes' domain hides it, the finer search with the
  // domain's edges.
  // Between a point where the flash has no state and one where it has, on
  // the side where the root lies: bisection in ln p until a point of the
  // other sign brackets it.
  auto from_the_edge = [&](double outside, double inside, double g_inside) -> double {
    for (int i = 0; i < 40; ++i) {
      const double middle = std::sqrt(outside * inside);
      const double g = mismatch(middle);
      if (std::isnan(g)) {
        outside = middle;
      } else if ((g < 0.0) != (g_inside < 0.0)) {
        return regula_falsi(mismatch, middle, g, inside, g_inside);
      } else {
        inside = middle;
        g_inside = g;
      }
    }
    return kNaN;
  };
  constexpr int kCoarse = 9;
  double p = kNaN, previous = kNaN, g_previous = kNaN;
  bool seen = false;  // a point with a state: the mismatch's sign there tells where the root is
  for (int k = 0; k < kCoarse && std::isnan(p); ++k) {
    const double at = k + 1 == kCoarse ? hi : lo * std::pow(hi / lo, k / (kCoarse - 1.0));
    const double g = mismatch(at);
    seen = seen || !std::isnan(g);
    if (g == 0.0) {
      p = at;
    } else if (!std::isnan(g) && !std::isnan(g_previous)) {
      if ((g < 0.0) != (g_previous < 0.0)) p = regula_falsi(mismatch, previous, g_previous, at, g);
    } else if (!std::isnan(g) && k > 0 && g < 0.0) {
      p = from_the_edge(previous, at, g);  // the root below the domain's first point
    } else if (std::isnan(g) && !std::isnan(g_previous) && g_previous > 0.0) {
      p = from_the_edge(at, previous, g_previous);  // above its last
    }
    previous = at;
    g_previous = g;
  }
  // With the mismatch monotone, states on the grid that bracket nothing and
  // the domain's edges searched leave no root; only a grid that met no state
  // at all needs the finer search.
  if (std::isnan(p) && !seen) p = first_root_on_log_grid(mismatch, lo, hi, 24);
  if (std::isnan(p)) return BlendState{};
  // A root of the mismatch, not a jump of it where the flash changes phase.
  const BlendState state = flash(p);
  return reproduces(state, target) ? state : BlendState{};
}

BlendState Blend::at_hs(double h, double s) const {
  if (!finite(h, s)) return BlendState{};
  return search_pressure([&](double p) { return at_ph(p, h); }, Constraint::entropy_of(s));
}

BlendState Blend::at_hv(double h, double v) const {
  if (!finite(h, v) || !(v > 0.0)) return BlendState{};
  return search_pressure([&](double p) { return at_ph(p, h); }, Constraint::volume_of(v));
}

BlendState Blend::at_vs(double v, double s) const {
  if (!finite(v, s) || !(v > 0.0)) return BlendState{};
  return search_pressure([&](double p) { return at_ps(p, s); }, Constraint::volume_of(v));
}

}  // namespace refeng
