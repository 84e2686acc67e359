// Test values printed in the papers of the equations of state
// (tests/data/fluids/test-values.tsv), to their printed digits: those at (T, ρ)
// here; the saturation tables with the saturation tests.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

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
  for (const engines_test::Row& row : engines_test::read_rows("test-values.tsv")) {
    if (row.at("in1") != "T" || row.at("in2") != "rhom") continue;
    ASSERT_EQ(row.at("in1_unit"), "K");
    ASSERT_EQ(row.at("in2_unit"), "mol/dm3");
    const refeng::FluidTable& fluid = engines_test::fluid_named(row.at("fluid"));
    const std::string property = row.at("property");
    // h and s only where the paper's reference state is the sheet's: the R717
    // sheet has the paper's own ideal-gas part, without an offset.
    if ((property == "h_molar" || property == "s_molar") && std::string(fluid.name) != "R717") {
      continue;
    }
    const double T = engines_test::input_value(row.at("in1_value"));
    const double rho_molar = 1e3 * engines_test::input_value(row.at("in2_value"));
    // The zero-density rows are the ideal-gas limit, which the residual part
    // reaches within 1e-15 relative at 1e-12 mol/m³.
    const double rho = (rho_molar > 0.0 ? rho_molar : 1e-12) * fluid.eos.M;
    const ThermoState state = evaluate(HelmholtzEnergy(fluid.eos), T, rho, 2);
    const engines_test::PrintedValue printed = engines_test::printed_value(row.at("value"));
    EXPECT_NEAR(in_printed_unit(state, fluid.eos, property), printed.value, printed.tolerance)
        << fluid.name << " " << property << " at " << T << " K, " << rho_molar << " mol/m3 ("
        << row.at("table") << ")";
    ++compared;
  }
  EXPECT_EQ(compared, 169);
}

}  // namespace

namespace {

// Water, IAPWS-95 (Wagner & Pruß 2002, as in the release on it), Table 7: p,
// c_v, w and s at (T, ρ) in the units and to the digits printed (MPa, kJ/(kg K),
// m/s); the release's reference state is the sheet's (u = s = 0 of the liquid
// at the triple point).
struct WaterState {
  double T, rho;
  const char *p, *cv, *w, *s;
};
const WaterState kIapws95Table7[] = {
    {300.0, 996.556, "0.0992418352", "4.13018112", "1501.51914", "0.393062643"},
    {300.0, 1005.308, "20.0022515", "4.06798347", "1534.92501", "0.387405401"},
    {300.0, 1188.202, "700.004704", "3.46135580", "2443.57992", "0.132609616"},
    {500.0, 0.435, "0.0999679423", "1.50817541", "548.314253", "7.94488271"},
    {500.0, 4.532, "0.999938125", "1.66991025", "535.739001", "6.82502725"},
    {500.0, 838.025, "10.0003858", "3.22106219", "1271.28441", "2.56690919"},
    {647.0, 358.0, "22.0384756", "6.18315728", "252.145078", "4.32092307"},
    {900.0, 0.241, "0.100062559", "1.75890657", "724.027147", "9.16653194"},
    {900.0, 52.615, "20.0000690", "1.93510526", "698.445674", "6.59070225"},
    {900.0, 870.769, "700.000006", "2.66422350", "2019.33608", "4.17223802"},
};

TEST(PublishedValues, WaterAtTemperatureAndDensity) {
  const HelmholtzEnergy energy(kR718.eos);
  for (const WaterState& row : kIapws95Table7) {
    const ThermoState state = evaluate(energy, row.T, row.rho, 2);
    const std::pair<const char*, double> values[] = {
        {row.p, state.p / 1e6}, {row.cv, state.cv / 1e3}, {row.w, state.w}, {row.s, state.s / 1e3}};
    for (const auto& [text, value] : values) {
      const engines_test::PrintedValue printed = engines_test::printed_value(text);
      EXPECT_NEAR(value, printed.value, printed.tolerance)
          << "at " << row.T << " K, " << row.rho << " kg/m3: " << text;
    }
  }
}

// The same release's Table 6: φ⁰ and φʳ with their derivatives at 500 K,
// 838.025 kg/m³, to their nine printed digits.
TEST(PublishedValues, WaterHelmholtzEnergyAndDerivatives) {
  const HelmholtzEnergy energy(kR718.eos);
  const double tau = kR718.eos.T_reducing / 500.0;
  const double delta = 838.025 / kR718.eos.M / kR718.eos.rho_reducing;
  const refeng::HelmholtzDerivatives i = energy.ideal(tau, delta, 2);
  const refeng::HelmholtzDerivatives r = energy.residual(tau, delta, 2);
  const std::pair<const char*, double> values[] = {
      {"2.04797733", i.a},     {"0.384236747", i.a_d},  {"-0.147637878", i.a_dd},
      {"9.04611106", i.a_t},   {"-1.93249185", i.a_tt}, {"-3.42693206", r.a},
      {"-0.364366650", r.a_d}, {"0.856063701", r.a_dd}, {"-5.81403435", r.a_t},
      {"-2.23440737", r.a_tt}, {"-1.12176915", r.a_dt},
  };
  for (const auto& [text, value] : values) {
    const engines_test::PrintedValue printed = engines_test::printed_value(text);
    EXPECT_NEAR(value, printed.value, printed.tolerance) << text;
  }
  EXPECT_EQ(i.a_dt, 0.0);
}

}  // namespace
