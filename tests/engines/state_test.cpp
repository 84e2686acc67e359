// States at (T, ρ) against values computed independently from each fluid's
// sheet at 40 digits (tests/data/fluids/<name>-check.tsv), against the states
// the sheets store (sheet-states.tsv, the source's own evaluations), and the
// handling of bad input.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engines/core/state.h"
#include "fluid_data.h"

namespace {

using refeng::EquationOfStateTable;
using refeng::evaluate;
using refeng::HelmholtzEnergy;
using refeng::ThermoState;

// Every `single` row: p, h, s, cv, cp, w at the row's (T, ρ) to 1e-12 relative.
// (No value of these rows is near zero; each is compared relative to itself.)
TEST(State, MatchesTheCheckFiles) {
  const char* const columns[] = {"p_Pa",          "h_J_per_kg",    "s_J_per_kg_K",
                                 "cv_J_per_kg_K", "cp_J_per_kg_K", "w_m_per_s"};
  for (const refeng::FluidTable* fluid : engines_test::all_fluids()) {
    SCOPED_TRACE(fluid->name);
    const HelmholtzEnergy energy(fluid->eos);
    int rows = 0;
    for (const engines_test::Row& row :
         engines_test::read_rows(std::string(fluid->name) + "-check.tsv")) {
      if (row.at("kind") != "single") continue;
      ++rows;
      const double T = engines_test::number(row, "T_K");
      const double rho = engines_test::number(row, "rho_kg_per_m3");
      const ThermoState state = evaluate(energy, T, rho, 2);
      const double computed[] = {state.p, state.h, state.s, state.cv, state.cp, state.w};
      double expected[6];
      // p = ρRT(1 + δαʳ_δ): in a dense liquid the sum is a difference of terms
      // of order 1, and its rounding is relative to ρRT, not to p.
      const double rho_RT = rho * fluid->eos.R / fluid->eos.M * T;
      for (int i = 0; i < 6; ++i) {
        expected[i] = engines_test::number(row, columns[i]);
        const double scale =
            i == 0 ? std::max(std::abs(expected[i]), rho_RT) : std::abs(expected[i]);
        EXPECT_NEAR(computed[i], expected[i], 1e-12 * scale)
            << columns[i] << " at T = " << T << " K, rho = " << rho << " kg/m3";
      }
      // The pressure derivatives from the same values: w² = (cp/cv)(∂p/∂ρ)_T and
      // cp − cv = T (∂p/∂T)²_ρ / (ρ² (∂p/∂ρ)_T).
      const double cv = expected[3], cp = expected[4], w = expected[5];
      const double dp_drho = w * w * cv / cp;
      const double dp_dT = rho * std::sqrt((cp - cv) * dp_drho / T);
      EXPECT_NEAR(state.dp_drho_T, dp_drho, 1e-11 * dp_drho) << "T = " << T << ", rho = " << rho;
      EXPECT_NEAR(state.dp_dT_rho, dp_dT, 1e-11 * dp_dT) << "T = " << T << ", rho = " << rho;
    }
    EXPECT_GE(rows, 8);
  }
}

// The states the sheets store. h and s are compared relative to the larger of
// the value and RT, R (their natural scale: both are fixed only up to a reference
// state, and near one they pass through zero). p is compared at hs_anchor only:
// the saturation states store the saturation pressure found by the source, not
// the pressure at the stored density, and the critical and reducing states are
// not evaluations at all (shared README §6).
struct SheetCase {
  const char* fluid;
  const char* state;              // "*": every tight state
  double tolerance;               // relative
  double gas_constant_as_listed;  // the sheet's states were computed with this R (0: the table's)
  const char* reason;
};

const SheetCase kDefaultCase{"*", "*", 1e-12, 0.0, ""};

// Where the sheets' quirks and README say a state agrees less closely, or not at all.
const SheetCase kSheetCases[] = {
    {"R1234yf", "*", 1e-8, 0.0, "its stored states are rounded (quirk: hs_anchor to ~1e-9)"},
    {"R1234yf", "sat_min_liquid", 1e-6, 0.0, "quirk: sat_min_liquid h, s to ~1e-7"},
    {"R1234yf", "sat_min_vapor", 1e-6, 0.0, "stored density rounded"},
    {"R1234yf", "triple_liquid", 0.0, 0.0, "quirk: triple states mix values from elsewhere"},
    {"R1234yf", "triple_vapor", 0.0, 0.0, "quirk: triple states mix values from elsewhere"},
    {"R152a", "sat_min_liquid", 1e-9, 0.0, "mixtures README §10: liquid h, s to 2e-10"},
    {"R152a", "triple_liquid", 1e-9, 0.0, "mixtures README §10: liquid h, s to 2e-10"},
    // The corrected gas constants (first quirk of each sheet): the stored states
    // were computed with the R the compilation lists, and p, h, s are proportional to R.
    {"R1234ze(E)", "*", 1e-12, 8.314472, "computed with the uncorrected R"},
    {"R717", "*", 1e-12, 8.3144598, "computed with the uncorrected R"},
    // States the quirks list as not agreeing with the equation (DEFECT IN SOURCE).
    {"R1336mzz(Z)", "sat_min_liquid", 0.0, 0.0, "quirk: another reference state"},
    {"R1336mzz(Z)", "sat_min_vapor", 0.0, 0.0, "quirk: another reference state"},
    {"R1336mzz(Z)", "triple_liquid", 0.0, 0.0, "quirk: another reference state"},
    {"R1336mzz(Z)", "triple_vapor", 0.0, 0.0, "quirk: another reference state"},
    {"R729", "sat_min_liquid", 0.0, 0.0, "quirk: the mixture's bubble point, not the EOS's"},
    {"R729", "sat_min_vapor", 0.0, 0.0, "quirk: the mixture's dew point, not the EOS's"},
    {"R729", "triple_liquid", 0.0, 0.0, "quirk: the mixture's bubble point, not the EOS's"},
    {"R729", "triple_vapor", 0.0, 0.0, "quirk: the mixture's dew point, not the EOS's"},
    {"SES36", "sat_min_liquid", 0.0, 0.0, "quirk: the mixture's bubble point, not the EOS's"},
    {"SES36", "sat_min_vapor", 0.0, 0.0, "quirk: the mixture's dew point, not the EOS's"},
    {"SES36", "triple_liquid", 0.0, 0.0, "quirk: the mixture's bubble point, not the EOS's"},
    {"SES36", "triple_vapor", 0.0, 0.0, "quirk: the mixture's dew point, not the EOS's"},
    // The anchor agrees to 2.2e-12 (shared README §7).
    {"R50", "hs_anchor", 3e-12, 0.0, "README: the anchor to 2.2e-12"},
    // Saturated liquids at the lower limit: their h and s are sums of terms many
    // times larger (τ is large), which the source rounds in its last digits.
    {"R22", "sat_min_liquid", 1e-10, 0.0, "liquid at the lower limit"},
    {"R22", "triple_liquid", 1e-10, 0.0, "liquid at the lower limit"},
    {"R14", "sat_min_liquid", 1e-10, 0.0, "liquid at the lower limit"},
    {"R14", "triple_liquid", 1e-10, 0.0, "liquid at the lower limit"},
    {"R718", "sat_min_liquid", 1e-10, 0.0, "liquid at the lower limit, s near 0"},
    {"R718", "triple_liquid", 1e-10, 0.0, "liquid at the lower limit, s near 0"},
};

// Alternative equations of state whose stored states are defective (quirks).
bool usable_alternative(const std::string& fluid, const std::string& key) {
  return !(fluid == "R1234ze(E)" && key != "Thol-IJT-2016-R1234zeE") && fluid != "R152a" &&
         !(fluid == "R704" && key == "OrtizVega-2010");
}

const SheetCase& case_for(const std::string& fluid, const std::string& state) {
  const SheetCase* found = &kDefaultCase;
  for (const SheetCase& c : kSheetCases) {
    if (fluid == c.fluid && (state == c.state || std::string(c.state) == "*")) {
      if (std::string(c.state) != "*" || found == &kDefaultCase) found = &c;
    }
  }
  return *found;
}

// The corrected Planck–Einstein θ (first quirk of each sheet): R290's source
// rounded θ to 6 decimals, R245fa's divided the published temperatures by
// 427.16 K instead of the equation's 427.01 K. Their stored h and s follow from
// the uncorrected θ, which this copy of the EOS uses.
struct UncorrectedTheta {
  EquationOfStateTable eos;
  std::vector<refeng::IdealTermBlock> blocks;
  std::vector<std::vector<double>> thetas;
  template <class Uncorrect>
  UncorrectedTheta(const EquationOfStateTable& exact, Uncorrect uncorrect) : eos(exact) {
    blocks.assign(exact.ideal, exact.ideal + exact.ideal_count);
    thetas.reserve(blocks.size());
    for (refeng::IdealTermBlock& block : blocks) {
      if (block.type != refeng::IdealTermType::kPlanckEinstein) continue;
      thetas.emplace_back(block.theta, block.theta + block.count);
      for (double& theta : thetas.back()) theta = uncorrect(theta);
      block.theta = thetas.back().data();
    }
    eos.ideal = blocks.data();
  }
};

TEST(State, MatchesTheStatesTheSheetsStore) {
  const UncorrectedTheta propane_as_stored(
      kR290.eos, [](double theta) { return std::round(theta * 1e6) / 1e6; });
  const UncorrectedTheta r245fa_as_stored(kR245fa.eos,
                                          [](double theta) { return theta * 427.01 / 427.16; });
  int compared = 0;
  for (const engines_test::Row& row : engines_test::read_rows("sheet-states.tsv")) {
    const std::string fluid_name = row.at("fluid"), key = row.at("eos"), state = row.at("state");
    if (state == "critical" || state == "reducing") continue;
    const refeng::FluidTable& fluid = engines_test::fluid_named(fluid_name);
    const bool alternative = key != fluid.eos.bibtex_key;
    if (alternative && !usable_alternative(fluid_name, key)) continue;
    const EquationOfStateTable& eos = engines_test::eos_with_key(fluid, key);
    const SheetCase& c = alternative ? kDefaultCase : case_for(fluid_name, state);
    if (c.tolerance == 0.0) continue;
    SCOPED_TRACE(fluid_name + " " + key + " " + state + " " + c.reason);

    const double T = engines_test::number(row, "T_K");
    const double rho_molar = engines_test::number(row, "rho_mol_per_m3");
    const double R_ratio = c.gas_constant_as_listed > 0.0 ? c.gas_constant_as_listed / eos.R : 1.0;
    const UncorrectedTheta* as_stored = alternative              ? nullptr
                                        : fluid_name == "R290"   ? &propane_as_stored
                                        : fluid_name == "R245fa" ? &r245fa_as_stored
                                                                 : nullptr;
    const ThermoState thermo = evaluate(HelmholtzEnergy(eos), T, rho_molar * eos.M, 2);
    const ThermoState caloric =
        as_stored ? evaluate(HelmholtzEnergy(as_stored->eos), T, rho_molar * eos.M, 2) : thermo;
    const double R = eos.R * R_ratio;
    if (state == "hs_anchor") {
      const double p = engines_test::number(row, "p_Pa");
      EXPECT_NEAR(thermo.p * R_ratio, p, c.tolerance * p) << "p";
      ++compared;
    }
    const double h = engines_test::number(row, "h_J_per_mol");
    const double s = engines_test::number(row, "s_J_per_mol_K");
    if (!std::isnan(h)) {
      EXPECT_NEAR(caloric.h * eos.M * R_ratio, h, c.tolerance * std::max(std::abs(h), R * T))
          << "h";
      ++compared;
    }
    if (!std::isnan(s)) {
      EXPECT_NEAR(caloric.s * eos.M * R_ratio, s, c.tolerance * std::max(std::abs(s), R)) << "s";
      ++compared;
    }
  }
  EXPECT_EQ(compared, 699);
}

TEST(State, BadInputIsNotANumber) {
  const HelmholtzEnergy energy(kR32.eos);
  const double nan = std::nan(""), inf = INFINITY;
  const double bad[][2] = {{0.0, 10.0}, {-5.0, 10.0}, {300.0, 0.0}, {300.0, -1.0},
                           {nan, 10.0}, {300.0, nan}, {inf, 10.0},  {300.0, inf}};
  for (const auto& input : bad) {
    const ThermoState state = evaluate(energy, input[0], input[1], 3);
    for (double value : {state.T, state.rho, state.p, state.h, state.s, state.u, state.g, state.cv,
                         state.cp, state.w, state.dp_drho_T, state.dp_dT_rho, state.tau,
                         state.delta, state.residual.a, state.ideal.a_t}) {
      EXPECT_TRUE(std::isnan(value)) << input[0] << " K, " << input[1] << " kg/m3";
    }
  }
}

// g = h − Ts and u = h − p/ρ; order 1 gives the first-order quantities only.
TEST(State, QuantitiesAreConsistent) {
  const HelmholtzEnergy energy(kR744.eos);
  const double points[][2] = {{250.0, 1050.0}, {320.0, 400.0}, {400.0, 60.0}};
  for (const auto& point : points) {
    const double T = point[0], rho = point[1];
    const ThermoState state = evaluate(energy, T, rho, 2);
    EXPECT_NEAR(state.g, state.h - T * state.s, 1e-12 * std::abs(state.h));
    EXPECT_NEAR(state.u, state.h - state.p / rho, 1e-12 * std::abs(state.h));
    const ThermoState first = evaluate(energy, T, rho, 1);
    EXPECT_EQ(first.p, state.p);
    EXPECT_EQ(first.h, state.h);
    EXPECT_TRUE(std::isnan(first.cp) && std::isnan(first.w) && std::isnan(first.dp_drho_T));
  }
}

}  // namespace
