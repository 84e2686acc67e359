// The transport correlations of the fluid tables, each written once for a
// generic number type: `double` gives values, `Dual<N>` (T and ρ carrying their
// derivatives) gives exact derivatives as well. T is in K, ρ is the molar
// density in mol/m³ unless a name says mass; results are in Pa·s, W/(m·K), N/m.
#ifndef REFDLL_ENGINES_TRANSPORT_CORRELATIONS_H
#define REFDLL_ENGINES_TRANSPORT_CORRELATIONS_H

#include <cmath>
#include <limits>
#include <type_traits>

#include "engines/core/dual.h"
#include "engines/core/phase_values.h"
#include "fluids/fluid_table.h"

namespace refeng {
namespace transport {

// The constants the correlations were fitted with, as their compilation uses them.
inline constexpr double kAvogadro = 6.02214129e23;   // 1/mol
inline constexpr double kBoltzmann = 1.3806488e-23;  // J/K
inline constexpr double kPi = 3.14159265358979323846;

// x^e, with x^0 = 1 and the slope e·x^(e−1), which is exact at x = 0 (where a
// slope e·x^e/x is not) and for negative x with integer e. The derivative form
// gives the same value as the plain one.
inline double power(double x, double e) {
  // Small integer exponents, the most common, by multiplication.
  if (e == std::trunc(e) && std::fabs(e) <= 8.0) {
    const int k = static_cast<int>(std::fabs(e));
    double r = 1.0;
    for (int i = 0; i < k; ++i) r *= x;
    return e < 0.0 ? 1.0 / r : r;
  }
  return std::pow(x, e);
}
template <int N>
Dual<N> power(const Dual<N>& x, double e) {
  if (e == 0.0) return Dual<N>(1.0);
  return chain(x, power(x.v, e), e * power(x.v, e - 1.0));
}

inline double magnitude(double x) { return std::fabs(x); }
template <int N>
Dual<N> magnitude(const Dual<N>& x) {
  return x.v < 0.0 ? -x : x;
}

// Σ cᵢ x^eᵢ
template <class Num>
Num power_sum(int count, const double* c, const double* e, const Num& x) {
  Num sum(0.0);
  for (int i = 0; i < count; ++i) sum = sum + c[i] * power(x, e[i]);
  return sum;
}

// 1/(1 + exp(z)) without overflow for large z.
template <class Num>
Num logistic_of_minus(const Num& z) {
  using std::exp;
  if (value_of(z) > 0.0) {
    const Num e = exp(-z);
    return e / (1.0 + e);
  }
  return 1.0 / (1.0 + exp(z));
}

// ---- Viscosity

struct LennardJones {
  double sigma;           // m
  double epsilon_over_k;  // K
};

// The estimate of Chung et al. (1988) from the reducing state of an equation
// of state, for models that give no Lennard-Jones parameters.
inline LennardJones chung_estimate(const EquationOfStateTable& eos) {
  const double sigma_nm = 0.809 / std::cbrt(eos.rho_reducing / 1000.0);
  return {sigma_nm * 1e-9, eos.T_reducing / 1.2593};
}

// Chapman–Enskog, with the collision integral Ω(2,2)* of Neufeld et al. (1972).
template <class Num>
Num kinetic_theory_viscosity(const Num& T, double molar_mass, const LennardJones& lj) {
  using std::exp;
  using std::pow;
  using std::sqrt;
  const Num T_star = T / lj.epsilon_over_k;
  const Num omega = 1.16145 * pow(T_star, -0.14874) + 0.52487 * exp(-0.77320 * T_star) +
                    2.16178 * exp(-2.43787 * T_star);
  const double sigma_nm = lj.sigma * 1e9;
  return 26.692e-9 * sqrt(1000.0 * molar_mass * T) / (sigma_nm * sigma_nm * omega);
}

// η₀(T) of a sum-of-contributions model; eos_molar_mass serves the kinetic theory.
template <class Num>
Num dilute_viscosity(const DiluteViscosity& dilute, const LennardJones& lj, double eos_molar_mass,
                     const Num& T) {
  using std::exp;
  using std::log;
  using std::pow;
  using std::sqrt;
  if (dilute.type == DiluteViscosityType::kKineticTheory) {
    return kinetic_theory_viscosity(T, eos_molar_mass, lj);
  }
  if (dilute.type == DiluteViscosityType::kPowersOfT) {
    return power_sum(dilute.count, dilute.a, dilute.t, T);  // Σ aᵢ T^tᵢ [Pa s]
  }
  if (dilute.type == DiluteViscosityType::kLaeseckeMuzny2017) {
    // Laesecke & Muzny (2017), Eq. (4): η₀ = C·√T / D(T).
    const double* a = dilute.a;
    const Num T_third = pow(T, 1.0 / 3.0);
    const Num D = a[0] + a[1] * pow(T, 1.0 / 6.0) + a[2] * exp(a[3] * T_third) +
                  (a[4] + a[5] * T_third) * exp(-T_third) + a[6] * sqrt(T);
    return dilute.C * sqrt(T) / D;
  }
  const Num ln_S_star = power_sum(dilute.count, dilute.a, dilute.t, log(T / lj.epsilon_over_k));
  const double sigma_nm = lj.sigma * 1e9;
  return dilute.C * sqrt(1000.0 * dilute.molar_mass * T) / (sigma_nm * sigma_nm * exp(ln_S_star));
}

// The residual viscosity of carbon dioxide (Laesecke & Muzny 2017, Eqs. 8-9),
// in units of the triple-point liquid's η_tL = ρ_tL^(2/3)·√(R·T_t)/(M^(1/6)·N_A^(1/3)).
// The reduced density is the mass density (by the equation of state's molar
// mass) over the triple-point liquid's.
template <class Num>
Num triple_liquid_scaled_viscosity(const TripleLiquidScaledViscosity& c, double eos_molar_mass,
                                   const Num& T, const Num& rho) {
  using std::cbrt;
  using std::pow;
  using std::sqrt;
  const double eta_tL = cbrt(c.rho_liquid_mass * c.rho_liquid_mass) * sqrt(c.R * c.T_triple) /
                        (pow(c.M, 1.0 / 6.0) * cbrt(c.N_A));
  const Num T_R = T / c.T_triple;
  const Num rho_R = rho * eos_molar_mass / c.rho_liquid_mass;
  const Num rho_R2 = rho_R * rho_R;
  return eta_tL * (c.c1 * T_R * rho_R2 * rho_R + (rho_R2 + pow(rho_R, c.gamma)) / (T_R - c.c2));
}

// η₁ + Δη_h: the initial-density (Rainwater–Friend) and higher-order (modified
// Batschinski–Hildebrand) contributions, with η₀ the dilute viscosity at T (the
// fluid data's definitions, §5.1).
template <class Num>
Num dense_viscosity(const ViscosityModel& model, const LennardJones& lj, double eos_molar_mass,
                    const Num& eta0, const Num& T, const Num& rho) {
  using std::exp;
  Num sum(0.0);
  const InitialDensityViscosity& initial = model.initial_density;
  if (initial.type == InitialDensityViscosityType::kRainwaterFriend) {
    const Num B_star = power_sum(initial.count, initial.b, initial.t, T / lj.epsilon_over_k);
    const double scale = kAvogadro * lj.sigma * lj.sigma * lj.sigma;
    sum = eta0 * scale * B_star * rho;
  }
  const HigherOrderViscosity& h = model.higher_order;
  if (h.type == HigherOrderViscosityType::kModifiedBatschinskiHildebrand) {
    const Num tau = h.T_reducing / T;
    const Num delta = rho / h.rho_reducing;
    Num S(0.0);
    for (int i = 0; i < h.count; ++i) {
      Num term = h.a[i] * power(delta, h.d1[i]) * power(tau, h.t1[i]);
      if (h.gamma[i] != 0.0) term = term * exp(h.gamma[i] * power(delta, h.l[i]));
      S = S + term;
    }
    Num F(0.0);
    bool free_volume = false;
    for (int j = 0; j < h.f_count; ++j) {
      F = F + h.f[j] * power(delta, h.d2[j]) * power(tau, h.t2[j]);
      free_volume = free_volume || h.f[j] != 0.0;
    }
    if (free_volume) {
      // The free-volume term holds below its close-packed density δ₀(T), where
      // 1/(δ₀ − δ) is singular; beyond it the correlation has no meaning.
      const Num delta0 = power_sum(h.g_count, h.g, h.h, tau) / power_sum(h.p_count, h.p, h.q, tau);
      if (!(value_of(delta) < value_of(delta0))) return not_a_number<Num>();
      F = F * (1.0 / (delta0 - delta) - 1.0 / delta0);
    }
    sum = sum + S + F;
  }
  if (h.type == HigherOrderViscosityType::kLaeseckeMuzny2017) {
    sum = sum + triple_liquid_scaled_viscosity(h.triple_liquid, eos_molar_mass, T, rho);
  }
  return sum;
}

// Residual-entropy scaling (Bell & Laesecke 2016): s_r in J/(mol·K).
template <class Num>
Num entropy_scaling_viscosity(const EntropyScalingViscosity& m, const Num& eta0, const Num& rho,
                              const Num& residual_entropy) {
  using std::exp;
  const Num x = rho * residual_entropy / m.rhosr_critical;
  const Num liquid_weight = logistic_of_minus(-100.0 * (x - m.x_crossover));
  const Num f_liquid = m.c_liq[0] + x * (m.c_liq[1] + x * (m.c_liq[2] + x * m.c_liq[3]));
  const Num f_vapour = m.c_vap[0] + x * (m.c_vap[1] + x * (m.c_vap[2] + x * m.c_vap[3]));
  const Num eta_star = exp(liquid_weight * f_liquid + (1.0 - liquid_weight) * f_vapour);
  return (1.0 + m.C * (eta_star - 1.0)) * eta0;
}

// ---- Thermal conductivity (the fluid data's definitions, §5.4)

template <class Num>
Num dilute_conductivity(const DiluteConductivity& d, const Num& T) {
  const Num Tr = T / d.T_reducing;
  return power_sum(d.A_count, d.A, d.n, Tr) / power_sum(d.B_count, d.B, d.m, Tr);
}

template <class Num>
Num residual_conductivity(const ResidualConductivity& r, const Num& T, const Num& rho_mass) {
  if (r.type != ResidualConductivityType::kPolynomial) return Num(0.0);
  const Num tau = r.T_reducing / T;
  const Num delta = rho_mass / r.rho_reducing;
  Num sum(0.0);
  for (int i = 0; i < r.count; ++i) sum = sum + r.B[i] * power(tau, r.t[i]) * power(delta, r.d[i]);
  return sum;
}

// Lemmon & Jacobsen (2004), Eq. (5): λ₀ = A₀·η₀/(1 µPa s) + Σ_{i≥1} Aᵢ τ^tᵢ, with
// η₀ the fluid's dilute-gas viscosity [Pa s] and τ = T_reducing/T of its EOS.
template <class Num>
Num dilute_conductivity_from_viscosity(const DiluteConductivity& d, const Num& eta0,
                                       const Num& tau) {
  Num sum = d.A[0] * (1e6 * eta0);
  for (int i = 1; i < d.A_count; ++i) sum = sum + d.A[i] * power(tau, d.n[i]);
  return sum;
}

// Lemmon & Jacobsen (2004), Eq. (6): λ_r = Σ Aᵢ τ^tᵢ δ^dᵢ exp(−γᵢ δ^lᵢ), with τ
// and δ (molar) of the fluid's EOS reducing state.
template <class Num>
Num residual_conductivity_exponential(const ResidualConductivity& r, const Num& tau,
                                      const Num& delta) {
  using std::exp;
  Num sum(0.0);
  for (int i = 0; i < r.count; ++i) {
    Num term = r.B[i] * power(tau, r.t[i]) * power(delta, r.d[i]);
    if (r.gamma[i] != 0.0) term = term * exp(-r.gamma[i] * power(delta, r.l[i]));
    sum = sum + term;
  }
  return sum;
}

// The constants of the simplified Olchowy–Sengers term, the table's or the
// defaults, with the critical state it is reduced by (mass density).
struct OlchowySengers {
  double qD = 2e9;          // 1/m
  double zeta0 = 1.94e-10;  // m
  double GAMMA = 0.0496;
  double gamma = 1.239;
  double R0 = 1.03;
  double nu = 0.63;
  double T_ref = kNotGiven;       // K
  double p_c = kNotGiven;         // Pa
  double rho_c_mass = kNotGiven;  // kg/m³
};

// λ_c from the phase at (T, ρ), the phase at (T_ref, ρ) and the viscosity at (T, ρ).
template <class Num>
Num olchowy_sengers(const OlchowySengers& c, const PhaseValues<Num>& at_T,
                    const PhaseValues<Num>& at_T_ref, const Num& viscosity) {
  using std::atan;
  using std::exp;
  using std::pow;
  const Num& rho = at_T.rho;
  const double scale = c.p_c / (c.rho_c_mass * c.rho_c_mass);
  const Num X = scale * rho / at_T.dp_drho;
  const Num X_ref = scale * rho / at_T_ref.dp_drho * (c.T_ref / at_T.T);
  const Num dX = X - X_ref;
  if (!(value_of(dX) > 10.0 * 2.22e-16)) return Num(0.0);
  const Num xi = c.zeta0 * pow(dX / c.GAMMA, c.nu / c.gamma);
  const Num qD_xi = c.qD * xi;
  const Num delta = rho / c.rho_c_mass;
  const Num& cp = at_T.cp;
  const Num& cv = at_T.cv;
  const Num omega = (2.0 / kPi) * ((cp - cv) / cp * atan(qD_xi) + cv / cp * qD_xi);
  const Num omega0 =
      (2.0 / kPi) * (1.0 - exp(-1.0 / (1.0 / qD_xi + qD_xi * qD_xi / (3.0 * delta * delta))));
  return rho * cp * c.R0 * kBoltzmann * at_T.T / (6.0 * kPi * viscosity * xi) * (omega - omega0);
}

// The critical enhancement of ammonia's conductivity (Tufeu et al. 1984), as
// the fluid data's documentation reproduces it; NaN at its critical temperature.
template <class Num>
Num ammonia_critical_enhancement(const Num& T, const Num& rho_mass) {
  using std::exp;
  using std::log;
  using std::pow;
  constexpr double Tc = 405.4, rho_c = 235.0, k_B = 1.3806504e-23, pi = 3.141592654;
  constexpr double Lambda = 1.2, nu = 0.63, gamma = 1.24, Delta = 0.50, xi0 = 1.34e-10;
  constexpr double a_xi = 1.0, Gamma0 = 0.423e-8, a_chi = a_xi / 0.7;
  const Num t = magnitude(T - Tc) / Tc;
  if (!(value_of(t) > 0.0)) return not_a_number<Num>();
  const Num eta_B = (2.60 + 1.6 * t) * 1e-5;
  const Num dP_dT = (2.18 - 0.12 / exp(17.8 * t)) * 1e5;
  const Num X_T = 0.61 * rho_c + 16.5 * log(t);
  const Num t_Delta = pow(t, Delta);
  const Num enhancement =
      Lambda * k_B * T * T / (6.0 * pi * eta_B * xi0 * pow(t, -nu) * (1.0 + a_xi * t_Delta)) *
      dP_dT * dP_dT * Gamma0 * pow(t, -gamma) * (1.0 + a_chi * t_Delta) * exp(-36.0 * t * t);
  const Num X_T2 = X_T * X_T;
  if (value_of(rho_mass) < 0.6 * rho_c) {
    const double offset = 0.6 * rho_c - 0.96 * rho_c;
    return enhancement * X_T2 / (X_T2 + offset * offset) * rho_mass * rho_mass /
           ((0.6 * rho_c) * (0.6 * rho_c));
  }
  const Num offset = rho_mass - 0.96 * rho_c;
  return enhancement * X_T2 / (X_T2 + offset * offset);
}

// ---- Surface tension: Σ aᵢ (1 − T/T_c)^nᵢ for T ≤ T_c (the fluid data's
// definitions, §4; the form of Mulero, Cachadiña & Parra 2012).
template <class Num>
Num surface_tension(const SurfaceTensionTable& table, const Num& T) {
  const Num theta = 1.0 - T / table.T_c;
  return power_sum(table.count, table.a, table.n, theta);
}

}  // namespace transport
}  // namespace refeng

#endif  // REFDLL_ENGINES_TRANSPORT_CORRELATIONS_H
