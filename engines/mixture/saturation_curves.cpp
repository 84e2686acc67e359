#include "engines/mixture/saturation_curves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engines/core/root_finding.h"

namespace refeng {
namespace {

using Unknowns = TwoPhaseUnknowns;

// The expansions end where |ln ρ′ − ln ρ″| falls below kEndSplit, or short of
// an extremum of their variable by kExtremumMargin (in ln T or ln p).
constexpr double kEndSplit = 0.1, kExtremumMargin = 1e-4;
// Near the critical point, the split above which the equations at a given T
// or p still converge to the point (below it they lose the condition to).
constexpr double kWellConditionedSplit = 0.02;

double split(const Unknowns& X) { return X[Unknowns::kLnRhoLiquid] - X[Unknowns::kLnRhoVapour]; }

// A traced point (overall composition in the liquid slot) in the labelling of
// its curve: on the dew side the overall composition is the vapour's, β = 1,
// and K = y/x is the inverse of the traced one.
Unknowns labelled(const Unknowns& traced, Curve curve, int n) {
  if (curve == Curve::bubble) return traced;
  Unknowns X = traced;
  X[Unknowns::kLnRhoLiquid] = traced[Unknowns::kLnRhoVapour];
  X[Unknowns::kLnRhoVapour] = traced[Unknowns::kLnRhoLiquid];
  X[Unknowns::kBeta] = 1.0;
  for (int i = 0; i < n; ++i) X[Unknowns::kLnK + i] = -traced[Unknowns::kLnK + i];
  return X;
}

Constraint on_curve(Curve curve) {
  return {Constraint::Kind::unknown, curve == Curve::bubble ? 0.0 : 1.0, Unknowns::kBeta};
}
Constraint at(bool by_temperature, double value) {
  return by_temperature ? Constraint{Constraint::Kind::unknown, value, Unknowns::kLnT}
                        : Constraint{Constraint::Kind::ln_pressure, value};
}

// The traced points of one curve from its low end, in its labelling, as far
// as the variable (ln T or ln p) keeps rising and the phases stay distinct.
struct TracedBranch {
  std::vector<double> variable;
  std::vector<Unknowns> X;
  double end = 0.0;
};

TracedBranch branch_of(const PhaseEnvelope& envelope, Curve curve, bool by_temperature, int n) {
  const std::vector<EnvelopePoint>& points = envelope.points();
  const int c = envelope.critical_index();
  std::vector<const EnvelopePoint*> ordered;
  if (curve == Curve::bubble) {
    for (int i = 0; i < c; ++i) ordered.push_back(&points[i]);
  } else {
    for (int i = static_cast<int>(points.size()) - 1; i >= c; --i) ordered.push_back(&points[i]);
  }
  TracedBranch b;
  for (const EnvelopePoint* p : ordered) {
    const double v = by_temperature ? p->X[Unknowns::kLnT] : p->ln_p;
    if (!b.variable.empty() && v <= b.variable.back()) {
      b.end = b.variable.back() - kExtremumMargin;
      break;
    }
    if (std::fabs(split(p->X)) < kEndSplit) break;
    b.variable.push_back(v);
    b.X.push_back(labelled(p->X, curve, n));
    b.end = v;
  }
  return b;
}

// The unknowns at `value` of the branch's variable, linear between its points.
Unknowns guess(const TracedBranch& b, double value, int unknowns) {
  const auto upper = std::upper_bound(b.variable.begin(), b.variable.end(), value);
  const size_t i = std::clamp<size_t>(upper - b.variable.begin(), 1, b.variable.size() - 1);
  const double w = (value - b.variable[i - 1]) / (b.variable[i] - b.variable[i - 1]);
  Unknowns X;
  for (int k = 0; k < unknowns; ++k) X[k] = (1.0 - w) * b.X[i - 1][k] + w * b.X[i][k];
  return X;
}

// The point of the branch at `value` of its variable, solved with that value
// given; near an extremum of the variable, where those equations lose their
// condition and Newton's method from the interpolated start may not reach the
// point, it is found in the density split between the traced points about
// it, with the split given (well conditioned up to the critical point).
bool point_at(const PhaseEquilibrium& equilibrium, const TracedBranch& b, Curve curve,
              bool by_temperature, double value, Unknowns& X) {
  const int unknowns = equilibrium.size() + 4;
  X = guess(b, value, unknowns);
  if (equilibrium.solve(X, on_curve(curve), at(by_temperature, value))) return true;
  const auto upper = std::upper_bound(b.variable.begin(), b.variable.end(), value);
  const size_t i = std::clamp<size_t>(upper - b.variable.begin(), 1, b.variable.size() - 1);
  const Unknowns &lo = b.X[i - 1], &hi = b.X[i];
  auto mismatch = [&](double s) {
    const double w = (s - split(lo)) / (split(hi) - split(lo));
    for (int k = 0; k < unknowns; ++k) X[k] = (1.0 - w) * lo[k] + w * hi[k];
    if (!equilibrium.solve(X, on_curve(curve), {Constraint::Kind::density_split, s})) return kNaN;
    return (by_temperature ? X[Unknowns::kLnT] : std::log(equilibrium.state(X).p)) - value;
  };
  const double s = regula_falsi(mismatch, split(lo), b.variable[i - 1] - value, split(hi),
                                b.variable[i] - value);
  return !std::isnan(s) && !std::isnan(mismatch(s));
}

}  // namespace

SaturationCurves::SaturationCurves(const PhaseEquilibrium& equilibrium,
                                   const PhaseEnvelope& envelope)
    : equilibrium_(equilibrium) {
  if (!envelope.ok() || !build_critical_series(envelope)) return;
  const Unknowns critical = critical_series(0.0);
  critical_point_ = {
      std::exp(critical[Unknowns::kLnT]), std::exp(critical_series_ln_p(0.0)),
      std::exp(0.5 * (critical[Unknowns::kLnRhoLiquid] + critical[Unknowns::kLnRhoVapour]))};
  const int n = equilibrium.size(), functions = n + 3;
  for (Curve curve : {Curve::bubble, Curve::dew}) {
    for (bool by_temperature : {true, false}) {
      const TracedBranch b = branch_of(envelope, curve, by_temperature, n);
      if (b.variable.size() < 2) return;
      // ln p and T to 1e-12 (relative); the densities and K-factors, which
      // start Newton's method or give saturated phases, to 1e-10. Near the
      // critical point the samples themselves are not better than that.
      std::vector<double> tolerance(functions, 1e-10);
      tolerance[0] = by_temperature ? 1e-12 : 1e-12 * critical_point_.T;
      // Each sample starts from the branch's points about it and is solved exactly.
      auto sample = [&](double t, double* out) {
        const double variable = by_temperature ? std::log(t) : t;
        Unknowns X;
        if (!point_at(equilibrium, b, curve, by_temperature, variable, X)) return false;
        out[0] = by_temperature ? std::log(equilibrium.state(X).p) : std::exp(X[Unknowns::kLnT]);
        out[1] = X[Unknowns::kLnRhoLiquid];
        out[2] = X[Unknowns::kLnRhoVapour];
        for (int i = 0; i < n; ++i) out[3 + i] = X[Unknowns::kLnK + i];
        return true;
      };
      const double lo = by_temperature ? std::exp(b.variable.front()) : b.variable.front();
      const double hi = by_temperature ? std::exp(b.end) : b.end;
      Expansion& e = (by_temperature ? by_T_ : by_ln_p_)[index(curve)];
      if (!e.set.build_sampled(lo, hi, functions, tolerance.data(), 1e-4 * (hi - lo), sample))
        return;
      // The top: the end, or the first of the points stepping back from it
      // (by decades of the range) where the expansion's T or ln p holds.
      e.top = kNaN;
      for (int decade = 9; decade >= 0 && std::isnan(e.top); --decade) {
        const double t = decade == 9 ? hi : hi - (hi - lo) * std::pow(10.0, -decade);
        double values[kMaxComponents + 3], exact[kMaxComponents + 3];
        if (!e.set.values(t, values) || !sample(t, exact)) continue;
        if (std::fabs(values[0] - exact[0]) <= 10.0 * tolerance[0]) e.top = t;
      }
      if (std::isnan(e.top)) return;
    }
  }
  ok_ = true;
}

bool SaturationCurves::build_critical_series(const PhaseEnvelope& envelope) {
  const std::vector<EnvelopePoint>& points = envelope.points();
  const int unknowns = equilibrium_.size() + 4;
  double X_values[kMaxUnknowns][CriticalSeries::kTerms] = {};
  double ln_p_values[CriticalSeries::kTerms];
  for (int k = 0; k < CriticalSeries::kTerms; ++k) {
    const double s = kCriticalHalfWidth * CriticalSeries::node(k);
    // From the traced points about s, linear in the split.
    size_t i = 1;
    while (i < points.size() && !((split(points[i - 1].X) - s) * (split(points[i].X) - s) <= 0.0 &&
                                  split(points[i - 1].X) != split(points[i].X))) {
      ++i;
    }
    if (i == points.size()) return false;
    const Unknowns& a = points[i - 1].X;
    const Unknowns& b = points[i].X;
    const double w = (s - split(a)) / (split(b) - split(a));
    Unknowns X;
    for (int j = 0; j < unknowns; ++j) X[j] = (1.0 - w) * a[j] + w * b[j];
    if (!equilibrium_.solve(X, on_curve(Curve::bubble), {Constraint::Kind::density_split, s})) {
      return false;
    }
    for (int j = 0; j < unknowns; ++j) X_values[j][k] = X[j];
    ln_p_values[k] = std::log(equilibrium_.state(X).p);
  }
  for (int j = 0; j < unknowns; ++j) CriticalSeries::fit(X_values[j], critical_[j]);
  CriticalSeries::fit(ln_p_values, critical_ln_p_);
  return true;
}

Unknowns SaturationCurves::critical_series(double s) const {
  Unknowns X;
  for (int j = 0; j < equilibrium_.size() + 4; ++j) {
    X[j] = CriticalSeries::evaluate(critical_[j], s / kCriticalHalfWidth);
  }
  X[Unknowns::kBeta] = 0.0;
  return X;
}

double SaturationCurves::critical_series_ln_p(double s) const {
  return CriticalSeries::evaluate(critical_ln_p_, s / kCriticalHalfWidth);
}

double SaturationCurves::within(const Expansion& e, double t) {
  if (e.set.empty()) return t;
  const double rounding = 1e-12 * std::fmax(1.0, std::fabs(e.set.lower()));
  if (t < e.set.lower() && t >= e.set.lower() - rounding) return e.set.lower();
  if (t > e.top && t <= e.top + rounding) return e.top;
  return t;
}

bool SaturationCurves::unknowns(const Expansion& e, double t, bool by_temperature, Curve curve,
                                Unknowns& X) const {
  double values[kMaxComponents + 3];
  t = within(e, t);
  if (!(t <= e.top) || !e.set.values(t, values)) return false;
  X[Unknowns::kLnT] = by_temperature ? std::log(t) : std::log(values[0]);
  X[Unknowns::kLnRhoLiquid] = values[1];
  X[Unknowns::kLnRhoVapour] = values[2];
  X[Unknowns::kBeta] = curve == Curve::bubble ? 0.0 : 1.0;
  for (int i = 0; i < equilibrium_.size(); ++i) X[Unknowns::kLnK + i] = values[3 + i];
  return true;
}

bool SaturationCurves::beyond(Curve curve, double value, bool by_temperature, bool exact,
                              Unknowns& X) const {
  // Between the end of the expansion and the critical point: the point of
  // the near-critical series, found in s from the expansion's end towards
  // s = 0 on the curve's side.
  const Expansion& e = (by_temperature ? by_T_ : by_ln_p_)[index(curve)];
  // Up to the critical point; on the dew curve in T up to the cricondentherm,
  // past the critical temperature (the point continuing the curve from low
  // temperatures: the series is searched from the expansion's end on).
  const double limit = by_temperature ? critical_point_.T : std::log(critical_point_.p);
  const bool retrograde = by_temperature && curve == Curve::dew;
  if (e.set.empty() || !(value > e.top && (retrograde || value <= limit))) return false;
  Unknowns end;
  if (!unknowns(e, e.top, by_temperature, curve, end)) return false;
  const double side = curve == Curve::bubble ? 1.0 : -1.0;
  // From a little before the expansion's end, for the series and the
  // expansion differ by their roundings there.
  const double s_end = side * std::min(1.2 * split(end), kCriticalHalfWidth);
  auto mismatch = [&](double s) {
    return (by_temperature ? std::exp(critical_series(s)[Unknowns::kLnT])
                           : critical_series_ln_p(s)) -
           value;
  };
  constexpr int kSteps = 32;
  double s = kNaN, previous = s_end, g_previous = mismatch(s_end);
  for (int k = 1; k <= kSteps && std::isnan(s); ++k) {
    const double next = s_end * (1.0 - static_cast<double>(k) / kSteps);
    const double g = mismatch(next);
    if ((g <= 0.0) != (g_previous <= 0.0))
      s = regula_falsi(mismatch, previous, g_previous, next, g);
    previous = next;
    g_previous = g;
  }
  // Up to the critical point itself, within the series' rounding of it.
  if (std::isnan(s) && std::fabs(g_previous) <= 1e-12 * std::fabs(value)) s = 0.0;
  if (std::isnan(s)) return false;
  X = labelled(critical_series(s), curve, equilibrium_.size());
  // Where the phases still differ enough for the equations to pin the
  // unknowns down, Newton's method makes the point exact.
  if (exact && std::fabs(s) >= kWellConditionedSplit) {
    Unknowns refined = X;
    if (equilibrium_.solve(refined, on_curve(curve),
                           at(by_temperature, by_temperature ? std::log(value) : value))) {
      X = refined;
    }
  }
  return true;
}

double SaturationCurves::pressure(Curve curve, double T) const {
  const Expansion& e = by_T_[index(curve)];
  const double t = within(e, T);
  return t <= e.top ? std::exp(e.set.value(t, 0)) : kNaN;
}

double SaturationCurves::temperature(Curve curve, double p) const {
  const Expansion& e = by_ln_p_[index(curve)];
  const double t = p > 0.0 ? within(e, std::log(p)) : kNaN;
  return t <= e.top ? e.set.value(t, 0) : kNaN;
}

bool SaturationCurves::expanded_at_T(Curve curve, double T, double& ln_p, double& ln_rho) const {
  const Expansion& e = by_T_[index(curve)];
  const double t = within(e, T);
  if (!(t <= e.top) || !e.set.contains(t)) return false;
  ln_p = e.set.value(t, 0);
  ln_rho = e.set.value(t, curve == Curve::bubble ? 1 : 2);
  return true;
}

bool SaturationCurves::expanded_at_p(Curve curve, double p, double& T, double& ln_rho) const {
  const Expansion& e = by_ln_p_[index(curve)];
  const double t = p > 0.0 ? within(e, std::log(p)) : kNaN;
  if (!(t <= e.top) || !e.set.contains(t)) return false;
  T = e.set.value(t, 0);
  ln_rho = e.set.value(t, curve == Curve::bubble ? 1 : 2);
  return true;
}

bool SaturationCurves::at_T(Curve curve, double T, Unknowns& X, bool exact) const {
  if (unknowns(by_T_[index(curve)], T, true, curve, X)) {
    return !exact || equilibrium_.solve(X, on_curve(curve), at(true, std::log(T)));
  }
  return beyond(curve, T, true, exact, X);
}

bool SaturationCurves::at_p(Curve curve, double p, Unknowns& X, bool exact) const {
  if (!(p > 0.0)) return false;
  const double ln_p = std::log(p);
  if (unknowns(by_ln_p_[index(curve)], ln_p, false, curve, X)) {
    return !exact || equilibrium_.solve(X, on_curve(curve), at(false, ln_p));
  }
  return beyond(curve, ln_p, false, exact, X);
}

}  // namespace refeng
