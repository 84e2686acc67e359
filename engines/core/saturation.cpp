#include "engines/core/saturation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engines/core/ancillary.h"
#include "engines/core/fast_exp.h"
#include "engines/core/helmholtz_kernel.h"
#include "engines/core/root_finding.h"

namespace refeng {
namespace {

constexpr int kN = SaturationCurve::kDegree;
constexpr int kTerms = kN + 1;

// J = δ(1 + δαʳ_δ) and K = δαʳ_δ + αʳ + ln δ with their δ-derivatives: at one
// temperature, equal pressure and equal Gibbs energy of two phases are J′ = J″
// and K′ = K″ (Akasaka 2008), free of the ideal-gas part.
template <class S>
struct Coexistence {
  S J, J_d, K, K_d;
};

template <class S>
Coexistence<S> coexistence_terms(const kernel::ResidualLayout& layout, S tau, S delta) {
  const kernel::Jet<S> r = kernel::residual<2>(layout, tau, delta);
  return {delta * (1 + delta * r.a_d), 1 + 2 * delta * r.a_d + delta * delta * r.a_dd,
          delta * r.a_d + r.a + std::log(delta), 2 * r.a_d + delta * r.a_dd + 1 / delta};
}

// Newton in (δ′, δ″) with the analytic Jacobian, on S. Ends by `stop` on the
// relative size of the steps, converged with that of the last one; singular
// where a step is not finite. Each phase stays on its side of δ_c; a shortened
// step does not count towards convergence.
template <class S>
Solve coexistence_newton(const kernel::ResidualLayout& layout, S tau, double delta_c,
                         const NewtonStop& stop, S& liquid, S& vapour) {
  double previous = std::numeric_limits<double>::infinity();
  for (int iteration = 0; iteration < stop.iterations; ++iteration) {
    const Coexistence<S> L = coexistence_terms(layout, tau, liquid);
    const Coexistence<S> V = coexistence_terms(layout, tau, vapour);
    const S F1 = L.J - V.J, F2 = L.K - V.K;
    const S det = V.J_d * L.K_d - L.J_d * V.K_d;
    S step_liquid = (F1 * V.K_d - V.J_d * F2) / det;
    S step_vapour = (L.K_d * F1 - L.J_d * F2) / det;
    const double change = static_cast<double>(
        std::max(std::abs(step_liquid) / liquid, std::abs(step_vapour) / vapour));
    if (!std::isfinite(change)) return Solve::failed(SolveEnd::singular);
    if (stop.converged(change, 1.0, previous, iteration)) {
      return Solve::root(std::max(change, stop.tolerance));
    }
    bool shortened = false;
    for (int halving = 0; halving < 60; ++halving) {
      const S l = liquid + step_liquid, v = vapour + step_vapour;
      if (l > delta_c && v > 0 && v < delta_c) break;
      step_liquid /= 2, step_vapour /= 2;
      shortened = true;
    }
    liquid += step_liquid;
    vapour += step_vapour;
    previous = shortened ? std::numeric_limits<double>::infinity() : change;
  }
  return Solve::failed(SolveEnd::iteration_cap);
}

// (∂p/∂ρ)_T/(RT) and ρ_r/(RT)·(∂²p/∂ρ²)_T in reduced form, and the τ-derivative of the first.
struct Stability {
  double slope, curvature, slope_t;
};

Stability stability(const HelmholtzEnergy& eos, double tau, double delta) {
  const HelmholtzDerivatives r = eos.residual(tau, delta, 3);
  return {1.0 + 2.0 * delta * r.a_d + delta * delta * r.a_dd,
          2.0 * r.a_d + 4.0 * delta * r.a_dd + delta * delta * r.a_ddd,
          2.0 * delta * r.a_dt + delta * delta * r.a_ddt};
}

}  // namespace

SaturationCurve::SaturationCurve(const HelmholtzEnergy& eos, const FluidTable& fluid)
    : eos_(&eos), fluid_(&fluid), T_min_(eos.table().T_min) {
  find_critical_point();
  place_anchors();
  build_expansions();
}

// The EOS's critical point: for each τ the δ where (∂²p/∂ρ²)_T = 0 (secant
// steps), then τ by Newton on (∂p/∂ρ)_T there, whose τ-derivative along that
// curve is its partial one because its δ-derivative vanishes.
void SaturationCurve::find_critical_point() {
  const EquationOfStateTable& table = eos_->table();
  double tau = table.T_reducing / fluid_->critical.T;
  double delta = fluid_->critical.rho / table.rho_reducing;
  bool converged = false;
  for (int outer = 0; outer < 60 && !converged; ++outer) {
    double d0 = delta, d1 = delta * (1.0 + 1e-4);
    double f0 = stability(*eos_, tau, d0).curvature;
    for (int inner = 0; inner < 60; ++inner) {
      const double f1 = stability(*eos_, tau, d1).curvature;
      if (f1 == f0) break;
      const double next = d1 - f1 * (d1 - d0) / (f1 - f0);
      d0 = d1, f0 = f1, d1 = next;
      if (!(std::abs(d1 - d0) > 1e-15 * d1)) break;
    }
    if (!std::isfinite(d1) || d1 <= 0.0) break;
    delta = d1;
    const Stability at = stability(*eos_, tau, delta);
    const double step = -at.slope / at.slope_t;
    if (!std::isfinite(step)) break;
    tau += step;
    converged = std::abs(step) < 1e-15 * tau;
  }
  const double T = table.T_reducing / tau, rho = delta * table.rho_reducing;
  const HelmholtzDerivatives r = eos_->residual(tau, delta, 1);
  critical_ = {T, rho * table.R * T * (1.0 + delta * r.a_d), rho * table.M};
  delta_c_ = delta;
  if (!converged) critical_ = {kNaN, kNaN, kNaN};
  inverse_T_c_ = 1.0 / critical_.T;
}

// The equilibrium in double precision, then, within s = 0.2 of T_c (where the
// flat isotherms cost digits), polished by a few Newton steps in long double;
// `precision` is the relative size of the last step.
bool SaturationCurve::solve_reduced(double T, Densities start, Equilibrium& out) const {
  const EquationOfStateTable& table = eos_->table();
  const kernel::ResidualLayout& layout = eos_->layout().residual;
  const bool close = s_of(T) < 0.2;
  // The double steps settle at 1e-15 away from T_c and stall at the rounding
  // floor close to it, where the long double steps finish, from their result
  // (or from the start, given more steps to settle, where they did not converge).
  // No quadratic clause: the floor decides where the tolerance is out of reach.
  const NewtonStop in_double{60, 1e-15, 0.0, 0.0, 1e-4, 0};
  NewtonStop in_long_double{30, 1e-19, 0.0, 0.0, 1e-4, 1};
  double liquid = start.liquid, vapour = start.vapour;
  const Solve coarse =
      coexistence_newton(layout, table.T_reducing / T, delta_c_, in_double, liquid, vapour);
  double precision = coarse.x;
  if (!coarse.converged()) {
    if (!close) return false;
    liquid = start.liquid, vapour = start.vapour;
    in_long_double.settle = 4;
  }
  long double fine_liquid = liquid, fine_vapour = vapour;
  const long double tau = static_cast<long double>(table.T_reducing) / T;
  if (close) {
    const Solve polished =
        coexistence_newton(layout, tau, delta_c_, in_long_double, fine_liquid, fine_vapour);
    if (!polished.converged()) return false;
    precision = std::max(polished.x, std::numeric_limits<double>::epsilon());
  }
  const kernel::Jet<long double> r = kernel::residual<1>(layout, tau, fine_vapour);
  const long double p = fine_vapour * table.rho_reducing * table.R * T * (1 + fine_vapour * r.a_d);
  out = {static_cast<double>(fine_liquid), static_cast<double>(fine_vapour), static_cast<double>(p),
         precision};
  return std::isfinite(out.p) && out.liquid > out.vapour;
}

// δ′ and δ″ at ln s on the power laws δ − δ_c ∝ s^k through two anchors.
SaturationCurve::Densities SaturationCurve::power_law(const Anchor& a, const Anchor& b,
                                                      double ln_s) const {
  const double f = (ln_s - a.ln_s) / (b.ln_s - a.ln_s);
  const double excess =
      std::exp(a.ln_liquid_excess + f * (b.ln_liquid_excess - a.ln_liquid_excess));
  const double deficit =
      std::exp(a.ln_vapour_deficit + f * (b.ln_vapour_deficit - a.ln_vapour_deficit));
  return {delta_c_ + excess, delta_c_ - deficit};
}

// Starting densities at T: from the ancillaries away from the critical point,
// and by power laws between the solved anchors close to it.
SaturationCurve::Densities SaturationCurve::start_at(double T) const {
  const double s = s_of(T);
  if (anchors_.size() >= 2 && s < std::exp(anchors_.front().ln_s)) {
    const double ln_s = std::log(s);
    size_t i = 1;
    while (i + 1 < anchors_.size() && anchors_[i].ln_s > ln_s) ++i;
    return power_law(anchors_[i - 1], anchors_[i], ln_s);
  }
  // The ancillaries within their range (a start needs no more).
  auto from = [T](const AncillaryTable& ancillary) {
    const double limit = std::min(ancillary.T_max, ancillary.T_reducing);
    return ancillary_value(ancillary, std::clamp(T, ancillary.T_min, limit));
  };
  const double rho_r = eos_->table().rho_reducing;
  const double liquid = from(fluid_->rho_liquid) / rho_r;
  const double vapour = from(fluid_->rho_vapour) / rho_r;
  return {std::max(liquid, delta_c_ * 1.05), std::min(vapour, delta_c_ * 0.95)};
}

// Solved states from 5 % below T_c to within about 1e-12 of it, s halving
// each time: the first two started from the ancillaries, the others from the
// power law through the two before. They give the starts close to T_c.
void SaturationCurve::place_anchors() {
  if (!std::isfinite(critical_.T)) return;
  double s = std::sqrt(0.05);
  for (int k = 0; k < 20; ++k) {
    const double T = critical_.T * (1.0 - s * s);
    const Densities start = anchors_.size() < 2 ? start_at(T)
                                                : power_law(anchors_[anchors_.size() - 2],
                                                            anchors_.back(), std::log(s));
    Equilibrium solved;
    if (!solve_reduced(T, start, solved)) break;
    anchors_.push_back(
        {std::log(s), std::log(solved.liquid - delta_c_), std::log(delta_c_ - solved.vapour)});
    s *= 0.5;
  }
}

// Pieces from s = 0 (T_c) to s at T_min, each halved until the last two
// coefficients of every series are below 1e-14 (the series are of logarithms:
// that is relative error) or below the noise of its solved values, or until it
// is 1e-5 of the range wide. Towards T_c the pieces halve down to s = 2e-5
// (T_c − T = 4e-10 T_c), where the equilibrium itself is known less and less
// precisely (the isotherms flatten; the solve finishes in long double there),
// so the last piece, [0, 2e-5], runs from the critical point to the solved
// state at its end: straight in s for the densities (ρ − ρ_c ∝ s as T → T_c),
// and in T for ln p.
void SaturationCurve::build_expansions() {
  if (!std::isfinite(critical_.T) || anchors_.size() < 2) return;
  const double s_max = s_of(T_min_);
  const double narrowest = 1e-5 * s_max, last = 2e-5;
  auto fit = [&](double low, double high, double* coefficients) {
    if (low == 0.0 && high > last) return Expansions::Fit::halve;
    bool converged = false;
    const bool fitted = low == 0.0 ? fit_last_piece(high, coefficients)
                                   : fit_piece(low, high, coefficients, converged);
    const bool narrow = high - low < narrowest;
    if (fitted && (converged || low == 0.0 || narrow)) return Expansions::Fit::keep;
    return narrow ? Expansions::Fit::fail
                  : Expansions::Fit::halve;  // no expansion: the curve answers false
  };
  if (!expansions_.build(0.0, s_max, kFunctions, fit, 4000)) return;
  expansions_.prepare_inverse(kLnP);
  ln_p_top_ = expansions_.inverse_at_lower();
  p_min_ = fast_exp(expansions_.value(s_max, kLnP));  // as at_T(T_min) has it
}

bool SaturationCurve::fit_last_piece(double high, double* coefficients) const {
  Equilibrium solved;
  if (!solve_node(critical_.T * (1.0 - high * high), solved)) return false;
  const double to_mass = eos_->table().rho_reducing * eos_->table().M;
  const double at_end[kFunctions] = {std::log(solved.p), std::log(solved.liquid * to_mass),
                                     std::log(solved.vapour * to_mass)};
  const double at_critical[kFunctions] = {std::log(critical_.p), std::log(critical_.rho),
                                          std::log(critical_.rho)};
  // ln p is smooth in T, so quadratic in s: with s = (1 + x)·s_end/2,
  // (s/s_end)² = 3/8 + x/2 + T₂(x)/8. The densities are straight in s.
  double* ln_p = coefficients + kLnP * kTerms;
  const double rise_p = at_end[kLnP] - at_critical[kLnP];
  ln_p[0] = at_critical[kLnP] + 0.375 * rise_p;
  ln_p[1] = 0.5 * rise_p;
  ln_p[2] = 0.125 * rise_p;
  for (int f : {kLnRhoLiquid, kLnRhoVapour}) {
    coefficients[f * kTerms] = 0.5 * (at_end[f] + at_critical[f]);
    coefficients[f * kTerms + 1] = 0.5 * (at_end[f] - at_critical[f]);
  }
  return true;
}

// A node of an expansion: the solved equilibrium, or, within 1e-6 T_c of T_c
// where a solve may not settle, the power law through the anchors (its
// precision taken as 1e-4) with the vapour's pressure.
bool SaturationCurve::solve_node(double T, Equilibrium& out) const {
  if (solve_reduced(T, start_at(T), out)) return true;
  if (s_of(T) > 1e-3) return false;
  const Densities start = start_at(T);
  const EquationOfStateTable& table = eos_->table();
  const HelmholtzDerivatives r = eos_->residual(table.T_reducing / T, start.vapour, 1);
  const double p = start.vapour * table.rho_reducing * table.R * T * (1.0 + start.vapour * r.a_d);
  out = {start.liquid, start.vapour, p, 1e-4};
  return std::isfinite(p);
}

bool SaturationCurve::fit_piece(double low, double high, double* coefficients,
                                bool& converged) const {
  const double center = 0.5 * (low + high), half_width = 0.5 * (high - low);
  const double M = eos_->table().M, rho_r = eos_->table().rho_reducing;
  double values[kFunctions][kTerms];
  double noise = 0.0;  // of the solved values, relative
  for (int k = 0; k < kTerms; ++k) {
    const double s = center + half_width * Expansions::Series::node(k);
    Equilibrium solved;
    if (!solve_node(std::max(critical_.T * (1.0 - s * s), T_min_), solved)) return false;
    noise = std::max(noise, solved.precision);
    values[kLnP][k] = std::log(solved.p);
    values[kLnRhoLiquid][k] = std::log(solved.liquid * rho_r * M);
    values[kLnRhoVapour][k] = std::log(solved.vapour * rho_r * M);
  }
  // The tail against 1e-14, or the solved values' own noise where that is larger.
  const double tolerance = std::max(1e-14, 4.0 * noise);
  converged = true;
  for (int f = 0; f < kFunctions; ++f) {
    double* c = coefficients + f * kTerms;
    Expansions::Series::fit(values[f], c);
    converged = converged && std::abs(c[kN - 1]) < tolerance && std::abs(c[kN]) < tolerance;
  }
  return true;
}

bool SaturationCurve::at_T(double T, SaturationPoint& out) const {
  out = {kNaN, kNaN, kNaN, kNaN};
  if (expansions_.empty() || !(T >= T_min_ && T <= critical_.T)) return false;
  double value[kFunctions];
  expansions_.values(s_of(T), value);
  // Rounding must not lift p above p_c, nor the phases across ρ_c.
  out = {T, std::min(fast_exp(value[kLnP]), critical_.p),
         std::max(fast_exp(value[kLnRhoLiquid]), critical_.rho),
         std::min(fast_exp(value[kLnRhoVapour]), critical_.rho)};
  return true;
}

bool SaturationCurve::at_s(double s, SaturationPoint& out, SaturationPoint& slope) const {
  out = slope = {kNaN, kNaN, kNaN, kNaN};
  if (expansions_.empty() || !(s >= 0.0 && s <= expansions_.upper())) return false;
  double value[kFunctions], d_ds[kFunctions];
  expansions_.values(s, value, d_ds);
  out = {std::max(critical_.T * (1.0 - s * s), T_min_),
         std::min(fast_exp(value[kLnP]), critical_.p),
         std::max(fast_exp(value[kLnRhoLiquid]), critical_.rho),
         std::min(fast_exp(value[kLnRhoVapour]), critical_.rho)};
  // The series are of logarithms.
  slope = {-2.0 * critical_.T * s, out.p * d_ds[kLnP], out.rho_liquid * d_ds[kLnRhoLiquid],
           out.rho_vapour * d_ds[kLnRhoVapour]};
  return true;
}

bool SaturationCurve::at_p(double p, SaturationPoint& out) const {
  out = {kNaN, kNaN, kNaN, kNaN};
  // p(T_min) within its rounding counts as T_min's.
  if (expansions_.empty() || !(p >= p_min_ * (1.0 - 1e-12) && p <= critical_.p)) return false;
  const double y = std::log(std::fmax(p, p_min_));
  if (y >= ln_p_top_) {  // p_c, to within the rounding of the expansion
    out = {critical_.T, p, critical_.rho, critical_.rho};
    return true;
  }
  double s, value[kFunctions];
  expansions_.invert(y, s, value);
  // Within the curve's range, whatever the rounding of s.
  out = {std::clamp(critical_.T * (1.0 - s * s), T_min_, critical_.T), p,
         std::max(fast_exp(value[kLnRhoLiquid]), critical_.rho),
         std::min(fast_exp(value[kLnRhoVapour]), critical_.rho)};
  return true;
}

bool SaturationCurve::solve(double T, SaturationPoint& out) const {
  out = {kNaN, kNaN, kNaN, kNaN};
  if (!std::isfinite(critical_.T) || !(T >= T_min_ && T <= critical_.T)) return false;
  if (T == critical_.T) {
    out = {T, critical_.p, critical_.rho, critical_.rho};
    return true;
  }
  Equilibrium solved;
  if (!solve_reduced(T, start_at(T), solved)) return false;
  const double to_mass = eos_->table().rho_reducing * eos_->table().M;
  out = {T, solved.p, solved.liquid * to_mass, solved.vapour * to_mass};
  return true;
}

}  // namespace refeng
