// The Helmholtz-energy kernel: α⁰ and αʳ with their partial derivatives up to
// third order, in one pass over a Layout, on any number type S that has the
// arithmetic of double, std::log and exp_of: double in the hot path, long
// double where the saturation solve needs more digits close to the critical
// point, and std::complex<double> in the tests, which check the derivatives by
// complex steps.
//
// Every analytic residual term is n·exp(f(δ) + g(τ)), with f = d ln δ + F(δ)
// and g = t ln τ + G(τ). Its derivatives follow from x₁ = δf′, x₂ = δ²f″,
// x₃ = δ³f‴ and y₁..y₃ likewise in τ:
//   δ ∂/∂δ → x₁,  δ² ∂²/∂δ² → x₁² + x₂,  δ³ ∂³/∂δ³ → x₁³ + 3x₁x₂ + x₃,
// and products of these for the mixed ones. The sums are kept multiplied by
// δ^i τ^j and divided once at the end.
//
// The term families and their sources: the fluid data's definitions (§2.1 for
// α⁰, §2.2 for αʳ) give each family's formula as the sheets use it; the papers
// are named at each family below.
#ifndef REFDLL_ENGINES_CORE_HELMHOLTZ_KERNEL_H
#define REFDLL_ENGINES_CORE_HELMHOLTZ_KERNEL_H

#include <cmath>
#include <complex>
#include <limits>

#include "engines/core/fast_exp.h"
#include "engines/core/helmholtz_layout.h"

namespace refeng {
namespace kernel {

// α and its partial derivatives: a_d = ∂α/∂δ, a_dt = ∂²α/∂δ∂τ, ...
template <class S>
struct Jet {
  S a{}, a_d{}, a_t{}, a_dd{}, a_dt{}, a_tt{}, a_ddd{}, a_ddt{}, a_dtt{}, a_ttt{};
};

inline double real_part(double x) { return x; }
inline double real_part(long double x) { return static_cast<double>(x); }
inline double real_part(const std::complex<double>& x) { return x.real(); }

// The exponential of the hot path: the inline one for double.
inline double exp_of(double x) { return fast_exp(x); }
inline long double exp_of(long double x) { return std::exp(x); }
inline std::complex<double> exp_of(const std::complex<double>& x) { return std::exp(x); }

template <class S>
Jet<S> not_a_number() {
  const S nan(std::numeric_limits<double>::quiet_NaN());
  return {nan, nan, nan, nan, nan, nan, nan, nan, nan, nan};
}

// Derivatives above `order` become 0.
template <class S>
void keep_order(Jet<S>& j, int order) {
  if (order < 3) j.a_ddd = j.a_ddt = j.a_dtt = j.a_ttt = S(0.0);
  if (order < 2) j.a_dd = j.a_dt = j.a_tt = S(0.0);
  if (order < 1) j.a_d = j.a_t = S(0.0);
}

// x^e for every slot (ln_x is used where x has real exponents).
template <class S>
void fill_powers(const PowerSlots& slots, S x, S ln_x, S* out) {
  out[0] = S(1.0);
  out[1] = x;
  for (const PowerSlots::Product& p : slots.chain) out[p.power] = out[p.a] * out[p.b];
  for (const PowerSlots::Extra& r : slots.reciprocals) {
    out[r.slot] = S(1.0) / out[static_cast<int>(r.exponent)];
  }
  for (const PowerSlots::Extra& r : slots.reals) out[r.slot] = exp_of(r.exponent * ln_x);
}

// x^e and exp(−x^e) for every decay slot (slot 0: 0 and 1).
template <class S>
void fill_decays(const DecaySlots& slots, const S* powers, S* value, S* factor) {
  value[0] = S(0.0);
  factor[0] = S(1.0);
  for (int j = 1; j < slots.size(); ++j) {
    value[j] = powers[slots.power_slot[j]];
    factor[j] = exp_of(-value[j]);
  }
}

// Adds one separable term T with its scaled log-derivatives (x in δ, y in τ) to
// the sums of T·δ^i τ^j ∂^(i+j)/∂δ^i∂τ^j, in the order of Jet; with InTau
// false the δ-derivatives alone (the rest stay 0).
template <int Order, bool InTau, class S>
inline void accumulate(S* sum, S T, S x1, S x2, S x3, S y1, S y2, S y3) {
  (void)x2, (void)x3, (void)y1, (void)y2, (void)y3;  // unused below third or second order
  sum[0] += T;
  sum[1] += T * x1;
  if constexpr (InTau) sum[2] += T * y1;
  if constexpr (Order >= 2) {
    const S p2 = x1 * x1 + x2;
    sum[3] += T * p2;
    if constexpr (InTau) {
      const S q2 = y1 * y1 + y2;
      sum[4] += T * x1 * y1;
      sum[5] += T * q2;
      if constexpr (Order >= 3) {
        sum[7] += T * p2 * y1;
        sum[8] += T * x1 * q2;
        sum[9] += T * (y1 * y1 * y1 + 3.0 * y1 * y2 + y3);
      }
    }
    if constexpr (Order >= 3) sum[6] += T * (x1 * x1 * x1 + 3.0 * x1 * x2 + x3);
  }
}

// g(x(τ, δ)) for a function g of one variable, from g0..g3 = g, g′, g″, g‴ at x,
// to order Order.
template <int Order, class S>
Jet<S> compose(S g0, S g1, S g2, S g3, const Jet<S>& x) {
  Jet<S> r;
  r.a = g0;
  r.a_d = g1 * x.a_d;
  r.a_t = g1 * x.a_t;
  if constexpr (Order >= 2) {
    r.a_dd = g2 * x.a_d * x.a_d + g1 * x.a_dd;
    r.a_dt = g2 * x.a_d * x.a_t + g1 * x.a_dt;
    r.a_tt = g2 * x.a_t * x.a_t + g1 * x.a_tt;
  }
  if constexpr (Order >= 3) {
    r.a_ddd = g3 * x.a_d * x.a_d * x.a_d + 3.0 * g2 * x.a_d * x.a_dd + g1 * x.a_ddd;
    r.a_ddt =
        g3 * x.a_d * x.a_d * x.a_t + g2 * (2.0 * x.a_d * x.a_dt + x.a_dd * x.a_t) + g1 * x.a_ddt;
    r.a_dtt =
        g3 * x.a_d * x.a_t * x.a_t + g2 * (2.0 * x.a_t * x.a_dt + x.a_tt * x.a_d) + g1 * x.a_dtt;
    r.a_ttt = g3 * x.a_t * x.a_t * x.a_t + 3.0 * g2 * x.a_t * x.a_tt + g1 * x.a_ttt;
  } else {
    (void)g3;
  }
  return r;
}

// x·y to order Order.
template <int Order, class S>
Jet<S> product(const Jet<S>& x, const Jet<S>& y) {
  Jet<S> p;
  p.a = x.a * y.a;
  p.a_d = x.a_d * y.a + x.a * y.a_d;
  p.a_t = x.a_t * y.a + x.a * y.a_t;
  if constexpr (Order >= 2) {
    p.a_dd = x.a_dd * y.a + 2.0 * x.a_d * y.a_d + x.a * y.a_dd;
    p.a_dt = x.a_dt * y.a + x.a_d * y.a_t + x.a_t * y.a_d + x.a * y.a_dt;
    p.a_tt = x.a_tt * y.a + 2.0 * x.a_t * y.a_t + x.a * y.a_tt;
  }
  if constexpr (Order >= 3) {
    p.a_ddd = x.a_ddd * y.a + 3.0 * x.a_dd * y.a_d + 3.0 * x.a_d * y.a_dd + x.a * y.a_ddd;
    p.a_ddt = x.a_ddt * y.a + x.a_dd * y.a_t + 2.0 * x.a_dt * y.a_d + 2.0 * x.a_d * y.a_dt +
              x.a_t * y.a_dd + x.a * y.a_ddt;
    p.a_dtt = x.a_dtt * y.a + x.a_tt * y.a_d + 2.0 * x.a_dt * y.a_t + 2.0 * x.a_t * y.a_dt +
              x.a_d * y.a_tt + x.a * y.a_dtt;
    p.a_ttt = x.a_ttt * y.a + 3.0 * x.a_tt * y.a_t + 3.0 * x.a_t * y.a_tt + x.a * y.a_ttt;
  }
  return p;
}

// exp(f(δ) + g(τ)) from the plain derivatives f1..f3 of f and g1..g3 of g.
template <class S>
Jet<S> separable_exponential(S value, S f1, S f2, S f3, S g1, S g2, S g3) {
  const S p2 = f1 * f1 + f2, q2 = g1 * g1 + g2;
  Jet<S> j;
  j.a = value;
  j.a_d = value * f1;
  j.a_t = value * g1;
  j.a_dd = value * p2;
  j.a_dt = value * f1 * g1;
  j.a_tt = value * q2;
  j.a_ddd = value * (f1 * f1 * f1 + 3.0 * f1 * f2 + f3);
  j.a_ddt = value * p2 * g1;
  j.a_dtt = value * f1 * q2;
  j.a_ttt = value * (g1 * g1 * g1 + 3.0 * g1 * g2 + g3);
  return j;
}

// Moves x that lies within 10 ε of 1 to 1 + 10 ε: there Δ = 0 and the
// derivatives of Δ^b are singular.
template <class S>
S off_the_critical_point(S x) {
  constexpr double kNear = 10.0 * std::numeric_limits<double>::epsilon();
  const double re = real_part(x);
  return std::abs(re - 1.0) < kNear ? x + ((1.0 + kNear) - re) : x;
}

// The sum of n Δ^b δ ψ (§2.2, NonAnalytic: Span & Wagner 1996, carbon dioxide;
// in the same form IAPWS-95, water) with
//   θ = (1 − τ) + A ((δ−1)²)^(1/(2β)),  Δ = θ² + B ((δ−1)²)^a,
//   ψ = exp(−C (δ−1)² − D (τ−1)²),
// all derivatives to third order, by composition of jets.
template <int Order, class S>
Jet<S> non_analytic(const std::vector<NonAnalyticTerm>& terms, S tau, S delta) {
  Jet<S> sum;
  if (terms.empty()) return sum;
  tau = off_the_critical_point(tau);
  delta = off_the_critical_point(delta);
  const S s = delta - 1.0, q = s * s, ln_q = std::log(q);
  // q^(e−2) per distinct e: the terms of an equation mostly share a and β.
  constexpr int kKept = 8;
  double kept_e[kKept];
  S kept_q_e2[kKept];
  int kept = 0;
  auto q_to = [&](double e) {
    for (int i = 0; i < kept; ++i) {
      if (kept_e[i] == e) return kept_q_e2[i];
    }
    const S q_e2 = exp_of((e - 2.0) * ln_q);
    if (kept < kKept) kept_e[kept] = e, kept_q_e2[kept++] = q_e2;
    return q_e2;
  };
  // ((δ−1)²)^e and its δ-derivatives: q^e, 2e s q^(e−1), 2e(2e−1) q^(e−1), 4e(2e−1)(e−1) s q^(e−2).
  auto power_of_q = [&](double e, double factor) {
    const S q_e2 = q_to(e), q_e1 = q_e2 * q;
    Jet<S> j;
    j.a = factor * q_e1 * q;
    j.a_d = factor * 2.0 * e * s * q_e1;
    j.a_dd = factor * 2.0 * e * (2.0 * e - 1.0) * q_e1;
    j.a_ddd = factor * 4.0 * e * (2.0 * e - 1.0) * (e - 1.0) * s * q_e2;
    return j;
  };
  const S t1 = tau - 1.0;
  // ln Δ and ψ/δ of the term before, which the next often shares.
  S last_Delta(-1.0), last_ln_Delta(0.0), last_psi(0.0);
  double last_C = -1.0, last_D = -1.0;
  for (const NonAnalyticTerm& k : terms) {
    Jet<S> theta = power_of_q(1.0 / (2.0 * k.beta), k.A);
    theta.a += 1.0 - tau;
    theta.a_t = S(-1.0);
    const Jet<S> b_part = power_of_q(k.a, k.B);
    Jet<S> Delta = product<Order>(theta, theta);
    Delta.a += b_part.a;
    Delta.a_d += b_part.a_d;
    Delta.a_dd += b_part.a_dd;
    Delta.a_ddd += b_part.a_ddd;
    if (!(Delta.a == last_Delta)) last_Delta = Delta.a, last_ln_Delta = std::log(Delta.a);
    const S d3 = exp_of((k.b - 3.0) * last_ln_Delta), d2 = d3 * Delta.a, d1 = d2 * Delta.a;
    const Jet<S> Delta_b = compose<Order>(d1 * Delta.a, k.b * d1, k.b * (k.b - 1.0) * d2,
                                          k.b * (k.b - 1.0) * (k.b - 2.0) * d3, Delta);
    // δψ = exp(ln δ − C q − D (τ−1)²)
    const S inv_delta = 1.0 / delta;
    if (k.C != last_C || k.D != last_D) {
      last_C = k.C, last_D = k.D, last_psi = exp_of(-k.C * q - k.D * t1 * t1);
    }
    const Jet<S> delta_psi = separable_exponential(
        delta * last_psi, inv_delta - 2.0 * k.C * s, -inv_delta * inv_delta - 2.0 * k.C,
        2.0 * inv_delta * inv_delta * inv_delta, -2.0 * k.D * t1, S(-2.0 * k.D), S(0.0));
    const Jet<S> term = product<Order>(Delta_b, delta_psi);
    sum.a += k.n * term.a;
    sum.a_d += k.n * term.a_d;
    sum.a_t += k.n * term.a_t;
    sum.a_dd += k.n * term.a_dd;
    sum.a_dt += k.n * term.a_dt;
    sum.a_tt += k.n * term.a_tt;
    sum.a_ddd += k.n * term.a_ddd;
    sum.a_ddt += k.n * term.a_ddt;
    sum.a_dtt += k.n * term.a_dtt;
    sum.a_ttt += k.n * term.a_ttt;
  }
  return sum;
}

// The variables of a ResidualVariables at one (τ, δ): the τ part and the δ
// part are filled apart, so that either can be kept while the other changes.
template <class S>
struct Variables {
  S tau, ln_tau, delta;
  S tau_pow[PowerSlots::kCapacity], tau_decay[DecaySlots::kCapacity],
      tau_decay_factor[DecaySlots::kCapacity];
  S delta_pow[PowerSlots::kCapacity], delta_decay[DecaySlots::kCapacity],
      delta_decay_factor[DecaySlots::kCapacity];
};

template <class S>
void fill_tau(const ResidualVariables& slots, S tau, Variables<S>& v) {
  v.tau = tau;
  v.ln_tau = slots.needs_ln_tau ? std::log(tau) : S(0.0);
  fill_powers(slots.tau_powers, tau, v.ln_tau, v.tau_pow);
  fill_decays(slots.tau_decays, v.tau_pow, v.tau_decay, v.tau_decay_factor);
}

template <class S>
void fill_delta(const ResidualVariables& slots, S delta, Variables<S>& v) {
  v.delta = delta;
  const S ln_delta = slots.delta_powers.reals.empty() ? S(0.0) : std::log(delta);
  fill_powers(slots.delta_powers, delta, ln_delta, v.delta_pow);
  fill_decays(slots.delta_decays, v.delta_pow, v.delta_decay, v.delta_decay_factor);
}

// αʳ of one set of terms and its derivatives up to Order, from its variables
// filled at (τ, δ), both > 0.
template <int Order, class S, bool InTau = true>
Jet<S> residual_terms(const ResidualTerms& terms, const Variables<S>& v) {
  const S tau = v.tau, delta = v.delta, ln_tau = v.ln_tau;
  const S *delta_pow = v.delta_pow, *tau_pow = v.tau_pow;
  const S *delta_decay = v.delta_decay, *delta_decay_factor = v.delta_decay_factor;
  const S *tau_decay = v.tau_decay, *tau_decay_factor = v.tau_decay_factor;

  S sum[10] = {};
  // n δ^d τ^t: the power terms without an exponential (§2.2, Power with l = 0).
  for (const PlainPowerTerm& k : terms.plain) {
    const S T = k.n * delta_pow[k.d_slot] * tau_pow[k.t_slot];
    sum[0] += T;
    if constexpr (InTau) {
      for (int j = 0; j < (Order >= 3 ? 9 : Order >= 2 ? 5 : 2); ++j) sum[j + 1] += T * k.c[j];
    } else {  // the δ-derivatives: c[0] of a_d, c[2] of a_dd, c[5] of a_ddd
      sum[1] += T * k.c[0];
      if constexpr (Order >= 2) sum[3] += T * k.c[2];
      if constexpr (Order >= 3) sum[6] += T * k.c[5];
    }
  }
  // n δ^d τ^t exp(−δ^l) (§2.2, Power with l > 0).
  for (const ExponentialTerm& k : terms.exponential) {
    const S u = delta_decay[k.l_slot];
    const S T = k.n * delta_pow[k.d_slot] * tau_pow[k.t_slot] * delta_decay_factor[k.l_slot];
    accumulate<Order, InTau>(sum, T, k.d - k.l1 * u, -k.d - k.l2 * u, 2.0 * k.d - k.l3 * u, S(k.t),
                             S(-k.t), S(2.0 * k.t));
  }
  // n δ^d τ^t exp(−g δ^l) (§2.2, Exponential: the form of Platzer et al. 1990).
  for (const ExponentialTerm& k : terms.scaled_exponential) {
    const S u = delta_decay[k.l_slot];
    const S T = k.n * delta_pow[k.d_slot] * tau_pow[k.t_slot] * exp_of(-k.g * u);
    accumulate<Order, InTau>(sum, T, k.d - k.l1 * u, -k.d - k.l2 * u, 2.0 * k.d - k.l3 * u, S(k.t),
                             S(-k.t), S(2.0 * k.t));
  }
  // n δ^d τ^t exp(−δ^l − τ^m) (§2.2, Lemmon2005: Lemmon & Jacobsen 2005, R125).
  for (const ExponentialTerm& k : terms.double_exponential) {
    const S u = delta_decay[k.l_slot], v = tau_decay[k.m_slot];
    const S T = k.n * delta_pow[k.d_slot] * tau_pow[k.t_slot] * delta_decay_factor[k.l_slot] *
                tau_decay_factor[k.m_slot];
    accumulate<Order, InTau>(sum, T, k.d - k.l1 * u, -k.d - k.l2 * u, 2.0 * k.d - k.l3 * u,
                             k.t - k.m1 * v, -k.t - k.m2 * v, 2.0 * k.t - k.m3 * v);
  }
  // n δ^d τ^t exp(−η(δ−ε)² − β(τ−γ)²) (§2.2, Gaussian).
  for (const BellTerm& k : terms.gaussian) {
    const S dd = delta - k.epsilon, tt = tau - k.gamma;
    const S T = k.n * delta_pow[k.d_slot] * tau_pow[k.t_slot] *
                exp_of(k.log_tau * ln_tau - k.eta * dd * dd - k.beta * tt * tt);
    accumulate<Order, InTau>(
        sum, T, k.d - 2.0 * k.eta * delta * dd, -k.d - 2.0 * k.eta * delta * delta, S(2.0 * k.d),
        k.t - 2.0 * k.beta * tau * tt, -k.t - 2.0 * k.beta * tau * tau, S(2.0 * k.t));
  }
  for (const BellTerm& k : terms.gao) {
    // n δ^d τ^t exp(η(δ−ε)² + 1/w), w = β(τ−γ)² + b (§2.2, GaoB: Gao et al. 2020,
    // ammonia): the τ part from w′ = 2β(τ−γ), w″ = 2β.
    const S dd = delta - k.epsilon, tt = tau - k.gamma;
    const S inv_w = 1.0 / (k.beta * tt * tt + k.b), w1 = 2.0 * k.beta * tt, w2 = 2.0 * k.beta;
    const S inv_w2 = inv_w * inv_w, inv_w3 = inv_w2 * inv_w;
    const S g1 = -w1 * inv_w2, g2 = -w2 * inv_w2 + 2.0 * w1 * w1 * inv_w3,
            g3 = 6.0 * w1 * w2 * inv_w3 - 6.0 * w1 * w1 * w1 * inv_w3 * inv_w;
    const S T = k.n * delta_pow[k.d_slot] * tau_pow[k.t_slot] *
                exp_of(k.log_tau * ln_tau + k.eta * dd * dd + inv_w);
    accumulate<Order, InTau>(sum, T, k.d + 2.0 * k.eta * delta * dd,
                             -k.d + 2.0 * k.eta * delta * delta, S(2.0 * k.d), k.t + tau * g1,
                             -k.t + tau * tau * g2, 2.0 * k.t + tau * tau * tau * g3);
  }
  for (const BellTerm& k : terms.gerg) {
    // n δ^d τ^t exp(−η(δ−ε)² − β(δ−γ)), the departure functions' special terms of
    // GERG-2008 (Kunz & Wagner 2012; the mixture data's definitions, §4): both
    // parts in δ, the τ part the power alone.
    const S dd = delta - k.epsilon;
    const S T = k.n * delta_pow[k.d_slot] * tau_pow[k.t_slot] *
                exp_of(k.log_tau * ln_tau - k.eta * dd * dd - k.beta * (delta - k.gamma));
    accumulate<Order, InTau>(sum, T, k.d - 2.0 * k.eta * delta * dd - k.beta * delta,
                             -k.d - 2.0 * k.eta * delta * delta, S(2.0 * k.d), S(k.t), S(-k.t),
                             S(2.0 * k.t));
  }

  const S inv_d = 1.0 / delta, inv_t = 1.0 / tau;
  Jet<S> r = non_analytic<Order>(terms.non_analytic, tau, delta);
  r.a += sum[0];
  r.a_d += sum[1] * inv_d;
  r.a_t += sum[2] * inv_t;
  r.a_dd += sum[3] * inv_d * inv_d;
  r.a_dt += sum[4] * inv_d * inv_t;
  r.a_tt += sum[5] * inv_t * inv_t;
  r.a_ddd += sum[6] * inv_d * inv_d * inv_d;
  r.a_ddt += sum[7] * inv_d * inv_d * inv_t;
  r.a_dtt += sum[8] * inv_d * inv_t * inv_t;
  r.a_ttt += sum[9] * inv_t * inv_t * inv_t;
  keep_order(r, Order);
  if constexpr (!InTau) r.a_t = r.a_dt = r.a_tt = r.a_ddt = r.a_dtt = r.a_ttt = S(0.0);
  return r;
}

// αʳ and its derivatives up to Order at (τ, δ), both > 0.
template <int Order, class S, bool InTau = true>
Jet<S> residual(const ResidualLayout& layout, S tau, S delta) {
  Variables<S> v;
  fill_tau(layout, tau, v);
  fill_delta(layout, delta, v);
  return residual_terms<Order, S, InTau>(layout, v);
}

// α⁰ and its derivatives up to Order at (τ, δ), both > 0; without WithDelta,
// the ideal gas's part alone (α⁰ at δ = 1, whose ln δ is 0).
template <int Order, class S, bool WithDelta = true>
Jet<S> ideal(const IdealLayout& layout, S tau, S delta) {
  const S ln_tau = std::log(tau), inv_t = 1.0 / tau, inv_d = 1.0 / delta;
  // τ-sums kept multiplied by τ, τ², τ³.
  S a = (WithDelta ? std::log(delta) + layout.constant : S(layout.constant)) + layout.linear * tau +
        layout.log_tau * ln_tau + layout.tau_log_tau * tau * ln_tau;
  S t1 = layout.linear * tau + layout.log_tau + layout.tau_log_tau * tau * (ln_tau + 1.0);
  S t2 = -layout.log_tau + layout.tau_log_tau * tau;
  S t3 = 2.0 * layout.log_tau - layout.tau_log_tau * tau;
  // The lead ln δ + a1 + a2 τ, a ln τ, the reference-state offset and the c_p⁰
  // terms (§2.1) as the constant, τ, ln τ and τ ln τ above and powers of τ.
  for (const IdealLayout::Power& k : layout.powers) {
    const S term = k.n * exp_of(k.t * ln_tau);
    a += term;
    t1 += k.t * term;
    t2 += k.t * (k.t - 1.0) * term;
    t3 += k.t * (k.t - 1.0) * (k.t - 2.0) * term;
  }
  for (const IdealLayout::PlanckEinstein& k : layout.planck_einstein) {
    // n ln(1 − E), E = exp(−θτ) (§2.1, PlanckEinstein): derivatives nθE/(1−E), −nθ²E/(1−E)²,
    // nθ³E(1+E)/(1−E)³
    const S x = k.theta * tau, E = exp_of(-x), inv_1mE = 1.0 / (1.0 - E);
    const S first = k.n * x * E * inv_1mE;
    a += k.n * std::log(1.0 - E);
    t1 += first;
    t2 -= first * x * inv_1mE;
    t3 += first * x * x * (1.0 + E) * inv_1mE * inv_1mE;
  }
  for (const IdealLayout::GeneralizedPlanckEinstein& k : layout.generalized_planck_einstein) {
    // n ln D, D = c + d e^x, x = θτ (§2.1, PlanckEinsteinGeneralized: Lemmon et
    // al. 2000, air): derivatives in τ nθ·d e^x/D, nθ²·cd e^x/D²,
    // nθ³·cd e^x (c − d e^x)/D³. For x > 0 they are written with F = e^(−x),
    // D = e^x (d + cF), which cannot overflow.
    const S x = k.theta * tau;
    S ln_D, share, curvature,
        skew;  // share = d e^x/D; curvature = cd e^x/D²; skew its (c − d e^x)/D
    if (real_part(x) > 0.0) {
      const S F = exp_of(-x), base = k.d + k.c * F, inv = 1.0 / base;
      ln_D = x + std::log(base);
      share = k.d * inv;
      curvature = k.c * k.d * F * inv * inv;
      skew = curvature * (k.c * F - k.d) * inv;
    } else {
      const S E = exp_of(x), D = k.c + k.d * E, inv = 1.0 / D;
      ln_D = std::log(D);
      share = k.d * E * inv;
      curvature = k.c * k.d * E * inv * inv;
      skew = curvature * (k.c - k.d * E) * inv;
    }
    a += k.n * ln_D;
    t1 += k.n * x * share;
    t2 += k.n * x * x * curvature;
    t3 += k.n * x * x * x * skew;
  }
  Jet<S> j;
  j.a = a;
  j.a_d = inv_d;
  j.a_dd = -inv_d * inv_d;
  j.a_ddd = 2.0 * inv_d * inv_d * inv_d;
  j.a_t = t1 * inv_t;
  j.a_tt = t2 * inv_t * inv_t;
  j.a_ttt = t3 * inv_t * inv_t * inv_t;
  keep_order(j, Order);
  return j;
}

// The kernel at a run-time order: 1, 2 or 3 (others are clamped to this range).
template <class S>
Jet<S> residual_at_order(const ResidualLayout& layout, S tau, S delta, int order) {
  if (order <= 1) return residual<1>(layout, tau, delta);
  if (order == 2) return residual<2>(layout, tau, delta);
  return residual<3>(layout, tau, delta);
}

template <class S>
Jet<S> residual_terms_at_order(const ResidualTerms& terms, const Variables<S>& v, int order) {
  if (order <= 1) return residual_terms<1>(terms, v);
  if (order == 2) return residual_terms<2>(terms, v);
  return residual_terms<3>(terms, v);
}

template <bool WithDelta = true, class S>
Jet<S> ideal_at_order(const IdealLayout& layout, S tau, S delta, int order) {
  if (order <= 1) return ideal<1, S, WithDelta>(layout, tau, delta);
  if (order == 2) return ideal<2, S, WithDelta>(layout, tau, delta);
  return ideal<3, S, WithDelta>(layout, tau, delta);
}

}  // namespace kernel
}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_HELMHOLTZ_KERNEL_H
