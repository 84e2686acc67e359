#include "engines/mixture/saturation_curves.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace refeng {
namespace {

using U = TwoPhaseUnknowns;

// The expansions end where |ln ρ′ − ln ρ″| falls below kEndSplit, or short of
// an extremum of their variable by kExtremumMargin (in ln T or ln p).
constexpr double kEndSplit = 0.1, kExtremumMargin = 1e-4;

double split(const U& X) { return X[U::kLnRhoLiquid] - X[U::kLnRhoVapour]; }

// A traced point (overall composition in the liquid slot) in the labelling of
// its curve: on the dew side the overall composition is the vapour's, β = 1,
// and K = y/x is the inverse of the traced one.
U labelled(const U& traced, Curve curve, int n) {
  if (curve == Curve::bubble) return traced;
  U X = traced;
  X[U::kLnRhoLiquid] = traced[U::kLnRhoVapour];
  X[U::kLnRhoVapour] = traced[U::kLnRhoLiquid];
  X[U::kBeta] = 1.0;
  for (int i = 0; i < n; ++i) X[U::kLnK + i] = -traced[U::kLnK + i];
  return X;
}

Constraint on_curve(Curve curve) {
  return {Constraint::Kind::unknown, curve == Curve::bubble ? 0.0 : 1.0, U::kBeta};
}
Constraint at(bool by_temperature, double value) {
  return by_temperature ? Constraint{Constraint::Kind::unknown, value, U::kLnT}
                        : Constraint{Constraint::Kind::ln_pressure, value};
}

// The traced points of one curve from its low end, in its labelling, as far
// as the variable (ln T or ln p) keeps rising and the phases stay distinct.
struct TracedBranch {
  std::vector<double> variable;
  std::vector<U> X;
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
    const double v = by_temperature ? p->X[U::kLnT] : p->ln_p;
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
U guess(const TracedBranch& b, double value, int unknowns) {
  const auto upper = std::upper_bound(b.variable.begin(), b.variable.end(), value);
  const size_t i = std::clamp<size_t>(upper - b.variable.begin(), 1, b.variable.size() - 1);
  const double w = (value - b.variable[i - 1]) / (b.variable[i] - b.variable[i - 1]);
  U X;
  for (int k = 0; k < unknowns; ++k) X[k] = (1.0 - w) * b.X[i - 1][k] + w * b.X[i][k];
  return X;
}

}  // namespace

SaturationCurves::SaturationCurves(const PhaseEquilibrium& equilibrium,
                                   const PhaseEnvelope& envelope)
    : equilibrium_(equilibrium) {
  if (!envelope.ok()) return;
  T_critical_ = envelope.critical().T;
  p_critical_ = envelope.critical().p;
  const int n = equilibrium.size(), unknowns = n + 4, functions = n + 3;
  for (Curve curve : {Curve::bubble, Curve::dew}) {
    for (bool by_temperature : {true, false}) {
      const TracedBranch b = branch_of(envelope, curve, by_temperature, n);
      if (b.variable.size() < 2) return;
      // ln p and T to 1e-12 (relative); the densities and K-factors, which
      // start Newton's method or give saturated phases, to 1e-10. Near the
      // critical point the samples themselves are not better than that.
      std::vector<double> tolerance(functions, 1e-10);
      tolerance[0] = by_temperature ? 1e-12 : 1e-12 * T_critical_;
      // Each sample starts from the branch's points about it and is solved exactly.
      auto sample = [&](double t, double* out) {
        const double variable = by_temperature ? std::log(t) : t;
        U X = guess(b, variable, unknowns);
        if (!equilibrium.solve(X, on_curve(curve), at(by_temperature, variable))) return false;
        out[0] = by_temperature ? std::log(equilibrium.state(X).p) : std::exp(X[U::kLnT]);
        out[1] = X[U::kLnRhoLiquid];
        out[2] = X[U::kLnRhoVapour];
        for (int i = 0; i < n; ++i) out[3 + i] = X[U::kLnK + i];
        return true;
      };
      const double lo = by_temperature ? std::exp(b.variable.front()) : b.variable.front();
      const double hi = by_temperature ? std::exp(b.end) : b.end;
      ChebyshevSet& set = (by_temperature ? by_T_ : by_ln_p_)[index(curve)];
      if (!set.build(lo, hi, functions, tolerance.data(), 1e-4 * (hi - lo), sample)) return;
    }
  }
  ok_ = true;
}

double SaturationCurves::within(const ChebyshevSet& set, double t) {
  if (set.empty()) return t;
  const double rounding = 1e-12 * std::fmax(1.0, std::fabs(set.lower()));
  if (t < set.lower() && t >= set.lower() - rounding) return set.lower();
  if (t > set.upper() && t <= set.upper() + rounding) return set.upper();
  return t;
}

bool SaturationCurves::unknowns(const ChebyshevSet& set, double t, bool by_temperature, Curve curve,
                                U& X) const {
  double values[kMaxComponents + 3];
  if (!set.values(within(set, t), values)) return false;
  X[U::kLnT] = by_temperature ? std::log(t) : std::log(values[0]);
  X[U::kLnRhoLiquid] = values[1];
  X[U::kLnRhoVapour] = values[2];
  X[U::kBeta] = curve == Curve::bubble ? 0.0 : 1.0;
  for (int i = 0; i < equilibrium_.size(); ++i) X[U::kLnK + i] = values[3 + i];
  return true;
}

bool SaturationCurves::beyond(Curve curve, double value, bool by_temperature, U& X) const {
  // Between the end of the expansion and the critical point: Newton's method
  // from the end.
  const ChebyshevSet& set = (by_temperature ? by_T_ : by_ln_p_)[index(curve)];
  const double limit = by_temperature ? T_critical_ : std::log(p_critical_);
  if (set.empty() || !(value > set.upper() && value <= limit)) return false;
  if (!unknowns(set, set.upper(), by_temperature, curve, X)) return false;
  return equilibrium_.solve(X, on_curve(curve),
                            at(by_temperature, by_temperature ? std::log(value) : value));
}

double SaturationCurves::pressure(Curve curve, double T) const {
  const ChebyshevSet& set = by_T_[index(curve)];
  return std::exp(set.value(within(set, T), 0));
}

double SaturationCurves::temperature(Curve curve, double p) const {
  const ChebyshevSet& set = by_ln_p_[index(curve)];
  return p > 0.0 ? set.value(within(set, std::log(p)), 0) : std::nan("");
}

bool SaturationCurves::at_T(Curve curve, double T, U& X) const {
  return unknowns(by_T_[index(curve)], T, true, curve, X) || beyond(curve, T, true, X);
}

bool SaturationCurves::at_p(Curve curve, double p, U& X) const {
  if (!(p > 0.0)) return false;
  const double ln_p = std::log(p);
  return unknowns(by_ln_p_[index(curve)], ln_p, false, curve, X) || beyond(curve, ln_p, false, X);
}

}  // namespace refeng
