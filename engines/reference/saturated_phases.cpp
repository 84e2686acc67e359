#include "engines/reference/saturated_phases.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace refeng {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// h and s to 1e-12 of their spread; cp and w, whose values near the critical
// point carry the saturation curve's own rounding many times over, to 1e-11.
constexpr double kTolerance = 1e-12, kTransportTolerance = 1e-11;
constexpr double kNearCritical = 0.5;   // K below Tc where the series stop
constexpr double kMinimumWidth = 1e-5;  // of a piece, in s

double temperature_at(double T_critical, double s) { return T_critical * (1.0 - s * s); }

}  // namespace

bool SaturatedPhases::values_at(const SaturationCurve& curve, const Evaluate& phase, double T,
                                double (&values)[kCount]) {
  SaturationPoint point{};
  if (!curve.at_T(T, point)) return false;
  const PhaseValues<double> l = phase(point.T, point.rho_liquid);
  const PhaseValues<double> g = phase(point.T, point.rho_vapour);
  const double fitted[kCount] = {
      l.h, g.h, l.s, g.s, std::log(l.cp), std::log(g.cp), std::log(l.w), std::log(g.w)};
  for (int i = 0; i < kCount; ++i) {
    if (!std::isfinite(fitted[i])) return false;
    values[i] = fitted[i];
  }
  return true;
}

bool SaturatedPhases::fit(const SaturationCurve& curve, const Evaluate& phase, double s_low,
                          double s_high, Piece& piece) const {
  piece.s_low = s_low;
  piece.s_high = s_high;
  const double center = 0.5 * (s_low + s_high), half = 0.5 * (s_high - s_low);
  double at_nodes[kCount][Series::kTerms];
  for (int k = 0; k < Series::kTerms; ++k) {
    double values[kCount];
    if (!values_at(curve, phase, temperature_at(T_critical_, center + half * Series::node(k)),
                   values)) {
      return false;
    }
    for (int i = 0; i < kCount; ++i) at_nodes[i][k] = values[i];
  }
  for (int i = 0; i < kCount; ++i) Series::fit(at_nodes[i], piece.coefficients[i]);
  // Checked between the nodes against the equation of state. h and s have
  // arbitrary zeros: they are compared on the scale of their spread.
  const double scale_h = std::fabs(at_nodes[1][0]) + std::fabs(at_nodes[0][0]);
  const double scale_s = std::fabs(at_nodes[3][0]) + std::fabs(at_nodes[2][0]);
  for (int k = 0; k < Series::kTerms - 1; ++k) {
    const double x = 0.5 * (Series::node(k) + Series::node(k + 1));
    double exact[kCount], fitted[kCount];
    if (!values_at(curve, phase, temperature_at(T_critical_, center + half * x), exact)) {
      return false;
    }
    Series::evaluate_all<kCount>(piece.coefficients, x, fitted);
    for (int i = 0; i < kCount; ++i) {
      const double tolerance = i < 2   ? kTolerance * scale_h
                               : i < 4 ? kTolerance * scale_s
                                       : kTransportTolerance;
      if (std::fabs(fitted[i] - exact[i]) > tolerance) return false;
    }
  }
  return true;
}

SaturatedPhases::SaturatedPhases(const SaturationCurve& curve, const Evaluate& phase)
    : T_critical_(curve.critical().T) {
  s_cut_ = std::sqrt(kNearCritical / T_critical_);
  const double s_top = std::sqrt(1.0 - curve.T_min() / T_critical_);
  // Pieces from the triple point up, each as wide as the series allow; where
  // they stop converging, the equation of state answers the rest.
  double s_high = s_top;
  double width = s_top - s_cut_;
  while (s_high > s_cut_) {
    const double s_low = std::max(s_cut_, s_high - width);
    Piece piece{};
    if (fit(curve, phase, s_low, s_high, piece)) {
      pieces_.insert(pieces_.begin(), piece);
      s_high = s_low;
      width *= 2.0;
    } else if (width > kMinimumWidth) {
      width *= 0.5;
    } else {
      s_cut_ = s_high;
      break;
    }
  }
}

bool SaturatedPhases::at(const SaturationPoint& point, PhaseValues<double>& liquid,
                         PhaseValues<double>& vapour) const {
  const double s = std::sqrt(1.0 - point.T / T_critical_);
  auto after = std::upper_bound(pieces_.begin(), pieces_.end(), s,
                                [](double value, const Piece& p) { return value < p.s_high; });
  if (!(s >= s_cut_) || after == pieces_.end() || s < after->s_low) return false;
  const Piece& piece = *after;
  const double x = (2.0 * s - piece.s_low - piece.s_high) / (piece.s_high - piece.s_low);
  double v[kCount];
  Series::evaluate_all<kCount>(piece.coefficients, x, v);
  auto fill = [&](PhaseValues<double>& f, double rho, double h, double entropy, double ln_cp,
                  double ln_w) {
    f.T = point.T;
    f.rho = rho;
    f.p = point.p;
    f.h = h;
    f.s = entropy;
    f.u = h - point.p / rho;
    f.cp = std::exp(ln_cp);
    f.w = std::exp(ln_w);
    f.cv = f.dp_drho = f.dp_dT = kNaN;
  };
  fill(liquid, point.rho_liquid, v[0], v[2], v[4], v[6]);
  fill(vapour, point.rho_vapour, v[1], v[3], v[5], v[7]);
  return true;
}

}  // namespace refeng
