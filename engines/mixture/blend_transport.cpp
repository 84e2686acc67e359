/*
 * Computes the viscosity, thermal conductivity and surface tension of one blend phase. The
 * constructor settles once, for each component, which parameters, own dilute-gas models or
 * defaults apply, and the const methods then only read them. For viscosity and conductivity,
 * properties_of first asks conformal for the equivalent state of the reference fluid, then dilute
 * for the components' low-density values, and adds the scaled reference background to their
 * mixture. The templates run on plain or derivative-carrying numbers, but their branches look only
 * at the plain value. Components with zero mole fraction are skipped in every loop that reads
 * per-component results, because their array slots are never filled.
 */
#include "engines/mixture/blend_transport.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace refeng {

using namespace transport;

namespace {

// A table entry without usable parameters shows up here as NaN, infinite, zero or negative; all
// four count as not given.
bool lennard_jones_given(double sigma, double epsilon_over_k) {
  return std::isfinite(sigma) && sigma > 0.0 && std::isfinite(epsilon_over_k) &&
         epsilon_over_k > 0.0;
}

// A component's own dilute-gas viscosity: that of its default model where it
// is a sum of contributions with a dilute part the tables give.
const ViscosityModel* own_dilute_viscosity(const FluidTable& fluid) {
  // A null result sends dilute() to kinetic theory with the component's lennard_jones and
  // dilute_factor.
  const ViscosityModel* m = fluid.transport.viscosity;
  if (!m || m->model != ViscosityModelType::kSumOfContributions ||
      !lennard_jones_given(m->sigma, m->epsilon_over_k)) {
    return nullptr;
  }
  const DiluteViscosityType type = m->dilute.type;
  return type == DiluteViscosityType::kCollisionIntegral ||
                 type == DiluteViscosityType::kKineticTheory ||
                 type == DiluteViscosityType::kLaeseckeMuzny2017
             ? m
             : nullptr;
}

// ... and its own dilute-gas conductivity, that of a sum-of-contributions model.
const DiluteConductivity* own_dilute_conductivity(const FluidTable& fluid) {
  const ConductivityModel* m = fluid.transport.conductivity;
  if (!m || m->model != ConductivityModelType::kSumOfContributions) return nullptr;
  // Another dilute form counts as none, and the conductivity is then built from η₀ and f_int.
  return m->dilute.type == DiluteConductivityType::kRatioOfPolynomials ? &m->dilute : nullptr;
}

// Linear search by exact name; null means that the table has no entry and the defaults stay in
// force.
const EcsComponentTable* parameters_of(const MixtureTransportTable& table, const char* name) {
  for (int k = 0; k < table.count; ++k) {
    if (std::strcmp(table.components[k].component, name) == 0) return &table.components[k];
  }
  return nullptr;
}

// A value known by its partial derivatives along τ and δ, as a number that
// carries the derivatives τ and δ carry.
double along(double value, double, const double&, double, const double&) { return value; }
// Chain rule: with d_tau = 3, d_delta = 4 and inputs whose k-th derivatives are 0.5 and 0.25, the
// result carries 3·0.5 + 4·0.25 = 2.5. The overload for double drops the partial derivatives, so
// callers can be written once.
template <int N>
Dual<N> along(double value, double d_tau, const Dual<N>& tau, double d_delta,
              const Dual<N>& delta) {
  Dual<N> r(value);
  for (int k = 0; k < N; ++k) r.d[k] = d_tau * tau.d[k] + d_delta * delta.d[k];
  return r;
}

template <class Num>
Num cube(const Num& x) {
  return x * x * x;
}

// Zero, negative and infinite values all become NaN; a value that passes keeps its derivatives.
template <class Num>
Num positive_or_not_a_number(const Num& x) {
  return std::isfinite(value_of(x)) && value_of(x) > 0.0 ? x : not_a_number<Num>();
}

}  // namespace

// The reference fluid's table is held by reference and the citation by pointer, so both must
// outlive this object. The reference must have a viscosity model, which is read here without a
// test, and a conductivity model, which properties_of reads.
BlendTransport::BlendTransport(const MixtureModel& model, const MixtureTransportTable& parameters)
    : model_(model),
      reference_(*parameters.reference),
      reference_eos_(parameters.reference->eos),
      citation_(parameters.citation) {
  const ViscosityModel* reference_viscosity = reference_.transport.viscosity;
  reference_lennard_jones_ = {reference_viscosity->sigma, reference_viscosity->epsilon_over_k};
  for (int i = 0; i < model.size(); ++i) {
    const FluidTable& fluid = model.component(i);
    const EcsComponentTable* given = parameters_of(parameters, fluid.name);
    // Positional initialisation: the order must follow the fields of Component. The ψ, f_int and
    // dilute factor set here are the defaults, which a table entry replaces below.
    Component c{&fluid,
                HelmholtzEnergy(fluid.eos),
                std::strcmp(fluid.name, reference_.name) == 0,
                std::nullopt,
                {},
                1.0,
                own_dilute_viscosity(fluid),
                {},
                own_dilute_conductivity(fluid),
                parameters.default_psi,
                parameters.default_psi,
                parameters.default_f_int,
                fluid.eos.M,
                fluid.eos.T_reducing,
                fluid.eos.rho_reducing,
                fluid.eos.R / fluid.eos.M};
    if (given) {
      c.psi_viscosity = given->psi_viscosity;
      c.psi_conductivity = given->psi_conductivity;
      c.f_int = given->f_int;
      c.dilute_factor = given->dilute_factor;
    }
    // Tested apart from the other parameters, since an entry may exist without a usable σ and ε/k;
    // the estimate from the equation of state then fills in.
    const bool own_lennard_jones =
        given && lennard_jones_given(given->sigma, given->epsilon_over_k);
    c.lennard_jones = own_lennard_jones ? LennardJones{given->sigma, given->epsilon_over_k}
                                        : chung_estimate(fluid.eos);
    if (c.own_dilute_viscosity) {
      c.own_lennard_jones = {c.own_dilute_viscosity->sigma, c.own_dilute_viscosity->epsilon_over_k};
    }
    // The defaults the model uses for this component: ψ except for the
    // reference fluid, f_int without a dilute-gas conductivity of its own, σ
    // and ε/k where η₀ is by kinetic theory.
    auto defaulted = [given](const char* parameter) {
      // A component without an entry uses every default; otherwise the entry's own text is
      // searched for the parameter's name.
      return !given || std::strstr(given->defaults_used, parameter) != nullptr;
    };
    std::string defaults;
    auto add = [&defaults](const char* what) {
      defaults += std::string(defaults.empty() ? "" : ", ") + what;
    };
    if (!c.is_reference && defaulted("psi_eta")) add("psi_eta = 1");
    if (!c.is_reference && defaulted("psi_lambda")) add("psi_lambda = 1");
    if (!c.own_dilute_conductivity && defaulted("f_int")) {
      char f_int[48];
      std::snprintf(f_int, sizeof f_int, "f_int = %g", parameters.default_f_int.a[0]);
      add(f_int);
    }
    if (!c.own_dilute_viscosity && !own_lennard_jones) add("sigma and epsilon/k estimated (Chung)");
    // The reference fluid gets no starts, so conformal() must handle it before it dereferences
    // them.
    if (!c.is_reference) c.starts.emplace(c.eos, reference_eos_);
    // Components are joined by "; " and their defaults by ", ", as in "A: psi_eta = 1, psi_lambda
    // = 1; B: psi_eta = 1".
    if (!defaults.empty()) {
      defaults_used_ +=
          std::string(defaults_used_.empty() ? "" : "; ") + fluid.name + ": " + defaults;
    }
    // Pushed in the model's order, so that index i here is also index i of the mole fractions.
    components_.push_back(std::move(c));
  }
}

// Returns with found still false as soon as one component present has no conformal state; the
// other fields are then not to be used.
template <class Num>
BlendTransport::Conformal<Num> BlendTransport::conformal(const Num& T, const Num& rho,
                                                         const Num* x) const {
  using std::pow;
  using std::sqrt;
  const int n = model_.size();
  Conformal<Num> out{};
  out.found = false;
  Composition<double> xv{};
  // The reducing state is evaluated on plain fractions; follow_x then brings in the derivatives
  // through T_x and v_x.
  for (int i = 0; i < n; ++i) xv[i] = value_of(x[i]);
  const MixtureModel::Reducing r = model_.reducing(xv.data());
  const mixture::Fractions<Num> fractions{x, n, -1};
  const Num T_r = mixture::follow_x(r.T_r, r.T_x.data(), fractions);
  const Num v_r = mixture::follow_x(r.v_r, r.v_x.data(), fractions);
  // Each component at the phase's reduced state, and its ratios f, h (Klein,
  // McLinden & Laesecke 1997; the mixture data's definitions, §11.3).
  const Num tau = T_r / T, delta = rho * v_r;
  const double tau_v = value_of(tau), delta_v = value_of(delta);
  Num f[kMaxComponents], h[kMaxComponents];
  out.psi_viscosity = Num(0.0);
  out.psi_conductivity = Num(0.0);
  for (int i = 0; i < n; ++i) {
    const Component& c = components_[i];
    if (xv[i] == 0.0) continue;
    // Every component is taken at the phase's δ, not at its partial density: δ = 2 with ρ_c = 5000
    // mol/m³ gives 10000 mol/m³. The ψ averages come before the reference test below, so the
    // reference fluid contributes to them too.
    const Num rho_i = delta * c.rho_c;
    out.psi_viscosity = out.psi_viscosity + x[i] * power_sum(c.psi_viscosity.count,
                                                             c.psi_viscosity.a, c.psi_viscosity.t,
                                                             rho_i / c.psi_viscosity.rho_reducing);
    out.psi_conductivity =
        out.psi_conductivity + x[i] * power_sum(c.psi_conductivity.count, c.psi_conductivity.a,
                                                c.psi_conductivity.t,
                                                rho_i / c.psi_conductivity.rho_reducing);
    if (c.is_reference) {
      // The reference maps onto itself, so no iteration is needed.
      f[i] = h[i] = Num(1.0);
      continue;
    }
    // Second order is needed for the derivatives: a_dt and a_dd are how a_d changes along τ and δ.
    const HelmholtzDerivatives a = c.eos.residual(tau_v, delta_v, 2);
    const Num alpha_r = along(a.a, a.a_t, tau, a.a_d, delta);
    const Num z_minus_1 = delta * along(a.a_d, a.a_dt, tau, a.a_dd, delta);
    // The search runs on plain numbers only; conformal_state then turns its result into one that
    // follows alpha_r and z_minus_1 with their derivatives.
    const ConformalIterate iterate =
        find_conformal_state(reference_eos_, a.a, delta_v * a.a_d, c.starts->start(tau_v, delta_v));
    if (!iterate.found) return out;
    const ReducedState<Num> s = conformal_state(iterate, alpha_r, z_minus_1);
    // f = T_i/T₀,i with T_i = T_c,i/τ, T₀,i = T_c,0/τ₀; h = ρ₀,i/ρ_i.
    f[i] = c.T_c * s.tau / (reference_.eos.T_reducing * tau);
    h[i] = s.delta * reference_.eos.rho_reducing / (delta * c.rho_c);
  }
  // The van der Waals one-fluid rules, over every ordered pair (the mixture
  // data's definitions, §11.4).
  Num h_x(0.0), fh_x(0.0), viscosity_sum(0.0), conductivity_sum(0.0);
  // Cube roots are taken once per component rather than once per pair.
  Num h_third[kMaxComponents];
  for (int i = 0; i < n; ++i) {
    if (xv[i] != 0.0) h_third[i] = pow(h[i], 1.0 / 3.0);
  }
  for (int i = 0; i < n; ++i) {
    if (xv[i] == 0.0) continue;
    // Ordered pairs count each unlike pair twice, giving the 2·xᵢ·xⱼ of the mixing rule, and i = j
    // gives back the component's own f, h and M.
    for (int j = 0; j < n; ++j) {
      if (xv[j] == 0.0) continue;
      // The mean is taken over cube roots: h of 1 and 8 gives (1 + 2)³/8 = 3.375, not 4.5.
      const Num h_ij = cube(h_third[i] + h_third[j]) / 8.0;
      const Num f_ij = sqrt(f[i] * f[j]);
      const double M_i = components_[i].M, M_j = components_[j].M;
      // Harmonic mean: 0.05 and 0.10 kg/mol give about 0.067.
      const double M_ij = 2.0 * M_i * M_j / (M_i + M_j);
      const Num xx = x[i] * x[j];
      const Num weight = xx * sqrt(f_ij) * pow(h_ij, -4.0 / 3.0);
      h_x = h_x + xx * h_ij;
      fh_x = fh_x + xx * f_ij * h_ij;
      viscosity_sum = viscosity_sum + weight * std::sqrt(M_ij);
      conductivity_sum = conductivity_sum + weight / std::sqrt(M_ij);
    }
  }
  const Num f_x = fh_x / h_x;
  // Divides the f and h weighting back out of the two sums. For a single component it equals the
  // weight, leaving M^½ and M^(−½); for the pure reference fluid both F are then 1, T0 = T and
  // rho0 = rho.
  const Num scale = sqrt(f_x) * pow(h_x, -4.0 / 3.0);
  const Num root_M_viscosity = viscosity_sum / scale;                // M_η,x^½
  const Num inverse_root_M_conductivity = conductivity_sum / scale;  // M_λ,x^(−½)
  const Num F = sqrt(f_x) * pow(h_x, -2.0 / 3.0);
  const double root_M0 = std::sqrt(reference_.eos.M);
  out.F_viscosity = F * root_M_viscosity / root_M0;
  out.F_conductivity = F * root_M0 * inverse_root_M_conductivity;
  out.T0 = T / f_x;
  out.rho0 = rho * h_x;
  out.found = std::isfinite(value_of(out.T0)) && std::isfinite(value_of(out.rho0));
  return out;
}

// The order matters: each conductivity may need its own viscosity, and the Wilke factors need the
// viscosities of all components present, hence the second loop. Slots of absent components stay
// untouched.
template <class Num>
void BlendTransport::dilute(const Num& T, const Num* x, Num* eta, Num* lambda, Num* mixing) const {
  using std::pow;
  using std::sqrt;
  const int n = model_.size();
  for (int i = 0; i < n; ++i) {
    const Component& c = components_[i];
    if (value_of(x[i]) == 0.0) continue;
    // The dilute factor corrects only the kinetic-theory value, not a component's own model.
    eta[i] = c.own_dilute_viscosity
                 ? dilute_viscosity(c.own_dilute_viscosity->dilute, c.own_lennard_jones, c.M, T)
                 : c.dilute_factor * kinetic_theory_viscosity(T, c.M, c.lennard_jones);
    if (c.own_dilute_conductivity) {
      lambda[i] = dilute_conductivity(*c.own_dilute_conductivity, T);
    } else {
      // McLinden et al. (2000): the internal and translational parts from η₀
      // in µPa s and the ideal-gas heat capacity.
      const Num eta_micro = 1e6 * eta[i];
      const Num tau = c.T_c / T;
      // The density argument is arbitrary, as the ideal part's second τ derivative does not depend
      // on it. The third order supplies a_ttt, through which a0_tt follows T; the zero δ slope
      // makes the last argument of along() a mere filler.
      const HelmholtzDerivatives ideal = c.eos.ideal(value_of(tau), 1.0, 3);
      const Num a0_tt = along(ideal.a_tt, ideal.a_ttt, tau, 0.0, tau);
      const Num cp0 = c.R_mass * (1.0 - tau * tau * a0_tt);
      const Num f_int = power_sum(c.f_int.count, c.f_int.a, c.f_int.t, T / c.f_int.T_reducing);
      // The powers of ten cancel in the translational term, which is 15/4·R·η₀ in SI units. In the
      // internal term they leave a factor of 1000, so f_int is expected in units a thousand times
      // smaller.
      lambda[i] = f_int * eta_micro * (cp0 - 2.5 * c.R_mass) / 1000.0 +
                  (15e-3 / 4.0) * (c.R_mass / 1000.0) * eta_micro;
    }
  }
  // Wilke (1950): Φᵢⱼ = [1 + (ηᵢ/ηⱼ)^½ (Mⱼ/Mᵢ)^¼]² / [8 (1 + Mᵢ/Mⱼ)]^½.
  for (int i = 0; i < n; ++i) {
    if (value_of(x[i]) == 0.0) continue;
    mixing[i] = Num(0.0);
    for (int j = 0; j < n; ++j) {
      if (value_of(x[j]) == 0.0) continue;
      const double M_i = components_[i].M, M_j = components_[j].M;
      // For i = j the root is 2 and Φ = 4/√16 = 1, so a pure phase has a mixing factor of 1 and
      // keeps its own dilute values.
      const Num root = 1.0 + sqrt(eta[i] / eta[j]) * std::pow(M_j / M_i, 0.25);
      mixing[i] = mixing[i] + x[j] * root * root / std::sqrt(8.0 * (1.0 + M_i / M_j));
    }
  }
}

template <class Num>
BlendTransport::Properties<Num> BlendTransport::properties_of(const Num& T, const Num& rho,
                                                              const Num* x) const {
  Properties<Num> out{not_a_number<Num>(), not_a_number<Num>()};
  // Written as a negation so that NaN inputs are refused as well; an infinite density would pass
  // the comparison and needs its own test.
  if (!(value_of(T) > 0.0 && value_of(rho) > 0.0) || !std::isfinite(value_of(rho))) return out;
  const Conformal<Num> c = conformal(T, rho, x);
  if (!c.found) return out;
  Num eta[kMaxComponents], lambda[kMaxComponents], mixing[kMaxComponents];
  dilute(T, x, eta, lambda, mixing);
  Num dilute_viscosity_part(0.0), dilute_conductivity_part(0.0);
  // Tracked per component because the mixed sum could still be positive with one bad term. It
  // voids the conductivity alone; the viscosity is still returned.
  bool dilute_conductivity_positive = true;
  for (int i = 0; i < model_.size(); ++i) {
    if (value_of(x[i]) == 0.0) continue;
    dilute_viscosity_part = dilute_viscosity_part + x[i] * eta[i] / mixing[i];
    dilute_conductivity_part = dilute_conductivity_part + x[i] * lambda[i] / mixing[i];
    // A component's dilute-gas conductivity below where it is positive.
    dilute_conductivity_positive = dilute_conductivity_positive && value_of(lambda[i]) > 0.0;
  }
  const ViscosityModel& v = *reference_.transport.viscosity;
  const double M0 = reference_.eos.M;
  // The reference's dilute viscosity is taken at T0, not T, because the background belongs to the
  // reference's conformal state.
  const Num eta0_reference = dilute_viscosity(v.dilute, reference_lennard_jones_, M0, c.T0);
  const Num viscosity_background = dense_viscosity(v, reference_lennard_jones_, M0, eta0_reference,
                                                   c.T0, c.psi_viscosity * c.rho0);
  // The test is on the total, not on the background by itself.
  out.viscosity =
      positive_or_not_a_number(dilute_viscosity_part + c.F_viscosity * viscosity_background);
  if (dilute_conductivity_positive) {
    const ResidualConductivity& r = reference_.transport.conductivity->residual;
    // This correlation is given a mass density, hence the factor M0: 5000 mol/m³ at 0.1 kg/mol is
    // 500 kg/m³. The viscosity call above passes a molar density.
    const Num residual = residual_conductivity(r, c.T0, c.psi_conductivity * c.rho0 * M0);
    out.conductivity =
        positive_or_not_a_number(dilute_conductivity_part + c.F_conductivity * residual);
  }
  return out;
}

// One component present without a table makes the whole result NaN, whereas one above its critical
// temperature only drops out. If all are above theirs the answer is 0, not NaN.
template <class Num>
Num BlendTransport::surface_tension_of(const Num& T, const Num* x) const {
  Num sigma(0.0);
  for (int i = 0; i < model_.size(); ++i) {
    if (value_of(x[i]) == 0.0) continue;
    const SurfaceTensionTable* table = components_[i].table->surface_tension;
    if (!table || !(value_of(T) > 0.0)) return not_a_number<Num>();
    // Above its correlation's critical temperature a component adds nothing.
    if (value_of(T) < table->T_c) sigma = sigma + x[i] * transport::surface_tension(*table, T);
  }
  return sigma;
}

// The templates are defined in this source file, so these overloads are what other files can call;
// another number type needs its own overload here.
BlendTransport::Properties<double> BlendTransport::properties(double T, double rho,
                                                              const double* x) const {
  return properties_of(T, rho, x);
}
BlendTransport::Properties<Dual<2>> BlendTransport::properties(const Dual<2>& T, const Dual<2>& rho,
                                                               const Dual<2>* x) const {
  return properties_of(T, rho, x);
}
double BlendTransport::surface_tension(double T, const double* x) const {
  return surface_tension_of(T, x);
}
Dual<2> BlendTransport::surface_tension(const Dual<2>& T, const Dual<2>* x) const {
  return surface_tension_of(T, x);
}

}  // namespace refeng
