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

// cos(πm/N) for m = 0 .. 2N−1.
struct CosineTable {
  double value[2 * kN];
  CosineTable() {
    const double pi = std::acos(-1.0);
    for (int m = 0; m < 2 * kN; ++m) value[m] = std::cos(pi * m / kN);
  }
};

// The Chebyshev coefficients of the interpolant through y at x_j = cos(πj/N).
void chebyshev_coefficients(const CosineTable& cosine, const double* y, double* c) {
  for (int k = 0; k <= kN; ++k) {
    double sum = 0.5 * (y[0] + (k % 2 == 0 ? y[kN] : -y[kN]));
    for (int j = 1; j < kN; ++j) sum += y[j] * cosine.value[(j * k) % (2 * kN)];
    c[k] = 2.0 / kN * sum;
  }
  c[0] *= 0.5;
  c[kN] *= 0.5;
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
  std::vector<std::pair<double, double>> pending{{0.0, s_max}};
  std::vector<Piece> pieces;
  while (!pending.empty()) {
    const auto [low, high] = pending.back();
    pending.pop_back();
    Piece piece;
    bool converged = false;
    const bool split = low == 0.0 && high > last;
    const bool fitted = !split && (low == 0.0 ? fit_last_piece(high, piece)
                                              : fit_piece(low, high, piece, converged));
    if (fitted && (converged || low == 0.0 || high - low < narrowest)) {
      pieces.push_back(piece);
    } else if ((!split && high - low < narrowest) || pieces.size() + pending.size() > 4000) {
      return;  // no expansion: the curve answers false
    } else {
      const double middle = 0.5 * (low + high);
      pending.push_back({low, middle});
      pending.push_back({middle, high});
    }
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece& a, const Piece& b) { return a.center < b.center; });
  for (Piece& piece : pieces) piece.inverse_half_width = 1.0 / piece.half_width;
  pieces_ = pieces;
  for (const Piece& piece : pieces_) boundaries_.push_back(piece.center - piece.half_width);
  boundaries_.front() = 0.0;
  boundaries_.push_back(s_max);
  for (double s : boundaries_) {
    SaturationPoint at;
    evaluate_piece(pieces_[piece_index(s)], s, at);
    boundary_ln_p_.push_back(std::log(at.p));
    p_min_ = at.p;  // at s_max in the end, as at_T(T_min) has it
  }
  for (Piece& piece : pieces_) fit_inverse(piece);
}

// x as a Chebyshev series in u, ln p = ln_p_center + ln_p_half_width·u, for the
// start of at_p.
void SaturationCurve::fit_inverse(Piece& piece) {
  static const CosineTable cosine;
  double ends[2][3];
  sum_series<false>(piece, -1.0, ends[0], nullptr);
  sum_series<false>(piece, 1.0, ends[1], nullptr);
  piece.ln_p_center = 0.5 * (ends[1][0] + ends[0][0]);
  piece.ln_p_half_width = 0.5 * (ends[1][0] - ends[0][0]);
  double x[kN + 1];
  for (int j = 0; j <= kN; ++j) {
    const double u = cosine.value[j];
    x[j] = invert_ln_p(piece, piece.ln_p_center + piece.ln_p_half_width * u, u);
  }
  chebyshev_coefficients(cosine, x, piece.x_of_ln_p);
}

bool SaturationCurve::fit_last_piece(double high, Piece& piece) const {
  piece = Piece{};
  piece.center = piece.half_width = 0.5 * high;
  Equilibrium solved;
  if (!solve_node(critical_.T * (1.0 - high * high), solved)) return false;
  const double to_mass = eos_->table().rho_reducing * eos_->table().M;
  const double at_end[3] = {std::log(solved.p), std::log(solved.liquid * to_mass),
                            std::log(solved.vapour * to_mass)};
  const double at_critical[3] = {std::log(critical_.p), std::log(critical_.rho),
                                 std::log(critical_.rho)};
  // ln p is smooth in T, so quadratic in s: with s = (1 + x)·s_end/2,
  // (s/s_end)² = 3/8 + x/2 + T₂(x)/8. The densities are straight in s.
  const double rise_p = at_end[0] - at_critical[0];
  piece.ln_p[0] = at_critical[0] + 0.375 * rise_p;
  piece.ln_p[1] = 0.5 * rise_p;
  piece.ln_p[2] = 0.125 * rise_p;
  double* series[2] = {piece.ln_rho_liquid, piece.ln_rho_vapour};
  for (int f = 0; f < 2; ++f) {
    series[f][0] = 0.5 * (at_end[f + 1] + at_critical[f + 1]);
    series[f][1] = 0.5 * (at_end[f + 1] - at_critical[f + 1]);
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

bool SaturationCurve::fit_piece(double low, double high, Piece& piece, bool& converged) const {
  static const CosineTable cosine;
  piece.center = 0.5 * (low + high);
  piece.half_width = 0.5 * (high - low);
  const double M = eos_->table().M, rho_r = eos_->table().rho_reducing;
  double ln_p[kN + 1], ln_liquid[kN + 1], ln_vapour[kN + 1];
  double noise = 0.0;  // of the solved values, relative
  for (int j = 0; j <= kN; ++j) {
    const double s = piece.center + piece.half_width * cosine.value[j];
    if (s <= 0.0) {
      ln_p[j] = std::log(critical_.p);
      ln_liquid[j] = ln_vapour[j] = std::log(critical_.rho);
      continue;
    }
    Equilibrium solved;
    if (!solve_node(std::max(critical_.T * (1.0 - s * s), T_min_), solved)) return false;
    noise = std::max(noise, solved.precision);
    ln_p[j] = std::log(solved.p);
    ln_liquid[j] = std::log(solved.liquid * rho_r * M);
    ln_vapour[j] = std::log(solved.vapour * rho_r * M);
  }
  chebyshev_coefficients(cosine, ln_p, piece.ln_p);
  chebyshev_coefficients(cosine, ln_liquid, piece.ln_rho_liquid);
  chebyshev_coefficients(cosine, ln_vapour, piece.ln_rho_vapour);
  // The tail against 1e-14, or the solved values' own noise where that is larger.
  const double tolerance = std::max(1e-14, 4.0 * noise);
  converged = true;
  for (const double* c : {piece.ln_p, piece.ln_rho_liquid, piece.ln_rho_vapour}) {
    converged = converged && std::abs(c[kN - 1]) < tolerance && std::abs(c[kN]) < tolerance;
  }
  return true;
}

// The piece of s: the last boundary at or below s, by halving without branches.
size_t SaturationCurve::piece_index(double s) const {
  const double* boundary = boundaries_.data();
  size_t low = 0, length = pieces_.size();
  while (length > 1) {
    const size_t half = length / 2;
    low = boundary[low + half] <= s ? low + half : low;
    length -= half;
  }
  return low;
}

// Σ c_k T_k(x) of the three series of a piece by one Clenshaw recurrence, and
// with kSlopes their slopes Σ k c_k U_(k−1)(x) by a second one beside it.
template <bool kSlopes>
void SaturationCurve::sum_series(const Piece& piece, double x, double* value, double* slope) {
  const double two_x = 2.0 * x;
  const double* series[3] = {piece.ln_p, piece.ln_rho_liquid, piece.ln_rho_vapour};
  double b1[3] = {0.0, 0.0, 0.0}, b2[3] = {0.0, 0.0, 0.0};
  double d1[3] = {0.0, 0.0, 0.0}, d2[3] = {0.0, 0.0, 0.0};
  for (int k = kN; k >= 1; --k) {
    for (int f = 0; f < 3; ++f) {
      // (c − b2) first: only the product waits for the previous step.
      const double b0 = (series[f][k] - b2[f]) + two_x * b1[f];
      b2[f] = b1[f], b1[f] = b0;
      if constexpr (kSlopes) {
        const double d0 = (k * series[f][k] - d2[f]) + two_x * d1[f];
        d2[f] = d1[f], d1[f] = d0;
      }
    }
  }
  for (int f = 0; f < 3; ++f) {
    value[f] = series[f][0] + x * b1[f] - b2[f];
    if constexpr (kSlopes) slope[f] = d1[f];
  }
}

void SaturationCurve::evaluate_piece(const Piece& piece, double s, SaturationPoint& out) const {
  double value[3];
  sum_series<false>(piece, (s - piece.center) * piece.inverse_half_width, value, nullptr);
  out.p = fast_exp(value[0]);
  out.rho_liquid = fast_exp(value[1]);
  out.rho_vapour = fast_exp(value[2]);
}

bool SaturationCurve::at_T(double T, SaturationPoint& out) const {
  out = {kNaN, kNaN, kNaN, kNaN};
  if (pieces_.empty() || !(T >= T_min_ && T <= critical_.T)) return false;
  const double s = s_of(T);
  evaluate_piece(pieces_[piece_index(s)], s, out);
  out.T = T;
  // Rounding must not lift p above p_c, nor the phases across ρ_c.
  out.p = std::min(out.p, critical_.p);
  out.rho_liquid = std::max(out.rho_liquid, critical_.rho);
  out.rho_vapour = std::min(out.rho_vapour, critical_.rho);
  return true;
}

bool SaturationCurve::at_s(double s, SaturationPoint& out, SaturationPoint& slope) const {
  out = slope = {kNaN, kNaN, kNaN, kNaN};
  if (pieces_.empty() || !(s >= 0.0 && s <= boundaries_.back())) return false;
  const Piece& piece = pieces_[piece_index(s)];
  double value[3], d_dx[3];
  sum_series<true>(piece, (s - piece.center) * piece.inverse_half_width, value, d_dx);
  out = {std::max(critical_.T * (1.0 - s * s), T_min_), std::min(fast_exp(value[0]), critical_.p),
         std::max(fast_exp(value[1]), critical_.rho), std::min(fast_exp(value[2]), critical_.rho)};
  // The series are of logarithms, in x = (s − center)/half_width.
  const double dx_ds = piece.inverse_half_width;
  slope = {-2.0 * critical_.T * s, out.p * d_dx[0] * dx_ds, out.rho_liquid * d_dx[1] * dx_ds,
           out.rho_vapour * d_dx[2] * dx_ds};
  return true;
}

// x on a piece where its ln p series equals y: Newton from x, within [−1, 1].
double SaturationCurve::invert_ln_p(const Piece& piece, double y, double x) {
  for (int iteration = 0; iteration < 40; ++iteration) {
    double value[3], slope[3];
    sum_series<true>(piece, x, value, slope);
    if (slope[0] == 0.0) break;  // at T_c, where ln p is flat in s
    const double step = (value[0] - y) / slope[0];
    x = std::clamp(x - step, -1.0, 1.0);
    if (!(std::abs(step) > 1e-16)) break;
  }
  return x;
}

// The piece whose ends bracket ln p, x from its inverse series, then one Newton
// step on its ln p series, which the densities follow along their slopes.
bool SaturationCurve::at_p(double p, SaturationPoint& out) const {
  out = {kNaN, kNaN, kNaN, kNaN};
  // p(T_min) within its rounding counts as T_min's.
  if (pieces_.empty() || !(p >= p_min_ * (1.0 - 1e-12) && p <= critical_.p)) return false;
  const double y = std::log(std::fmax(p, p_min_));
  if (y >= boundary_ln_p_.front()) {  // p_c, to within the rounding of the expansion
    out = {critical_.T, p, critical_.rho, critical_.rho};
    return true;
  }
  const double* boundary = boundary_ln_p_.data();  // falling
  size_t i = 0, length = pieces_.size();
  while (length > 1) {
    const size_t half = length / 2;
    i = boundary[i + half] >= y ? i + half : i;
    length -= half;
  }
  const Piece& piece = pieces_[i];
  const double* inverse = piece.x_of_ln_p;
  const double u = std::clamp((y - piece.ln_p_center) / piece.ln_p_half_width, -1.0, 1.0);
  double b1 = 0.0, b2 = 0.0;
  for (int k = kN; k >= 1; --k) {
    const double b0 = (inverse[k] - b2) + 2.0 * u * b1;
    b2 = b1, b1 = b0;
  }
  double x = std::clamp(inverse[0] + u * b1 - b2, -1.0, 1.0);
  double value[3], slope[3];
  sum_series<true>(piece, x, value, slope);
  const double step = slope[0] != 0.0 ? (y - value[0]) / slope[0] : 1.0;
  if (std::abs(step) < 1e-8 && std::abs(x + step) <= 1.0) {
    x += step;
    out.rho_liquid = fast_exp(value[1] + slope[1] * step);
    out.rho_vapour = fast_exp(value[2] + slope[2] * step);
  } else {  // the last piece, where the inverse has a square root at T_c
    x = invert_ln_p(piece, y, x);
    SaturationPoint at;
    evaluate_piece(piece, piece.center + piece.half_width * x, at);
    out.rho_liquid = at.rho_liquid;
    out.rho_vapour = at.rho_vapour;
  }
  const double s = piece.center + piece.half_width * x;
  // Within the curve's range, whatever the rounding of s.
  out.T = std::clamp(critical_.T * (1.0 - s * s), T_min_, critical_.T);
  out.p = p;
  out.rho_liquid = std::max(out.rho_liquid, critical_.rho);
  out.rho_vapour = std::min(out.rho_vapour, critical_.rho);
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
