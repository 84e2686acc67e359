#include "engines/reference/saturated_phases.h"

#include <cmath>
#include <limits>

namespace refeng {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kCount = 8;
// h and s to 1e-12 of their spread; cp and w, whose values near the critical
// point carry the saturation curve's own rounding many times over, to 1e-11.
constexpr double kTolerance = 1e-12, kTransportTolerance = 1e-11;
constexpr double kNearCritical = 0.5;   // K below Tc where the series stop
constexpr double kMinimumWidth = 1e-5;  // of a piece, in s

// The fitted values at a saturation temperature; false where one is not finite.
bool values_at(const SaturationCurve& curve, const SaturatedPhases::Evaluate& phase, double T,
               double* values) {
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

}  // namespace

SaturatedPhases::SaturatedPhases(const SaturationCurve& curve, const Evaluate& phase)
    : T_critical_(curve.critical().T) {
  const double s_cut = std::sqrt(kNearCritical / T_critical_);
  const double s_top = std::sqrt(1.0 - curve.T_min() / T_critical_);
  // Within the curve, whatever the rounding of s at its lower end.
  auto temperature = [&](double s) {
    return std::fmax(T_critical_ * (1.0 - s * s), curve.T_min());
  };
  // h and s have arbitrary zeros: their tolerance is on the scale of their
  // spread at the triple point.
  double ends[kCount];
  if (!values_at(curve, phase, temperature(s_top), ends)) return;
  const double spread_h = std::fabs(ends[0]) + std::fabs(ends[1]);
  const double spread_s = std::fabs(ends[2]) + std::fabs(ends[3]);
  const double tolerance[kCount] = {
      kTolerance * spread_h, kTolerance * spread_h, kTolerance * spread_s, kTolerance * spread_s,
      kTransportTolerance,   kTransportTolerance,   kTransportTolerance,   kTransportTolerance};
  // Where a sample fails the set stays empty and the equation of state answers.
  series_.build_sampled(
      s_cut, s_top, kCount, tolerance, kMinimumWidth,
      [&](double s, double* values) { return values_at(curve, phase, temperature(s), values); });
}

bool SaturatedPhases::at(const SaturationPoint& point, PhaseValues<double>& liquid,
                         PhaseValues<double>& vapour) const {
  double v[kCount];
  if (!series_.values(std::sqrt(1.0 - point.T / T_critical_), v)) return false;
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
