// Every record of every refrigerant library holds, field by field, the
// quantity that the engines' documentation gives it (record_layouts.h, written
// from engines/README.md), checked against the scalar export of that quantity
// or the documented expression of it, in a liquid, a two-phase and a vapour
// state, through refdll's host API. The constants have the units of the
// documentation, against known values of the fluids.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "libraries/host_fluid.h"
#include "libraries/record_layouts.h"

namespace {

using namespace libraries_test;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The states: subcooled liquid, two-phase and superheated vapour at a pressure
// 60 % of the way up the saturation curve, by the quality at that pressure.
const double kQualities[] = {-0.2, 0.4, 1.3};

double saturation_pressure(const HostFluid& fluid) {
  const double Tlow = fluid.constant("Tlow");
  const double top = fluid.constant("Tend");
  return fluid.scalar("p_Tx", Tlow + 0.6 * (top - Tlow), 0.0);
}

// A quantity at (p, x) as the documentation defines it: its scalar export, or
// its expression in other quantities' exports.
double documented(const HostFluid& f, const std::string& q, double p, double x) {
  auto at = [&](const std::string& name) { return f.scalar(name + "_px", p, x); };
  if (q == "p") return p;
  if (q == "x") return x;
  if (q == "u") return at("h") - p * at("v");
  if (q == "vsl") return 1.0 / at("rhosl");
  if (q == "vsv") return 1.0 / at("rhosv");
  if (q == "hsv-hsl") return at("hsv") - at("hsl");
  // Pr and a are a single phase's: in two phases a boiling pure fluid has no
  // Cp, and a blend's Cp along its glide belongs to no one phase.
  if (q == "a" || q == "Pr") {
    if (x > 0.0 && x < 1.0) return kNaN;
    const double Cp = at("Cp");
    return q == "a" ? at("lambda") / (at("rho") * Cp) : at("mu") * Cp / at("lambda");
  }
  if (q == "nu") return at("mu") / at("rho");
  if (q == "Prsl") return at("musl") * at("Cpsl") / at("lambdasl");
  if (q == "Prsv") return at("musv") * at("Cpsv") / at("lambdasv");
  return at(q);
}

// The derivative of a quantity along x at constant p (`by_x`) or along p at
// constant x, as the derivative exports give it.
double documented_derivative(const HostFluid& f, const std::string& q, double p, double x,
                             bool by_x) {
  const std::string along = by_x ? "dx_px" : "dp_px";
  auto d = [&](const std::string& name) { return f.scalar("d" + name + along, p, x); };
  if (q == "p") return by_x ? 0.0 : 1.0;
  if (q == "x") return by_x ? 1.0 : 0.0;
  if (q == "v") return f.scalar(by_x ? "vx_px" : "vp_px", p, x);
  if (q == "rho") return f.scalar(by_x ? "drhodx2_px" : "drhodp2_px", p, x);
  if (q == "dTsh") return d("T") - d("Ts");
  if (q == "vsl") return -d("rhosl") / std::pow(f.scalar("rhosl_px", p, x), 2);
  if (q == "vsv") return -d("rhosv") / std::pow(f.scalar("rhosv_px", p, x), 2);
  if (q == "hsv-hsl") return d("hsv") - d("hsl");
  return d(q);
}

// Equal to the documented value: NaN for NaN, infinity for infinity, finite
// values to `tolerance` relative (on 1e5 J/kg for enthalpies and 1e3 J/(kg K)
// for entropies, whose zeros are arbitrary; on 1 for x).
bool agrees(double got, double expected, const std::string& q, double tolerance) {
  if (std::isnan(expected) || std::isnan(got)) return std::isnan(expected) && std::isnan(got);
  if (std::isinf(expected) || std::isinf(got)) return got == expected;
  double scale = std::fabs(expected);
  if (q == "h" || q == "u" || q == "hsl" || q == "hsv") scale = std::fmax(scale, 1e5);
  if (q == "s" || q == "ssl" || q == "ssv") scale = std::fmax(scale, 1e3);
  if (q == "x" || q == "dTsh") scale = std::fmax(scale, 1.0);
  return std::fabs(got - expected) <= tolerance * scale;
}

class Records : public ::testing::TestWithParam<BuiltLibrary> {
 protected:
  void SetUp() override {
    fluid_ = std::make_unique<HostFluid>(GetParam().name);
    ASSERT_NE(fluid_->handle(), nullptr) << fluid_->message();
    p_ = saturation_pressure(*fluid_);
    ASSERT_TRUE(std::isfinite(p_));
  }
  const HostFluid& fluid() const { return *fluid_; }
  double p() const { return p_; }

 private:
  std::unique_ptr<HostFluid> fluid_;
  double p_ = kNaN;
};

// The bundles at (p, x): each field the documented quantity, to the last
// digits (they are the same state's quantities).
TEST_P(Records, BundlesAtPressureAndQualityHoldTheDocumentedQuantities) {
  int checked = 0;
  for (int id = 0; id < refdll_export_count(); ++id) {
    const char* record = refdll_export_record(id);
    const std::string name = refdll_export_name(id);
    if (record == nullptr || refdll_export_input_count(id) != 2) continue;
    if (name.size() < 3 || name.compare(name.size() - 3, 3, "_px") != 0) continue;
    const RecordLayout* layout = record_layout(record);
    if (layout == nullptr) continue;  // the concentrations: below
    const bool by_x = name.find("Dx") != std::string::npos;
    const bool by_p = name.find("Dp") != std::string::npos;
    for (double x : kQualities) {
      const double in[2] = {p(), x};
      std::vector<double> r(layout->fields.size(), kNaN);
      ASSERT_EQ(fluid().call(id, in, r.data()), 0) << name << " at x = " << x;
      for (size_t k = 0; k < layout->fields.size(); ++k) {
        const std::string& q = layout->fields[k];
        const double expected = by_x || by_p ? documented_derivative(fluid(), q, p(), x, by_x)
                                             : documented(fluid(), q, p(), x);
        EXPECT_TRUE(agrees(r[k], expected, q, 1e-12))
            << name << " field " << k + 1 << " (" << q << ") at p = " << p() << ", x = " << x
            << ": " << r[k] << ", documented " << expected;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 300);
}

// The differentials (DF) are the sums of the Dp and Dx records' fields.
TEST_P(Records, DifferentialsAreTheDerivativesTimesTheSteps) {
  const struct {
    const char* differential;
    const char* by_p;
    const char* by_x;
  } bundles[] = {
      {"ComputeDFGenValuesPipev2_px", "computeDpGenValuesPipev2_px", "computeDxGenValuesPipev2_px"},
      {"ComputeDFSatValuesPipe_px", "computeDpSatValuesPipe_px", "computeDxSatValuesPipe_px"},
  };
  for (const auto& b : bundles) {
    const int n = refdll_export_outputs(export_id(b.differential));
    for (double x : kQualities) {
      const double dp = 1234.5, dx = -0.0321;
      const double in4[4] = {p(), x, dp, dx}, in2[2] = {p(), x};
      std::vector<double> df(n), by_p(n), by_x(n);
      ASSERT_EQ(fluid().call(export_id(b.differential), in4, df.data()), 0);
      ASSERT_EQ(fluid().call(export_id(b.by_p), in2, by_p.data()), 0);
      ASSERT_EQ(fluid().call(export_id(b.by_x), in2, by_x.data()), 0);
      for (int k = 0; k < n; ++k) {
        const double expected = by_p[k] * dp + by_x[k] * dx;
        EXPECT_TRUE(agrees(df[k], expected, "", 1e-12))
            << b.differential << " field " << k + 1 << " at x = " << x;
      }
    }
  }
}

// The state bundles of every input pair: from the state's own values of the
// pair's inputs, each field of GenRefPropertiesAll, SatRefProperties and
// pxProperties is the documented quantity of the state found, at its p and x
// (a pair searched in pressure, such as (h, x), may find another state with the
// same inputs, at a lower pressure). Pairs that do not fix a state are left
// out: (p, T) and (T, Ts) of a boiling pure fluid, dTsh = 0 of a two-phase
// state, and (T, h) of a liquid, which the two-phase state at T takes first.
TEST_P(Records, StateBundlesOfEveryPairHoldTheDocumentedQuantities) {
  int checked = 0;
  for (double x : kQualities) {
    const bool two_phase = x >= 0 && x <= 1;
    auto input = [&](const std::string& symbol) {
      if (symbol == "p") return p();
      if (symbol == "x") return x;
      return fluid().scalar(symbol + "_px", p(), x);
    };
    for (int gen = 0; gen < refdll_export_count(); ++gen) {
      const char* record = refdll_export_record(gen);
      if (record == nullptr || std::string(record) != "GenRefPropertiesAll") continue;
      const std::string name = refdll_export_name(gen);
      const std::string suffix = name.substr(name.rfind('_') + 1);
      const std::string a = refdll_export_input_name(gen, 0), b = refdll_export_input_name(gen, 1);
      if (two_phase &&
          ((suffix == "pT" && !GetParam().blend) || suffix == "TTs" || a == "dTsh" || b == "dTsh"))
        continue;
      if (x < 0 && suffix == "Th") continue;
      const double in[2] = {input(a), input(b)};
      // A state that a search misses is the trial's to count; a state found
      // beyond the saturation's pressures has no x to evaluate the scalars at.
      double state[14];
      if (fluid().call(gen, in, state) != 0 || std::isnan(state[2])) continue;
      const double found_p = state[1], found_x = state[2];  // p and x, by the documented layout
      for (const char* prefix : {"computeGenValues_", "computeSatValues_", "px_"}) {
        const int id = export_id(std::string(prefix) + suffix);
        if (id < 0) continue;
        const RecordLayout& layout = *record_layout(refdll_export_record(id));
        std::vector<double> out(layout.fields.size(), kNaN);
        if (fluid().call(id, in, out.data()) != 0) continue;
        for (int k = 0; k < refdll_export_outputs(id); ++k) {
          const std::string& q = layout.fields[k];
          const double expected = documented(fluid(), q, found_p, found_x);
          EXPECT_TRUE(agrees(out[k], expected, q, 1e-9))
              << prefix << suffix << "(" << in[0] << ", " << in[1] << ") field " << k + 1 << " ("
              << q << ") at x = " << x << ": " << out[k] << ", documented " << expected;
          ++checked;
        }
      }
      // The state found has the inputs asked for.
      EXPECT_TRUE(agrees(documented(fluid(), a, found_p, found_x), in[0], a, 1e-9)) << name;
      EXPECT_TRUE(agrees(documented(fluid(), b, found_p, found_x), in[1], b, 1e-9)) << name;
    }
  }
  EXPECT_GT(checked, 1000);
}

// The phases' mass fractions: a pure fluid's are 1 in both phases; a blend's
// liquid and vapour each sum to 1.
TEST_P(Records, ConcentrationsAreTheMassFractionsOfBothPhases) {
  const int id = export_id("computeConcentration_px");
  const double in[2] = {p(), 0.4};
  double r[40];
  ASSERT_EQ(fluid().call(id, in, r), 0);
  const int components = static_cast<int>(fluid().constant("getRefComNum"));
  double liquid = 0, vapour = 0;
  for (int k = 0; k < 20; ++k) {
    if (k >= components) {
      EXPECT_EQ(r[k], 0.0) << "field " << k + 1;
      EXPECT_EQ(r[20 + k], 0.0) << "field " << 21 + k;
    }
    liquid += r[k];
    vapour += r[20 + k];
  }
  EXPECT_NEAR(liquid, 1.0, 1e-12);
  EXPECT_NEAR(vapour, 1.0, 1e-12);
  if (!GetParam().blend) {
    EXPECT_EQ(r[0], 1.0);
    EXPECT_EQ(r[20], 1.0);
  }
}

// In two phases a pure fluid's viscosity and conductivity follow the
// documented homogeneous rules: 1/mu = x/mu'' + (1 - x)/mu', and
// lambda = (1 - alpha) lambda' + alpha lambda'' with the void fraction
// alpha = x v''/v. A blend applies the rules to its coexisting phases, whose
// compositions are not the saturated phases' (the bubble-point liquid and the
// dew-point vapour of the overall composition), except at the ends of the
// glide, where the state is that bubble-point liquid or dew-point vapour.
TEST_P(Records, TwoPhaseTransportFollowsTheHomogeneousRules) {
  if (GetParam().blend) {
    const double P = p();
    for (const char* name : {"mu_px", "lambda_px", "musl_px", "lambdasv_px", "sigma_px"}) {
      EXPECT_GT(fluid().scalar(name, P, 0.4), 0.0) << name;
    }
    for (const char* q : {"mu", "lambda"}) {
      const std::string own = std::string(q) + "_px";
      const std::string liquid = std::string(q) + "sl_px", vapour = std::string(q) + "sv_px";
      const double at_bubble = fluid().scalar(own.c_str(), P, 0.0);
      const double at_dew = fluid().scalar(own.c_str(), P, 1.0);
      EXPECT_NEAR(at_bubble, fluid().scalar(liquid.c_str(), P, 0.0), 1e-9 * at_bubble) << q;
      EXPECT_NEAR(at_dew, fluid().scalar(vapour.c_str(), P, 1.0), 1e-9 * at_dew) << q;
    }
    return;
  }
  for (double x : {0.1, 0.4, 0.9}) {
    const double P = p();
    auto at = [&](const char* name) { return fluid().scalar(name, P, x); };
    const double v_liquid = 1 / at("rhosl_px"), v_vapour = 1 / at("rhosv_px");
    const double v = x * v_vapour + (1 - x) * v_liquid;
    EXPECT_NEAR(at("v_px"), v, 1e-12 * v);
    const double alpha = x * v_vapour / v;
    const double lambda = (1 - alpha) * at("lambdasl_px") + alpha * at("lambdasv_px");
    const double mu = 1 / (x / at("musv_px") + (1 - x) / at("musl_px"));
    if (!std::isnan(lambda)) {
      EXPECT_NEAR(at("lambda_px"), lambda, 1e-12 * lambda) << x;
    }
    if (!std::isnan(mu)) {
      EXPECT_NEAR(at("mu_px"), mu, 1e-12 * mu) << x;
    }
    EXPECT_EQ(std::isnan(at("lambda_px")), std::isnan(lambda));
    EXPECT_EQ(std::isnan(at("mu_px")), std::isnan(mu));
  }
}

// The records are filled by one piece of code per engine kind: every pure
// fluid's library, and blends of two to five components.
std::vector<BuiltLibrary> record_libraries() {
  std::vector<BuiltLibrary> chosen;
  for (const BuiltLibrary& library : built_libraries()) {
    const std::string name = library.name;
    if (!library.blend || name == "R410A" || name == "R407C" || name == "R448A" || name == "R513A")
      chosen.push_back(library);
  }
  return chosen;
}

INSTANTIATE_TEST_SUITE_P(Library, Records, ::testing::ValuesIn(record_libraries()),
                         [](const ::testing::TestParamInfo<BuiltLibrary>& info) {
                           return test_name(info.param.name);
                         });

// The constants in the documented units (kg/kmol, K, Pa) against the fluids'
// known values: molar masses to 0.01 kg/kmol, critical temperatures to 0.5 K,
// critical pressures to 1 %, from the fluids' equations of state (for the
// blends, the molar mass of their nominal composition).
TEST(Constants, HaveTheDocumentedUnits) {
  const struct {
    const char* name;
    double molar_mass, Tc, pc;
  } known[] = {
      {"R134a", 102.032, 374.21, 4.0593e6},
      {"R32", 52.024, 351.255, 5.782e6},
      {"R744", 44.0098, 304.1282, 7.3773e6},
      {"R717", 17.03052, 405.56, 11.3634e6},
      {"R290", 44.09562, 369.89, 4.2512e6},
      {"R600a", 58.1222, 407.81, 3.629e6},
      {"R125", 120.0214, 339.173, 3.6177e6},
      {"R1234yf", 114.0416, 367.85, 3.3822e6},
      {"R1234ze(E)", 114.0416, 382.513, 3.6349e6},
      {"R1233zd(E)", 130.4962, 438.86, 3.5828e6},
      {"R410A", 72.585, kNaN, kNaN},
      {"R407C", 86.204, kNaN, kNaN},
      {"R404A", 97.604, kNaN, kNaN},
      {"R507A", 98.859, kNaN, kNaN},
  };
  for (const auto& k : known) {
    SCOPED_TRACE(k.name);
    const HostFluid fluid(k.name);
    ASSERT_NE(fluid.handle(), nullptr) << fluid.message();
    EXPECT_NEAR(fluid.constant("MolarMass"), k.molar_mass, 0.01);
    if (!std::isnan(k.Tc)) {
      EXPECT_NEAR(fluid.constant("Tc"), k.Tc, 0.5);
      EXPECT_NEAR(fluid.constant("pc"), k.pc, 0.01 * k.pc);
    }
  }
  // R134a's triple point (Tillner-Roth and Baehr 1994): 169.85 K, 389.6 Pa.
  const HostFluid r134a("R134a");
  EXPECT_NEAR(r134a.constant("Tlow"), 169.85, 0.01);
  EXPECT_NEAR(r134a.constant("pbegin"), 389.6, 0.5);
  EXPECT_NEAR(r134a.constant("pend"), r134a.constant("pc"), 1e-6 * r134a.constant("pc"));
}

}  // namespace
