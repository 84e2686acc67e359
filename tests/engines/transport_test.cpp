// Viscosity, thermal conductivity and surface tension from the fluid tables'
// correlations, against values computed independently from the data sheets'
// definitions (the fluid data's documentation, section 5.7), against the
// issue's R134a numbers, and for their derivatives, critical enhancement and
// the states where a model has no answer.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engines/core/helmholtz.h"
#include "engines/core/saturation.h"
#include "engines/transport/conformal_state.h"
#include "engines/transport/transport.h"
#include "fluid_data.h"
#include "fluids/fluid_tables.h"
#include "published_values.h"

namespace {

using namespace refeng;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double T0C = 273.15;

// A fluid's transport model with the equation of state it needs.
struct Transport {
  explicit Transport(const FluidTable& table) : fluid(table), eos(fluid.eos), model(fluid, eos) {}
  Transport(const FluidTable& table, const ViscosityModel* viscosity)
      : fluid(table), eos(fluid.eos), model(fluid, eos, viscosity) {}
  FluidTable fluid;  // a copy, which a fixture may change
  HelmholtzEnergy eos;
  TransportModel model;
  double mass(double rho_molar) const { return rho_molar * fluid.eos.M; }
};

// ---------------------------------------------------------------- published check values

// The saturated liquid and vapour at 273.15 K (molar density), with η [µPa s]
// and λ [mW/(m K)] as the fluid data's documentation prints them (section
// 5.7); NaN: "n/a". R717's λ is given without its critical term. R32 and the
// R1234ze(E) liquid are compared by the tests after this one, which say why.
struct SaturationCase {
  const FluidTable* fluid;
  const char* phase;
  double rho, eta, lambda;
};
const SaturationCase kSaturationAt273K[] = {
    {&kR134a, "liquid", 12689.911211, 266.5286, 92.0147},
    {&kR134a, "vapour", 141.408591, 10.7261, 11.5144},
    {&kR1234yf, "liquid", 10313.055458, 197.9640, 71.4496},
    {&kR1234yf, "vapour", 154.629514, 11.3692, 11.6259},
    {&kR1234zeE, "vapour", 102.720025, 11.3096, 11.5839},
    {&kR290, "liquid", 11987.444629, 125.5895, 106.1700},
    {&kR290, "vapour", 234.729184, 7.4473, 15.7423},
    {&kR600a, "liquid", 9988.886011, 198.5636, 98.5784},
    {&kR600a, "vapour", 73.241419, 6.8642, 14.2988},
    {&kR744, "liquid", 21073.305307, 100.40228, 109.14885},
    {&kR744, "vapour", 2218.763476, 14.561071, 20.400621},
    {&kR717, "liquid", 37499.630362, 170.1643, 559.3394},
    {&kR717, "vapour", 202.930438, 9.0559, 23.3650},
    {&kR125, "liquid", 10996.524935, 203.7163, 69.8357},
    {&kR125, "vapour", 350.520962, 11.8935, 12.5009},
    {&kR1233zdE, "liquid", 10125.303469, 371.23197, 90.397785},
    {&kR1233zdE, "vapour", 21.890614, 9.4229806, 8.6006805},
};

// Equal to the printed value in every printed digit (four decimals).
void expect_printed(double printed, double value, const std::string& what) {
  if (std::isnan(printed)) {
    EXPECT_TRUE(std::isnan(value)) << what << ": " << value;
  } else {
    EXPECT_NEAR(value, printed, 0.5e-4) << what;
  }
}

void expect_saturation_case(const Transport& t, const SaturationCase& c) {
  const std::string what = std::string(c.fluid->name) + " saturated " + c.phase;
  const double rho = t.mass(c.rho);
  expect_printed(c.eta, 1e6 * t.model.viscosity(T0C, rho), what + " viscosity");
  const ConductivityParts parts = t.model.conductivity_parts(T0C, rho);
  const double lambda = c.fluid == &kR717 ? parts.background : parts.background + parts.critical;
  expect_printed(c.lambda, 1e3 * lambda, what + " conductivity");
  if (!std::isnan(c.lambda)) {
    EXPECT_DOUBLE_EQ(t.model.conductivity(T0C, rho), parts.background + parts.critical) << what;
  }
}

TEST(TransportAtSaturation, MatchesTheDocumentedValuesAt273K) {
  for (const SaturationCase& c : kSaturationAt273K) expect_saturation_case(Transport(*c.fluid), c);
}

// R32's conductivity takes the Lennard-Jones parameters of Huber et al.
// (2003), as published; the documented values were computed with the estimate
// of Chung et al. instead, which the model falls back to for a table without
// that paper's viscosity entry.
TEST(TransportAtSaturation, R32WithTheChungEstimateMatchesTheDocumentedValues) {
  FluidTable fluid = kR32;
  fluid.transport.viscosity_alternative_count = 0;
  const Transport t(fluid);
  expect_saturation_case(t, {&kR32, "liquid", 20284.058866, 152.4306, 154.5685});
  expect_saturation_case(t, {&kR32, "vapour", 424.630323, 12.3447, 12.7505});
  // The published parameters, in the default set-up, give 0.4 % and 5 % less.
  const Transport published(kR32);
  EXPECT_NEAR(published.model.conductivity(T0C, t.mass(20284.058866)) / 154.5685e-3, 0.9957,
              0.0005);
  EXPECT_NEAR(published.model.conductivity(T0C, t.mass(424.630323)) / 12.7505e-3, 0.948, 0.001);
}

// The documented R1234ze(E) values were computed with the compilation's gas
// constant 8.314472 in the residual entropy (the tables carry the corrected
// 8.3144621) and with p_c = 3634870.332779655 Pa, the pressure the source
// stores with its reducing state, which the tables do not carry (they list
// the critical pressure 3635376.349 Pa). With both, every digit agrees.
TEST(TransportAtSaturation, R1234zeEWithTheCompilationsConstantsMatchesTheDocumentedValues) {
  FluidTable fluid = kR1234zeE;
  fluid.eos.R = 8.314472;
  fluid.critical.p = 3634870.332779655;
  const Transport t(fluid);
  expect_saturation_case(t, {&kR1234zeE, "liquid", 10874.303841, 256.2306, 83.0639});
  expect_saturation_case(t, {&kR1234zeE, "vapour", 102.720025, 11.3096, 11.5839});
  // With the tables' own constants the liquid differs by 2.5e-6 and 1e-7.
  const Transport own(kR1234zeE);
  EXPECT_NEAR(own.model.viscosity(T0C, t.mass(10874.303841)) / 256.2306e-6, 1.0, 3e-6);
  EXPECT_NEAR(own.model.conductivity(T0C, t.mass(10874.303841)) / 83.0639e-3, 1.0, 2e-6);
}

// The issue: R134a at 0 °C.
TEST(TransportAtSaturation, R134aAsTheIssueStatesIt) {
  const Transport t(kR134a);
  const double liquid = t.mass(12689.911211), vapour = t.mass(141.408591);
  EXPECT_NEAR(t.model.viscosity(T0C, liquid) * 1e6, 266.5, 0.05);
  EXPECT_NEAR(t.model.conductivity(T0C, liquid) * 1e3, 92.0, 0.05);
  EXPECT_NEAR(t.model.viscosity(T0C, vapour) * 1e6, 10.73, 0.005);
  EXPECT_NEAR(t.model.conductivity(T0C, vapour) * 1e3, 11.51, 0.005);
}

// ---------------------------------------------------------------- the papers' check values

// The rows of a transport check file that are check values: those confirmed
// as the paper's printed value.
std::vector<engines_test::Row> check_rows(const std::string& file) {
  std::vector<engines_test::Row> rows;
  for (const engines_test::Row& row : engines_test::read_rows(file)) {
    if (row.at("confirmed") == "yes") rows.push_back(row);
  }
  return rows;
}

// A row's value: at zero density the correlation's dilute part, which holds
// also outside the equation of state's temperature range; elsewhere the
// model's, with the viscosity the row names for the critical enhancement.
double check_value(const FluidTable& fluid, const engines_test::Row& row) {
  const double T = engines_test::number(row, "T_K");
  const double rho = engines_test::number(row, "rho_kg_per_m3");
  const bool viscosity = row.at("quantity") == "eta";
  const TransportTable& tables = fluid.transport;
  if (rho == 0.0) {
    if (!viscosity) return transport::dilute_conductivity(tables.conductivity->dilute, T);
    const ViscosityModel& m = *tables.viscosity;
    return transport::dilute_viscosity(m.dilute, {m.sigma, m.epsilon_over_k}, fluid.eos.M, T);
  }
  const std::string model = row.at("viscosity_model_for_lambda_c");
  const Transport t(fluid, model == "alt0" ? &tables.viscosity_alternatives[0] : tables.viscosity);
  return viscosity ? t.model.viscosity(T, rho) : t.model.conductivity(T, rho);
}

void expect_check_values(const std::string& file, size_t count) {
  const std::vector<engines_test::Row> rows = check_rows(file);
  EXPECT_EQ(rows.size(), count) << file;
  for (const engines_test::Row& row : rows) {
    const engines_test::PrintedValue printed = engines_test::printed_value(row.at("published"));
    const double value = check_value(engines_test::fluid_named(row.at("fluid")), row) /
                         engines_test::number(row, "unit_factor_to_SI");
    EXPECT_NEAR(value, printed.value, printed.tolerance)
        << row.at("fluid") << " " << row.at("quantity") << " at " << row.at("T_K") << " K, "
        << row.at("rho_kg_per_m3") << " kg/m3 (" << row.at("viscosity_model_for_lambda_c") << ")";
  }
}

// Laesecke & Muzny (2017): nine viscosities; Huber et al. (2016), Table 7: four
// conductivities, one with the critical enhancement. The same state with the
// older viscosity in that enhancement gives 72.28 mW/(m K), as the fluid
// data's documentation states (section 5.4).
TEST(TransportCheckValues, CarbonDioxideToThePapersPrintedDigits) {
  expect_check_values("R744-transport-check.tsv", 13);
  const Transport older(kR744, &kR744.transport.viscosity_alternatives[0]);
  EXPECT_NEAR(1e3 * older.model.conductivity(310.0, 400.0), 72.28, 0.005);
}

// Perkins & Huber (2017), Table 2: the dilute gas and the vapour at 0.1 MPa.
TEST(TransportCheckValues, R1233zdEConductivityToThePapersPrintedDigits) {
  expect_check_values("R1233zd(E)-transport-check.tsv", 3);
}

// Lemmon & Jacobsen (2004), the check values of their table of calculated
// values for nitrogen, argon and air, at T [K] and ρ [mol/dm³]: η [µPa s] and
// λ [mW/(m K)] to their printed digits. The dilute gas and the states near each
// critical point, which hang on the equation of state's last digits there, are
// left out.
struct NobleGasCase {
  const FluidTable* fluid;
  double T, rho;
  const char *eta, *lambda;  // as printed
};
const NobleGasCase kLemmonJacobsen2004[] = {
    {&kR728, 100.0, 25.0, "79.7418", "103.834"}, {&kR728, 200.0, 10.0, "21.0810", "36.0099"},
    {&kR728, 300.0, 5.0, "20.7430", "32.7694"},  {&kR740, 100.0, 33.0, "184.232", "111.266"},
    {&kR740, 200.0, 10.0, "25.5662", "26.1377"}, {&kR740, 300.0, 5.0, "26.3706", "23.2302"},
    {&kR729, 100.0, 28.0, "107.923", "119.221"}, {&kR729, 300.0, 5.0, "21.3241", "32.6062"},
};

TEST(TransportCheckValues, NitrogenArgonAndAirToThePapersPrintedDigits) {
  for (const NobleGasCase& c : kLemmonJacobsen2004) {
    const Transport t(*c.fluid);
    const double rho = t.mass(1e3 * c.rho);
    SCOPED_TRACE(testing::Message() << c.fluid->name << " at " << c.T << " K, " << c.rho);
    const engines_test::PrintedValue eta = engines_test::printed_value(c.eta);
    const engines_test::PrintedValue lambda = engines_test::printed_value(c.lambda);
    EXPECT_NEAR(1e6 * t.model.viscosity(c.T, rho), eta.value, eta.tolerance);
    EXPECT_NEAR(1e3 * t.model.conductivity(c.T, rho), lambda.value, lambda.tolerance);
  }
}

// The surface tensions the fluid data's documentation prints at 273.15 K, in
// mN/m: Mulero et al. (2012) for R744, Kondou et al. (2015) for R1233zd(E).
TEST(SurfaceTension, AsDocumentedAt273K) {
  EXPECT_NEAR(1e3 * Transport(kR744).model.surface_tension(T0C), 4.4834928, 0.5e-7);
  EXPECT_NEAR(1e3 * Transport(kR1233zdE).model.surface_tension(T0C), 17.85131, 0.5e-5);
}

// R1233zd(E) has no published viscosity correlation. Its default, an ECS
// estimate on R134a, is held against the reference correlation of R123
// (Tanaka & Sotani 1996), the fluid nearest to it in structure and boiling
// point, on the saturated liquid at the same reduced temperature T/T_c, scaled
// by the critical-point viscosity M^½ p_c^(2/3) T_c^(−1/6) (Stiel & Thodos).
// The R123 values are its correlation at its saturated liquids of its data
// sheet's check file, in µPa s. The estimate keeps R123's temperature
// dependence and lies 15 % to 21 % below it; the residual-entropy alternative
// lies 39 % to 143 % above, growing toward the triple point. In the dilute gas
// both are near R123's (the estimate within 1 %, the alternative 9 % above).
TEST(TransportModels, R1233zdEViscosityEstimateAgainstR123sReferenceCorrelation) {
  struct R123State {
    double T_reduced, eta;  // T/456.831 K; µPa s
  } r123[] = {{0.3839, 3436.43}, {0.5023, 1045.80}, {0.6320, 466.46}, {0.6419, 442.03}};
  const double scale = std::sqrt(kR1233zdE.eos.M / 0.152931) *
                       std::pow(kR1233zdE.critical.p / 3672000.0, 2.0 / 3.0) *
                       std::pow(kR1233zdE.critical.T / 456.831, -1.0 / 6.0);
  EXPECT_NEAR(scale, 0.915, 0.001);
  const Transport estimate(kR1233zdE);
  const Transport alternative(kR1233zdE, &kR1233zdE.transport.viscosity_alternatives[0]);
  EXPECT_EQ(estimate.model.viscosity_model()->model,
            ViscosityModelType::kExtendedCorrespondingStates);
  const SaturationCurve saturation(estimate.eos, kR1233zdE);
  for (const R123State& r : r123) {
    SaturationPoint at;
    ASSERT_TRUE(saturation.solve(r.T_reduced * kR1233zdE.critical.T, at));
    const double expected = 1e-6 * scale * r.eta;
    const double ratio = estimate.model.viscosity(at.T, at.rho_liquid) / expected;
    EXPECT_GT(ratio, 0.78) << r.T_reduced;
    EXPECT_LT(ratio, 0.86) << r.T_reduced;
    EXPECT_GT(alternative.model.viscosity(at.T, at.rho_liquid) / expected, 1.35) << r.T_reduced;
  }
  // The saturated vapour at T/T_c = 0.6419: R123 has 10.566 µPa s there.
  SaturationPoint at;
  ASSERT_TRUE(saturation.solve(0.6419 * kR1233zdE.critical.T, at));
  EXPECT_NEAR(estimate.model.viscosity(at.T, at.rho_vapour) / (1e-6 * scale * 10.566), 1.0, 0.01);
}

// The default models are the new references; the older viscosity of Fenghour
// et al. (1998) stays the alternative.
TEST(TransportModels, CarbonDioxideHasTheReferenceCorrelations) {
  const Transport t(kR744);
  ASSERT_TRUE(t.model.has_viscosity());
  EXPECT_STREQ(t.model.viscosity_model()->bibtex_key, "Laesecke-JPCRD-2017-CO2");
  EXPECT_STREQ(kR744.transport.viscosity_alternatives[0].bibtex_key, "Fenghour-JPCRD-1998");
  ASSERT_TRUE(t.model.has_conductivity());
  EXPECT_STREQ(t.model.conductivity_model()->bibtex_key, "Huber-JPCRD-2016-CO2");
  EXPECT_TRUE(t.model.has_surface_tension());
  // The alternative at the saturated liquid and vapour at 273.15 K, from the
  // fluid data's documentation.
  const Transport older(kR744, &kR744.transport.viscosity_alternatives[0]);
  expect_printed(99.3961, 1e6 * older.model.viscosity(T0C, t.mass(21073.305307)), "liquid");
  expect_printed(14.7862, 1e6 * older.model.viscosity(T0C, t.mass(2218.763476)), "vapour");
}

// ---------------------------------------------------------------- surface tension

// Σ aᵢ (1 − T/T_c)^nᵢ evaluated from the sheets' coefficients.
TEST(SurfaceTension, SumOfPowers) {
  struct Case {
    const FluidTable* fluid;
    double T, sigma;
  } cases[] = {
      {&kR134a, T0C, 0.011427456361540083},
      {&kR717, T0C, 0.026294868601100738},  // two terms
      {&kR600a, T0C, 0.01283544769699097},  // a negative leading coefficient
      {&kR1234zeE, 382.0, 1.2778258271222255e-05},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Transport(*c.fluid).model.surface_tension(c.T) / c.sigma, 1.0, 1e-14)
        << c.fluid->name;
  }
}

// R1234ze(E)'s correlation ends at 382.51 K, below the listed critical
// temperature 382.52 K: σ is 0 between them and not a number above.
TEST(SurfaceTension, VanishesAtTheCorrelationsCriticalTemperature) {
  const Transport t(kR1234zeE);
  EXPECT_EQ(t.model.surface_tension(382.51), 0.0);
  EXPECT_EQ(t.model.surface_tension(382.515), 0.0);
  EXPECT_TRUE(std::isnan(t.model.surface_tension(382.53)));
  const Dual<2> sigma = t.model.surface_tension(Dual<2>::variable(382.515, 0));
  EXPECT_EQ(sigma.v, 0.0);
  EXPECT_EQ(sigma.d[0], 0.0);
}

// ---------------------------------------------------------------- not modelled

TEST(TransportModels, NotANumberWhereNotModelled) {
  const Transport none(kR1336mzzZ);  // its sheet has no transport or surface-tension model
  EXPECT_FALSE(none.model.has_viscosity());
  EXPECT_FALSE(none.model.has_conductivity());
  EXPECT_FALSE(none.model.has_surface_tension());
  EXPECT_TRUE(std::isnan(none.model.surface_tension(300.0)));
  EXPECT_TRUE(std::isnan(none.model.viscosity(Dual<2>::variable(300.0, 0), Dual<2>(1000.0)).v));
  const Dual<2> lambda = none.model.conductivity(Dual<2>::variable(300.0, 0), 100.0);
  EXPECT_TRUE(std::isnan(lambda.v) && std::isnan(lambda.d[0]) && std::isnan(lambda.d[1]));
  // A conductivity whose critical term needs a viscosity, without one.
  FluidTable co2 = kR744;
  co2.transport.viscosity = nullptr;
  co2.transport.viscosity_alternative_count = 0;
  EXPECT_FALSE(Transport(co2).model.has_conductivity());
}

TEST(TransportModels, NotANumberOutsideTheRange) {
  const Transport t(kR134a);
  const double T_min = kR134a.eos.T_min, T_max = kR134a.eos.T_max, rho = 1000.0;
  for (double T : {T_min - 0.01, T_max + 0.01, kNaN, -1.0}) {
    EXPECT_TRUE(std::isnan(t.model.viscosity(T, rho))) << T;
    EXPECT_TRUE(std::isnan(t.model.conductivity(T, rho))) << T;
  }
  for (double bad : {0.0, -1.0, kNaN, std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(std::isnan(t.model.viscosity(300.0, bad))) << bad;
    EXPECT_TRUE(std::isnan(t.model.conductivity(300.0, bad))) << bad;
  }
  EXPECT_FALSE(std::isnan(t.model.viscosity(T_min, rho)));
  EXPECT_FALSE(std::isnan(t.model.viscosity(T_max, rho)));
  EXPECT_TRUE(std::isnan(t.model.surface_tension(T_min - 0.01)));
  EXPECT_TRUE(std::isnan(t.model.surface_tension(374.22)));  // above every critical temperature
}

// Where a correlation leaves the states it is physical in, it has no answer:
// the free-volume term of the viscosity at its close-packed density δ₀(T)
// (R134a: 1652.2 kg/m³ at 169.85 K, δ₀ = 3.2588 of 5017.053 mol/m³ at τ =
// 340/169.85), and a dilute-gas conductivity that is negative (R1234yf's
// polynomial in T is zero at 129.1 K).
TEST(TransportModels, NotANumberBeyondThePhysicalStates) {
  const Transport r134a(kR134a);
  const HigherOrderViscosity& h = kR134a.transport.viscosity->higher_order;
  const double T = 169.85, tau = h.T_reducing / T;
  const double delta0 = transport::power_sum(h.g_count, h.g, h.h, tau) /
                        transport::power_sum(h.p_count, h.p, h.q, tau);
  const double rho0 = delta0 * h.rho_reducing * kR134a.eos.M;
  EXPECT_NEAR(rho0, 1652.2, 0.05);
  EXPECT_GT(r134a.model.viscosity(T, 0.999 * rho0), 0.0);
  EXPECT_TRUE(std::isnan(r134a.model.viscosity(T, rho0)));
  EXPECT_TRUE(std::isnan(r134a.model.viscosity(T, 1.001 * rho0)));
  EXPECT_TRUE(std::isnan(r134a.model.viscosity(Dual<2>::variable(T, 0), Dual<2>(1.001 * rho0)).v));
  const Transport r1234yf(kR1234yf);
  EXPECT_GT(r1234yf.model.conductivity(129.5, 0.01), 0.0);
  EXPECT_TRUE(std::isnan(r1234yf.model.conductivity(128.5, 0.01)));
  EXPECT_TRUE(std::isnan(r1234yf.model.conductivity(128.5, 1600.0)));  // the liquid as well
}

// The ammonia term is singular at its critical temperature (405.4 K).
TEST(TransportModels, AmmoniaCriticalTermUndefinedAtItsCriticalTemperature) {
  const Transport t(kR717);
  EXPECT_TRUE(std::isnan(t.model.conductivity(405.4, 235.0)));
  EXPECT_FALSE(std::isnan(t.model.conductivity(405.41, 235.0)));
}

// ---------------------------------------------------------------- critical enhancement

struct CriticalCase {
  const FluidTable* fluid;
  double T_c, rho_c;  // K, kg/m³: where the term is reduced
};
const CriticalCase kCriticalTerms[] = {
    {&kR134a, kR134a.eos.T_reducing, kR134a.eos.rho_reducing* kR134a.eos.M},
    {&kR32, kR32.eos.T_reducing, kR32.eos.rho_reducing* kR32.eos.M},
    {&kR1234yf, kR1234yf.eos.T_reducing, kR1234yf.eos.rho_reducing* kR1234yf.eos.M},
    {&kR1234zeE, kR1234zeE.eos.T_reducing, kR1234zeE.eos.rho_reducing* kR1234zeE.eos.M},
    {&kR290, kR290.eos.T_reducing, kR290.eos.rho_reducing* kR290.eos.M},
    {&kR600a, kR600a.eos.T_reducing, kR600a.eos.rho_reducing* kR600a.eos.M},
    {&kR125, kR125.eos.T_reducing, kR125.eos.rho_reducing* kR125.eos.M},
    {&kR744, kR744.eos.T_reducing, kR744.eos.rho_reducing* kR744.eos.M},
    {&kR1233zdE, kR1233zdE.eos.T_reducing, kR1233zdE.eos.rho_reducing* kR1233zdE.eos.M},
    {&kR717, 405.4, 235.0},  // Tufeu et al. (1984)
};

TEST(CriticalEnhancement, LargeNearTheCriticalPointAndGrowingTowardIt) {
  for (const CriticalCase& c : kCriticalTerms) {
    const Transport t(*c.fluid);
    double previous = 0.0;
    for (double excess : {0.09, 0.03, 0.01, 0.003}) {
      if (c.T_c * (1.0 + excess) > c.fluid->eos.T_max) continue;  // R1233zd(E): to 450 K
      const ConductivityParts parts = t.model.conductivity_parts(c.T_c * (1.0 + excess), c.rho_c);
      EXPECT_GT(parts.critical, previous) << c.fluid->name << " at T/Tc − 1 = " << excess;
      previous = parts.critical;
    }
    // Within 1 % above T_c the enhancement is a large part of the whole.
    const ConductivityParts near = t.model.conductivity_parts(1.01 * c.T_c, c.rho_c);
    EXPECT_GT(near.critical, 0.25 * near.background) << c.fluid->name;
  }
}

TEST(CriticalEnhancement, NegligibleFarFromTheCriticalPoint) {
  // The dilute gas, from the critical temperature to the top of the range.
  for (const CriticalCase& c : kCriticalTerms) {
    const Transport t(*c.fluid);
    for (double T : {1.02 * c.T_c, c.fluid->eos.T_max}) {
      const ConductivityParts gas = t.model.conductivity_parts(T, 1e-3 * c.rho_c);
      EXPECT_LT(gas.critical, 1e-5 * gas.background) << c.fluid->name << " at " << T << " K";
    }
  }
  // The saturated liquid at 273.15 K, at 62 % to 80 % of T_c (R744's, at 90 %,
  // is not far from it: there the term is 1.5 % of the conductivity).
  for (const SaturationCase& c : kSaturationAt273K) {
    const Transport t(*c.fluid);
    if (std::string(c.phase) != "liquid" || T0C > 0.8 * c.fluid->eos.T_reducing) continue;
    const ConductivityParts cold = t.model.conductivity_parts(T0C, t.mass(c.rho));
    EXPECT_LT(cold.critical, 5e-3 * cold.background) << c.fluid->name;
  }
  // At any density beyond 1.6 T_c: Olchowy–Sengers has none at all beyond its
  // reference temperature 1.5 T_c, the ammonia term decays as exp(−36 t²).
  const double propane_T = 1.6 * kR290.eos.T_reducing, ammonia_T = 1.6 * 405.4;
  for (double rho : {10.0, 220.0, 500.0}) {
    EXPECT_EQ(Transport(kR290).model.conductivity_parts(propane_T, rho).critical, 0.0) << rho;
    const ConductivityParts ammonia = Transport(kR717).model.conductivity_parts(ammonia_T, rho);
    EXPECT_LT(ammonia.critical, 1e-4 * ammonia.background) << rho;
  }
}

// ---------------------------------------------------------------- derivatives

// d/dx of f at x by central differences, extrapolated (error ~ h⁴).
template <class F>
double numerical_derivative(F f, double x) {
  const double h = 1e-4 * std::fabs(x);
  auto central = [&](double step) { return (f(x + step) - f(x - step)) / (2.0 * step); };
  return (4.0 * central(h / 2.0) - central(h)) / 3.0;
}

struct DerivativeCase {
  const FluidTable* fluid;
  double T, rho;  // K, mol/m³
};
// A liquid, a vapour and a supercritical state near the critical density of
// every modelled fluid, plus the ECS models' reference-fluid paths.
const DerivativeCase kDerivativeStates[] = {
    {&kR134a, 250.0, 13500.0},    {&kR134a, 320.0, 400.0},    {&kR134a, 390.0, 5500.0},
    {&kR32, 250.0, 22000.0},      {&kR32, 300.0, 800.0},      {&kR32, 370.0, 9000.0},
    {&kR1234yf, 250.0, 11200.0},  {&kR1234yf, 320.0, 300.0},  {&kR1234yf, 380.0, 4500.0},
    {&kR1234zeE, 250.0, 11700.0}, {&kR1234zeE, 320.0, 150.0}, {&kR1234zeE, 395.0, 4500.0},
    {&kR290, 200.0, 13500.0},     {&kR290, 300.0, 300.0},     {&kR290, 380.0, 5000.0},
    {&kR600a, 250.0, 10500.0},    {&kR600a, 330.0, 150.0},    {&kR600a, 420.0, 4000.0},
    {&kR744, 250.0, 24000.0},     {&kR744, 280.0, 2000.0},    {&kR744, 310.0, 10000.0},
    {&kR717, 250.0, 39800.0},     {&kR717, 350.0, 600.0},     {&kR717, 420.0, 13000.0},
    {&kR125, 250.0, 11800.0},     {&kR125, 300.0, 400.0},     {&kR125, 350.0, 5000.0},
    {&kR1233zdE, 300.0, 9500.0},  {&kR1233zdE, 350.0, 100.0}, {&kR1233zdE, 445.0, 1200.0},
};

void expect_derivatives(const char* what, const Dual<2>& exact, double d_dT, double d_drho) {
  EXPECT_NEAR(exact.d[0] / d_dT, 1.0, 1e-6) << what << " d/dT " << exact.d[0] << " vs " << d_dT;
  EXPECT_NEAR(exact.d[1] / d_drho, 1.0, 1e-6)
      << what << " d/drho " << exact.d[1] << " vs " << d_drho;
}

// The derivative form of a property (exact) against the plain one (value).
template <class Exact, class Value>
void expect_exact_derivatives_of(const std::string& what, Exact exact, Value value, double T,
                                 double rho) {
  const Dual<2> d = exact(Dual<2>::variable(T, 0), Dual<2>::variable(rho, 1));
  EXPECT_DOUBLE_EQ(d.v, value(T, rho)) << what;
  expect_derivatives(what.c_str(), d,
                     numerical_derivative([&](double x) { return value(x, rho); }, T),
                     numerical_derivative([&](double x) { return value(T, x); }, rho));
}

void expect_exact_derivatives(const Transport& t, double T, double rho_molar,
                              const std::string& where) {
  const TransportModel& m = t.model;
  const double rho = t.mass(rho_molar);
  if (m.has_viscosity()) {
    expect_exact_derivatives_of(
        where + " viscosity", [&](const Dual<2>& x, const Dual<2>& y) { return m.viscosity(x, y); },
        [&](double x, double y) { return m.viscosity(x, y); }, T, rho);
  }
  if (m.has_conductivity()) {
    expect_exact_derivatives_of(
        where + " conductivity",
        [&](const Dual<2>& x, const Dual<2>& y) { return m.conductivity(x, y); },
        [&](double x, double y) { return m.conductivity(x, y); }, T, rho);
  }
}

TEST(TransportDerivatives, MatchNumericalDerivativesOfTheValues) {
  for (const DerivativeCase& c : kDerivativeStates) {
    expect_exact_derivatives(Transport(*c.fluid), c.T, c.rho,
                             std::string(c.fluid->name) + " at " + std::to_string(c.T) + " K, " +
                                 std::to_string(c.rho) + " mol/m3");
  }
}

TEST(TransportDerivatives, OfTheAlternativeCorrespondingStatesViscosities) {
  struct Case {
    const FluidTable* fluid;
    double liquid, vapour;  // mol/m³ at 300 K
  };
  for (const Case& c : {Case{&kR32, 18500.0, 600.0}, Case{&kR1234yf, 10000.0, 200.0},
                        Case{&kR1234zeE, 10500.0, 150.0}}) {
    const Transport t(*c.fluid, &c.fluid->transport.viscosity_alternatives[0]);
    ASSERT_EQ(t.model.viscosity_model()->model, ViscosityModelType::kExtendedCorrespondingStates);
    for (double rho : {c.liquid, c.vapour}) expect_exact_derivatives(t, 300.0, rho, c.fluid->name);
  }
}

TEST(TransportDerivatives, CarryTheInputsDerivatives) {
  const Transport t(kR32);
  // T and ρ as functions of two other variables: the chain rule.
  Dual<2> T(280.0), rho(900.0);
  T.d[0] = 2.0, T.d[1] = -0.5;
  rho.d[0] = 30.0, rho.d[1] = 7.0;
  const Dual<2> dT = t.model.conductivity(Dual<2>::variable(280.0, 0), Dual<2>(900.0));
  const Dual<2> drho = t.model.conductivity(Dual<2>(280.0), Dual<2>::variable(900.0, 0));
  const Dual<2> both = t.model.conductivity(T, rho);
  EXPECT_NEAR(both.d[0], 2.0 * dT.d[0] + 30.0 * drho.d[0], 1e-12 * std::fabs(both.d[0]));
  EXPECT_NEAR(both.d[1], -0.5 * dT.d[0] + 7.0 * drho.d[0], 1e-12 * std::fabs(both.d[1]));
}

TEST(TransportDerivatives, OfTheSurfaceTension) {
  for (const FluidTable* fluid : {&kR134a, &kR717, &kR600a}) {
    const Transport t(*fluid);
    const double T = 250.0;
    const Dual<2> sigma = t.model.surface_tension(Dual<2>::variable(T, 0));
    EXPECT_NEAR(
        sigma.d[0] / numerical_derivative([&](double x) { return t.model.surface_tension(x); }, T),
        1.0, 1e-8)
        << fluid->name;
  }
}

// ---------------------------------------------------------------- corresponding states

// A fluid conformal with itself: the state is its own, f = h = 1, and the
// density-dependent part of the viscosity is the reference model's own.
TEST(CorrespondingStates, AFluidReferredToItselfKeepsItsOwnDensityDependence) {
  const double psi_a[] = {1.0}, psi_t[] = {0.0};
  ViscosityModel self = *kR134a.transport.viscosity;
  self.model = ViscosityModelType::kExtendedCorrespondingStates;
  self.reference_fluid = &kR134a;
  self.psi = {1, psi_a, psi_t, 1.0};
  const Transport ecs(kR134a, &self), own(kR134a);
  const double dilute = 1e-3;  // kg/m³: the density-dependent parts are ~1e-8 of η there
  for (double T : {200.0, 300.0, 400.0}) {
    for (double rho : {5.0, 100.0, 700.0, 1300.0}) {
      if (T < 300.0 && rho < 1000.0) continue;  // two-phase
      const double expected = own.model.viscosity(T, rho) - own.model.viscosity(T, dilute);
      const double value = ecs.model.viscosity(T, rho) - ecs.model.viscosity(T, dilute);
      EXPECT_NEAR(value / expected, 1.0, 1e-7) << T << " K, " << rho << " kg/m3";
    }
  }
}

// The same for the conductivity: the ECS background less its dilute value is
// the reference fluid's residual conductivity.
TEST(CorrespondingStates, AConductivityReferredToItsOwnFluidKeepsItsResidualPart) {
  const double psi_a[] = {1.0}, psi_t[] = {0.0}, f_int_a[] = {1.3e-3}, f_int_t[] = {0.0};
  ConductivityModel self = *kR290.transport.conductivity;
  self.model = ConductivityModelType::kExtendedCorrespondingStates;
  self.reference_fluid = &kR290;
  self.psi = {1, psi_a, psi_t, 1.0};
  self.f_int = {1, f_int_a, f_int_t, 1.0};
  FluidTable fluid = kR290;
  fluid.transport.conductivity = &self;
  const Transport ecs(fluid), own(kR290);
  const double dilute = 1e-3;
  for (double T : {250.0, 350.0, 450.0}) {
    for (double rho : {10.0, 300.0, 550.0}) {
      if (T < 350.0 && rho < 450.0) continue;
      auto density_part = [&](const Transport& t) {
        return t.model.conductivity_parts(T, rho).background -
               t.model.conductivity_parts(T, dilute).background;
      };
      EXPECT_NEAR(density_part(ecs) / density_part(own), 1.0, 1e-7) << T << " K, " << rho;
    }
  }
}

// The conformal state has the fluid's αʳ and Z, to round-off.
TEST(CorrespondingStates, ConformalStateMeetsBothConditions) {
  const HelmholtzEnergy r32(kR32.eos), propane(kR290.eos);
  for (const DerivativeCase& c :
       {DerivativeCase{&kR32, T0C, 20284.058866}, DerivativeCase{&kR32, T0C, 424.630323},
        DerivativeCase{&kR32, 300.0, 1.0}, DerivativeCase{&kR32, 353.0, 10000.0}}) {
    const double tau = kR32.eos.T_reducing / c.T, delta = c.rho / kR32.eos.rho_reducing;
    const HelmholtzDerivatives a = r32.residual(tau, delta, 1);
    const transport::ConformalIterate s =
        transport::find_conformal_state(propane, a.a, delta * a.a_d, {tau, delta});
    ASSERT_TRUE(s.found) << c.T << " K, " << c.rho;
    const ReducedState<double> at = transport::conformal_state(s, a.a, delta * a.a_d);
    const HelmholtzDerivatives b = propane.residual(at.tau, at.delta, 1);
    EXPECT_NEAR(b.a, a.a, 1e-13 * std::fabs(a.a)) << c.T << " K, " << c.rho;
    EXPECT_NEAR(at.delta * b.a_d, delta * a.a_d, 1e-13 * std::fabs(delta * a.a_d));
  }
}

// Much of R32's vapour below 234 K is more imperfect than propane's at any
// temperature: no conformal state exists, and the conductivity is not modelled.
TEST(CorrespondingStates, NoConformalStateNoConductivity) {
  const Transport t(kR32);
  const double rho = t.mass(1.0);  // 1 mol/m³ at 180 K: a vapour (p_sat ≈ 10 kPa)
  EXPECT_TRUE(std::isnan(t.model.conductivity(180.0, rho)));
  EXPECT_FALSE(std::isnan(t.model.viscosity(180.0, rho)));
  EXPECT_FALSE(std::isnan(t.model.conductivity(180.0, t.mass(25000.0))));  // its liquid
  // Above 234 K the saturated vapour has one (ρ″ ≈ 129 mol/m³ at 240 K).
  EXPECT_FALSE(std::isnan(t.model.conductivity(240.0, t.mass(125.0))));
}

}  // namespace
