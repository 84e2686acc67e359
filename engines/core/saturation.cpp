// Interim phase equilibrium: a direct solve at every call, with the reducing
// point standing in for the critical point, until the fitted saturation curve
// replaces it.
#include "engines/core/saturation.h"
#include <cmath>
#include "engines/core/state.h"
namespace refeng {
namespace {
const HelmholtzEnergy* g_eos;
const FluidTable* g_fluid;
CriticalPoint g_crit;
double anc(const AncillaryTable& a, double T) {
  double th = 1 - T / a.T_reducing, S = 0;
  for (int i = 0; i < a.count; ++i) S += a.n[i] * std::pow(th, a.t[i]);
  if (a.form == AncillaryForm::kLinear) return a.reducing_value * (1 + S);
  return a.reducing_value * std::exp((a.multiply_by_Tr_over_T ? a.T_reducing / T : 1.0) * S);
}
}  // namespace
SaturationCurve::SaturationCurve(const HelmholtzEnergy& eos, const FluidTable& fluid) {
  g_eos = &eos;
  g_fluid = &fluid;
  double M = fluid.eos.M;
  g_crit.T = fluid.eos.T_reducing;
  g_crit.rho = fluid.eos.rho_reducing * M;
  g_crit.p = evaluate(eos, g_crit.T, g_crit.rho, 2).p;
}
double SaturationCurve::T_min() const { return g_fluid->eos.T_min; }
const CriticalPoint& SaturationCurve::critical() const { return g_crit; }
bool SaturationCurve::solve(double T, SaturationPoint& out) const {
  if (!(T >= T_min() && T < g_crit.T)) return false;
  double M = g_fluid->eos.M;
  double rl = anc(g_fluid->rho_liquid, T) * M, rv = anc(g_fluid->rho_vapour, T) * M;
  for (int i = 0; i < 100; ++i) {
    ThermoState l = evaluate(*g_eos, T, rl, 2), v = evaluate(*g_eos, T, rv, 2);
    double F1 = l.p - v.p, F2 = l.g - v.g;
    // dg/drho at const T = (1/rho) dp/drho
    double J11 = l.dp_drho_T, J12 = -v.dp_drho_T, J21 = l.dp_drho_T / rl, J22 = -v.dp_drho_T / rv;
    double det = J11 * J22 - J12 * J21;
    double dl = (-F1 * J22 + J12 * F2) / det, dv = (-J11 * F2 + J21 * F1) / det;
    rl += dl;
    rv += dv;
    if (std::fabs(dl) < 1e-14 * rl && std::fabs(dv) < 1e-14 * rv) break;
  }
  out.T = T;
  out.rho_liquid = rl;
  out.rho_vapour = rv;
  out.p = evaluate(*g_eos, T, rl, 2).p;
  return std::isfinite(out.p);
}
bool SaturationCurve::at_T(double T, SaturationPoint& out) const { return solve(T, out); }
bool SaturationCurve::at_p(double p, SaturationPoint& out) const {
  if (!(p > 0 && p < g_crit.p)) return false;
  double T = g_crit.T * 0.7;
  for (int i = 0; i < 100; ++i) {
    if (!solve(T, out)) {
      T = 0.5 * (T + g_crit.T);
      continue;
    }
    ThermoState l = evaluate(*g_eos, T, out.rho_liquid, 2),
                v = evaluate(*g_eos, T, out.rho_vapour, 2);
    double dpdT = (v.h - l.h) / (T * (1 / v.rho - 1 / l.rho));
    double dT = (p - out.p) / dpdT;  // Newton in ln p would be better; fine for scratch
    double Tn = T + dT;
    if (Tn < T_min()) Tn = 0.5 * (T + T_min());
    if (Tn >= g_crit.T) Tn = 0.5 * (T + g_crit.T);
    if (std::fabs(Tn - T) < 1e-13 * T) {
      return solve(Tn, out);
    }
    T = Tn;
  }
  return false;
}
}  // namespace refeng
