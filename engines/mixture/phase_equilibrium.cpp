#include "engines/mixture/phase_equilibrium.h"

#include <algorithm>
#include <cmath>

#include "engines/core/root_finding.h"
#include "engines/mixture/linear_solve.h"

namespace refeng {
namespace {

constexpr int kMaxSubstitutions = 300;
// Newton has converged when no unknown moves by more than kConverged (they
// are logarithms and a fraction, all of order 1), or, where the Jacobian is
// ill-conditioned (near a critical point), when every equation holds to
// kResidual (each is scaled to order 1) and the steps are small, or when
// steps below kStalledStep stop shrinking: they are then the rounding of the
// equations, scaled by the terms they sum, which lies far above kResidual
// where a phase's terms sum large (a dense liquid near its lowest
// temperature, whose fugacities sum terms of 1e5). How far that rounding
// leaves the state uncertain is uncertainty()'s to say.
// Not NewtonStop: unknowns of order 1 need no scale, an ill-conditioned Jacobian a residual test.
constexpr double kConverged = 1e-12, kResidual = 1e-13, kSmallStep = 1e-5, kStalledStep = 1e-8;
// Or when a step of at most kShrinkingStep predicts, from the quadratic
// convergence of the steps, a next one of at most kNegligible.
constexpr double kShrinkingStep = 1e-5, kNegligible = 1e-15;

// Wilson's estimate of Kᵢ = yᵢ/xᵢ at (T, p).
double wilson(const FluidTable& c, double T, double p) {
  return c.critical.p / p * std::exp(5.373 * (1.0 + c.eos.acentric) * (1.0 - c.critical.T / T));
}

}  // namespace

Constraint Constraint::temperature(double T) {
  return {Kind::unknown, std::log(T), TwoPhaseUnknowns::kLnT};
}
Constraint Constraint::pressure(double p) { return {Kind::ln_pressure, std::log(p)}; }
Constraint Constraint::vapour_fraction(double beta) {
  return {Kind::unknown, beta, TwoPhaseUnknowns::kBeta};
}
Constraint Constraint::quality(double x) { return {Kind::vapour_mass_fraction, x}; }
Constraint Constraint::enthalpy_of(double h) { return {Kind::enthalpy, h}; }
Constraint Constraint::entropy_of(double s) { return {Kind::entropy, s}; }
Constraint Constraint::volume_of(double v) { return {Kind::volume, v}; }

PhaseEquilibrium::PhaseEquilibrium(const MixtureModel& model, const double* z) : model_(model) {
  double total = 0.0;
  for (int i = 0; i < size(); ++i) total += z[i];
  for (int i = 0; i < size(); ++i) z_[i] = z[i] / total;
  M_ = model_.molar_mass(z_.data());
}

double PhaseEquilibrium::density(double T, double p, const double* x, Branch branch,
                                 double start) const {
  if (!(T > 0.0 && p > 0.0 && std::isfinite(T) && std::isfinite(p))) return kNaN;
  const double RT = model_.gas_constant() * T;
  // f = p(ρ) − p and its slope RT·(∂(p/RT)/∂ρ).
  struct Point {
    double rho, f, slope;
  };
  MixtureModel::Isotherm isotherm;
  model_.along_isotherm(T, x, isotherm);
  auto at = [&](double rho, Point& point) {
    double p_at = 0.0, slope_by_RT = 0.0;
    model_.pressure_on(isotherm, rho, p_at, slope_by_RT);
    point = {rho, p_at - p, RT * slope_by_RT};
    return std::isfinite(point.f) && std::isfinite(point.slope);
  };
  const double v_r = isotherm.v_r;
  // No phase of the model's range is denser than δ = 5.
  const double rho_max = 5.0 / v_r;
  // The vapour branch is the part of the isotherm joined to the ideal gas
  // (ρ → 0), the liquid branch the part joined to the densest states. Below
  // the critical temperature a multiparameter equation can have further
  // pieces with (∂p/∂ρ)_T > 0 between the two spinodals, roots of p that are
  // no phase: they are told from the branches by following each branch from
  // its end. p(ρ) rises and is concave along the vapour branch and convex
  // along the liquid one, so Newton's steps from the branch's end approach
  // the root from one side, p changing monotonically and the slope falling.
  // A point that breaks that pattern lies beyond the branch (or past the
  // root): the search falls back halfway towards it; where the tangent at the
  // last point on the branch cannot reach p before such a point, the branch
  // has no such pressure.
  const bool vapour = branch == Branch::vapour;
  const double direction = vapour ? 1.0 : -1.0;  // away from the branch's end
  Point good{0.0, -p, RT};                       // the ideal gas at ρ → 0
  Point point{};
  if (std::isfinite(start) && start > 0.0 && start < rho_max && at(start, point) &&
      point.slope > 0.0 && (vapour ? point.f < 0.0 && point.slope <= RT : point.f > 0.0)) {
    good = point;  // a start on the branch's side of the root (a density found before)
  } else if (!vapour) {
    // From δ = 3.2 up until above the root.
    double rho = 3.2 / v_r;
    for (;; rho *= 1.15) {
      if (!(rho < rho_max) || !at(rho, good)) return kNaN;
      if (good.f > 0.0 && good.slope > 0.0) break;
    }
  }
  double off = kNaN;  // the nearest point found beyond the branch or the root
  double previous_step = kNaN;
  for (int i = 0; i < 100; ++i) {
    const double step = good.f / good.slope;
    const double relative_step = std::fabs(step) / std::max(good.rho, std::fabs(step));
    // Done when the step is negligible, or when it is small and the steps
    // shrink quadratically, so that the next, relative_step³/previous², would be.
    if (good.rho > 0.0 &&
        (relative_step <= 1e-14 || good.f == 0.0 ||
         (relative_step <= kShrinkingStep && relative_step * relative_step * relative_step <=
                                                 kNegligible * previous_step * previous_step))) {
      return good.rho - step;
    }
    previous_step = relative_step;
    double next = good.rho - step;
    if (!std::isnan(off)) {
      // No root before `off` where the tangent bound says so.
      if (direction * (good.f + good.slope * (off - good.rho)) < 0.0) return kNaN;
      if (std::fabs(off - good.rho) <= 1e-12 * off) return kNaN;
      if (direction * (next - off) >= 0.0) {
        next = 0.5 * (good.rho + off);
        previous_step = kNaN;  // not a Newton step: no measure of convergence
      }
    }
    if (!(next > 0.0 && next < rho_max)) {
      if (!vapour || next <= 0.0) return kNaN;
      next = 0.5 * (good.rho + rho_max);
    }
    const bool evaluated = at(next, point);
    const bool on_branch = evaluated && point.slope > 0.0 && point.slope <= good.slope &&
                           direction * (point.f - good.f) > 0.0;
    if (on_branch && point.f == 0.0) return next;
    if (on_branch && direction * point.f < 0.0) {
      good = point;
      continue;
    }
    // Past the root, on the branch, by a small step: the rounding of p (of
    // order ρ(∂p/∂ρ)·1e-16, far above p's own in a liquid) let the step
    // cross it; the root lies between.
    if (on_branch && std::fabs(next - good.rho) <= 1e-6 * good.rho) {
      return good.rho - good.f * (next - good.rho) / (point.f - good.f);
    }
    if (std::isnan(off) || direction * (next - off) < 0.0) off = next;
  }
  return kNaN;
}

template <int N>
bool PhaseEquilibrium::equations(const TwoPhaseUnknowns& X, const Constraint& first,
                                 const Constraint& second, Matrix& J, Vector& E,
                                 double (&scales)[2], bool& distinct) const {
  constexpr int M = N + 4;
  using D = Dual<M>;
  const double R = model_.gas_constant();
  D u[M];
  for (int k = 0; k < M; ++k) u[k] = D::variable(X[k], k);
  const D T = exp(u[TwoPhaseUnknowns::kLnT]);
  const D rho_liquid = exp(u[TwoPhaseUnknowns::kLnRhoLiquid]);
  const D rho_vapour = exp(u[TwoPhaseUnknowns::kLnRhoVapour]);
  const D& beta = u[TwoPhaseUnknowns::kBeta];
  D x[N], y[N];
  for (int i = 0; i < N; ++i) {
    const D K = exp(u[TwoPhaseUnknowns::kLnK + i]);
    x[i] = z_[i] / (1.0 + beta * (K - 1.0));  // the material balance of Rachford & Rice (1952)
    y[i] = K * x[i];
  }
  // α⁰ only where a constraint is of h or s.
  bool ideal = false;
  for (const Constraint* constraint : {&first, &second}) {
    ideal = ideal || constraint->kind == Constraint::Kind::enthalpy ||
            constraint->kind == Constraint::Kind::entropy;
  }
  // Each phase with derivatives along its own T, ρ and mole fractions (N + 2
  // directions), carried over to the unknowns' by the chain rule.
  using Local = Dual<N + 2>;
  struct Phase {
    D p, h, s, ln_f[N];
    double stiffness;
  };
  auto evaluate = [&](const D& rho, const D* w) {
    Local w_local[N];
    for (int i = 0; i < N; ++i) w_local[i] = Local::variable(w[i].v, 2 + i);
    const MixturePhase<Local> m =
        model_.phase(Local::variable(T.v, 0), Local::variable(rho.v, 1), w_local, 2, ideal, 2);
    const mixture::Fractions<D> along{w, N, -1};
    auto carry = [&](const Local& q) {
      return mixture::follow(q.v, q.d[0], T, q.d[1], rho, q.d + 2, along);
    };
    Phase out;
    out.p = carry(m.p);
    for (int i = 0; i < N; ++i) out.ln_f[i] = carry(m.ln_f[i]);
    out.h = ideal ? carry(molar_enthalpy(m, R)) : not_a_number<D>();
    out.s = ideal ? carry(molar_entropy(m, R)) : not_a_number<D>();
    out.stiffness = stiffness(m);
    return out;
  };
  const Phase L = evaluate(rho_liquid, x), V = evaluate(rho_vapour, y);

  D e[M];
  for (int i = 0; i < N; ++i) e[i] = L.ln_f[i] - V.ln_f[i];
  const double p_scale = std::max({std::fabs(L.p.v), std::fabs(V.p.v), 1.0});
  e[N] = (L.p - V.p) / p_scale;
  e[N + 1] = D(0.0);
  for (int i = 0; i < N; ++i) e[N + 1] = e[N + 1] + (y[i] - x[i]);
  const Constraint* constraints[2] = {&first, &second};
  for (int s = 0; s < 2; ++s) {
    const Constraint& constraint = *constraints[s];
    // Rows scaled to order 1: scale·(quantity − value).
    double& scale = scales[s];
    scale = 1.0;
    D& row = e[N + 2 + s];
    switch (constraint.kind) {
      case Constraint::Kind::unknown: row = u[constraint.index] - constraint.value; break;
      case Constraint::Kind::ln_pressure:
        if (!(V.p.v > 0.0)) return false;
        row = log(V.p) - constraint.value;
        break;
      case Constraint::Kind::vapour_mass_fraction:
        row = beta * model_.molar_mass(y) / M_ - constraint.value;
        break;
      case Constraint::Kind::enthalpy:
        scale = M_ / (R * T.v);
        row = (((1.0 - beta) * L.h + beta * V.h) / M_ - constraint.value) * scale;
        break;
      case Constraint::Kind::entropy:
        scale = M_ / R;
        row = (((1.0 - beta) * L.s + beta * V.s) / M_ - constraint.value) * scale;
        break;
      case Constraint::Kind::volume:
        scale = M_ * rho_vapour.v;
        row = (((1.0 - beta) / rho_liquid + beta / rho_vapour) / M_ - constraint.value) * scale;
        break;
      case Constraint::Kind::density_split:
        row = u[TwoPhaseUnknowns::kLnRhoLiquid] - u[TwoPhaseUnknowns::kLnRhoVapour] -
              constraint.value;
        break;
    }
  }
  for (int r = 0; r < M; ++r) {
    E[r] = e[r].v;
    for (int c = 0; c < M; ++c) J[r][c] = e[r].d[c];
  }
  distinct = L.stiffness > 0.0 && V.stiffness > 0.0 && L.p.v > 0.0;
  return true;
}

namespace {

// dX/dv for the values v of the two constraints, from the Jacobian J of
// the equations at a solution: J dX/dv = −∂E/∂v, and only a constraint's
// own equation E = scale·(q − v) (the last two) holds v.
bool sensitivities_from(const PhaseEquilibrium::Matrix& J, int unknowns, const double (&scales)[2],
                        TwoPhaseUnknowns (&out)[2]) {
  for (int s = 0; s < 2; ++s) {
    PhaseEquilibrium::Matrix copy = J;
    PhaseEquilibrium::Vector rhs{};
    rhs[unknowns - 2 + s] = scales[s];
    if (!solve_linear<kMaxUnknowns>(unknowns, copy.a, rhs.v)) return false;
    for (int k = 0; k < unknowns; ++k) out[s][k] = rhs.v[k];
  }
  return true;
}

}  // namespace

template <int N>
SolveOutcome PhaseEquilibrium::solve_for(TwoPhaseUnknowns& X, const Constraint& first,
                                         const Constraint& second,
                                         TwoPhaseUnknowns (*sensitivities)[2],
                                         int max_iterations) const {
  constexpr int M = N + 4;
  double previous = kNaN;  // the last full step's largest component
  for (int iteration = 0; iteration < max_iterations; ++iteration) {
    Matrix J;
    Vector E;
    double scales[2];
    bool distinct = false;
    if (!equations<N>(X, first, second, J, E, scales, distinct)) return {SolveEnd::left_domain};
    const Matrix J_kept = J;
    double step[kMaxUnknowns], residual = 0.0;
    for (int r = 0; r < M; ++r) {
      residual = std::max(residual, std::fabs(E[r]));
      step[r] = -E[r];
    }
    if (!solve_linear<kMaxUnknowns>(M, J.a, step)) return {SolveEnd::singular};
    // Steps are held to a tenth in T, a factor e^½ in density, e in K.
    double largest = 0.0, scale = 1.0;
    for (int k = 0; k < M; ++k) {
      const double limit = k == TwoPhaseUnknowns::kLnT   ? 0.1
                           : k < TwoPhaseUnknowns::kBeta ? 0.5
                                                         : 1.0;
      largest = std::max(largest, std::fabs(step[k]));
      if (std::fabs(step[k]) > limit) scale = std::min(scale, limit / std::fabs(step[k]));
    }
    for (int k = 0; k < M; ++k) X[k] += scale * step[k];
    // Converged: the step was negligible, or (where no sensitivities are
    // asked for, which need the Jacobian at the solution) it was small and the
    // steps shrink quadratically, so that the next one, about
    // step²·(step/previous²), would be negligible.
    const bool quadratic = sensitivities == nullptr && largest <= kShrinkingStep &&
                           largest * largest * largest <= kNegligible * previous * previous;
    const bool stalled = largest <= kStalledStep && previous <= kStalledStep && largest >= previous;
    previous = scale == 1.0 ? largest : kNaN;
    if (scale == 1.0 && (largest <= kConverged || quadratic || stalled ||
                         (residual <= kResidual && largest <= kSmallStep))) {
      if (sensitivities != nullptr && !sensitivities_from(J_kept, M, scales, *sensitivities)) {
        return {SolveEnd::singular};
      }
      // Two distinct, mechanically stable phases.
      double split =
          std::fabs(X[TwoPhaseUnknowns::kLnRhoLiquid] - X[TwoPhaseUnknowns::kLnRhoVapour]);
      for (int i = 0; i < N; ++i) split = std::max(split, std::fabs(X[TwoPhaseUnknowns::kLnK + i]));
      return {split > 1e-7 && distinct ? SolveEnd::converged : SolveEnd::trivial};
    }
    if (!std::isfinite(largest)) return {SolveEnd::left_domain};
  }
  return {SolveEnd::iteration_cap};
}

template <int N>
bool PhaseEquilibrium::sensitivities_for(const TwoPhaseUnknowns& X, const Constraint& first,
                                         const Constraint& second,
                                         TwoPhaseUnknowns (&out)[2]) const {
  Matrix J;
  Vector E;
  double scales[2];
  bool distinct = false;
  return equations<N>(X, first, second, J, E, scales, distinct) &&
         sensitivities_from(J, N + 4, scales, out);
}

template <int N>
PhaseEquilibrium::Uncertainty PhaseEquilibrium::uncertainty_for(const TwoPhaseUnknowns& X,
                                                                const Constraint& first,
                                                                const Constraint& second) const {
  constexpr int M = N + 4;
  Matrix J;
  Vector E;
  double scales[2];
  bool distinct = false;
  if (!equations<N>(X, first, second, J, E, scales, distinct)) return {kNaN, kNaN};
  // ∂q/∂Eᵣ = −(g J⁻¹)ᵣ for q's gradient g in the unknowns: the solution w of Jᵀw = g.
  // Each equation's rounding (its residual at the solution, at least
  // kEquationRounding) moves q by its own amplification; the equations round
  // independently, so their effects add in quadrature.
  auto along = [&](const Vector& gradient) {
    Matrix transposed;
    for (int r = 0; r < M; ++r) {
      for (int c = 0; c < M; ++c) transposed[r][c] = J[c][r];
    }
    Vector w = gradient;
    if (!solve_linear<kMaxUnknowns>(M, transposed.a, w.v)) return kNaN;
    double variance = 0.0;
    for (int row = 0; row <= N; ++row) {
      const double moved = w[row] * std::max(kEquationRounding, std::fabs(E[row]));
      variance += moved * moved;
    }
    return std::sqrt(variance);
  };
  Vector beta{};
  beta[TwoPhaseUnknowns::kBeta] = 1.0;
  // v ∝ (1 − β)/ρ′ + β/ρ″ a mole (the phases' molar masses follow from x, y,
  // which move with the K-factors; their share is left out, as v's own
  // dependence on the densities and β dominates where they are uncertain).
  const double b = X[TwoPhaseUnknowns::kBeta];
  const double v_liquid = std::exp(-X[TwoPhaseUnknowns::kLnRhoLiquid]);
  const double v_vapour = std::exp(-X[TwoPhaseUnknowns::kLnRhoVapour]);
  const double v = (1.0 - b) * v_liquid + b * v_vapour;
  Vector volume{};
  volume[TwoPhaseUnknowns::kLnRhoLiquid] = -(1.0 - b) * v_liquid / v;
  volume[TwoPhaseUnknowns::kLnRhoVapour] = -b * v_vapour / v;
  volume[TwoPhaseUnknowns::kBeta] = (v_vapour - v_liquid) / v;
  return {along(beta), along(volume)};
}

PhaseEquilibrium::Uncertainty PhaseEquilibrium::uncertainty(const TwoPhaseUnknowns& X,
                                                            const Constraint& first,
                                                            const Constraint& second) const {
  switch (size()) {
    case 1: return uncertainty_for<1>(X, first, second);
    case 2: return uncertainty_for<2>(X, first, second);
    case 3: return uncertainty_for<3>(X, first, second);
    case 4: return uncertainty_for<4>(X, first, second);
    case 5: return uncertainty_for<5>(X, first, second);
    case 6: return uncertainty_for<6>(X, first, second);
    default: return {kNaN, kNaN};
  }
}

SolveOutcome PhaseEquilibrium::solve(TwoPhaseUnknowns& X, const Constraint& first,
                                     const Constraint& second, TwoPhaseUnknowns (*sensitivities)[2],
                                     int max_iterations) const {
  static_assert(kMaxComponents == 6, "one case for each number of components");
  switch (size()) {
    case 1: return solve_for<1>(X, first, second, sensitivities, max_iterations);
    case 2: return solve_for<2>(X, first, second, sensitivities, max_iterations);
    case 3: return solve_for<3>(X, first, second, sensitivities, max_iterations);
    case 4: return solve_for<4>(X, first, second, sensitivities, max_iterations);
    case 5: return solve_for<5>(X, first, second, sensitivities, max_iterations);
    case 6: return solve_for<6>(X, first, second, sensitivities, max_iterations);
    default: return {SolveEnd::left_domain};  // no equations for that many components
  }
}

bool PhaseEquilibrium::sensitivities(const TwoPhaseUnknowns& X, const Constraint& first,
                                     const Constraint& second, TwoPhaseUnknowns (&out)[2]) const {
  switch (size()) {
    case 1: return sensitivities_for<1>(X, first, second, out);
    case 2: return sensitivities_for<2>(X, first, second, out);
    case 3: return sensitivities_for<3>(X, first, second, out);
    case 4: return sensitivities_for<4>(X, first, second, out);
    case 5: return sensitivities_for<5>(X, first, second, out);
    case 6: return sensitivities_for<6>(X, first, second, out);
    default: return false;
  }
}

TwoPhaseState PhaseEquilibrium::state(const TwoPhaseUnknowns& X, bool with_pressure) const {
  TwoPhaseState s{};
  s.T = std::exp(X[TwoPhaseUnknowns::kLnT]);
  s.rho_liquid = std::exp(X[TwoPhaseUnknowns::kLnRhoLiquid]);
  s.rho_vapour = std::exp(X[TwoPhaseUnknowns::kLnRhoVapour]);
  s.beta = X[TwoPhaseUnknowns::kBeta];
  for (int i = 0; i < size(); ++i) {
    const double K = std::exp(X[TwoPhaseUnknowns::kLnK + i]);
    s.x[i] = z_[i] / (1.0 + s.beta * (K - 1.0));
    s.y[i] = K * s.x[i];
  }
  s.p = with_pressure ? model_.phase(s.T, s.rho_vapour, s.y.data(), 2, false).p : kNaN;
  return s;
}

bool PhaseEquilibrium::saturation_start(double value, bool at_temperature, double beta,
                                        TwoPhaseUnknowns& X) const {
  const int n = size();
  const bool bubble = beta < 0.5;
  Composition<double> K{};
  double T = value, p = value;
  // Σ zᵢKᵢ = 1 (bubble) or Σ zᵢ/Kᵢ = 1 (dew) with Wilson's K-factors.
  auto wilson_sum = [&](double T_now, double p_now) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      const double k = wilson(model_.component(i), T_now, p_now);
      sum += bubble ? z_[i] * k : z_[i] / k;
    }
    return sum;
  };
  if (at_temperature) {
    p = bubble ? wilson_sum(T, 1.0) : 1.0 / wilson_sum(T, 1.0);  // K ∝ 1/p
  } else {
    // The sum falls (bubble) or rises (dew) with 1/T.
    auto mismatch = [&](double inverse_T) {
      return bubble ? wilson_sum(1.0 / inverse_T, p) - 1.0 : 1.0 - wilson_sum(1.0 / inverse_T, p);
    };
    const double lo = 1.0 / 2000.0, hi = 1.0 / 20.0;
    const double inverse_T = regula_falsi(mismatch, lo, mismatch(lo), hi, mismatch(hi));
    if (std::isnan(inverse_T)) return false;
    T = 1.0 / inverse_T;
  }
  for (int i = 0; i < n; ++i) K[i] = wilson(model_.component(i), T, p);

  // Successive substitution: Kᵢ = φᵢ′/φᵢ″ from the phases at (T, p), and the
  // free one of T, p moved so that the incipient phase's fractions sum to 1.
  Composition<double> w{};
  double rho_feed = kNaN, rho_incipient = kNaN;
  for (int iteration = 0; iteration < kMaxSubstitutions; ++iteration) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += w[i] = bubble ? z_[i] * K[i] : z_[i] / K[i];
    for (int i = 0; i < n; ++i) w[i] /= sum;
    rho_feed = density(T, p, z_.data(), bubble ? Branch::liquid : Branch::vapour);
    rho_incipient = density(T, p, w.data(), bubble ? Branch::vapour : Branch::liquid);
    if (std::isnan(rho_feed) || std::isnan(rho_incipient)) return false;
    const MixturePhase<double> feed = model_.phase(T, rho_feed, z_.data(), 2, false);
    const MixturePhase<double> incipient = model_.phase(T, rho_incipient, w.data(), 2, false);
    double change = 0.0, new_sum = 0.0;
    for (int i = 0; i < n; ++i) {
      // ln φᵢ = ln fᵢ − ln(xᵢ p); Kᵢ = φᵢ(liquid)/φᵢ(vapour).
      const double ln_phi_feed = feed.ln_f[i] - std::log(z_[i] * p);
      const double ln_phi_incipient = incipient.ln_f[i] - std::log(w[i] * p);
      const double k =
          std::exp(bubble ? ln_phi_feed - ln_phi_incipient : ln_phi_incipient - ln_phi_feed);
      change = std::max(change, std::fabs(std::log(k / K[i])));
      K[i] = k;
      new_sum += bubble ? z_[i] * k : z_[i] / k;
    }
    if (!std::isfinite(new_sum)) return false;
    if (at_temperature) {
      p = bubble ? p * new_sum : p / new_sum;
    } else {
      // ln Kᵢ falls with 1/T at a slope of about 5.373(1 + ωᵢ)T_c,i (Wilson).
      double slope = 0.0;
      for (int i = 0; i < n; ++i) {
        const FluidTable& c = model_.component(i);
        slope += z_[i] * 5.373 * (1.0 + c.eos.acentric) * c.critical.T;
      }
      T = 1.0 / (1.0 / T + (bubble ? 1.0 : -1.0) * std::log(new_sum) / slope);
    }
    if (change < 1e-9 && std::fabs(std::log(new_sum)) < 1e-9) break;
  }
  X[TwoPhaseUnknowns::kLnT] = std::log(T);
  X[TwoPhaseUnknowns::kLnRhoLiquid] = std::log(bubble ? rho_feed : rho_incipient);
  X[TwoPhaseUnknowns::kLnRhoVapour] = std::log(bubble ? rho_incipient : rho_feed);
  X[TwoPhaseUnknowns::kBeta] = bubble ? 0.0 : 1.0;
  for (int i = 0; i < n; ++i) X[TwoPhaseUnknowns::kLnK + i] = std::log(K[i]);
  return true;
}

bool PhaseEquilibrium::unstable(double T, double p, double rho, Composition<double>& K) const {
  const int n = size();
  const MixturePhase<double> feed = model_.phase(T, rho, z_.data(), 2, false);
  Composition<double> d{};  // dᵢ = ln zᵢ + ln φᵢ(z) = ln fᵢ(z) − ln p
  for (int i = 0; i < n; ++i) d[i] = feed.ln_f[i] - std::log(p);
  // The tangent-plane test of Michelsen (1982, The isothermal flash problem,
  // Part I: Stability) by successive substitution, from trial phases lighter
  // and denser than the feed, started at Wilson's K-factors.
  for (Branch branch : {Branch::vapour, Branch::liquid}) {
    Composition<double> W{}, x{};
    double rho_trial = kNaN, previous_change = kNaN;
    for (int i = 0; i < n; ++i) {
      const double k = wilson(model_.component(i), T, p);
      W[i] = branch == Branch::vapour ? z_[i] * k : z_[i] / k;
    }
    for (int iteration = 0; iteration < kMaxSubstitutions; ++iteration) {
      double total = 0.0;
      for (int i = 0; i < n; ++i) total += W[i];
      for (int i = 0; i < n; ++i) x[i] = W[i] / total;
      rho_trial = density(T, p, x.data(), branch, rho_trial);
      if (std::isnan(rho_trial)) {
        rho_trial =
            density(T, p, x.data(), branch == Branch::vapour ? Branch::liquid : Branch::vapour);
      }
      if (std::isnan(rho_trial)) break;
      const MixturePhase<double> trial = model_.phase(T, rho_trial, x.data(), 2, false);
      // ln Wᵢ = dᵢ − ln φᵢ(x); the modified tangent-plane distance
      // tm = 1 + Σ Wᵢ(ln Wᵢ + ln φᵢ − dᵢ − 1) is 1 − Σ Wᵢ at a stationary point.
      double change = 0.0, distance_to_feed = 0.0, tm = 1.0;
      for (int i = 0; i < n; ++i) {
        const double ln_phi = trial.ln_f[i] - std::log(x[i] * p);
        tm += W[i] * (std::log(W[i]) + ln_phi - d[i] - 1.0);
        const double next = std::exp(d[i] - ln_phi);
        change = std::max(change, std::fabs(std::log(next / W[i])));
        W[i] = next;
        distance_to_feed += std::pow(std::log(x[i] / z_[i]), 2);
      }
      if (tm < -1e-10) {
        for (int i = 0; i < n; ++i) K[i] = x[i] / z_[i];
        return true;
      }
      if (distance_to_feed < 1e-4) break;  // towards the trivial solution, the feed itself
      // Towards a stationary point with tm ≥ 0. Near it, tm lies above its
      // end by about ½ Σ Wᵢ εᵢ², ε the remaining distance in ln W, which
      // is change/(1 − r) where the changes shrink by a factor r ≤ 0.7 a
      // step: with tm above 50 Σ Wᵢ change², its end is positive.
      if (change < 1e-10) break;
      if (tm > 1e-8 && change <= 0.7 * previous_change && tm > 50.0 * total * change * change) {
        break;
      }
      previous_change = change;
    }
  }
  return false;
}

}  // namespace refeng
