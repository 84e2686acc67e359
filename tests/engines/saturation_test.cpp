// Saturation: the EOS's critical point, the solved phase equilibrium and the
// Chebyshev expansions, against the check files (40-digit phase equilibria of
// each sheet), the published saturation tables, and the conditions of
// equilibrium themselves.

#include "engines/core/saturation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engines/core/state.h"
#include "fluid_data.h"
#include "published_values.h"
#include "term_magnitudes.h"

namespace {

using refeng::CriticalPoint;
using refeng::HelmholtzEnergy;
using refeng::SaturationCurve;
using refeng::SaturationPoint;
using refeng::ThermoState;

struct FluidModel {
  HelmholtzEnergy eos;
  SaturationCurve saturation;
  engines_test::TermMagnitudes magnitudes;
  HelmholtzEnergy magnitude_eos;
  explicit FluidModel(const refeng::FluidTable& fluid)
      : eos(fluid.eos),
        saturation(eos, fluid),
        magnitudes(fluid.eos),
        magnitude_eos(magnitudes.eos) {}

  // How many times the rounding at (T, ρ [kg/m³]) exceeds that of an equation
  // whose terms sum to 50 in magnitude (the first ten fluids' equations stay
  // about there; the tolerances below are theirs). R22's equation (Kamei et
  // al. 1995) sums to 1e5 in the liquid at its lower limit.
  double rounding_factor(double T, double rho) const {
    const refeng::EquationOfStateTable& table = eos.table();
    const double delta = rho / table.M / table.rho_reducing;
    const refeng::HelmholtzDerivatives r = magnitude_eos.residual(table.T_reducing / T, delta, 1);
    return std::max(1.0, (r.a + delta * r.a_d) / 50.0);
  }
};

// One model per fluid for the whole run.
const FluidModel& model_of(const refeng::FluidTable& fluid) {
  static std::map<const refeng::FluidTable*, std::unique_ptr<FluidModel>> models;
  std::unique_ptr<FluidModel>& model = models[&fluid];
  if (!model) model = std::make_unique<FluidModel>(fluid);
  return *model;
}

// Within 0.5 K of T_c the equilibrium densities are known less well (the
// isotherms are flat there): the check files' own tolerance.
double density_tolerance(const SaturationCurve& curve, double T) {
  return curve.critical().T - T < 0.5 ? 1e-8 : 1e-10;
}

TEST(Saturation, MatchesTheCheckFiles) {
  for (const refeng::FluidTable* fluid : engines_test::all_fluids()) {
    SCOPED_TRACE(fluid->name);
    const SaturationCurve& curve = model_of(*fluid).saturation;
    int rows = 0;
    for (const engines_test::Row& row :
         engines_test::read_rows(std::string(fluid->name) + "-check.tsv")) {
      if (row.at("kind") != "saturation") continue;
      ++rows;
      const double T = engines_test::number(row, "T_K");
      const double p = engines_test::number(row, "p_Pa");
      const double liquid = engines_test::number(row, "rho_kg_per_m3");
      const double vapour = engines_test::number(row, "rhoV_kg_per_m3");
      const double tolerance = density_tolerance(curve, T);
      SaturationPoint solved, expanded;
      ASSERT_TRUE(curve.solve(T, solved)) << T;
      ASSERT_TRUE(curve.at_T(T, expanded)) << T;
      for (const SaturationPoint& at : {solved, expanded}) {
        EXPECT_NEAR(at.p, p, 1e-10 * p) << "T = " << T;
        EXPECT_NEAR(at.rho_liquid, liquid, tolerance * liquid) << "T = " << T;
        EXPECT_NEAR(at.rho_vapour, vapour, tolerance * vapour) << "T = " << T;
      }
    }
    EXPECT_GE(rows, 6);
  }
}

// Equal pressure and equal Gibbs energy of the solved phases, checked through
// the states at their densities; across the range and in the last kelvin.
TEST(Saturation, SolvedPhasesAreInEquilibrium) {
  for (const refeng::FluidTable* fluid : engines_test::all_fluids()) {
    SCOPED_TRACE(fluid->name);
    const FluidModel& model = model_of(*fluid);
    const double T_c = model.saturation.critical().T, T_min = model.saturation.T_min();
    for (double T : {T_min, T_min + 0.5, 0.5 * (T_min + T_c), 0.95 * T_c, T_c - 1.0, T_c - 0.1,
                     T_c - 0.01, T_c - 1e-3}) {
      SaturationPoint at;
      ASSERT_TRUE(model.saturation.solve(T, at)) << T;
      const ThermoState liquid = refeng::evaluate(model.eos, T, at.rho_liquid, 1);
      const ThermoState vapour = refeng::evaluate(model.eos, T, at.rho_vapour, 1);
      EXPECT_GT(at.rho_liquid, at.rho_vapour);
      // p of the liquid is a difference of large terms at low T: its scale is ρ′RT.
      const double liquid_scale = at.rho_liquid / fluid->eos.M * fluid->eos.R * T;
      const double liquid_rounding = model.rounding_factor(T, at.rho_liquid);
      const double vapour_rounding = model.rounding_factor(T, at.rho_vapour);
      EXPECT_NEAR(liquid.p, at.p, 1e-12 * liquid_rounding * std::max(at.p, liquid_scale)) << T;
      EXPECT_NEAR(vapour.p, at.p, 1e-13 * vapour_rounding * at.p) << T;
      const double RT = fluid->eos.R / fluid->eos.M * T;
      EXPECT_NEAR(liquid.g, vapour.g, 1e-12 * std::max(liquid_rounding, vapour_rounding) * RT) << T;
    }
  }
}

// Whether a sheet's listed critical point is its equation's own (within 0.01 K);
// the others, found by the search: R11 lists the alternative equation's,
// R13, R14, R21, R114 (Platzer et al. 1990), R123, R1234ze(Z), R236ea, R236fa,
// R40, R41, R704, R764 list the paper's measured point, R729 and SES36 the mixture's.
bool listed_critical_point_is_the_equations(const std::string& name) {
  for (const char* other : {"R11", "R13", "R14", "R21", "R114", "R123", "R1234ze(Z)", "R236ea",
                            "R236fa", "R40", "R41", "R704", "R729", "R764", "SES36"}) {
    if (name == other) return false;
  }
  return true;
}

TEST(Saturation, CriticalPointMeetsItsConditions) {
  for (const refeng::FluidTable* fluid : engines_test::all_fluids()) {
    SCOPED_TRACE(fluid->name);
    const FluidModel& model = model_of(*fluid);
    const CriticalPoint& critical = model.saturation.critical();
    // Close to the listed critical point (the reducing state for most sheets).
    // The older equations' own critical points lie up to 2 K from the listed
    // ones (Platzer et al. 1990, the pseudo-pure air); those are the search's
    // sanity bounds, the vanishing derivatives below its test.
    const bool own_critical_point = listed_critical_point_is_the_equations(fluid->name);
    EXPECT_NEAR(critical.T, fluid->critical.T, own_critical_point ? 0.01 : 0.006 * critical.T)
        << critical.T;
    EXPECT_NEAR(critical.rho, fluid->critical.rho * fluid->eos.M,
                (own_critical_point ? 0.005 : 0.07) * fluid->critical.rho * fluid->eos.M);
    EXPECT_NEAR(critical.p, fluid->critical.p,
                (own_critical_point ? 1e-3 : 0.04) * fluid->critical.p);
    // (∂p/∂ρ)_T and (∂²p/∂ρ²)_T vanish, relative to their size nearby (ρ_c/10 away).
    const double tau = fluid->eos.T_reducing / critical.T;
    const double delta = critical.rho / fluid->eos.M / fluid->eos.rho_reducing;
    auto slope = [&](double d) {
      const refeng::HelmholtzDerivatives r = model.eos.residual(tau, d, 3);
      return 1.0 + 2.0 * d * r.a_d + d * d * r.a_dd;
    };
    auto curvature = [&](double d) {
      const refeng::HelmholtzDerivatives r = model.eos.residual(tau, d, 3);
      return 2.0 * r.a_d + 4.0 * d * r.a_dd + d * d * r.a_ddd;
    };
    EXPECT_LT(std::abs(slope(delta)), 1e-9 * std::abs(slope(1.1 * delta)));
    EXPECT_LT(std::abs(curvature(delta)), 1e-7 * std::abs(curvature(1.1 * delta)));
    // At T_c the expansions give the critical point, and saturation ends there.
    SaturationPoint at;
    ASSERT_TRUE(model.saturation.at_T(critical.T, at));
    EXPECT_NEAR(at.p, critical.p, 1e-13 * critical.p);
    EXPECT_NEAR(at.rho_liquid, critical.rho, 1e-13 * critical.rho);
    EXPECT_NEAR(at.rho_vapour, critical.rho, 1e-13 * critical.rho);
    EXPECT_FALSE(model.saturation.at_T(critical.T * (1.0 + 1e-15), at));
    EXPECT_FALSE(model.saturation.at_p(critical.p * (1.0 + 1e-15), at));
  }
}

// The expansions against the solved equilibrium over the whole curve, down to
// 0.1 mK below T_c: 1e-12 of p everywhere; of the densities 1e-12 up to 0.5 K
// below T_c, then the precision of the equilibrium itself, which falls as T
// nears T_c (the isotherms flatten): 1e-11 to 0.01 K, 1e-9 to 0.1 mK.
TEST(Saturation, ExpansionsFollowTheSolvedEquilibrium) {
  for (const refeng::FluidTable* fluid : engines_test::all_fluids()) {
    SCOPED_TRACE(fluid->name);
    const FluidModel& model = model_of(*fluid);
    const SaturationCurve& curve = model.saturation;
    const double T_c = curve.critical().T, T_min = curve.T_min();
    for (int i = 0; i <= 400; ++i) {
      // evenly in T to 0.5 K below T_c, then in ln(T_c − T) to 0.1 mK below it
      const double T = i < 300 ? T_min + (T_c - 0.5 - T_min) * i / 299.0
                               : T_c - 0.5 * std::pow(2e-4, (i - 300) / 100.0);
      SaturationPoint solved, expanded;
      ASSERT_TRUE(curve.solve(T, solved)) << T;
      ASSERT_TRUE(curve.at_T(T, expanded)) << T;
      const double below = T_c - T;
      const double rounding = std::max(model.rounding_factor(T, solved.rho_liquid),
                                       model.rounding_factor(T, solved.rho_vapour));
      const double tolerance = rounding * (below >= 0.5 ? 1e-12 : below > 1e-2 ? 1e-11 : 1e-9);
      EXPECT_NEAR(expanded.p, solved.p, 1e-12 * rounding * solved.p) << T;
      EXPECT_NEAR(expanded.rho_liquid, solved.rho_liquid, tolerance * solved.rho_liquid) << T;
      EXPECT_NEAR(expanded.rho_vapour, solved.rho_vapour, tolerance * solved.rho_vapour) << T;
    }
  }
}

// at_p inverts at_T to 1e-12 in T, up to 1e-5 K below T_c; the densities
// follow to 1e-10 where they are not steep in T (to 0.01 K below T_c).
TEST(Saturation, PressureInvertsTemperature) {
  for (const refeng::FluidTable* fluid : engines_test::all_fluids()) {
    SCOPED_TRACE(fluid->name);
    const SaturationCurve& curve = model_of(*fluid).saturation;
    const double T_c = curve.critical().T, T_min = curve.T_min();
    for (int i = 0; i <= 200; ++i) {
      const double T =
          i < 150 ? T_min + (T_c - T_min) * i / 150.0 : T_c - std::pow(10.0, -(i - 150) / 10.0);
      SaturationPoint by_T, by_p;
      ASSERT_TRUE(curve.at_T(T, by_T)) << T;
      ASSERT_TRUE(curve.at_p(by_T.p, by_p)) << T;
      EXPECT_NEAR(by_p.T, T, 1e-12 * T);
      EXPECT_EQ(by_p.p, by_T.p);
      if (T_c - T < 0.01) continue;
      EXPECT_NEAR(by_p.rho_liquid, by_T.rho_liquid, 1e-10 * by_T.rho_liquid) << T;
      EXPECT_NEAR(by_p.rho_vapour, by_T.rho_vapour, 1e-10 * by_T.rho_vapour) << T;
    }
  }
}

TEST(Saturation, OutOfRangeIsFalseAndNotANumber) {
  const SaturationCurve& curve = model_of(kR134a).saturation;
  SaturationPoint at;
  const double nan = std::nan(""), inf = INFINITY;
  for (double T :
       {nan, inf, -inf, 0.0, -300.0, curve.T_min() - 1e-9, curve.critical().T + 1e-9, 1e4}) {
    EXPECT_FALSE(curve.at_T(T, at)) << T;
    EXPECT_TRUE(std::isnan(at.p) && std::isnan(at.T) && std::isnan(at.rho_liquid)) << T;
    EXPECT_FALSE(curve.solve(T, at)) << T;
    EXPECT_TRUE(std::isnan(at.p)) << T;
  }
  SaturationPoint lowest;
  ASSERT_TRUE(curve.at_T(curve.T_min(), lowest));
  for (double p : {nan, inf, -inf, 0.0, -1.0, 0.999 * lowest.p, curve.critical().p * 1.001, 1e12}) {
    EXPECT_FALSE(curve.at_p(p, at)) << p;
    EXPECT_TRUE(std::isnan(at.T) && std::isnan(at.rho_vapour)) << p;
  }
  ASSERT_TRUE(curve.at_p(lowest.p, at));
  EXPECT_NEAR(at.T, curve.T_min(), 1e-12 * curve.T_min());
}

// The published saturation tables, to their printed digits: p, T and the
// densities everywhere, c_v, c_p and w of the saturated phases, the enthalpy of
// vaporization, and h and s where the paper's reference state is the sheet's
// (IIR, R134a and R32).
struct SaturatedPhases {
  SaturationPoint at;
  ThermoState liquid, vapour;
};

double printed_property(const SaturatedPhases& phases, const std::string& phase,
                        const std::string& property, const std::string& unit) {
  if (phase == "saturation") {
    if (property == "p") return phases.at.p / (unit == "kPa" ? 1e3 : 1e6);
    if (property == "T") return phases.at.T - (unit == "degC" ? 273.15 : 0.0);
    if (property == "h_vap") return (phases.vapour.h - phases.liquid.h) / 1e3;
  }
  const ThermoState& state = phase == "sat_liquid" ? phases.liquid : phases.vapour;
  if (property == "rho") return state.rho;
  if (property == "h") return state.h / 1e3;
  if (property == "s") return state.s / 1e3;
  if (property == "cv") return state.cv / 1e3;
  if (property == "cp") return state.cp / 1e3;
  if (property == "w") return state.w;
  ADD_FAILURE() << "no such property " << phase << " " << property;
  return NAN;
}

TEST(Saturation, PublishedTables) {
  int compared = 0;
  for (const engines_test::Row& row : engines_test::read_rows("test-values.tsv")) {
    const std::string phase = row.at("phase"), property = row.at("property");
    if (phase == "single") continue;
    const refeng::FluidTable& fluid = engines_test::fluid_named(row.at("fluid"));
    const std::string name = fluid.name;
    const bool caloric = property == "h" || property == "s";
    if (caloric && name != "R134a" && name != "R32") continue;
    const FluidModel& model = model_of(fluid);
    SaturatedPhases phases;
    const std::string input = row.at("in1"), value = row.at("in1_value");
    if (input == "T") {
      ASSERT_EQ(row.at("in1_unit"), "K");
      // A named point: the triple point of the EOS.
      const double T =
          value == name + ".Tt" ? fluid.eos.T_triple : engines_test::input_value(value);
      ASSERT_TRUE(model.saturation.solve(T, phases.at)) << name << " " << value;
    } else {
      ASSERT_EQ(input, "P");
      ASSERT_EQ(row.at("in1_unit"), "Pa");
      ASSERT_TRUE(model.saturation.at_p(engines_test::input_value(value), phases.at)) << value;
    }
    phases.liquid = refeng::evaluate(model.eos, phases.at.T, phases.at.rho_liquid, 2);
    phases.vapour = refeng::evaluate(model.eos, phases.at.T, phases.at.rho_vapour, 2);
    const engines_test::PrintedValue printed = engines_test::printed_value(row.at("value"));
    EXPECT_NEAR(printed_property(phases, phase, property, row.at("unit")), printed.value,
                printed.tolerance)
        << name << " " << phase << " " << property << " at " << input << " = " << value << " ("
        << row.at("table") << ")";
    ++compared;
  }
  EXPECT_GE(compared, 300);
}

}  // namespace
