/*
 * Builds a mixture's reducing temperature and volume and its residual Helmholtz energy, with
 * derivatives in τ, δ and the mole fractions, out of per-component and per-pair terms. The
 * constructor matches each pair of components to its parameters and registers all residual terms
 * in one shared set of variables, so a state's powers and exponentials are filled once and then
 * read by every term. Evaluation runs from composition to the reducing functions, then to τ and δ,
 * then to weighted sums over components and pairs. A density solve takes a shorter path:
 * along_isotherm first, then pressure_on for each density.
 */
#include "engines/mixture/mixture_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace refeng {
namespace {

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// One pair's part of a reducing function of Kunz & Wagner (2012) (the mixture
// data's definitions, §3), scale·g with g = u/D,
// u = xᵢxⱼ(xᵢ + xⱼ), D = β²xᵢ + xⱼ, added to Y and its derivatives: gD = u
// differentiated once and twice (D is linear). Nothing where xᵢ = xⱼ = 0.
void add_pair_term(const double* x, int i, int j, double beta, double scale, double& Y,
                   Composition<double>& Y_x,
                   std::array<Composition<double>, kMaxComponents>& Y_xx) {
  const double xi = x[i], xj = x[j], b = beta * beta, D = b * xi + xj;
  // With only one fraction zero, D stays positive and g is 0, but a first derivative remains: at
  // xᵢ = 0, g_i = xⱼ, so the pair cannot be skipped on g = 0.
  if (D == 0.0) return;
  const double u = xi * xj * (xi + xj), u_i = xj * (2.0 * xi + xj), u_j = xi * (xi + 2.0 * xj);
  // From g·D = u: g_i·D + b·g = u_i and g_j·D + g = u_j. The second derivatives below reuse these
  // values, so the order matters.
  const double g = u / D, g_i = (u_i - b * g) / D, g_j = (u_j - g) / D;
  const double g_ii = (2.0 * xj - 2.0 * b * g_i) / D, g_jj = (2.0 * xi - 2.0 * g_j) / D,
               g_ij = (2.0 * (xi + xj) - g_i - b * g_j) / D;
  Y += scale * g;
  Y_x[i] += scale * g_i;
  Y_x[j] += scale * g_j;
  Y_xx[i][i] += scale * g_ii;
  Y_xx[j][j] += scale * g_jj;
  Y_xx[i][j] += scale * g_ij;
  Y_xx[j][i] += scale * g_ij;
}

}  // namespace

MixtureModel::MixtureModel(const FluidTable* const* components, int count,
                           const BinaryPairList& pairs, double gas_constant)
    : R_(gas_constant) {
  // Written as a negation so that a NaN gas constant is refused too. The early return leaves no
  // components, so size() is 0.
  if (count < 1 || count > kMaxComponents || !(gas_constant > 0.0)) {
    valid_ = false;
    return;
  }
  for (int i = 0; i < count; ++i) {
    const EquationOfStateTable& eos = components[i]->eos;
    components_.push_back({components[i],
                           HelmholtzEnergy(eos),
                           eos.T_reducing,
                           1.0 / eos.rho_reducing,
                           eos.R / R_,
                           std::log(eos.rho_reducing),
                           {}});
    // Each call extends shared_ as well as the component's own terms; all of them must be
    // registered before any state is filled.
    if (!kernel::add_residual_terms(eos, shared_, components_.back().residual)) valid_ = false;
  }
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const BinaryPairTable* found = nullptr;
      bool reversed = false;
      // The search stops at the first match in either order, so a later duplicate record has no
      // effect.
      for (int k = 0; k < pairs.count && found == nullptr; ++k) {
        const BinaryPairTable& pair = pairs.pairs[k];
        if (same(pair.component_1, components[i]->name) &&
            same(pair.component_2, components[j]->name)) {
          found = &pair;
        } else if (same(pair.component_1, components[j]->name) &&
                   same(pair.component_2, components[i]->name)) {
          found = &pair;
          reversed = true;  // the record's betas belong to the order (j, i)
        }
      }
      // The remaining pairs are still built, but the model stays invalid.
      if (found == nullptr) {
        valid_ = false;
        continue;
      }
      const Component& a = components_[i];
      const Component& b = components_[j];
      // Swapping the components turns β·u/(β²xⱼ + xᵢ) into the same form with 1/β, so a record's
      // 1.25 becomes 0.8 here. The γ factors are symmetric and stay as they are.
      const double beta_T = reversed ? 1.0 / found->beta_T : found->beta_T;
      const double beta_v = reversed ? 1.0 / found->beta_v : found->beta_v;
      const double cube_roots = std::cbrt(a.v_c) + std::cbrt(b.v_c);
      Pair pair{
          i,        j,
          beta_T,   2.0 * beta_T * found->gamma_T * std::sqrt(a.T_c * b.T_c),
          beta_v,   2.0 * beta_v * found->gamma_v * cube_roots * cube_roots * cube_roots / 8.0,
          found->F, found->departure != nullptr && found->F != 0.0,
          {}};
      if (pair.has_departure) {
        EquationOfStateTable departure{};  // residual terms only
        departure.residual_count = found->departure->block_count;
        departure.residual = found->departure->blocks;
        if (!kernel::add_residual_terms(departure, shared_, pair.departure)) valid_ = false;
      }
      pairs_.push_back(std::move(pair));
    }
  }
}

// The squares xᵢ² give the diagonal and the pairs the rest. For T_c of 200 and 450 K, β = γ = 1
// and x = (0.5, 0.5), the diagonal gives 50 + 112.5, the pair 600·0.25 = 150, and T_r is 312.5 K.
MixtureModel::Reducing MixtureModel::reducing(const double* x) const {
  Reducing r{};
  for (int i = 0; i < size(); ++i) {
    const Component& c = components_[i];
    r.T_r += c.T_c * x[i] * x[i];
    r.v_r += c.v_c * x[i] * x[i];
    r.T_x[i] = 2.0 * c.T_c * x[i];
    r.v_x[i] = 2.0 * c.v_c * x[i];
    r.T_xx[i][i] = 2.0 * c.T_c;
    r.v_xx[i][i] = 2.0 * c.v_c;
  }
  for (const Pair& k : pairs_) {
    add_pair_term(x, k.i, k.j, k.beta_T, k.scale_T, r.T_r, r.T_x, r.T_xx);
    add_pair_term(x, k.i, k.j, k.beta_v, k.scale_v, r.v_r, r.v_x, r.v_xx);
  }
  return r;
}

const MixtureModel::Reducing& MixtureModel::reducing(const double* x, Reducing& computed) const {
  // The match is exact, element by element; a composition differing by rounding is computed
  // afresh. The result may refer to `computed`, which must outlive its use. phase() compares the
  // returned address with the kept one to decide whether the kept ln xᵢ apply.
  if (kept_ && std::equal(x, x + size(), kept_x_.begin())) return kept_reducing_;
  computed = reducing(x);
  return computed;
}

void MixtureModel::keep_reducing_at(const double* x) {
  std::copy(x, x + size(), kept_x_.begin());
  for (int i = 0; i < size(); ++i) kept_ln_x_[i] = std::log(x[i]);
  kept_reducing_ = reducing(x);
  kept_ = true;
}

MixtureModel::Residual MixtureModel::residual(double tau, double delta, const double* x,
                                              int order) const {
  Residual r{};
  // Multiplying by NaN marks the derivatives that need third-order terms as not available at order
  // 2, instead of leaving plausible zeros.
  const double third = order >= 3 ? 1.0 : mixture::kNaN;
  // One term's six entries with their derivatives along τ and δ, weighted and
  // added; returns the entries' values.
  double v[6];
  auto add = [&](const HelmholtzDerivatives& h, double weight) {
    const double values[6] = {h.a, h.a_d, h.a_t, h.a_dd, h.a_dt, h.a_tt};
    const double along_tau[6] = {h.a_t,           h.a_dt,          h.a_tt,
                                 third * h.a_ddt, third * h.a_dtt, third * h.a_ttt};
    const double along_delta[6] = {h.a_d,           h.a_dd,          h.a_dt,
                                   third * h.a_ddd, third * h.a_ddt, third * h.a_dtt};
    for (int q = 0; q < 6; ++q) {
      // v is overwritten by each call, so the loops over r.x must read it before the next add().
      v[q] = values[q];
      r.v[q] += weight * values[q];
      r.t[q] += weight * along_tau[q];
      r.d[q] += weight * along_delta[q];
    }
  };
  // Every set of terms from the variables filled once; NaN where (τ, δ)
  // cannot be evaluated.
  const bool evaluable = valid_ && kernel::usable(tau, delta);
  kernel::Variables<double> variables;
  if (evaluable) {
    kernel::fill_tau(shared_, tau, variables);
    kernel::fill_delta(shared_, delta, variables);
  }
  auto evaluate = [&](const kernel::ResidualTerms& terms) {
    return kernel::to_double(evaluable ? kernel::residual_terms_at_order(terms, variables, order)
                                       : kernel::not_a_number<double>());
  };
  for (int i = 0; i < size(); ++i) {
    const HelmholtzDerivatives h = evaluate(components_[i].residual);
    add(h, x[i]);
    // αʳ is linear in xᵢ here, so the unweighted entry is the derivative. A component with xᵢ = 0
    // therefore still has to be evaluated.
    for (int q = 0; q < 6; ++q) r.x[q][i] += v[q];
    r.ar_x[i] += h.a;
    r.ar_x_t[i] += h.a_t;
    r.ar_x_d[i] += h.a_d;
  }
  for (const Pair& k : pairs_) {
    if (!k.has_departure) continue;
    const HelmholtzDerivatives h = evaluate(k.departure);
    add(h, k.F * x[k.i] * x[k.j]);
    // The factors cross over: ∂(F·xᵢxⱼ)/∂xᵢ is Fj. With F = 0.5, xᵢ = 0.2 and xⱼ = 0.8 the weight
    // is 0.08, Fj = 0.4 goes to component i and Fi = 0.1 to j.
    const double Fi = k.F * x[k.i], Fj = k.F * x[k.j];
    for (int q = 0; q < 6; ++q) {
      r.x[q][k.i] += Fj * v[q];
      r.x[q][k.j] += Fi * v[q];
    }
    r.ar_x[k.i] += Fj * h.a;
    r.ar_x[k.j] += Fi * h.a;
    r.ar_x_t[k.i] += Fj * h.a_t;
    r.ar_x_t[k.j] += Fi * h.a_t;
    r.ar_x_d[k.i] += Fj * h.a_d;
    r.ar_x_d[k.j] += Fi * h.a_d;
    r.ar_xx[k.i][k.j] += k.F * h.a;
    r.ar_xx[k.j][k.i] += k.F * h.a;
  }
  return r;
}

void MixtureModel::along_isotherm(double T, const double* x, Isotherm& isotherm) const {
  Reducing computed;
  const Reducing& r = reducing(x, computed);
  isotherm.T = T;
  isotherm.tau = r.T_r / T;
  isotherm.v_r = r.v_r;
  // Only the pointer is kept, so the caller's fractions must stay alive and unchanged while the
  // isotherm is in use.
  isotherm.x = x;
  // No density is known yet, so 1.0 takes δ's place in the check; pressure_on repeats it with the
  // real δ before reading the variables.
  if (valid_ && kernel::usable(isotherm.tau, 1.0))
    kernel::fill_tau(shared_, isotherm.tau, isotherm.variables);
}

void MixtureModel::pressure_on(Isotherm& isotherm, double rho, double& p, double& stiffness) const {
  const double delta = rho * isotherm.v_r;
  if (!valid_ || !kernel::usable(isotherm.tau, delta)) {
    p = stiffness = mixture::kNaN;
    return;
  }
  // Overwrites the δ part of the isotherm's variables and leaves the τ part, so one Isotherm
  // cannot serve two threads at once.
  kernel::fill_delta(shared_, delta, isotherm.variables);
  // αʳ_δ and αʳ_δδ summed as residual() sums them.
  const double* x = isotherm.x;
  // The order of summation matters: regrouping would change the rounding and break the exact
  // agreement with phase().
  double ar_d = 0.0, ar_dd = 0.0;
  for (int i = 0; i < size(); ++i) {
    const kernel::Jet<double> j =
        kernel::residual_terms<2, double, false>(components_[i].residual, isotherm.variables);
    ar_d += x[i] * j.a_d;
    ar_dd += x[i] * j.a_dd;
  }
  for (const Pair& k : pairs_) {
    if (!k.has_departure) continue;
    const kernel::Jet<double> j =
        kernel::residual_terms<2, double, false>(k.departure, isotherm.variables);
    const double weight = k.F * x[k.i] * x[k.j];
    ar_d += weight * j.a_d;
    ar_dd += weight * j.a_dd;
  }
  // R·T is grouped as in phase() for the same rounding. With δ = 0.5, ar_d = −0.4 and ar_dd = 0.4,
  // p is 0.8·ρRT and the stiffness 1 − 0.4 + 0.1 = 0.7.
  p = rho * (R_ * isotherm.T) * (1.0 + delta * ar_d);
  stiffness = 1.0 + 2.0 * delta * ar_d + delta * delta * ar_dd;
}

}  // namespace refeng
