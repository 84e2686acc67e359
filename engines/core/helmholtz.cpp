/*
 * Turns a fluid's table of equation-of-state terms into a layout that a templated kernel can
 * evaluate quickly, then answers queries against it. Construction walks the residual and ideal
 * blocks once, giving repeated exponents a shared slot so that each power of τ or δ is computed
 * once per point. A query checks its arguments, fills the powers and exponentials for the point,
 * and sums the terms that refer to them by slot. If the slots run out, the layout is marked
 * invalid and every query returns NaN.
 */
#include "engines/core/helmholtz.h"

#include <cmath>

#include "engines/core/helmholtz_kernel.h"

namespace refeng {
namespace kernel {

// Splits k into halves down to 1, so x^k takes few multiplications. For k = 5 the chain becomes 2
// = 1+1, 3 = 1+2, 5 = 2+3. Powers 0 and 1 need no entry because fill_powers sets them directly.
void PowerSlots::ensure_integer(int k) {
  if (k <= 1 || computed[k]) return;
  ensure_integer(k / 2);
  ensure_integer(k - k / 2);
  // Appended only after both operands: fill_powers runs the chain front to back and reads them as
  // already computed.
  chain.push_back({k, k / 2, k - k / 2});
  computed[k] = true;
}

// An integer exponent is its own slot number. A negative one gets an extra slot holding 1/x^|e|,
// and other exponents get one computed as exp(e ln x). Returns −1 when the extra slots are used
// up.
int PowerSlots::slot(double e) {
  if (e == std::floor(e) && std::abs(e) <= kMaxIntegerExponent) {
    const int k = static_cast<int>(std::abs(e));
    // Needed for negative e as well, since the reciprocal divides by the positive power.
    ensure_integer(k);
    if (e >= 0.0) return k;
    for (const Extra& r : reciprocals) {
      if (r.exponent == k) return r.slot;
    }
    if (reciprocals.size() + reals.size() == kMaxExtra) return -1;
    // Reciprocals and reals share one range of extra slots, so the next free index counts both
    // lists.
    const int index = kFirstExtra + static_cast<int>(reciprocals.size() + reals.size());
    reciprocals.push_back({index, static_cast<double>(k)});
    return index;
  }
  for (const Extra& r : reals) {
    if (r.exponent == e) return r.slot;
  }
  if (reciprocals.size() + reals.size() == kMaxExtra) return -1;
  const int index = kFirstExtra + static_cast<int>(reciprocals.size() + reals.size());
  reals.push_back({index, e});
  return index;
}

// Slot 0 is reserved for "no decay" (value 0, factor 1), so the search starts at 1. Pass the same
// PowerSlots on every call: the stored power_slot is an index into its array.
int DecaySlots::slot(PowerSlots& powers, double e) {
  if (e == 0.0) return 0;
  for (int i = 1; i < size(); ++i) {
    if (exponent[i] == e) return i;
  }
  const int power = powers.slot(e);
  if (power < 0 || size() == kCapacity) return -1;
  power_slot.push_back(power);
  exponent.push_back(e);
  return size() - 1;
}

namespace {

// Adds the terms of one residual block; false if a slot set is full.
bool add_residual_block(const ResidualTermBlock& block, ResidualVariables& variables,
                        ResidualTerms& terms) {
  // A full slot set does not stop the loop. The term falls back to slot 0 and is then wrong, so a
  // false result means the terms must not be evaluated.
  bool fits = true;
  auto checked = [&fits](int slot) {
    if (slot < 0) fits = false;
    return slot < 0 ? 0 : slot;
  };
  for (int i = 0; i < block.count; ++i) {
    switch (block.type) {
      case ResidualTermType::kPower:
      case ResidualTermType::kLemmon2005:
      case ResidualTermType::kExponential: {
        const double l = block.l[i];
        const double m = block.type == ResidualTermType::kLemmon2005 ? block.m[i] : 0.0;
        // exp(−g δ^l): g = 1 but in the exponential terms, whose l = 0 is the
        // constant factor exp(−g) (in the power terms l = 0 means no factor).
        const bool exponential = block.type == ResidualTermType::kExponential;
        const double g = exponential ? block.g[i] : 1.0;
        const double n = exponential && l == 0.0 ? block.n[i] * std::exp(-g) : block.n[i];
        const double d = block.d[i], t = block.t[i];
        const int d_slot = checked(variables.delta_powers.slot(d));
        const int t_slot = checked(variables.tau_powers.slot(t));
        if ((l == 0.0 || g == 0.0) && m == 0.0) {  // g = 0: the factor 1
          // Factors that turn the term's value into its scaled derivatives, in Jet order after a;
          // the kernel reads the first 2, 5 or 9 by order. For d = 2, t = 1.5 they are 2, 1.5, 2,
          // 3, 0.75, 0, 3, 1.5, −0.375.
          const double dd = d * (d - 1.0), tt = t * (t - 1.0);
          terms.plain.push_back(
              {n,
               d_slot,
               t_slot,
               {d, t, dd, d * t, tt, dd * (d - 2.0), dd * t, d * tt, tt * (t - 2.0)}});
          break;
        }
        ExponentialTerm term{};
        term.n = n;
        term.d = d;
        term.t = t;
        term.d_slot = d_slot;
        term.t_slot = t_slot;
        term.g = g;
        term.l_slot = l > 0.0 ? checked(variables.delta_decays.slot(variables.delta_powers, l)) : 0;
        term.m_slot = m != 0.0 ? checked(variables.tau_decays.slot(variables.tau_powers, m)) : 0;
        // Coefficients of δ^l in the scaled derivatives of g δ^l; l = 2, g = 1 gives 2, 2, 0.
        // Without a decay they stay 0 and drop out.
        if (term.l_slot != 0) {
          term.l1 = g * l, term.l2 = g * l * (l - 1.0), term.l3 = term.l2 * (l - 2.0);
        }
        if (term.m_slot != 0) term.m1 = m, term.m2 = m * (m - 1.0), term.m3 = term.m2 * (m - 2.0);
        // Only Lemmon2005 terms have m ≠ 0, and their g is 1, so the double-exponential loop can
        // ignore g. Among the rest, g = 1 reuses the shared exp(−δ^l), while another g costs an
        // exponential per term.
        if (term.m_slot != 0) {
          terms.double_exponential.push_back(term);
        } else {
          (g == 1.0 ? terms.exponential : terms.scaled_exponential).push_back(term);
        }
        break;
      }
      case ResidualTermType::kGaussian:
      case ResidualTermType::kGaoB:
      case ResidualTermType::kGerg2008: {
        const bool gao = block.type == ResidualTermType::kGaoB;
        BellTerm term{};
        term.n = block.n[i];
        term.d = block.d[i];
        term.t = block.t[i];
        term.d_slot = checked(variables.delta_powers.slot(term.d));
        // A fractional t joins the bell's own exponent as t ln τ, saving a separate exponential. t
        // = 1.5 gives slot 0 and log_tau 1.5; t = 2 gives slot 2 and log_tau 0. term.t keeps the
        // full exponent for the derivatives.
        const bool fold = term.t != std::floor(term.t);
        term.log_tau = fold ? term.t : 0.0;
        term.t_slot = checked(variables.tau_powers.slot(fold ? 0.0 : term.t));
        term.eta = block.eta[i];
        term.epsilon = block.epsilon[i];
        term.beta = block.beta[i];
        term.gamma = block.gamma[i];
        term.b = gao ? block.b[i] : 0.0;
        (gao                                         ? terms.gao
         : block.type == ResidualTermType::kGerg2008 ? terms.gerg
                                                     : terms.gaussian)
            .push_back(term);
        break;
      }
      // Takes no slots: the kernel forms these powers from (δ−1)² itself.
      case ResidualTermType::kNonAnalytic:
        terms.non_analytic.push_back({block.n[i], block.a[i], block.b[i], block.beta[i], block.A[i],
                                      block.B[i], block.C[i], block.D[i]});
        break;
    }
  }
  return fits;
}

// Coefficients of like form are summed across blocks, so the kernel evaluates one constant, one τ,
// one ln τ and one τ ln τ term. The ln δ of the lead is added there, not here.
void add_ideal_block(const IdealTermBlock& block, IdealLayout& layout) {
  switch (block.type) {
    case IdealTermType::kLead:
    case IdealTermType::kEnthalpyEntropyOffset:
      layout.constant += block.a1;
      layout.linear += block.a2;
      break;
    case IdealTermType::kLogTau: layout.log_tau += block.a; break;
    case IdealTermType::kPower:
      for (int i = 0; i < block.count; ++i) layout.powers.push_back({block.n[i], block.t[i]});
      break;
    case IdealTermType::kPlanckEinstein:
      for (int i = 0; i < block.count; ++i) {
        layout.planck_einstein.push_back({block.n[i], block.theta[i]});
      }
      break;
    case IdealTermType::kPlanckEinsteinGeneralized:
      for (int i = 0; i < block.count; ++i) {
        layout.generalized_planck_einstein.push_back(
            {block.n[i], block.theta[i], block.c[i], block.d[i]});
      }
      break;
    case IdealTermType::kCp0PolyT:
    case IdealTermType::kCp0Constant: {
      // Each heat-capacity term is integrated so that its value and τ-slope vanish at τ0 = Tc/T0.
      // The general form divides by t and t + 1, hence the separate cases for 0 and −1.
      const double Tc = block.Tc, T0 = block.T0, tau0 = Tc / T0, ln_tau0 = std::log(tau0);
      const bool constant = block.type == IdealTermType::kCp0Constant;
      for (int i = 0; i < block.count; ++i) {
        const double c = block.c[i], t = constant ? 0.0 : block.t[i];
        if (t == 0.0) {  // c − cτ/τ0 + c ln(τ/τ0)
          layout.log_tau += c;
          layout.constant += c - c * ln_tau0;
          layout.linear -= c / tau0;
        } else if (t == -1.0) {  // c(τ/Tc) ln(τ0/τ) + c(τ − τ0)/Tc
          layout.tau_log_tau -= c / Tc;
          layout.linear += c * (ln_tau0 + 1.0) / Tc;
          layout.constant -= c * tau0 / Tc;
        } else {  // −c Tc^t τ^(−t)/(t(t+1)) − c T0^(t+1) τ/(Tc(t+1)) + c T0^t/t
          layout.powers.push_back({-c * std::pow(Tc, t) / (t * (t + 1.0)), -t});
          layout.linear -= c * std::pow(T0, t + 1.0) / (Tc * (t + 1.0));
          layout.constant += c * std::pow(T0, t) / t;
        }
      }
      break;
    }
  }
}

}  // namespace

// Appends to what is already there, so several tables can share one set of variables.
bool add_residual_terms(const EquationOfStateTable& eos, ResidualVariables& variables,
                        ResidualTerms& terms) {
  bool fits = true;
  for (int b = 0; b < eos.residual_count; ++b) {
    fits &= add_residual_block(eos.residual[b], variables, terms);
  }
  // Runs after all blocks, when every exponent is known. With the flag unset, fill_tau puts 0 for
  // ln τ, which would turn a real power of τ into 1.
  variables.needs_ln_tau |= !variables.tau_powers.reals.empty();
  for (const BellTerm& term : terms.gaussian) variables.needs_ln_tau |= term.log_tau != 0.0;
  for (const BellTerm& term : terms.gao) variables.needs_ln_tau |= term.log_tau != 0.0;
  for (const BellTerm& term : terms.gerg) variables.needs_ln_tau |= term.log_tau != 0.0;
  return fits;
}

Layout build_layout(const EquationOfStateTable& eos) {
  Layout layout;
  // The residual layout serves as both the variables and the terms.
  layout.valid = add_residual_terms(eos, layout.residual, layout.residual);
  for (int b = 0; b < eos.ideal_count; ++b) add_ideal_block(eos.ideal[b], layout.ideal);
  return layout;
}

}  // namespace kernel

// Keeps a pointer to the table, which must outlive this object.
HelmholtzEnergy::HelmholtzEnergy(const EquationOfStateTable& eos)
    : table_(&eos), layout_(kernel::build_layout(eos)) {}

HelmholtzDerivatives HelmholtzEnergy::residual(double tau, double delta, int order) const {
  if (!layout_.valid || !kernel::usable(tau, delta)) {
    return kernel::to_double(kernel::not_a_number<double>());
  }
  return kernel::to_double(kernel::residual_at_order(layout_.residual, tau, delta, order));
}

HelmholtzDerivatives HelmholtzEnergy::residual_in_delta(double tau, double delta) const {
  Isotherm isotherm;
  along_isotherm(tau, isotherm);
  return residual_in_delta(isotherm, delta);
}

// τ is stored even when unusable, so that residual_in_delta sees it and returns NaN instead of
// reading unfilled powers. The 1.0 merely satisfies the check on δ.
void HelmholtzEnergy::along_isotherm(double tau, Isotherm& isotherm) const {
  isotherm.tau = tau;
  if (kernel::usable(tau, 1.0)) kernel::fill_tau(layout_.residual, tau, isotherm);
}

// Requires along_isotherm first, on the same object, because slot numbers belong to its layout. It
// overwrites the δ part of isotherm, so concurrent calls need one each.
HelmholtzDerivatives HelmholtzEnergy::residual_in_delta(Isotherm& isotherm, double delta) const {
  if (!layout_.valid || !kernel::usable(isotherm.tau, delta)) {
    return kernel::to_double(kernel::not_a_number<double>());
  }
  kernel::fill_delta(layout_.residual, delta, isotherm);
  return kernel::to_double(kernel::residual_terms<2, double, false>(layout_.residual, isotherm));
}

HelmholtzDerivatives HelmholtzEnergy::ideal(double tau, double delta, int order) const {
  // valid reports on the residual slots, yet it blocks the ideal part too.
  if (!layout_.valid || !kernel::usable(tau, delta)) {
    return kernel::to_double(kernel::not_a_number<double>());
  }
  return kernel::to_double(kernel::ideal_at_order(layout_.ideal, tau, delta, order));
}

HelmholtzDerivatives HelmholtzEnergy::ideal_gas(double tau, int order) const {
  if (!layout_.valid || !kernel::usable(tau, 1.0)) {
    return kernel::to_double(kernel::not_a_number<double>());
  }
  // Leaving out δ drops only ln δ from the value; the δ-derivatives are still filled, as 1, −1 and
  // 2 up to the order asked.
  return kernel::to_double(kernel::ideal_at_order<false>(layout_.ideal, tau, 1.0, order));
}

}  // namespace refeng
