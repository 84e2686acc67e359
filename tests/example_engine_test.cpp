// The example R134a engine, through the library, against reference saturation
// data of R134a, and its inverse functions against its own forward ones.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api/refdll.h"
#include "api/refdll_host.h"

namespace {

// Both members are null. The object has static storage, so the address handed to refdll_load stays
// valid for the whole run.
refdll_callbacks reporting{nullptr, nullptr};

refdll_handle* r134a() { return refdll_load("example_r134a", &reporting); }

// Deviation as a fraction of the reference, which must not be zero: 300e3 against 292.8e3 gives
// about 0.025. A NaN value stays NaN, and EXPECT_LT then fails.
double relative(double value, double reference) { return std::fabs(value / reference - 1.0); }

struct SaturationReference {
  double celsius;
  double pressure;        // Pa
  double latent_heat;     // J/kg
  double liquid_density;  // kg/m³, 0 where not checked
  double vapour_density;
};

TEST(ExampleEngine, MatchesReferenceSaturationData) {
  const SaturationReference references[] = {
      {0.0, 292.8e3, 198.6e3, 1294.8, 14.43},
      {40.0, 1016.6e3, 163.0e3, 0.0, 0.0},
  };
  for (const SaturationReference& reference : references) {
    SCOPED_TRACE(reference.celsius);
    const double p = p_Tx(r134a(), 273.15 + reference.celsius, 0.0);
    EXPECT_LT(relative(p, reference.pressure), 0.02) << p;
    // Taken at the computed p, not the tabulated pressure, so an error in p_Tx also reaches this
    // check.
    const double latent = hsv_px(r134a(), p, 1.0) - hsl_px(r134a(), p, 0.0);
    EXPECT_LT(relative(latent, reference.latent_heat), 0.04) << latent;
    // The 40 °C row holds zeros, and relative() would divide by them. liquid_density gates both
    // checks, so a row must give both densities or neither.
    if (reference.liquid_density > 0.0) {
      EXPECT_LT(relative(rhosl_px(r134a(), p, 0.0), reference.liquid_density), 0.04);
      EXPECT_LT(relative(rhosv_px(r134a(), p, 1.0), reference.vapour_density), 0.04);
    }
  }
}

TEST(ExampleEngine, ReferenceStateIsSaturatedLiquidAtZeroCelsius) {
  const double p = p_Tx(r134a(), 273.15, 0.0);
  // 200 kJ/kg and 1 kJ/(kg K) are the IIR convention for this state. The tolerances are absolute,
  // in SI units.
  EXPECT_NEAR(h_px(r134a(), p, 0.0), 200.0e3, 1e-6);
  EXPECT_NEAR(s_px(r134a(), p, 0.0), 1.0e3, 1e-9);
}

TEST(ExampleEngine, InverseFunctionsUndoTheForwardOnes) {
  for (double p : {1.0e5, 3.0e5, 1.2e6, 3.0e6}) {
    // At each of these pressures R134a is liquid at 230 K and vapour at 420 K, so T_ph is tried on
    // both sides of saturation.
    for (double T : {230.0, 280.0, 330.0, 420.0}) {
      EXPECT_LT(relative(T_ph(r134a(), p, h_pT(r134a(), p, T)), T), 1e-9) << p << " " << T;
    }
    for (double x : {0.0, 0.1, 0.5, 0.9, 1.0}) {
      // The tolerance is absolute because x = 0 would make relative() divide by zero.
      EXPECT_NEAR(x_ph(r134a(), p, h_px(r134a(), p, x)), x, 1e-9) << p << " " << x;
      EXPECT_LT(relative(p_Tx(r134a(), T_px(r134a(), p, x), x), p), 1e-9) << p << " " << x;
    }
  }
}

TEST(ExampleEngine, BundlesCarryTheDocumentedFields) {
  const double p = 5.0e5, h = 3.0e5;
  RefrigerantProperties::GenRefPropertiesAll state;
  // The marker shows which fields the call leaves alone: field 8 must still hold -1.0 afterwards.
  for (double& field : state.field) field = -1.0;
  computeGenValues_ph(r134a(), p, h, &state);
  EXPECT_DOUBLE_EQ(state.field[0], T_ph(r134a(), p, h));
  EXPECT_DOUBLE_EQ(state.field[1], p);
  EXPECT_DOUBLE_EQ(state.field[2], x_ph(r134a(), p, h));
  EXPECT_DOUBLE_EQ(state.field[3], h);
  EXPECT_DOUBLE_EQ(state.field[5], rho_ph(r134a(), p, h));
  EXPECT_EQ(state.field[8], -1.0) << "computeGenValues_ph copies 8 doubles";

  RefrigerantProperties::SatRefProperties saturation{};
  computeSatValues_Tx(r134a(), 273.15, 0.0, &saturation);
  EXPECT_DOUBLE_EQ(saturation.field[1], p_Tx(r134a(), 273.15, 0.0));
  // Latent heat is the vapour enthalpy in field 3 minus the liquid enthalpy in field 2.
  EXPECT_DOUBLE_EQ(saturation.field[10], saturation.field[3] - saturation.field[2]);
}

// The field names the library gives, as its README lists the fields.
TEST(ExampleEngine, NamesTheDocumentedFields) {
  struct Named {
    const char* record;
    int field;
    const char* name;
  };
  // Fields without a name of their own are numbered from one, so index 11 answers as "field 12".
  const Named names[] = {
      {"GenRefProperties", 0, "T [K]"},        {"GenRefPropertiesAll", 3, "h [J/kg]"},
      {"GenRefPropertiesAll", 7, "Tsat [K]"},  {"SatRefProperties", 2, "hl [J/kg]"},
      {"SatRefProperties", 7, "rhov [kg/m3]"}, {"SatRefProperties", 10, "dhlv [J/kg]"},
      {"SatRefProperties", 11, "field 12"},    {"pxProperties", 0, "field 1"},
  };
  for (const Named& named : names) {
    char name[32];
    refdll_field_name(r134a(), named.record, named.field, name, sizeof name);
    EXPECT_EQ(std::string(name), named.name) << named.record << " " << named.field;
  }
}

TEST(ExampleEngine, AnswersNotModelledWithNaNAndZeros) {
  EXPECT_TRUE(std::isnan(mu_px(r134a(), 3.0e5, 0.5)));
  EXPECT_TRUE(std::isnan(dTdx_px(r134a(), 3.0e5, 0.5)));
  RefrigerantProperties::SatTransportPro transport;
  // Filled with a nonzero value first, so the zeros checked below must come from the call.
  for (double& field : transport.field) field = 7.0;
  computeSatTransportValues_px(r134a(), 3.0e5, 0.5, &transport);
  for (double field : transport.field) EXPECT_EQ(field, 0.0);
}

}  // namespace
