#include "engines/core/helmholtz.h"

#include <cmath>

#include "engines/core/helmholtz_kernel.h"

namespace refeng {
namespace kernel {

int PowerSlots::slot(double e) {
  for (int i = 0; i < size(); ++i) {
    if (exponents[i] == e) return i;
  }
  if (size() == kMaxSlots) return -1;
  const int index = size();
  exponents.push_back(e);
  if (e == std::floor(e) && std::abs(e) <= kMaxIntegerExponent) {
    const int k = static_cast<int>(e);
    integers.push_back({index, k});
    int bits = 0;
    for (int magnitude = k < 0 ? -k : k; magnitude != 0; magnitude >>= 1) ++bits;
    if (bits > squares) squares = bits;
  } else {
    reals.push_back({index, e});
  }
  return index;
}

int DecaySlots::slot(PowerSlots& powers, double e) {
  if (e == 0.0) return 0;
  for (int i = 1; i < size(); ++i) {
    if (exponent[i] == e) return i;
  }
  const int power = powers.slot(e);
  if (power < 0 || size() == kMaxSlots) return -1;
  power_slot.push_back(power);
  exponent.push_back(e);
  return size() - 1;
}

namespace {

// Adds the terms of one residual block; false if a slot set is full.
bool add_residual_block(const ResidualTermBlock& block, ResidualLayout& layout) {
  bool fits = true;
  auto checked = [&fits](int slot) {
    if (slot < 0) fits = false;
    return slot < 0 ? 0 : slot;
  };
  for (int i = 0; i < block.count; ++i) {
    switch (block.type) {
      case ResidualTermType::kPower:
      case ResidualTermType::kLemmon2005: {
        const double l = block.l[i];
        const double m = block.type == ResidualTermType::kLemmon2005 ? block.m[i] : 0.0;
        ExponentialTerm term{};
        term.n = block.n[i];
        term.d = block.d[i];
        term.t = block.t[i];
        term.d_slot = checked(layout.delta_powers.slot(term.d));
        term.t_slot = checked(layout.tau_powers.slot(term.t));
        term.l_slot = l > 0.0 ? checked(layout.delta_decays.slot(layout.delta_powers, l)) : 0;
        term.m_slot = m != 0.0 ? checked(layout.tau_decays.slot(layout.tau_powers, m)) : 0;
        if (term.l_slot != 0) term.l1 = l, term.l2 = l * (l - 1.0), term.l3 = term.l2 * (l - 2.0);
        if (term.m_slot != 0) term.m1 = m, term.m2 = m * (m - 1.0), term.m3 = term.m2 * (m - 2.0);
        layout.exponential.push_back(term);
        break;
      }
      case ResidualTermType::kGaussian:
      case ResidualTermType::kGaoB: {
        const bool gao = block.type == ResidualTermType::kGaoB;
        BellTerm term{};
        term.n = block.n[i];
        term.d = block.d[i];
        term.t = block.t[i];
        term.d_slot = checked(layout.delta_powers.slot(term.d));
        term.t_slot = checked(layout.tau_powers.slot(term.t));
        term.eta = block.eta[i];
        term.epsilon = block.epsilon[i];
        term.beta = block.beta[i];
        term.gamma = block.gamma[i];
        term.b = gao ? block.b[i] : 0.0;
        (gao ? layout.gao : layout.gaussian).push_back(term);
        break;
      }
      case ResidualTermType::kNonAnalytic:
        layout.non_analytic.push_back({block.n[i], block.a[i], block.b[i], block.beta[i],
                                       block.A[i], block.B[i], block.C[i], block.D[i]});
        break;
    }
  }
  return fits;
}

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
    case IdealTermType::kCp0PolyT: {
      const double Tc = block.Tc, T0 = block.T0, tau0 = Tc / T0, ln_tau0 = std::log(tau0);
      for (int i = 0; i < block.count; ++i) {
        const double c = block.c[i], t = block.t[i];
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

bool usable(double tau, double delta) {
  return tau > 0.0 && delta > 0.0 && std::isfinite(tau) && std::isfinite(delta);
}

HelmholtzDerivatives to_double(const Jet<double>& j) {
  return {j.a, j.a_d, j.a_t, j.a_dd, j.a_dt, j.a_tt, j.a_ddd, j.a_ddt, j.a_dtt, j.a_ttt};
}

}  // namespace

Layout build_layout(const EquationOfStateTable& eos) {
  Layout layout;
  for (int b = 0; b < eos.residual_count; ++b) {
    if (!add_residual_block(eos.residual[b], layout.residual)) layout.valid = false;
  }
  for (int b = 0; b < eos.ideal_count; ++b) add_ideal_block(eos.ideal[b], layout.ideal);
  return layout;
}

}  // namespace kernel

HelmholtzEnergy::HelmholtzEnergy(const EquationOfStateTable& eos)
    : table_(&eos), layout_(kernel::build_layout(eos)) {}

HelmholtzDerivatives HelmholtzEnergy::residual(double tau, double delta, int order) const {
  if (!layout_.valid || !kernel::usable(tau, delta)) {
    return kernel::to_double(kernel::not_a_number<double>());
  }
  return kernel::to_double(kernel::residual_at_order(layout_.residual, tau, delta, order));
}

HelmholtzDerivatives HelmholtzEnergy::ideal(double tau, double delta, int order) const {
  if (!layout_.valid || !kernel::usable(tau, delta)) {
    return kernel::to_double(kernel::not_a_number<double>());
  }
  return kernel::to_double(kernel::ideal_at_order(layout_.ideal, tau, delta, order));
}

}  // namespace refeng
