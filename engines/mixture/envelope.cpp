#include "engines/mixture/envelope.h"

#include <algorithm>
#include <cmath>

namespace refeng {
namespace {

using Unknowns = TwoPhaseUnknowns;

constexpr int kMaxSteps = 1000, kMaxFailures = 30;
// The largest predicted change of any unknown in one step, and of ln T.
constexpr double kMaxChange = 0.25, kMaxChangeLnT = 0.02;
// Near the critical point (|ln ρ′ − ln ρ″| below this) the split is specified,
// in steps of at most kCriticalStep.
constexpr double kNearCritical = 0.25, kCriticalStep = 0.02;

Constraint fixed_beta() { return {Constraint::Kind::unknown, 0.0, Unknowns::kBeta}; }

double split(const Unknowns& X) { return X[Unknowns::kLnRhoLiquid] - X[Unknowns::kLnRhoVapour]; }
double value(const Unknowns& X, int parameter) {
  return parameter == kSplit ? split(X) : X[parameter];
}
Constraint constraint(int parameter, double v) {
  if (parameter == kSplit) return {Constraint::Kind::density_split, v};
  return {Constraint::Kind::unknown, v, parameter};
}

}  // namespace

PhaseEnvelope::PhaseEnvelope(const PhaseEquilibrium& equilibrium, double T_start, double p_max) {
  const int n = equilibrium.size(), unknowns = n + 4;
  Unknowns X, sensitivity[2];
  if (!equilibrium.saturation_start(T_start, true, 0.0, X)) return;
  const double ln_T_start = std::log(T_start), ln_p_max = std::log(p_max);
  if (!equilibrium.solve(X, fixed_beta(), constraint(Unknowns::kLnT, ln_T_start), &sensitivity)) {
    return;
  }
  auto record = [&](const Unknowns& at, const Unknowns& slope, int parameter) {
    points_.push_back({at, slope, parameter, std::log(equilibrium.state(at).p)});
  };
  record(X, sensitivity[1], Unknowns::kLnT);

  double step = 0.05;      // in the next parameter
  double direction = 1.0;  // of travel, in the last point's parameter: ln T rises first
  for (int i = 0, failures = 0; i < kMaxSteps && failures < kMaxFailures; ++i) {
    const EnvelopePoint& last = points_.back();
    // The next parameter: the split near the critical point, else the unknown
    // that changes fastest along the curve.
    const bool near_critical = std::fabs(split(last.X)) < kNearCritical;
    int parameter = kSplit;
    double along =
        last.sensitivity[Unknowns::kLnRhoLiquid] - last.sensitivity[Unknowns::kLnRhoVapour];
    if (!near_critical) {
      along = 0.0;
      for (int k = 0; k < unknowns; ++k) {
        if (k != Unknowns::kBeta && std::fabs(last.sensitivity[k]) > std::fabs(along)) {
          along = last.sensitivity[k];
          parameter = k;
        }
      }
    }
    if (!(std::fabs(along) > 0.0)) break;
    // The tangent per unit of the new parameter, and the direction of travel in it.
    Unknowns tangent;
    for (int k = 0; k < unknowns; ++k) tangent[k] = last.sensitivity[k] / along;
    const double heading = along > 0.0 ? direction : -direction;
    double limit = near_critical ? std::min(step, kCriticalStep) : step;
    for (int k = 0; k < unknowns; ++k) {
      const double bound = k == Unknowns::kLnT ? kMaxChangeLnT : kMaxChange;
      if (std::fabs(tangent[k]) * limit > bound) limit = bound / std::fabs(tangent[k]);
    }
    // No step crosses the critical point's neighbourhood unseen.
    const double split_rate =
        std::fabs(tangent[Unknowns::kLnRhoLiquid] - tangent[Unknowns::kLnRhoVapour]);
    if (split_rate * limit > 0.4 * kNearCritical) limit = 0.4 * kNearCritical / split_rate;
    Unknowns solved;
    for (int k = 0; k < unknowns; ++k) solved[k] = last.X[k] + heading * limit * tangent[k];
    if (!equilibrium.solve(solved, fixed_beta(), constraint(parameter, value(solved, parameter)),
                           &sensitivity)) {
      step = 0.5 * limit;
      ++failures;
      continue;
    }
    failures = 0;
    direction = heading;
    record(solved, sensitivity[1], parameter);
    step = std::min(1.5 * limit, 0.5);
    const EnvelopePoint& now = points_.back();
    if (critical_index_ < 0 && split(now.X) < 0.0) critical_index_ = points_.size() - 1;
    if (now.ln_p > ln_p_max) return;  // above the model's range
    if (critical_index_ >= 0 && now.X[Unknowns::kLnT] <= ln_T_start) break;
  }
  if (critical_index_ < 0 || points_.back().X[Unknowns::kLnT] > ln_T_start) return;
  // The last point exactly at T_start.
  Unknowns last = points_.back().X;
  if (!equilibrium.solve(last, fixed_beta(), constraint(Unknowns::kLnT, ln_T_start),
                         &sensitivity)) {
    return;
  }
  points_.back() = {last, sensitivity[1], Unknowns::kLnT, std::log(equilibrium.state(last).p)};
  ok_ = true;
}

}  // namespace refeng
