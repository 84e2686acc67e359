// Test values printed in the papers of the equations of state
// (tests/data/fluids/test-values.tsv), to their printed digits: those at (T, ρ)
// here; the saturation tables with the saturation tests.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engines/core/state.h"
#include "fluid_data.h"
#include "published_values.h"

namespace {

using refeng::evaluate;
using refeng::HelmholtzEnergy;
using refeng::ThermoState;

// The value of a printed property in the table's unit, from a state.
double in_printed_unit(const ThermoState& state, const refeng::EquationOfStateTable& eos,
                       const std::string& property) {
  const double M = eos.M;
  if (property == "p") return state.p / 1e6;  // MPa
  if (property == "cv_molar") return state.cv * M;
  if (property == "cp_molar") return state.cp * M;
  if (property == "w") return state.w;
  if (property == "h_molar") return state.h * M / 1e3;  // kJ/mol
  if (property == "s_molar") return state.s * M;
  ADD_FAILURE() << "no such property " << property;
  return NAN;
}

TEST(PublishedValues, AtTemperatureAndDensity) {
  int compared = 0;
  for (const refeng_test::Row& row : refeng_test::read_rows("test-values.tsv")) {
    if (row.at("in1") != "T" || row.at("in2") != "rhom") continue;
    ASSERT_EQ(row.at("in1_unit"), "K");
    ASSERT_EQ(row.at("in2_unit"), "mol/dm3");
    const refeng::FluidTable& fluid = refeng_test::fluid_named(row.at("fluid"));
    const std::string property = row.at("property");
    // h and s only where the paper's reference state is the sheet's: the R717
    // sheet has the paper's own ideal-gas part, without an offset.
    if ((property == "h_molar" || property == "s_molar") && std::string(fluid.name) != "R717") {
      continue;
    }
    const double T = refeng_test::input_value(row.at("in1_value"));
    const double rho_molar = 1e3 * refeng_test::input_value(row.at("in2_value"));
    // The zero-density rows are the ideal-gas limit, which the residual part
    // reaches within 1e-15 relative at 1e-12 mol/m³.
    const double rho = (rho_molar > 0.0 ? rho_molar : 1e-12) * fluid.eos.M;
    const ThermoState state = evaluate(HelmholtzEnergy(fluid.eos), T, rho, 2);
    const refeng_test::PrintedValue printed = refeng_test::printed_value(row.at("value"));
    EXPECT_NEAR(in_printed_unit(state, fluid.eos, property), printed.value, printed.tolerance)
        << fluid.name << " " << property << " at " << T << " K, " << rho_molar << " mol/m3 ("
        << row.at("table") << ")";
    ++compared;
  }
  EXPECT_EQ(compared, 169);
}

}  // namespace
