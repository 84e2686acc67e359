// The saturated phases' series against the equation of state at the
// saturation curve's densities, for every fluid, between the series' nodes:
// they cover the curve from the triple point to 0.5 K below Tc.

#include "engines/reference/saturated_phases.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engines/reference/fluid_model.h"
#include "fluid_data.h"

namespace {

TEST(SaturatedPhases, FollowTheEquationOfStateOverTheWholeCurve) {
  for (const refeng::FluidTable* fluid : engines_test::all_fluids()) {
    SCOPED_TRACE(fluid->name);
    const refeng::FluidModel model(*fluid);
    const refeng::SaturationCurve& curve = model.saturation_curve();
    const refeng::SaturatedPhases phases(curve,
                                         [&](double T, double rho) { return model.phase(T, rho); });
    const double T_min = curve.T_min(), T_top = curve.critical().T - 0.5;
    refeng::SaturationPoint lowest{};
    ASSERT_TRUE(curve.at_T(T_min, lowest));
    const refeng::Phase triple_liquid = model.phase(T_min, lowest.rho_liquid);
    const refeng::Phase triple_vapour = model.phase(T_min, lowest.rho_vapour);
    const double spread_h = std::fabs(triple_liquid.h) + std::fabs(triple_vapour.h);
    const double spread_s = std::fabs(triple_liquid.s) + std::fabs(triple_vapour.s);
    // The triple point itself, then temperatures that fall between the nodes.
    for (int i = 0; i <= 211; ++i) {
      const double T = i == 0 ? T_min : T_min + (T_top - T_min) * (i - 0.37) / 211.0;
      refeng::SaturationPoint point{};
      ASSERT_TRUE(curve.at_T(T, point)) << T;
      refeng::PhaseValues<double> liquid, vapour;
      ASSERT_TRUE(phases.at(point, liquid, vapour)) << T;
      const refeng::Phase l = model.phase(T, point.rho_liquid),
                          g = model.phase(T, point.rho_vapour);
      EXPECT_NEAR(liquid.h, l.h, 1e-11 * spread_h) << T;
      EXPECT_NEAR(vapour.h, g.h, 1e-11 * spread_h) << T;
      EXPECT_NEAR(liquid.s, l.s, 1e-11 * spread_s) << T;
      EXPECT_NEAR(vapour.s, g.s, 1e-11 * spread_s) << T;
      EXPECT_NEAR(liquid.cp, l.cp, 1e-10 * l.cp) << T;
      EXPECT_NEAR(vapour.cp, g.cp, 1e-10 * g.cp) << T;
      EXPECT_NEAR(liquid.w, l.w, 1e-10 * l.w) << T;
      EXPECT_NEAR(vapour.w, g.w, 1e-10 * g.w) << T;
    }
  }
}

}  // namespace
