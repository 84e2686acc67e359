// The multi-fluid mixture model: the published αʳ of the papers, the pure
// fluid again from a mixture of one component, and its exact derivatives held
// against high-precision numerical ones.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engines/core/state.h"
#include "engines/mixture/mixture_model.h"
#include "fluids/mixture_tables.h"
#include "mixtures/mixture_data.h"

namespace {

using namespace refeng;
using mixtures_test::fluid;

double relative(double value, double reference) {
  return std::fabs(value - reference) / std::fabs(reference);
}

struct Mixture {
  std::vector<const FluidTable*> tables;
  std::vector<double> x;
};

Mixture mixture_of(const std::vector<std::string>& names, const std::vector<double>& x) {
  Mixture m{{}, x};
  for (const std::string& name : names) {
    m.tables.push_back(fluid(name));
    if (m.tables.back() == nullptr) ADD_FAILURE() << "no table for " << name;
  }
  return m;
}

// The model with R of the first-named component, as the check values have it.
MixtureModel model_of(const Mixture& m, const BinaryPairList& pairs = kBinaryPairs) {
  return MixtureModel(m.tables.data(), static_cast<int>(m.tables.size()), pairs,
                      m.tables[0]->eos.R);
}

double alphar(const MixtureModel& model, double T, double rho, const std::vector<double>& x) {
  return model.phase(T, rho, x.data(), 2).alpha.ar;
}

// ---------------------------------------------------------------- published values

// The papers' αʳ at z₁ = 0.4. Bell (2022) computed R1234yf/R134a and
// R1234yf/R1234ze(E) with a pre-publication equation of state of R1234yf: the
// model agrees with them at the 1e-8 level only (6e-9 and 1.2e-8); with the
// others to the digits printed.
// Rows whose components have no fluid table yet are counted apart.
bool has_tables(const mixtures_test::PublishedValue& row) {
  for (const std::string& name : row.components) {
    if (fluid(name) == nullptr) return false;
  }
  return true;
}

TEST(MixtureModel, ReproducesThePublishedResidualHelmholtzEnergies) {
  int rows = 0, without_tables = 0;
  for (const mixtures_test::PublishedValue& row : mixtures_test::published_values()) {
    if (row.quantity.rfind("alphar", 0) != 0) continue;
    if (!has_tables(row)) {
      ++without_tables;
      continue;
    }
    ++rows;
    SCOPED_TRACE(row.id + " " + row.mixture);
    const Mixture m = mixture_of(row.components, row.mole_fractions);
    const MixtureModel model = model_of(m);
    ASSERT_TRUE(model.valid());
    const double value = alphar(model, row.T, row.rho, m.x);
    const bool pre_publication_eos = row.id == "A1" || row.id == "A2";
    EXPECT_LT(relative(value, row.published), pre_publication_eos ? 2e-8 : 1e-13) << value;
    // The independent high-precision evaluation of the model, row A1 aside,
    // whose value was computed with the data file's γ_T (next test).
    if (row.id != "A1") {
      EXPECT_LT(relative(value, row.from_these_files), 1e-13) << value;
    }
  }
  EXPECT_GE(rows, 7);
  EXPECT_EQ(rows + without_tables, 8);
}

// The pressure of Tkaczuk et al. (2020), Table 8, for helium/argon, whose
// departure function has Gaussian terms in τ; computed with R = Σ xᵢRᵢ.
TEST(MixtureModel, ReproducesThePublishedPressure) {
  int rows = 0;
  for (const mixtures_test::PublishedValue& row : mixtures_test::published_values()) {
    if (row.quantity.rfind("pressure", 0) != 0 || !has_tables(row)) continue;
    ++rows;
    SCOPED_TRACE(row.id + " " + row.mixture);
    const Mixture m = mixture_of(row.components, row.mole_fractions);
    double R = 0.0;
    for (size_t i = 0; i < m.x.size(); ++i) R += m.x[i] * m.tables[i]->eos.R;
    const MixtureModel model(m.tables.data(), static_cast<int>(m.tables.size()), kBinaryPairs, R);
    ASSERT_TRUE(model.valid());
    const double p = model.phase(row.T, row.rho, m.x.data(), 2).p;
    EXPECT_LT(relative(p, row.published), 1e-13) << p;
    EXPECT_LT(relative(p, row.from_these_files), 1e-13) << p;
  }
  EXPECT_LE(rows, 1);
}

// ---------------------------------------------------------------- departure functions

// Every departure function of the pairs, as the engine evaluates it, against
// a 30-digit evaluation from the data file's coefficients
// (tests/mixtures/independent_values.py): its value and its slopes along δ
// and τ at three states. This holds the terms' forms: the power terms with
// exp(−δ^l) whatever a record's Npower says, the exponential terms of Kunz and
// Wagner (2012) from Npower on, linear in (δ − γ), and the Gaussian terms of
// Tkaczuk et al. (2020), quadratic in (τ − γ).
TEST(MixtureModel, DepartureFunctionsAgreeWithAnIndependentEvaluation) {
  std::ifstream in(REFDLL_MIXTURE_TEST_DATA "/departure_values.tsv");
  ASSERT_TRUE(in.good());
  std::set<std::string> checked, in_pairs;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    double tau, delta, a, a_d, a_t;
    std::getline(fields, name, '\t');
    fields >> tau >> delta >> a >> a_d >> a_t;
    const DepartureFunctionTable* function = nullptr;
    for (int k = 0; k < kBinaryPairs.count; ++k) {
      const DepartureFunctionTable* f = kBinaryPairs.pairs[k].departure;
      if (f != nullptr && name == f->name) function = f;
    }
    ASSERT_NE(function, nullptr) << name;
    EquationOfStateTable eos{};
    eos.residual_count = function->block_count;
    eos.residual = function->blocks;
    const HelmholtzDerivatives h = HelmholtzEnergy(eos).residual(tau, delta, 1);
    // GeneralizedAlkane sums terms 350 times as large as its value.
    const double scale = 1e-13 * std::fmax(std::fmax(std::fabs(a), std::fabs(a_d)), std::fabs(a_t));
    EXPECT_NEAR(h.a, a, scale) << name << " at " << tau << ", " << delta;
    EXPECT_NEAR(h.a_d, a_d, scale) << name << " at " << tau << ", " << delta;
    EXPECT_NEAR(h.a_t, a_t, scale) << name << " at " << tau << ", " << delta;
    checked.insert(name);
  }
  for (int k = 0; k < kBinaryPairs.count; ++k) {
    if (kBinaryPairs.pairs[k].departure) in_pairs.insert(kBinaryPairs.pairs[k].departure->name);
  }
  EXPECT_EQ(checked, in_pairs);
  EXPECT_EQ(checked.size(), 23u);
}

// With the data file's γ_T = 0.999309 for R1234yf/R1234ze(E) the model gives
// the independent evaluation's value, which misses the paper's by 0.9 %: the
// table's 0.993309 is what the paper used.
TEST(MixtureModel, TheDataFilesGammaTOfR1234yfR1234zeEMissesThePaper) {
  std::vector<BinaryPairTable> pairs(kBinaryPairs.pairs, kBinaryPairs.pairs + kBinaryPairs.count);
  int changed = 0;
  for (BinaryPairTable& pair : pairs) {
    if (std::string(pair.component_1) == "R1234yf" &&
        std::string(pair.component_2) == "R1234ze(E)") {
      EXPECT_EQ(pair.gamma_T, 0.993309);
      pair.gamma_T = 0.999309;
      ++changed;
    }
  }
  ASSERT_EQ(changed, 1);
  const BinaryPairList with_data_file_value{static_cast<int>(pairs.size()), pairs.data()};
  for (const mixtures_test::PublishedValue& row : mixtures_test::published_values()) {
    if (row.id != "A1") continue;
    const Mixture m = mixture_of(row.components, row.mole_fractions);
    const double value = alphar(model_of(m, with_data_file_value), row.T, row.rho, m.x);
    EXPECT_LT(relative(value, row.from_these_files), 1e-13) << value;
    EXPECT_GT(relative(value, row.published), 5e-3) << value;
  }
}

// The reverse order of a pair's components (β → 1/β) is the same model.
TEST(MixtureModel, TheOrderOfTheComponentsDoesNotMatter) {
  const Mixture forward = mixture_of({"R32", "R1234yf", "R744"}, {0.5, 0.3, 0.2});
  const Mixture backward = mixture_of({"R744", "R1234yf", "R32"}, {0.2, 0.3, 0.5});
  const double R = 8.314462618;
  const MixtureModel a(forward.tables.data(), 3, kBinaryPairs, R);
  const MixtureModel b(backward.tables.data(), 3, kBinaryPairs, R);
  const MixturePhase<double> pa = a.phase(280.0, 9000.0, forward.x.data(), 2);
  const MixturePhase<double> pb = b.phase(280.0, 9000.0, backward.x.data(), 2);
  EXPECT_LT(relative(pa.alpha.ar, pb.alpha.ar), 1e-14);
  EXPECT_LT(relative(pa.p, pb.p), 1e-14);
  EXPECT_LT(relative(pa.ln_f[0], pb.ln_f[2]), 1e-14);
  EXPECT_LT(relative(pa.ln_f[2], pb.ln_f[0]), 1e-14);
}

TEST(MixtureModel, APairWithoutParametersMakesTheModelInvalid) {
  const Mixture m = mixture_of({"R32", "R717"}, {0.5, 0.5});  // no R32/R717 parameters
  EXPECT_FALSE(model_of(m).valid());
  EXPECT_TRUE(model_of(mixture_of({"R32", "R125"}, {0.5, 0.5})).valid());
}

// R744's non-analytic terms (Span & Wagner 1996) and R717's terms of Gao et
// al. (2020) enter a mixture with the rest of their equations: at (τ, δ) close
// to 1, where those terms are not small, the mixture's αʳ is the weighted sum
// of the components' whole equations (these pairs have no departure function),
// and leaving the terms out would move it by more than 1e-6.
TEST(MixtureModel, TheComponentsWholeEquationsEnterTheMixture) {
  struct Case {
    std::vector<std::string> components;
    ResidualTermType special;
  };
  for (const Case& c : {Case{{"R744", "R32"}, ResidualTermType::kNonAnalytic},
                        Case{{"R717", "R290"}, ResidualTermType::kGaoB}}) {
    SCOPED_TRACE(c.components[0]);
    const Mixture m = mixture_of(c.components, {0.3, 0.7});
    const MixtureModel model = model_of(m);
    ASSERT_TRUE(model.valid());
    const double tau = 1.01, delta = 1.02;
    const MixtureModel::Residual r = model.residual(tau, delta, m.x.data(), 2);
    double expected = 0.0;
    for (size_t i = 0; i < m.x.size(); ++i) {
      expected += m.x[i] * HelmholtzEnergy(m.tables[i]->eos).residual(tau, delta, 2).a;
    }
    EXPECT_NEAR(r.v[0], expected, 1e-15 * std::fabs(expected));
    // The same component without its special terms.
    EquationOfStateTable without = m.tables[0]->eos;
    std::vector<ResidualTermBlock> blocks;
    for (int b = 0; b < without.residual_count; ++b) {
      if (without.residual[b].type != c.special) blocks.push_back(without.residual[b]);
    }
    ASSERT_LT(blocks.size(), static_cast<size_t>(without.residual_count));
    without.residual_count = static_cast<int>(blocks.size());
    without.residual = blocks.data();
    const double full = HelmholtzEnergy(m.tables[0]->eos).residual(tau, delta, 2).a;
    const double partial = HelmholtzEnergy(without).residual(tau, delta, 2).a;
    EXPECT_GT(std::fabs(m.x[0] * (full - partial)), 1e-6 * std::fabs(expected));
  }
}

// ---------------------------------------------------------------- one component

// A mixture of one component is that fluid: every property the core gives
// from its equation of state, and its fugacity from the pure-fluid formula
// ln(f/p) = αʳ + δαʳ_δ − ln(1 + δαʳ_δ).
TEST(MixtureModel, AMixtureOfOneComponentIsThePureFluid) {
  for (const FluidTable* table : mixtures_test::all_fluids()) {
    SCOPED_TRACE(table->name);
    const MixtureModel model(&table, 1, kBinaryPairs, table->eos.R);
    ASSERT_TRUE(model.valid());
    const HelmholtzEnergy eos(table->eos);
    const double one = 1.0, T_c = table->eos.T_reducing, rho_c = table->eos.rho_reducing;
    int compared = 0;
    for (double T_factor : {0.7, 1.05, 1.6}) {
      for (double rho_factor : {0.01, 0.5, 2.4}) {
        const double T = T_factor * T_c, rho = rho_factor * rho_c;
        const MixturePhase<double> m = model.phase(T, rho, &one, 2);
        const PhaseValues<double> f =
            phase_values(T, rho * m.M, m.reduced, m.alpha, model.gas_constant() / m.M);
        const ThermoState pure = evaluate(eos, T, rho * table->eos.M, 2);
        if (!(pure.p > 0.0) || std::isnan(pure.w)) continue;  // inside the spinodal
        ++compared;
        const double tolerance = 1e-14;
        // A dense liquid's p is a small difference of ρRT and ρRTδαʳ_δ: on their scale.
        const double rho_RT = rho * model.gas_constant() * T;
        EXPECT_LT(
            std::fabs(f.p - pure.p),
            tolerance * (std::fabs(pure.p) + rho_RT * std::fabs(pure.delta * pure.residual.a_d)))
            << T << " " << rho;
        EXPECT_LT(std::fabs(f.h - pure.h), tolerance * (std::fabs(pure.h) + 1e5))
            << T << " " << rho;
        EXPECT_LT(std::fabs(f.s - pure.s), tolerance * (std::fabs(pure.s) + 1e3))
            << T << " " << rho;
        EXPECT_LT(relative(f.cv, pure.cv), tolerance) << T << " " << rho;
        EXPECT_LT(relative(f.cp, pure.cp), tolerance) << T << " " << rho;
        EXPECT_LT(relative(f.w, pure.w), tolerance) << T << " " << rho;
        const double z = 1.0 + pure.delta * pure.residual.a_d;
        const double ln_phi = pure.residual.a + z - 1.0 - std::log(z);
        EXPECT_NEAR(m.ln_f[0], std::log(pure.p) + ln_phi, 1e-13 * std::fabs(m.ln_f[0]))
            << T << " " << rho;
      }
    }
    EXPECT_GE(compared, 6);
  }
}

// ---------------------------------------------------------------- derivatives

// The derivative of f at x by central differences with two Richardson
// extrapolations: error of order h⁶, rounding of order ε/h.
double numerical_derivative(const std::function<double(double)>& f, double x, double h) {
  auto central = [&](double step) { return (f(x + step) - f(x - step)) / (2.0 * step); };
  auto once = [&](double step) { return (4.0 * central(step / 2.0) - central(step)) / 3.0; };
  return (16.0 * once(h / 2.0) - once(h)) / 15.0;
}

struct DerivativeCase {
  std::vector<std::string> components;
  std::vector<double> x;
  double T, rho;
};

const DerivativeCase kDerivativeCases[] = {
    {{"R32", "R125", "R134a"},
     {0.381109419953993, 0.179558888662016, 0.439331691383991},
     250.0,
     12000.0},                                                        // R407C liquid
    {{"R32", "R125", "R134a"}, {0.2, 0.5, 0.3}, 330.0, 900.0},        // vapour
    {{"R744", "R32", "R1234yf"}, {0.06, 0.36, 0.58}, 300.0, 5200.0},  // near critical
    {{"R32", "R125", "R1234yf", "R134a", "R1234ze(E)"},
     {0.43, 0.19, 0.15, 0.18, 0.05},
     240.0,
     13000.0},                                        // R448A liquid
    {{"R290", "R600a"}, {0.7, 0.3}, 280.0, 11000.0},  // GERG-2008 pair
};

// ∂(nαʳ)/∂nᵢ, which the fugacities are built from, against the numerical
// derivative of nαʳ(T, V, n) with respect to nᵢ.
TEST(MixtureModel, FugacitiesAreTheDerivativesOfTheResidualHelmholtzEnergy) {
  for (const DerivativeCase& c : kDerivativeCases) {
    const Mixture m = mixture_of(c.components, c.x);
    const MixtureModel model = model_of(m);
    const int n = static_cast<int>(c.x.size());
    const double V = 1.0 / c.rho;  // m³ holding 1 mol
    const MixturePhase<double> at = model.phase(c.T, c.rho, c.x.data(), 2);
    for (int i = 0; i < n; ++i) {
      auto n_alphar = [&](double n_i) {
        std::vector<double> amounts = c.x;
        amounts[i] = n_i;
        double total = 0.0;
        for (double a : amounts) total += a;
        std::vector<double> x(n);
        for (int k = 0; k < n; ++k) x[k] = amounts[k] / total;
        return total * model.phase(c.T, total / V, x.data(), 2).alpha.ar;
      };
      const double mu = numerical_derivative(n_alphar, c.x[i], 1e-3 * c.x[i]);
      const double expected = mu + std::log(c.x[i] * c.rho * model.gas_constant() * c.T);
      EXPECT_NEAR(at.ln_f[i], expected, 1e-9 * std::fmax(1.0, std::fabs(expected)))
          << c.components[i] << " in a mixture of " << n << " at " << c.T << " K";
    }
  }
}

// The derivatives that numbers of type Dual carry, with respect to T, ρ and
// each mole fraction, against numerical derivatives of the values: p and ln fᵢ
// at order 2, every entry of α at order 3.
TEST(MixtureModel, ExactDerivativesAgreeWithNumericalOnes) {
  constexpr int N = kMaxComponents + 2;
  using D = Dual<N>;
  for (const DerivativeCase& c : kDerivativeCases) {
    const Mixture m = mixture_of(c.components, c.x);
    const MixtureModel model = model_of(m);
    const int n = static_cast<int>(c.x.size());
    for (int order : {2, 3}) {
      std::vector<D> xd(n);
      for (int k = 0; k < n; ++k) xd[k] = D::variable(c.x[k], 2 + k);
      const MixturePhase<D> d =
          model.phase(D::variable(c.T, 0), D::variable(c.rho, 1), xd.data(), order);
      // The quantities, by index, from a plain evaluation.
      auto quantity = [&](const MixturePhase<double>& p, int q) {
        const double entries[] = {p.p,           p.alpha.a0,   p.alpha.a0_t,  p.alpha.ar,
                                  p.alpha.ar_d,  p.alpha.ar_t, p.alpha.a0_tt, p.alpha.ar_dd,
                                  p.alpha.ar_dt, p.alpha.ar_tt};
        return q < 10 ? entries[q] : p.ln_f[q - 10];
      };
      auto exact = [&](int q, int variable) {
        const D entries[] = {d.p,           d.alpha.a0,   d.alpha.a0_t,  d.alpha.ar,
                             d.alpha.ar_d,  d.alpha.ar_t, d.alpha.a0_tt, d.alpha.ar_dd,
                             d.alpha.ar_dt, d.alpha.ar_tt};
        return q < 10 ? entries[q].d[variable] : d.ln_f[q - 10].d[variable];
      };
      // Entries of second order carry derivatives at order 3 only.
      const MixturePhase<double> plain = model.phase(c.T, c.rho, c.x.data(), 3);
      for (int q = 0; q < 10 + n; ++q) {
        const bool second_order = q >= 6 && q < 10;
        for (int variable = 0; variable < 2 + n; ++variable) {
          const double analytic = exact(q, variable);
          if (second_order && order == 2) {
            EXPECT_TRUE(std::isnan(analytic)) << q << " " << variable;
            continue;
          }
          auto along = [&](double value) {
            double T = c.T, rho = c.rho;
            std::vector<double> x = c.x;
            if (variable == 0) T = value;
            if (variable == 1) rho = value;
            if (variable >= 2) x[variable - 2] = value;
            return quantity(model.phase(T, rho, x.data(), 3), q);
          };
          const double at = variable == 0 ? c.T : variable == 1 ? c.rho : c.x[variable - 2];
          const double numeric = numerical_derivative(along, at, 1e-3 * at);
          // On the scale of the derivative, or of a change of the whole value over `at`.
          const double scale = std::fmax(std::fabs(numeric), std::fabs(quantity(plain, q) / at));
          EXPECT_NEAR(analytic, numeric, 1e-8 * scale)
              << "quantity " << q << ", variable " << variable << ", order " << order << ", " << n
              << " components at " << c.T << " K";
        }
      }
    }
  }
}

}  // namespace
