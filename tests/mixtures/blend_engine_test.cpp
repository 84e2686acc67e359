// The blend libraries as a host reaches them: every blend loads under its
// ASHRAE name with its composition, the published bubble and dew pressures
// through the exports, a one-component blend answers as its fluid's library,
// every flash of the exports finds a two-phase state again, the derivatives
// agree with the slopes of the values, the phases' compositions balance, and
// what is not modelled or does not exist is NaN or status 2.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engines/core/helmholtz.h"
#include "engines/mixture/blend_engine.h"
#include "engines/reference_library.h"
#include "engines/term_magnitudes.h"
#include "fluids/fluid_tables.h"
#include "fluids/mixture_tables.h"
#include "mixtures/mixture_data.h"

namespace {

using engines_test::library;
using namespace RefrigerantProperties;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double relative(double value, double reference) {
  return std::fabs(value - reference) / std::fabs(reference);
}

Refrigerant& blend(const std::string& name) { return *library(name).engine; }

// GenRefPropertiesAll fields, numbered from 0.
enum GenField { kT, kP, kX, kH, kS, kRho, kV, kTs, kDTsh, kCp, kCpCv, kC, kNis, kU };

// ---------------------------------------------------------------- the libraries

// The nominal compositions of ASHRAE Standard 34 (mass percent), as the
// designations are known.
struct Nominal {
  const char* blend;
  std::vector<std::pair<std::string, double>> components;
};
const Nominal kNominal[] = {
    {"R410A", {{"R32", 50}, {"R125", 50}}},
    {"R407C", {{"R32", 23}, {"R125", 25}, {"R134a", 52}}},
    {"R404A", {{"R125", 44}, {"R143a", 52}, {"R134a", 4}}},
    {"R507A", {{"R125", 50}, {"R143a", 50}}},
    {"R454B", {{"R32", 68.9}, {"R1234yf", 31.1}}},
    {"R513A", {{"R1234yf", 56}, {"R134a", 44}}},
    {"R448A", {{"R32", 26}, {"R125", 26}, {"R1234yf", 20}, {"R134a", 21}, {"R1234ze(E)", 7}}},
    {"R449A", {{"R32", 24.3}, {"R125", 24.7}, {"R1234yf", 25.3}, {"R134a", 25.7}}},
    {"R452B", {{"R32", 67}, {"R125", 7}, {"R1234yf", 26}}},
};

TEST(BlendLibraries, EachLoadsUnderItsNameWithItsComposition) {
  for (const Nominal& n : kNominal) {
    SCOPED_TRACE(n.blend);
    Refrigerant& e = blend(n.blend);
    EXPECT_STREQ(e.getName(), n.blend);
    EXPECT_EQ(e.getRefComNum(), static_cast<int>(n.components.size()));
    std::string expected;
    for (const auto& [name, percent] : n.components) {
      char text[64];
      std::snprintf(text, sizeof text, "%s%s=%.6g", expected.empty() ? "" : ", ", name.c_str(),
                    percent / 100.0);
      expected += text;
    }
    EXPECT_EQ(std::string(e.getRefComposition()), expected + " (mass fractions)");
    EXPECT_GT(e.MolarMass(), 50.0);
    EXPECT_LT(e.MolarMass(), 120.0);
  }
}

// Every blend of the data whose pairs all have parameters.
const char* const kBlendNames[] = {
    "R404A", "R407A", "R407B", "R407C", "R407D", "R407E", "R407F", "R407G", "R407H", "R407I",
    "R410A", "R410B", "R427A", "R427C", "R439A", "R444A", "R444B", "R447A", "R447B", "R448A",
    "R448B", "R449A", "R449B", "R449C", "R452A", "R452B", "R452C", "R454A", "R454B", "R454C",
    "R455A", "R456A", "R457A", "R457B", "R457C", "R459A", "R459B", "R460A", "R460B", "R460C",
    "R463A", "R465A", "R467A", "R469A", "R472A", "R472B", "R507A", "R513A", "R421A", "R421B",
    "R422A", "R422B", "R422C", "R422D", "R422E", "R428A", "R430A", "R434A", "R436A", "R436B",
    "R436C", "R440A", "R450A", "R451A", "R451B", "R475A", "R512A"};

// And the blends of the components added since.
const char* const kMoreBlendNames[] = {
    "R400",  "R411A", "R415A", "R415B", "R417A", "R417B", "R417C", "R418A", "R419A", "R419B",
    "R420A", "R423A", "R425A", "R432A", "R433A", "R433B", "R433C", "R441A", "R442A", "R443A",
    "R462A", "R464A", "R466A", "R470A", "R470B", "R471A", "R474A", "R476A", "R500",  "R503",
    "R504",  "R508A", "R508B", "R509A", "R510A", "R511A", "R411B", "R431A", "R445A", "R502"};

// Each has a library.
TEST(BlendLibraries, EveryBlendWithAllItsPairsIsBuilt) {
  std::vector<const char*> names(std::begin(kBlendNames), std::end(kBlendNames));
  names.insert(names.end(), std::begin(kMoreBlendNames), std::end(kMoreBlendNames));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Refrigerant& e = blend(name);
    const double p = 0.5 * e.pc();
    // Both curves at half the critical pressure, the bubble point below the dew point.
    EXPECT_LT(e.Ts_px(p, 0.0), e.Ts_px(p, 1.0) + 1e-9);
    EXPECT_GT(e.Tc(), 250.0);
    EXPECT_LT(e.Tc(), 450.0);
  }
}

// Every blend through its library's exports: the bubble and dew pressures of
// the independent 30-digit evaluation (tests/mixtures/independent_values.py),
// the way back to the temperature, and the glide at the bubble point's
// pressure.
TEST(BlendLibraries, EveryBlendsBubbleAndDewPointsThroughTheExports) {
  std::map<std::string, int> per_blend;
  for (const mixtures_test::SaturationPoint& point :
       mixtures_test::independent_saturation_points()) {
    SCOPED_TRACE(point.blend + (point.bubble ? " bubble" : " dew") + " at " +
                 std::to_string(point.T) + " K");
    ++per_blend[point.blend];
    Refrigerant& e = blend(point.blend);
    const double x = point.bubble ? 0.0 : 1.0;
    EXPECT_LT(relative(e.p_Tx(point.T, x), point.p), 1e-9);
    EXPECT_LT(relative(e.Ts_px(point.p, x), point.T), 1e-11);
    if (point.bubble) {
      EXPECT_NEAR(e.dTglide_p(point.p), point.glide, 1e-7);
    }
    // A zeotrope's bubble point lies below its dew point, an azeotrope's on it.
    EXPECT_LT(e.Ts_px(point.p, 0.0), e.Ts_px(point.p, 1.0) + 1e-9);
  }
  for (int k = 0; k < ::kBlends.count; ++k) {
    EXPECT_EQ(per_blend[::kBlends.blends[k]->name], 4) << ::kBlends.blends[k]->name;
  }
}

// A blend with a pair whose parameters rest on no mixture data says so; one
// whose pairs are all fitted does not.
TEST(BlendLibraries, ABlendWithAnEstimatedPairSaysSo) {
  const refeng::FluidTable* components[] = {&kR600a, &kR601a};  // a combining-rule pair
  const double x[] = {0.5, 0.5}, w[] = {0.5, 0.5};
  const refeng::BlendTable table{"R600a/R601a", 2, components, x, w, "a test mixture"};
  refeng::BlendEngine estimated(table);
  EXPECT_THAT(std::string(estimated.getVersionInfo()),
              testing::HasSubstr("estimated, not fitted to mixture data (combining rules only): "
                                 "the pairs R600a/R601a"));
  EXPECT_THAT(std::string(blend("R436A").getVersionInfo()),
              testing::Not(testing::HasSubstr("estimated")));
}

// A blend states its reference state: its components' (IIR for R32, R125 and
// R1234yf), with the h and s its bubble-point liquid has at 0 °C there
// (R410A 201.21 kJ/kg, R454B 206.53 kJ/kg, as measured through the hosts).
TEST(BlendLibraries, StateTheirReferenceState) {
  for (const auto& [name, h] :
       {std::pair{"R410A", "h = 201.21 kJ/kg"}, std::pair{"R454B", "h = 206.53 kJ/kg"}}) {
    Refrigerant& e = blend(name);
    const std::string text = e.getVersionInfo();
    EXPECT_THAT(text, testing::HasSubstr("reference state: the components' ideal gases at their"
                                         " own reference states ("));
    EXPECT_THAT(text, testing::HasSubstr(": IIR (h = 200 kJ/kg, s = 1 kJ/(kg K) for the saturated"
                                         " liquid at 0 \u00b0C)"));
    EXPECT_THAT(text,
                testing::HasSubstr(std::string("its bubble-point liquid at 0 \u00b0C has ") + h));
    char s[64];
    std::snprintf(s, sizeof s, "s = %.4f kJ/(kg K)", e.ssl_px(e.p_Tx(273.15, 0.0), 0.0) / 1e3);
    EXPECT_THAT(text, testing::HasSubstr(s));
  }
}

// ---------------------------------------------------------------- published values

// Lemmon's (2003) ancillary equations through p_Tx at x = 0 and x = 1.
TEST(BlendLibraries, BubbleAndDewPressuresThroughTheExports) {
  int rows = 0;
  for (const mixtures_test::PublishedValue& row : mixtures_test::published_values()) {
    const bool bubble = row.quantity == "bubble-point pressure";
    if (!bubble && row.quantity != "dew-point pressure") continue;
    ++rows;
    Refrigerant& e = blend(row.mixture);
    EXPECT_LT(relative(e.p_Tx(row.T, bubble ? 0.0 : 1.0), row.published), 2.5e-4) << row.id;
    // And back: the temperature at that pressure.
    const double p = e.p_Tx(row.T, bubble ? 0.0 : 1.0);
    EXPECT_LT(relative(e.Ts_px(p, bubble ? 0.0 : 1.0), row.T), 1e-11) << row.id;
  }
  EXPECT_EQ(rows, 48);
}

// ---------------------------------------------------------------- one component

// A blend of one component answers as that fluid's own library.
TEST(BlendLibraries, ABlendOfOneComponentAnswersAsThePureFluidsLibrary) {
  const refeng::FluidTable* components[] = {&kR32};
  const double one[] = {1.0};
  const refeng::BlendTable table{"R32", 1, components, one, one, "one component"};
  refeng::BlendEngine as_blend(table);
  ASSERT_TRUE(as_blend.valid());
  Refrigerant& pure = blend("R32");
  EXPECT_LT(relative(as_blend.Tc(), pure.Tc()), 1e-8);
  EXPECT_LT(relative(as_blend.pc(), pure.pc()), 1e-7);
  // Both libraries answer the same, NaN where neither has a state.
  auto same = [](double blend_value, double pure_value, double tolerance) {
    if (std::isnan(pure_value)) return std::isnan(blend_value);
    return std::fabs(blend_value - pure_value) <= tolerance;
  };
  for (double p : {1e4, 1e5, 1e6, 4e6}) {
    for (double x : {-0.2, 0.0, 0.4, 1.0, 1.5}) {
      SCOPED_TRACE("p " + std::to_string(p) + " x " + std::to_string(x));
      const double T = pure.T_px(p, x);
      EXPECT_TRUE(same(as_blend.T_px(p, x), T, 1e-10 * T));
      EXPECT_TRUE(same(as_blend.h_px(p, x), pure.h_px(p, x), 1e-3));  // J/kg
      EXPECT_TRUE(same(as_blend.s_px(p, x), pure.s_px(p, x), 1e-5));  // J/(kg K)
      EXPECT_TRUE(same(as_blend.rho_px(p, x), pure.rho_px(p, x), 1e-9 * pure.rho_px(p, x)));
      EXPECT_TRUE(same(as_blend.hsv_px(p, x), pure.hsv_px(p, x), 1e-3));
      EXPECT_LT(std::fabs(as_blend.dTglide_p(p)), 1e-9);  // the two curves, computed apart
      if (x < 0.0 || x > 1.0) {
        EXPECT_TRUE(same(as_blend.Cp_px(p, x), pure.Cp_px(p, x), 1e-9 * pure.Cp_px(p, x)));
        EXPECT_TRUE(same(as_blend.c_px(p, x), pure.c_px(p, x), 1e-9 * pure.c_px(p, x)));
        EXPECT_TRUE(
            same(as_blend.dhdp_px(p, x), pure.dhdp_px(p, x), 1e-8 * std::fabs(pure.dhdp_px(p, x))));
      } else {
        EXPECT_TRUE(
            same(as_blend.dhdx_px(p, x), pure.dhdx_px(p, x), 1e-9 * std::fabs(pure.dhdx_px(p, x))));
      }
    }
  }
}

// ---------------------------------------------------------------- flashes

// Every pair bundle, given the quantities of a two-phase state at (p, x),
// finds that state again.
TEST(BlendLibraries, EveryPairBundleFindsATwoPhaseStateAgain) {
  for (const char* name : {"R407C", "R410A", "R448A"}) {
    Refrigerant& e = blend(name);
    for (double p : {3e5, 2e6}) {
      for (double x : {0.2, 0.75}) {
        SCOPED_TRACE(std::string(name) + " p " + std::to_string(p) + " x " + std::to_string(x));
        GenRefProperties g{};
        int status = 0;
        e.computeGenValues_px(p, x, g, status);
        ASSERT_EQ(status, 0);
        const double T = g.field[kT], h = g.field[kH], s = g.field[kS], v = g.field[kV];
        const double Ts = g.field[kTs];
        EXPECT_EQ(Ts, T);  // in two phases the state's own temperature
        using Bundle = std::function<void(GenRefPropertiesAll&, int&)>;
        const std::pair<const char*, Bundle> bundles[] = {
            {"ph", [&](auto& r, int& st) { e.computeGenValues_ph(p, h, r, st); }},
            {"ps", [&](auto& r, int& st) { e.computeGenValues_ps(p, s, r, st); }},
            {"pv", [&](auto& r, int& st) { e.computeGenValues_pv(p, v, r, st); }},
            {"Th", [&](auto& r, int& st) { e.computeGenValues_Th(T, h, r, st); }},
            {"Ts", [&](auto& r, int& st) { e.computeGenValues_Ts(T, s, r, st); }},
            {"Tv", [&](auto& r, int& st) { e.computeGenValues_Tv(T, v, r, st); }},
            {"Tx", [&](auto& r, int& st) { e.computeGenValues_Tx(T, x, r, st); }},
            {"Tsx", [&](auto& r, int& st) { e.computeGenValues_Tsx(Ts, x, r, st); }},
            {"hx", [&](auto& r, int& st) { e.computeGenValues_hx(h, x, r, st); }},
            {"sx", [&](auto& r, int& st) { e.computeGenValues_sx(s, x, r, st); }},
            {"vx", [&](auto& r, int& st) { e.computeGenValues_vx(v, x, r, st); }},
            {"hs", [&](auto& r, int& st) { e.computeGenValues_hs(h, s, r, st); }},
            {"hv", [&](auto& r, int& st) { e.computeGenValues_hv(h, v, r, st); }},
            {"vs", [&](auto& r, int& st) { e.computeGenValues_vs(v, s, r, st); }},
            {"Tsh", [&](auto& r, int& st) { e.computeGenValues_Tsh(Ts, h, r, st); }},
            {"Tss", [&](auto& r, int& st) { e.computeGenValues_Tss(Ts, s, r, st); }},
            {"Tsv", [&](auto& r, int& st) { e.computeGenValues_Tsv(Ts, v, r, st); }},
        };
        for (const auto& [pair, bundle] : bundles) {
          SCOPED_TRACE(pair);
          // Towards the dew side s has a maximum along p at fixed x: two states
          // share (s, x), and the one at the lower pressure is returned.
          if (x > 0.5 && std::strcmp(pair, "sx") == 0) continue;
          GenRefPropertiesAll r{};
          int st = 0;
          bundle(r, st);
          ASSERT_EQ(st, 0);
          EXPECT_LT(relative(r.field[kT], T), 1e-10);
          EXPECT_LT(relative(r.field[kP], p), 1e-9);
          EXPECT_NEAR(r.field[kX], x, 1e-9);
        }
        // The pressure exports of the same state.
        EXPECT_LT(relative(e.p_Tx(T, x), p), 1e-10);
        EXPECT_LT(relative(e.p_hx(h, x), p), 1e-9);
        if (x < 0.5) {
          EXPECT_LT(relative(e.p_sx(s, x), p), 1e-9);
        }
        EXPECT_LT(relative(e.p_Tsx(Ts, x), p), 1e-10);
        int st = -1;
        EXPECT_NEAR(e.x_ps(p, s, st), x, 1e-10);
        EXPECT_EQ(st, 0);
      }
    }
  }
}

// The compressed liquid at high pressure, where the isotherms of a mixture's
// equation have further pieces with (∂p/∂ρ)_T > 0 between the spinodals that
// are no phase: each state is the liquid, denser than the bubble-point
// liquid at its temperature, and its (p, h) gives it back.
TEST(BlendLibraries, CompressedLiquidStatesAreTheLiquid) {
  struct Case {
    const char* blend;
    double p, T;
  };
  const Case cases[] = {
      {"R513A", 12431972.593068063, 230.627254446578},
      {"R410A", 14286414.576068701, 268.8975933119055},
      {"R410A", 14982861.457805833, 280.62880020468867},
      {"R410A", 12157675.712212328, 254.05689620399687},
      {"R407C", 12.48e6, 172.52},
      {"R407C", 12.48e6, 180.0},
      {"R407C", 12.48e6, 195.0},
      {"R407C", 12.48e6, 210.3},
      {"R454B", 292.44663002782943, 148.59916604038281},
      // Liquids whose Newton step crosses the root by the rounding of p.
      {"R430A", 6616499.3728743261, 215.83988004321765},
      {"R512A", 6795833.1577324653, 290.66475362666836},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.blend) + " p " + std::to_string(c.p) + " T " + std::to_string(c.T));
    Refrigerant& e = blend(c.blend);
    const double h = e.h_pT(c.p, c.T);
    ASSERT_TRUE(std::isfinite(h));
    GenRefPropertiesAll r{};
    int status = 0;
    e.computeGenValues_pT(c.p, c.T, r, status);
    ASSERT_EQ(status, 0);
    EXPECT_GT(r.field[kRho], e.rhosl_px(e.p_Tx(c.T, 0.0), 0.0));  // compressed: denser
    if (c.p < e.pc()) {
      EXPECT_LT(r.field[kX], 0.0);  // x is defined below pc
    }
    EXPECT_GT(r.field[kCp], 0.0);
    EXPECT_GT(r.field[kC], 0.0);
    EXPECT_LT(relative(e.T_ph(c.p, h), c.T), 1e-10);
    e.computeGenValues_ph(c.p, h, r, status);
    ASSERT_EQ(status, 0);
    EXPECT_LT(relative(r.field[kT], c.T), 1e-10);
    EXPECT_LT(relative(r.field[kH], h), 1e-12);
  }
  // A (p, h) of the liquid, below the bubble point at 13 MPa: its record holds that h.
  Refrigerant& e = blend("R454B");
  GenRefPropertiesAll r{};
  int status = 0;
  e.computeGenValues_ph(130e5, 150000.0, r, status);
  ASSERT_EQ(status, 0);
  EXPECT_LT(relative(r.field[kH], 150000.0), 1e-12);
  EXPECT_LT(r.field[kT], e.Ts_px(130e5 / 3.0, 0.0));
  EXPECT_LT(relative(e.h_pT(130e5, r.field[kT]), 150000.0), 1e-12);
}

// Along liquid isotherms up to 14.9 MPa (the lowest of the blends' highest
// pressures is 15 MPa) the liquid has no holes: h_pT is defined, the density rises with p, and (p,
// h) gives T back.
TEST(BlendLibraries, LiquidIsothermsHaveNoHoles) {
  for (const char* name : {"R404A", "R407C", "R410A", "R448A", "R454B", "R455A", "R513A"}) {
    Refrigerant& e = blend(name);
    for (double fraction : {0.35, 0.6, 0.85}) {
      const double T = e.Tlow() + fraction * (e.Tc() - e.Tlow());
      const double p_bubble = e.p_Tx(T, 0.0);
      double previous = e.rhosl_px(p_bubble, 0.0);
      for (int k = 1; k <= 24; ++k) {
        const double p = p_bubble * std::pow(14.9e6 / p_bubble, k / 24.0);
        SCOPED_TRACE(std::string(name) + " T " + std::to_string(T) + " p " + std::to_string(p));
        const double h = e.h_pT(p, T);
        ASSERT_TRUE(std::isfinite(h));
        const double rho = e.rho_ph(p, h);
        EXPECT_GT(rho, previous);
        previous = rho;
        EXPECT_LT(relative(e.T_ph(p, h), T), 1e-10);
      }
    }
  }
}

// ---------------------------------------------------------------- the envelope's ends

// How many times the rounding of a blend's liquid at T and ρ [kg/m³] exceeds
// that of equations whose terms sum to 50 in magnitude (the tolerances below
// are theirs): its components' sums there, weighted by their mole fractions.
// R22's equation (Kamei et al. 1995) sums to thousands in its liquid at
// 155 K, and the bubble points of blends with R22 there are determined by
// their equations to a few 1e-12 only.
double rounding_factor(const std::string& name, double T, double rho) {
  const refeng::BlendTable* table = nullptr;
  for (int k = 0; k < ::kBlends.count; ++k) {
    if (name == ::kBlends.blends[k]->name) table = ::kBlends.blends[k];
  }
  if (table == nullptr) return kNaN;
  double M = 0.0, sum = 0.0;
  for (int i = 0; i < table->component_count; ++i) {
    M += table->mole_fractions[i] * table->components[i]->eos.M;
  }
  for (int i = 0; i < table->component_count; ++i) {
    const refeng::EquationOfStateTable& eos = table->components[i]->eos;
    const engines_test::TermMagnitudes magnitudes(eos);
    const refeng::HelmholtzEnergy positive(magnitudes.eos);
    const double delta = rho / M / eos.rho_reducing;
    const refeng::HelmholtzDerivatives r = positive.residual(eos.T_reducing / T, delta, 1);
    sum += table->mole_fractions[i] * (r.a + delta * r.a_d);
  }
  return std::max(1.0, sum / 50.0);
}

// The curves hold their own ends: the bubble point at pbegin is the one at
// Tlow, whichever expansion a host reaches it through.
TEST(BlendLibraries, TheBubbleCurveStartsAtPbegin) {
  std::vector<const char*> names(std::begin(kBlendNames), std::end(kBlendNames));
  names.insert(names.end(), std::begin(kMoreBlendNames), std::end(kMoreBlendNames));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Refrigerant& e = blend(name);
    const double T_low = e.Tlow(), p_begin = e.pbegin();
    const double rounding = rounding_factor(name, T_low, e.rhosl_px(p_begin, 0.0));
    EXPECT_LT(relative(e.p_Tx(T_low, 0.0), p_begin), 1e-12 * rounding) << rounding;
    EXPECT_LT(relative(e.T_px(p_begin, 0.0), T_low), 1e-11);
    EXPECT_LT(relative(e.T_px(e.p_Tx(T_low, 0.0), 0.0), T_low), 1e-11);
    EXPECT_LT(relative(e.Ts_px(p_begin, 0.0), T_low), 1e-11);
    // Whatever the rounding, T stays in the range.
    EXPECT_GE(e.T_px(p_begin, 0.0), T_low);
    GenRefPropertiesAll r{};
    int status = 0;
    e.computeGenValues_Tx(T_low, 0.5, r, status);
    EXPECT_EQ(status, 0);
    EXPECT_GT(r.field[kCp], 0.0);
  }
  // A liquid at the bubble point of Tlow, given by (T, x) a rounding inside the range.
  GenRefPropertiesAll r{};
  int status = 0;
  blend("R404A").computeGenValues_Tx(172.79069242863704, 0.5, r, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::isfinite(r.field[kCp]));
}

// Up to the critical point the bubble and dew points, the glide and the
// two-phase states exist; the curves meet there, and where the blend's
// critical point lies off the top of its dome (a cricondenbar above pc) the
// glide at pc is that of the model, not 0.
TEST(BlendLibraries, TheEnvelopeReachesTheCriticalPoint) {
  for (const char* name : {"R404A", "R407C", "R410A", "R448A", "R455A", "R469A", "R472B"}) {
    Refrigerant& e = blend(name);
    const double p_c = e.pc(), T_c = e.Tc();
    for (double below : {1e-3, 1e-4, 1e-5, 1e-6, 1e-8}) {
      const double p = p_c * (1.0 - below);
      SCOPED_TRACE(std::string(name) + " pc (1 - " + std::to_string(below) + ")");
      const double T_bubble = e.T_px(p, 0.0), T_dew = e.T_px(p, 1.0);
      ASSERT_TRUE(std::isfinite(T_bubble) && std::isfinite(T_dew));
      EXPECT_LE(T_bubble, T_dew);
      EXPECT_NEAR(e.dTglide_p(p), T_dew - T_bubble, 1e-9);
      EXPECT_NEAR(e.Ts_px(p, 0.0), T_bubble, 1e-9);
      EXPECT_NEAR(e.Ts_px(p, 1.0), T_dew, 1e-9);
      EXPECT_TRUE(std::isfinite(e.hsl_px(p, 0.0)) && std::isfinite(e.hsv_px(p, 1.0)));
      // The superheat counts from the dew point there too.
      GenRefPropertiesAll r{};
      int status = 0;
      e.computeGenValues_pdTsh(p, 0.0, r, status);
      ASSERT_EQ(status, 0);
      EXPECT_NEAR(r.field[kT], T_dew, 1e-9);
      EXPECT_NEAR(r.field[kX], 1.0, 1e-12);
      e.computeGenValues_pdTsh(p, 2.0, r, status);
      ASSERT_EQ(status, 0);
      EXPECT_NEAR(r.field[kT], T_dew + 2.0, 1e-9);
      // One of the curves ends at the critical point.
      const double to_critical = std::fmin(std::fabs(T_bubble - T_c), std::fabs(T_dew - T_c));
      EXPECT_LT(to_critical, 5e4 * below * T_c);
      if (below >= 1e-5) {
        const double T = e.T_px(p, 0.5);
        EXPECT_GT(T, T_bubble);
        EXPECT_LT(T, T_dew);
        // x = (h − h′)/(h″ − h′) over a dome that closes: to the equations' condition.
        EXPECT_NEAR(e.x_ph(p, e.h_px(p, 0.5)), 0.5, 1e-4);
      }
    }
    EXPECT_TRUE(std::isnan(e.T_px(p_c * (1.0 + 1e-9), 0.0)));  // no x above pc
  }
  // The glide shrinks towards the critical point: R407C's bubble point at
  // 4.638 MPa, 1.3 kPa below pc, lies between those at lower pressures and Tc.
  Refrigerant& e = blend("R407C");
  const double T = e.T_px(4638000.0, 0.0);
  EXPECT_GT(T, e.T_px(4630000.0, 0.0));
  EXPECT_LT(T, e.Tc());
}

// Near the top of the curves the bubble and dew temperatures are the same
// whether a host asks for Ts or T at x = 0 or 1, and the glide is their
// difference: the expansions hold to their tolerance as far as they are used.
TEST(BlendLibraries, CurveLookupsAgreeWithTheStatesUpToTheCriticalPoint) {
  for (const char* name : {"R407I", "R407C", "R448A", "R469A"}) {
    Refrigerant& e = blend(name);
    const double p_pseudo = e.pcPseudo(), p_c = e.pc();
    for (int k = -40; k < 100; ++k) {
      const double p = p_pseudo + (p_c - p_pseudo) * k / 100.0;
      SCOPED_TRACE(std::string(name) + " p " + std::to_string(p));
      const double T_bubble = e.T_px(p, 0.0), T_dew = e.T_px(p, 1.0);
      EXPECT_NEAR(e.Ts_px(p, 0.0), T_bubble, 1e-8);
      EXPECT_NEAR(e.Ts_px(p, 1.0), T_dew, 1e-8);
      EXPECT_NEAR(e.dTglide_p(p), T_dew - T_bubble, 1e-8);
    }
  }
}

// A vapour hotter than the critical point is found from (T, h) and (T, x):
// its isotherm has no saturation, its pressure a quality. Along such an
// isotherm the quality need not fall monotonically with p: the state found
// has the inputs, at the lowest pressure that does.
TEST(BlendLibraries, HotVapoursAreFoundByTemperature) {
  for (const char* name : {"R410A", "R407C", "R448A"}) {
    Refrigerant& e = blend(name);
    for (double x : {1.4, 1.6}) {
      const double p = 0.3 * e.pc();
      SCOPED_TRACE(std::string(name) + " x " + std::to_string(x));
      const double T = e.T_px(p, x), h = e.h_px(p, x);
      ASSERT_GT(T, e.Tc());
      GenRefPropertiesAll r{};
      int status = 0;
      e.computeGenValues_Th(T, h, r, status);
      ASSERT_EQ(status, 0);
      EXPECT_LT(relative(r.field[kP], p), 1e-9);
      e.computeGenValues_Tx(T, x, r, status);
      ASSERT_EQ(status, 0);
      EXPECT_LT(relative(r.field[kT], T), 1e-12);
      EXPECT_NEAR(r.field[kX], x, 1e-9);
      EXPECT_LT(r.field[kP], p * (1.0 + 1e-9));
    }
  }
}

// Inputs that no state of the range has are refused, whatever search their
// pair would need.
TEST(BlendLibraries, InputsOutsideTheRangeAreRefused) {
  Refrigerant& e = blend("R410A");
  pxProperties px{};
  int status = 0;
  e.px_Tsh(-1.0, 368571.6, px, status);
  EXPECT_EQ(status, 2);
  status = 0;
  e.px_Tss(1e4, 1500.0, px, status);
  EXPECT_EQ(status, 2);
  status = 0;
  SatRefProperties sat{};
  e.computeSatValues_Tx(355.6, -1e300, sat, status);
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(std::isnan(e.p_dTshx(1e300, 1.2)));
  EXPECT_TRUE(std::isnan(e.p_vx(-1.0, 0.5)));
  status = 0;
  GenRefPropertiesAll r{};
  e.computeGenValues_hs(kNaN, 1500.0, r, status);
  EXPECT_EQ(status, 2);
}

// Beyond the dome the saturation temperature is the dew point of a vapour and
// the bubble point of a liquid, and the superheat is measured from it.
TEST(BlendLibraries, SuperheatAndSubcoolingReferToTheDewAndTheBubblePoint) {
  Refrigerant& e = blend("R407C");
  const double p = 1e6, T_bubble = e.Ts_px(p, 0.0), T_dew = e.Ts_px(p, 1.0);
  EXPECT_GT(T_dew - T_bubble, 4.0);  // R407C glides by several kelvin
  EXPECT_NEAR(e.dTglide_p(p), T_dew - T_bubble, 1e-12);
  GenRefPropertiesAll r{};
  int status = 0;
  e.computeGenValues_pdTsh(p, 10.0, r, status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(r.field[kT], T_dew + 10.0, 1e-9);
  EXPECT_NEAR(r.field[kTs], T_dew, 1e-9);
  EXPECT_GT(r.field[kX], 1.0);
  e.computeGenValues_pdTsh(p, -5.0, r, status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(r.field[kT], T_bubble - 5.0, 1e-9);
  EXPECT_NEAR(r.field[kDTsh], -5.0, 1e-9);
  EXPECT_LT(r.field[kX], 0.0);
  // Ts along x runs from the bubble to the dew point.
  double previous = T_bubble;
  for (int tenth = 1; tenth < 10; ++tenth) {
    EXPECT_GT(e.Ts_px(p, 0.1 * tenth), previous);
    previous = e.Ts_px(p, 0.1 * tenth);
  }
  EXPECT_LT(previous, T_dew);
}

// ---------------------------------------------------------------- derivatives

// The derivative of f at x by central differences with one Richardson step.
double slope(const std::function<double(double)>& f, double x, double h) {
  auto central = [&](double step) { return (f(x + step) - f(x - step)) / (2.0 * step); };
  return (4.0 * central(h / 2.0) - central(h)) / 3.0;
}

// The exact derivatives of the exports against the slopes of their values,
// in the two-phase region and on either side of it.
TEST(BlendLibraries, DerivativesAgreeWithTheSlopesOfTheValues) {
  Refrigerant& e = blend("R407C");
  using Value = double (Refrigerant::*)(double, double);
  struct Case {
    const char* name;
    Value value, by_x, by_p;
  };
  const Case cases[] = {
      {"T", &Refrigerant::T_px, &Refrigerant::dTdx_px, &Refrigerant::dTdp_px},
      {"Ts", &Refrigerant::Ts_px, &Refrigerant::dTsdx_px, &Refrigerant::dTsdp_px},
      {"h", &Refrigerant::h_px, &Refrigerant::dhdx_px, &Refrigerant::dhdp_px},
      {"s", &Refrigerant::s_px, &Refrigerant::dsdx_px, &Refrigerant::dsdp_px},
      {"rho", &Refrigerant::rho_px, &Refrigerant::drhodx2_px, &Refrigerant::drhodp2_px},
      {"hsl", &Refrigerant::hsl_px, &Refrigerant::dhsldx_px, &Refrigerant::dhsldp_px},
      {"hsv", &Refrigerant::hsv_px, &Refrigerant::dhsvdx_px, &Refrigerant::dhsvdp_px},
      {"rhosv", &Refrigerant::rhosv_px, &Refrigerant::drhosvdx_px, &Refrigerant::drhosvdp_px},
      {"Cpsl", &Refrigerant::Cpsl_px, &Refrigerant::dCpsldx_px, &Refrigerant::dCpsldp_px},
  };
  for (double x : {-0.3, 0.3, 0.8, 1.3}) {
    const double p = 8e5;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at x " + std::to_string(x));
      const double along_x = slope([&](double t) { return (e.*c.value)(p, t); }, x, 1e-3);
      const double along_p = slope([&](double t) { return (e.*c.value)(t, x); }, p, 1e2);
      const double value = (e.*c.value)(p, x);
      EXPECT_NEAR((e.*c.by_x)(p, x), along_x,
                  1e-7 * std::fmax(std::fabs(along_x), std::fabs(value)));
      EXPECT_NEAR((e.*c.by_p)(p, x), along_p,
                  1e-7 * std::fmax(std::fabs(along_p), std::fabs(value) / p));
    }
    // The glide changes with p only.
    EXPECT_EQ(e.ddTglidedx_px(p, x), 0.0);
    EXPECT_NEAR(e.ddTglidedp_px(p, x), slope([&](double t) { return e.dTglide_p(t); }, p, 1e2),
                1e-10);
  }
  // At (p, h).
  for (double h : {1.8e5, 3.0e5, 4.5e5}) {
    const double p = 8e5;
    SCOPED_TRACE("h " + std::to_string(h));
    const double drho_dh = slope([&](double t) { return e.rho_ph(p, t); }, h, 10.0);
    EXPECT_NEAR(e.drhodh_ph(p, h), drho_dh, 1e-7 * std::fabs(drho_dh));
    const double dx_dp = slope([&](double t) { return e.x_ph(t, h); }, p, 1e2);
    EXPECT_NEAR(e.dxdp_ph(p, h), dx_dp, 1e-7 * std::fabs(dx_dp) + 1e-15);
  }
}

// In two phases Cp is (∂h/∂T)_p along the glide, and c the homogeneous
// equilibrium speed of sound, c² = −v²/(∂v/∂p)_s.
TEST(BlendLibraries, TheTwoPhaseHeatCapacityAndSoundSpeedAreThoseOfTheEquilibrium) {
  Refrigerant& e = blend("R407C");
  const double p = 8e5, x = 0.4, T = e.T_px(p, x);
  const double dh_dT = slope([&](double t) { return e.h_px(p, e.x_pT(p, t)); }, T, 1e-3);
  EXPECT_NEAR(e.Cp_px(p, x), dh_dT, 1e-7 * dh_dT);
  const double s = e.s_px(p, x);
  const double dv_dp = slope(
      [&](double t) {
        int status = 0;
        return 1.0 / e.rho_px(t, e.x_ps(t, s, status));
      },
      p, 1e2);
  const double v = e.v_px(p, x);
  EXPECT_NEAR(e.c_px(p, x), std::sqrt(-v * v / dv_dp), 1e-6 * e.c_px(p, x));
  EXPECT_NEAR(e.n_is_px(p, x), std::pow(e.c_px(p, x), 2) / (p * v), 1e-12 * e.n_is_px(p, x));
  // Derivatives of these are not modelled.
  EXPECT_TRUE(std::isnan(e.dCpdx_px(p, x)));
  EXPECT_TRUE(std::isnan(e.dcdp_px(p, x)));
}

// ---------------------------------------------------------------- compositions

// The phases' mass fractions sum to 1 and, weighted by the quality, give the
// blend's own: a liquid of the blend's composition at the bubble point, a
// vapour of it at the dew point.
TEST(BlendLibraries, ThePhasesCompositionsBalance) {
  for (const Nominal& n : kNominal) {
    Refrigerant& e = blend(n.blend);
    const int count = static_cast<int>(n.components.size());
    for (double x : {0.0, 0.3, 1.0}) {
      SCOPED_TRACE(std::string(n.blend) + " x " + std::to_string(x));
      ConcentrationProperties c{};
      e.computeConcentration_px(0.4 * e.pc(), x, c);
      double liquid = 0.0, vapour = 0.0;
      for (int i = 0; i < count; ++i) {
        liquid += c.field[i];
        vapour += c.field[20 + i];
        // The data's compositions reproduce the nominal ones to 1.6e-8 (their
        // mole fractions came from the nominal mass fractions by slightly
        // different molar masses).
        const double overall = n.components[i].second / 100.0;
        EXPECT_NEAR((1.0 - x) * c.field[i] + x * c.field[20 + i], overall, 3e-8);
      }
      EXPECT_NEAR(liquid, 1.0, 1e-12);
      EXPECT_NEAR(vapour, 1.0, 1e-12);
      for (int i = count; i < 20; ++i) EXPECT_EQ(c.field[i] + c.field[20 + i], 0.0);
    }
  }
  // The more volatile R32 is richer in the vapour.
  ConcentrationProperties c{};
  blend("R407C").computeConcentration_px(1e6, 0.5, c);
  EXPECT_GT(c.field[20], c.field[0]);
  EXPECT_GT(blend("R407C").xilMax(), 0.23 - 1e-9);
  const char* names = library("R407C").field_names("ConcentrationProperties");
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(std::string(names).rfind("liquid R32 mass fraction [kg/kg],liquid R125", 0), 0u);
  // One name a field, the vapour's from field 21 on, as the values.
  std::vector<std::string> fields{""};
  for (const char* c = names; *c != '\0'; ++c) {
    if (*c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += *c;
    }
  }
  ASSERT_EQ(fields.size(), 40u);
  EXPECT_EQ(fields[2], "liquid R134a mass fraction [kg/kg]");
  EXPECT_EQ(fields[3], "");
  EXPECT_EQ(fields[20], "vapour R32 mass fraction [kg/kg]");
  EXPECT_EQ(fields[22], "vapour R134a mass fraction [kg/kg]");
  EXPECT_EQ(fields[39], "");
}

// ---------------------------------------------------------------- not modelled, no state

// States near the critical point, at the lowest temperature and at low
// pressure that other paths found wrongly: a split off the dome, phases in
// each other's slots, a single phase inside the dome, a vapour fraction the
// equations do not determine, a liquid's pressure a rounding of its density
// away, x infinite where h'' - h' vanishes. Each is the state of a
// well-conditioned path, or status 2; never another number.
TEST(BlendLibraries, FlashesThatFoundAnotherStateGiveTheStateOrNone) {
  enum Pair { pT, ph, px, Th, Ts, TTs, px_of_Th, px_of_Ts };
  struct Case {
    const char* blend;
    Pair pair;
    double a, b;
    int field;         // GenRefPropertiesAll field compared
    double expected;   // its value in the state asked for; NaN: only finite
    double tolerance;  // relative, or absolute for x
  };
  const Case cases[] = {
      // A split hotter than the dew point: the state of (p, x = 0.47347).
      {"R447A", ph, 26713.940559154682, 270886.00096402521, kT, 201.60032727843625, 1e-9},
      // x = 0.361 was the denser phase's share.
      {"R407F", px_of_Ts, 355.63414774195593, 1648.096110590516, kX, 0.63896050632690671, 1e-6},
      // Hotter than Tc, inside the dome at p: the split of (p, x = 0.80133).
      {"R422C", pT, 3696296.2806852763, 345.00210333271184, kX, 0.80133411848746872, 1e-6},
      {"R422C", px_of_Th, 345.00210333271184, 335734.00719899224, kP, 3696296.2806852763, 1e-9},
      // A glide of 1.3 mK: x at (p, T) to 1e-9, that of (p, x = 0.40404).
      {"R509A", pT, 2762123.2633212982, 331.92068186451945, kX, 0.40404221953667607, 1e-9},
      // At pc: no quality, rather than x = inf.
      {"R511A", pT, 4281178.3114002524, 412.86445883300848, kX, kNaN, 0.0},
      // Liquids whose p came back 2e-9 off.
      {"R415B", pT, 2954.9513075254349, 154.56, kP, 2954.9513075254349, 1e-12},
      {"R418A", px, 72639.735745504804, -0.18626068320432201, kP, 72639.735745504804, 1e-12},
      // (p, T) a rounding from the bubble point, or in two phases at a few
      // kPa, where v″/v′ is in the thousands and x, moved by 1e-12 by the
      // equations' rounding, left v 2e-9 to 4e-9 off: the bubble-point
      // liquid of (T, x = 0), the state of (p, x), or status 2.
      {"R410A", pT, 3508.0295695444602, 172.52000000000001, kV, 0.00066825870338297895, 1e-9},
      {"R503", pT, 7695.5435492022943, 150.0, kV, 0.00061520674024942543, 1e-9},
      {"R503", pT, 13597.955403608443, 156.44143211634685, kV, 0.0017062414143460413, 1e-9},
      {"R508A", pT, 160895.87518718469, 193.89434806598135, kV, 0.0029340514574754564, 1e-9},
      // Glides of 13 mK and less, where the rounding the equations keep at the
      // solution moved x by 1e-9 to 3e-12 and v by 1.6e-9 to 2.6e-8: the
      // state of (p, x), or none.
      {"R502", pT, 3307011.9043417168, 345.28797373236978, kV, 0.0021416761894047752, 1e-9},
      {"R500", pT, 2707.4501551345556, 180.0, kV, 0.00067909484121657967, 1e-9},
      // A rounding below pc: v 1.8e-5 off that of x a rounding apart.
      {"R500", px, 4157857.793871731, 0.28063243259291842, kV, 0.0020174072345175058, 1e-6},
      // A liquid barely boiling at 3 Pa, its vapour's volume 6e6 times the
      // whole's: v 2.7e-6 off where x moved by 4.5e-13.
      {"R501", ph, 3.0518495534003329, 51710.804422079134, kV, 0.00058017586567712237, 1e-9},
      // A dew point below pbegin: a vapour without a saturation temperature.
      {"R501", TTs, 121.85204547826594, 116.42613111807007, kTs, 116.42613111807007, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.blend) + " " + std::to_string(c.a) + ", " + std::to_string(c.b));
    Refrigerant& e = blend(c.blend);
    GenRefPropertiesAll r{};
    int status = 0;
    switch (c.pair) {
      case pT: e.computeGenValues_pT(c.a, c.b, r, status); break;
      case ph: e.computeGenValues_ph(c.a, c.b, r, status); break;
      case px: {
        GenRefProperties g{};  // the first twelve fields
        e.computeGenValues_px(c.a, c.b, g, status);
        std::copy(std::begin(g.field), std::end(g.field), r.field);
        break;
      }
      case Th: e.computeGenValues_Th(c.a, c.b, r, status); break;
      case Ts: e.computeGenValues_Ts(c.a, c.b, r, status); break;
      case TTs: e.computeGenValues_TTs(c.a, c.b, r, status); break;
      case px_of_Th:
      case px_of_Ts: {
        pxProperties found{};
        if (c.pair == px_of_Th) e.px_Th(c.a, c.b, found, status);
        if (c.pair == px_of_Ts) e.px_Ts(c.a, c.b, found, status);
        r.field[kP] = found.field[0];
        r.field[kX] = found.field[1];
        break;
      }
    }
    if (status != 0) {
      EXPECT_EQ(status, 2);
      continue;
    }
    const double value = r.field[c.field];
    if (std::isnan(c.expected)) {
      EXPECT_FALSE(std::isinf(value)) << value;
    } else if (c.field == kX) {
      EXPECT_NEAR(value, c.expected, c.tolerance);
    } else {
      EXPECT_LT(relative(value, c.expected), c.tolerance) << value;
    }
  }
  // Near pc, where the phases nearly coincide, x moved by 2e-5 between
  // temperatures a rounding apart: no state, or the same one.
  struct Neighbours {
    const char* blend;
    double p, T_first, T_second;
  };
  const Neighbours neighbours[] = {
      {"R503", 4229574.8471901091, 290.94709339751324, 290.94709339751319},   // above pc
      {"R445A", 4465399.1927571036, 376.65930141284429, 376.65930141284446},  // 26 Pa below
  };
  for (const Neighbours& n : neighbours) {
    SCOPED_TRACE(n.blend);
    Refrigerant& e = blend(n.blend);
    GenRefPropertiesAll first{}, second{};
    int status_first = 0, status_second = 0;
    e.computeGenValues_pT(n.p, n.T_first, first, status_first);
    e.computeGenValues_pT(n.p, n.T_second, second, status_second);
    if (status_first == 0 && status_second == 0) {
      EXPECT_NEAR(first.field[kX], second.field[kX], 1e-6);
    }
  }
}

TEST(BlendLibraries, StatesThatDoNotExistAreNaN) {
  Refrigerant& e = blend("R410A");
  for (const auto& [p, x] : std::vector<std::pair<double, double>>{
           {kNaN, 0.5}, {1e6, kNaN}, {-1.0, 0.5}, {2.0 * e.pc(), 0.5}, {1e9, 0.5}}) {
    EXPECT_TRUE(std::isnan(e.T_px(p, x)));
    EXPECT_TRUE(std::isnan(e.h_px(p, x)));
    EXPECT_TRUE(std::isnan(e.mu_px(p, x)));
    EXPECT_TRUE(std::isnan(e.lambda_px(p, x)));
    EXPECT_TRUE(std::isnan(e.sigma_px(p, x)));
    GenRefProperties g{};
    int status = 0;
    e.computeGenValues_px(p, x, g, status);
    EXPECT_EQ(status, 2);
    for (double field : g.field) EXPECT_EQ(field, 0.0);
  }
  int status = 0;
  EXPECT_TRUE(std::isnan(e.x_ps(1e6, kNaN, status)));
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(std::isnan(e.p_Tx(e.Tc() + 5.0, 0.5)));
}

}  // namespace
