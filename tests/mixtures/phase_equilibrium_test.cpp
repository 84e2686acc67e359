// Phase equilibria of blends: the published bubble- and dew-point pressures,
// fugacity equality, the glide of a blend next to a pure component, the
// saturation curve of a one-component blend against its fluid's check values,
// the expansions against exact solves, the stability test, why a solve ended,
// and every flash back to its inputs in the two-phase region.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engines/mixture/blend.h"
#include "fluids/fluid_tables.h"
#include "fluids/mixture_tables.h"
#include "mixtures/mixture_data.h"

namespace {

using namespace refeng;
using Unknowns = TwoPhaseUnknowns;

double relative(double value, double reference) {
  return std::fabs(value - reference) / std::fabs(reference);
}

const Blend& blend(const BlendTable& table) {
  static std::map<const BlendTable*, std::unique_ptr<Blend>> made;
  std::unique_ptr<Blend>& b = made[&table];
  if (!b) b = std::make_unique<Blend>(table);
  return *b;
}

const BlendTable* blend_named(const std::string& name) {
  for (const BlendTable* t : {&kBlendR410A, &kBlendR404A, &kBlendR407C, &kBlendR507A}) {
    if (name == t->name) return t;
  }
  return nullptr;
}

Constraint on_curve(double beta) { return {Constraint::Kind::unknown, beta, Unknowns::kBeta}; }
Constraint at_T(double T) { return {Constraint::Kind::unknown, std::log(T), Unknowns::kLnT}; }

// ---------------------------------------------------------------- published values

// The bubble- and dew-point pressures of Lemmon's (2003) ancillary equations,
// which represent the full mixture model to about 1e-4 (the data's own
// evaluation deviates from them by up to 2.1e-4); and the independent
// high-precision evaluation of the model (with R of the first component, as it
// was computed) to its printed digits.
TEST(PhaseEquilibrium, BubbleAndDewPressuresOfThePublishedBlends) {
  int rows = 0;
  for (const mixtures_test::PublishedValue& row : mixtures_test::published_values()) {
    const bool bubble = row.quantity == "bubble-point pressure";
    if (!bubble && row.quantity != "dew-point pressure") continue;
    ++rows;
    SCOPED_TRACE(row.id + " " + row.mixture + " " + row.quantity);
    const BlendTable* table = blend_named(row.mixture);
    ASSERT_NE(table, nullptr);
    const Blend& b = blend(*table);
    ASSERT_TRUE(b.valid());
    const double p = b.curves().pressure(bubble ? Curve::bubble : Curve::dew, row.T);
    EXPECT_LT(relative(p, row.published), 2.5e-4) << p;

    std::vector<const FluidTable*> components;
    for (const std::string& name : row.components) components.push_back(mixtures_test::fluid(name));
    const MixtureModel model(components.data(), static_cast<int>(components.size()), kBinaryPairs,
                             components[0]->eos.R);
    const PhaseEquilibrium equilibrium(model, row.mole_fractions.data());
    Unknowns X;
    const double beta = bubble ? 0.0 : 1.0;
    ASSERT_TRUE(equilibrium.saturation_start(row.T, true, beta, X));
    ASSERT_TRUE(equilibrium.solve(X, on_curve(beta), at_T(row.T)));
    EXPECT_LT(relative(equilibrium.state(X).p, row.from_these_files), 1e-9);
  }
  EXPECT_EQ(rows, 48);
}

// Why a solve ended: at a published bubble point of R410A it converges to the
// independent evaluation's pressure, from its own start and from one 20 K
// away; one step from that far start ends at the iteration cap; from two
// coinciding phases (the trivial solution of the equations) it ends as
// singular, not as a state: the two densities' columns of the Jacobian are
// there each other's negatives, exactly.
TEST(PhaseEquilibrium, ASolveSaysWhyItEnded) {
  const std::vector<mixtures_test::PublishedValue> published = mixtures_test::published_values();
  const mixtures_test::PublishedValue* bubble_point = nullptr;
  for (const mixtures_test::PublishedValue& row : published) {
    if (row.mixture == "R410A" && row.quantity == "bubble-point pressure") {
      bubble_point = &row;
      break;
    }
  }
  ASSERT_NE(bubble_point, nullptr);
  const mixtures_test::PublishedValue& row = *bubble_point;
  std::vector<const FluidTable*> components;
  for (const std::string& name : row.components) components.push_back(mixtures_test::fluid(name));
  const MixtureModel model(components.data(), static_cast<int>(components.size()), kBinaryPairs,
                           components[0]->eos.R);
  const PhaseEquilibrium equilibrium(model, row.mole_fractions.data());

  for (double T_start : {row.T, row.T - 20.0}) {
    SCOPED_TRACE(T_start);
    Unknowns start;
    ASSERT_TRUE(equilibrium.saturation_start(T_start, true, 0.0, start));
    Unknowns X = start;
    const SolveOutcome solved = equilibrium.solve(X, on_curve(0.0), at_T(row.T));
    EXPECT_TRUE(solved);
    EXPECT_EQ(solved.end, SolveEnd::converged);
    EXPECT_LT(relative(equilibrium.state(X).p, row.from_these_files), 1e-9);
    if (T_start != row.T) {
      X = start;
      const SolveOutcome capped = equilibrium.solve(X, on_curve(0.0), at_T(row.T), nullptr, 1);
      EXPECT_FALSE(capped);
      EXPECT_EQ(capped.end, SolveEnd::iteration_cap);
    }
  }

  // The liquid of the overall composition as both phases, K = 1. (Starts near
  // it fall onto it, and end as trivial, singular or at the cap by the last
  // bits of the rounding on the way.)
  const double p = row.from_these_files;
  const double rho = equilibrium.density(row.T, p, equilibrium.overall().data(), Branch::liquid);
  ASSERT_TRUE(std::isfinite(rho));
  Unknowns X;
  X[Unknowns::kLnT] = std::log(row.T);
  X[Unknowns::kLnRhoLiquid] = X[Unknowns::kLnRhoVapour] = std::log(rho);
  X[Unknowns::kBeta] = 0.0;
  for (int i = 0; i < equilibrium.size(); ++i) X[Unknowns::kLnK + i] = 0.0;
  const SolveOutcome coinciding = equilibrium.solve(X, on_curve(0.0), at_T(row.T));
  EXPECT_FALSE(coinciding);
  EXPECT_EQ(coinciding.end, SolveEnd::singular);
}

// ---------------------------------------------------------------- fugacities

// The largest difference of ln fᵢ between the phases, and of their
// pressures on the scale ρ′RT of the liquid's: a liquid's pressure comes from
// its density, and at low pressure changes by 10⁵ times as much.
double max_fugacity_difference(const Blend& b, const Unknowns& X) {
  const TwoPhaseState s = b.equilibrium().state(X);
  const MixturePhase<double> liquid = b.model().phase(s.T, s.rho_liquid, s.x.data(), 2);
  const MixturePhase<double> vapour = b.model().phase(s.T, s.rho_vapour, s.y.data(), 2);
  double largest = std::fabs(liquid.p - vapour.p) / (s.rho_liquid * b.gas_constant() * s.T);
  for (int i = 0; i < b.size(); ++i) {
    largest = std::fmax(largest, std::fabs(liquid.ln_f[i] - vapour.ln_f[i]));
  }
  return largest;
}

// At bubble and dew points and inside the dome the phases' fugacities, and
// their pressures, agree to 1e-10 (relative).
TEST(PhaseEquilibrium, FugacitiesOfThePhasesAreEqual) {
  for (const BlendTable* table : {&kBlendR407C, &kBlendR448A, &kBlendR455A, &kBlendR513A}) {
    SCOPED_TRACE(table->name);
    const Blend& b = blend(*table);
    ASSERT_TRUE(b.valid());
    const double p_low = 1.5 * b.curves().p_low(Curve::bubble);
    for (double p : {p_low, std::sqrt(p_low * b.critical().p), 0.9 * b.critical().p}) {
      Unknowns X;
      for (Curve curve : {Curve::bubble, Curve::dew}) {
        ASSERT_TRUE(b.saturation_at_p(curve, p, X)) << p;
        EXPECT_LT(max_fugacity_difference(b, X), 1e-10) << p;
      }
      const BlendState inside = b.at_px(p, 0.4);
      ASSERT_TRUE(inside.exists && inside.two_phase) << p;
      EXPECT_LT(max_fugacity_difference(b, inside.X), 1e-10) << p;
      // The phases are what the overall composition splits into.
      const TwoPhaseState s = b.equilibrium().state(inside.X);
      for (int i = 0; i < b.size(); ++i) {
        EXPECT_NEAR((1.0 - s.beta) * s.x[i] + s.beta * s.y[i], b.composition()[i], 1e-14);
      }
    }
  }
}

// ---------------------------------------------------------------- every blend

// Every blend's bubble and dew points at two temperatures, three quarters of
// the way to its critical temperature and close to it, against the
// independent evaluation: the pressure, both densities and the incipient
// phase's composition to 1e-9, the phases' fugacities equal to 1e-10, and the
// glide at the bubble point's pressure to 1e-7 K.
TEST(PhaseEquilibrium, EveryBlendsBubbleAndDewPointsAgreeWithAnIndependentEvaluation) {
  std::map<std::string, int> per_blend;
  for (const mixtures_test::SaturationPoint& point :
       mixtures_test::independent_saturation_points()) {
    const Curve curve = point.bubble ? Curve::bubble : Curve::dew;
    SCOPED_TRACE(point.blend + (point.bubble ? " bubble" : " dew") + " at " +
                 std::to_string(point.T) + " K");
    const BlendTable* table = nullptr;
    for (int k = 0; k < kBlends.count; ++k) {
      if (point.blend == kBlends.blends[k]->name) table = kBlends.blends[k];
    }
    // The rows of a blend whose components have no fluid table here wait for them.
    if (table == nullptr) continue;
    ++per_blend[point.blend];
    const Blend& b = blend(*table);
    ASSERT_TRUE(b.valid());
    Unknowns X;
    ASSERT_TRUE(b.saturation_at_T(curve, point.T, X));
    const TwoPhaseState s = b.equilibrium().state(X);
    EXPECT_LT(relative(s.p, point.p), 1e-9) << s.p;
    EXPECT_LT(relative(s.rho_liquid, point.rho_liquid), 1e-9) << s.rho_liquid;
    EXPECT_LT(relative(s.rho_vapour, point.rho_vapour), 1e-9) << s.rho_vapour;
    const Composition<double>& incipient = point.bubble ? s.y : s.x;
    ASSERT_EQ(point.incipient.size(), static_cast<size_t>(b.size()));
    for (int i = 0; i < b.size(); ++i) EXPECT_NEAR(incipient[i], point.incipient[i], 1e-9) << i;
    EXPECT_LT(max_fugacity_difference(b, X), 1e-10);
    if (point.bubble) {
      Unknowns dew;
      ASSERT_TRUE(b.saturation_at_p(Curve::dew, s.p, dew));
      EXPECT_NEAR(std::exp(dew[Unknowns::kLnT]) - point.T, point.glide, 1e-7);
    }
  }
  for (int k = 0; k < kBlends.count; ++k) {
    EXPECT_EQ(per_blend[kBlends.blends[k]->name], 4) << kBlends.blends[k]->name;
  }
  EXPECT_EQ(per_blend.size(), static_cast<size_t>(kBlends.count));
}

// ---------------------------------------------------------------- next to pure fluids

// Check values of one fluid (mass units), as the fluid sheets' check files give them.
struct SaturationRow {
  double T, rho_liquid, p, rho_vapour;
};
std::vector<SaturationRow> saturation_rows(const std::string& fluid) {
  std::ifstream in(REFDLL_MIXTURE_TEST_DATA "/" + fluid + "-check.tsv");
  std::vector<SaturationRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("saturation", 0) != 0) continue;
    std::istringstream fields(line);
    std::string kind;
    std::vector<double> v;
    for (std::string cell; std::getline(fields, cell, '\t');) {
      if (!kind.empty()) v.push_back(cell.empty() ? 0.0 : std::stod(cell));
      kind = "read";
    }
    rows.push_back({v[0], v[1], v[2], v[8]});
  }
  return rows;
}

// A blend of one component has its fluid's saturation curve: no glide, and the
// check file's saturation pressures and densities.
TEST(PhaseEquilibrium, ABlendOfOneComponentHasThePureFluidsSaturationCurve) {
  for (const FluidTable* fluid : {&kR32, &kR143a}) {
    SCOPED_TRACE(fluid->name);
    const double one = 1.0;
    const Blend b(&fluid, &one, 1);
    ASSERT_TRUE(b.valid());
    const std::vector<SaturationRow> rows = saturation_rows(fluid->name);
    ASSERT_GE(rows.size(), 4u);
    for (const SaturationRow& row : rows) {
      if (row.T < b.T_min() || row.T > 0.99 * b.critical().T) continue;
      Unknowns bubble, dew;
      ASSERT_TRUE(b.saturation_at_T(Curve::bubble, row.T, bubble)) << row.T;
      ASSERT_TRUE(b.saturation_at_T(Curve::dew, row.T, dew)) << row.T;
      const TwoPhaseState s = b.equilibrium().state(bubble);
      EXPECT_LT(relative(s.p, row.p), 1e-9) << row.T;
      EXPECT_LT(relative(s.rho_liquid * fluid->eos.M, row.rho_liquid), 1e-9) << row.T;
      EXPECT_LT(relative(s.rho_vapour * fluid->eos.M, row.rho_vapour), 1e-9) << row.T;
      EXPECT_LT(relative(b.equilibrium().state(dew).p, s.p), 1e-12) << row.T;
    }
  }
}

// The glide of R32/R125 at 1 MPa shrinks as R125 vanishes, in the end in
// proportion to its share.
TEST(PhaseEquilibrium, TheGlideVanishesNextToAPureComponent) {
  const FluidTable* components[] = {&kR32, &kR125};
  double previous = 0.0;
  for (double share : {1e-2, 1e-3, 1e-4, 1e-5}) {
    const double z[] = {1.0 - share, share};
    const Blend b(components, z, 2);
    ASSERT_TRUE(b.valid()) << share;
    Unknowns bubble, dew;
    ASSERT_TRUE(b.saturation_at_p(Curve::bubble, 1e6, bubble));
    ASSERT_TRUE(b.saturation_at_p(Curve::dew, 1e6, dew));
    const double glide = std::exp(dew[Unknowns::kLnT]) - std::exp(bubble[Unknowns::kLnT]);
    EXPECT_GT(glide, 0.0) << share;
    if (previous > 0.0) {
      EXPECT_LT(glide, 0.2 * previous) << share;
    }
    if (share < 1e-4) {
      EXPECT_NEAR(glide / previous, 0.1, 0.01) << share;
    }
    previous = glide;
  }
  EXPECT_LT(previous, 1e-6);
}

// ---------------------------------------------------------------- expansions

// The Chebyshev expansions of the curves against Newton's method at the same
// points, across the range of each, for blends of two to five components.
TEST(PhaseEquilibrium, TheExpansionsOfTheCurvesMatchExactSolves) {
  for (const BlendTable* table : {&kBlendR410A, &kBlendR407C, &kBlendR448A, &kBlendR472A}) {
    SCOPED_TRACE(table->name);
    const Blend& b = blend(*table);
    ASSERT_TRUE(b.valid());
    const SaturationCurves& curves = b.curves();
    for (Curve curve : {Curve::bubble, Curve::dew}) {
      for (double f = 0.013; f < 1.0; f += 0.0731) {
        const double T = curves.T_low() + f * (curves.T_high(curve) - curves.T_low());
        Unknowns X;
        ASSERT_TRUE(b.saturation_at_T(curve, T, X)) << T;
        EXPECT_LT(relative(curves.pressure(curve, T), b.equilibrium().state(X).p), 1e-11) << T;
        const double ln_p_low = std::log(curves.p_low(curve));
        const double p = std::exp(ln_p_low + f * (std::log(curves.p_high(curve)) - ln_p_low));
        ASSERT_TRUE(b.saturation_at_p(curve, p, X)) << p;
        EXPECT_LT(relative(curves.temperature(curve, p), std::exp(X[Unknowns::kLnT])), 1e-12) << p;
      }
    }
  }
}

// The critical point of the envelope: where the bubble and dew curves meet.
TEST(PhaseEquilibrium, BubbleAndDewCurvesMeetAtTheCriticalPoint) {
  for (const BlendTable* table : {&kBlendR410A, &kBlendR407C, &kBlendR455A}) {
    SCOPED_TRACE(table->name);
    const Blend& b = blend(*table);
    const MixtureCriticalPoint& c = b.critical();
    // Just below the critical temperature both curves exist, with pressures
    // that approach each other and the critical pressure.
    Unknowns bubble, dew;
    const double T = c.T - 0.02;
    ASSERT_TRUE(b.saturation_at_T(Curve::bubble, T, bubble));
    ASSERT_TRUE(b.saturation_at_T(Curve::dew, T, dew));
    const double p_bubble = b.equilibrium().state(bubble).p, p_dew = b.equilibrium().state(dew).p;
    EXPECT_LT(relative(p_bubble, c.p), 2e-3);
    EXPECT_LT(relative(p_dew, c.p), 2e-2);
    EXPECT_GT(p_bubble, p_dew);
    EXPECT_FALSE(b.saturation_at_T(Curve::bubble, c.T + 0.02, bubble));
  }
}

// ---------------------------------------------------------------- stability

// The density at (T, p) on each branch of the isotherm: the liquid's joined to
// the densest states, the vapour's to the ideal gas. Between the spinodals a
// mixture's isotherm has pieces with (dp/drho)_T > 0 at pressures far above
// the saturation pressure; they are no phase, and no branch returns them.
TEST(PhaseEquilibrium, DensitiesLieOnTheLiquidAndVapourBranches) {
  struct Case {
    const BlendTable* table;
    double T, p;
    bool vapour_exists;
  };
  const Case cases[] = {
      {&kBlendR410A, 280.62880020468867, 14982861.457805833, false},
      {&kBlendR407C, 180.0, 12.48e6, false},
      {&kBlendR407C, 300.0, 1e5, true},
      // Where the last Newton step crosses the root by the rounding of p.
      {&kBlendR430A, 154.56, 6616499.3728743261, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table->name) + " T " + std::to_string(c.T));
    const Blend& b = blend(*c.table);
    const double* z = b.composition().data();
    const double liquid = b.equilibrium().density(c.T, c.p, z, Branch::liquid);
    const double vapour = b.equilibrium().density(c.T, c.p, z, Branch::vapour);
    ASSERT_TRUE(std::isfinite(liquid));
    const MixturePhase<double> m = b.model().phase(c.T, liquid, z, 2, false);
    EXPECT_LT(relative(m.p, c.p), 1e-10);
    EXPECT_GT(stiffness(m), 0.0);
    // Every density above the liquid root is on the branch: p rises with it.
    for (double above = 1.001; above < 1.3; above += 0.05) {
      EXPECT_GT(b.model().phase(c.T, liquid * above, z, 2, false).p, c.p);
    }
    EXPECT_EQ(std::isfinite(vapour), c.vapour_exists);
    if (c.vapour_exists) {
      // Every density below the vapour root is on the branch: p falls with it.
      for (double below = 0.999; below > 0.5; below -= 0.1) {
        EXPECT_LT(b.model().phase(c.T, vapour * below, z, 2, false).p, c.p);
      }
    }
  }
}

// The overall composition as one phase at (T, p) inside the dome is unstable;
// outside the dome, liquid and vapour alike, it is stable.
TEST(PhaseEquilibrium, TheTangentPlaneTestFindsTheSplit) {
  const Blend& b = blend(kBlendR407C);
  const double* z = b.composition().data();
  const double T = 280.0;
  const double p_bubble = b.curves().pressure(Curve::bubble, T);
  const double p_dew = b.curves().pressure(Curve::dew, T);
  Composition<double> K;
  const double p_inside = std::sqrt(p_bubble * p_dew);
  for (Branch branch : {Branch::liquid, Branch::vapour}) {
    const double rho = b.equilibrium().density(T, p_inside, z, branch);
    ASSERT_FALSE(std::isnan(rho));
    EXPECT_TRUE(b.equilibrium().unstable(T, p_inside, rho, K));
  }
  const double rho_liquid = b.equilibrium().density(T, 1.05 * p_bubble, z, Branch::liquid);
  EXPECT_FALSE(b.equilibrium().unstable(T, 1.05 * p_bubble, rho_liquid, K));
  const double rho_vapour = b.equilibrium().density(T, 0.95 * p_dew, z, Branch::vapour);
  EXPECT_FALSE(b.equilibrium().unstable(T, 0.95 * p_dew, rho_vapour, K));
  // And the flash at (p, T) says so.
  EXPECT_TRUE(b.at_pT(p_inside, T).two_phase);
  EXPECT_FALSE(b.at_pT(1.05 * p_bubble, T).two_phase);
  EXPECT_TRUE(b.at_pT(1.05 * p_bubble, T).exists);
}

// Where the bubble and dew curves alone decide that a state is one phase, the
// tangent-plane test finds no split: over the range of each blend, on both
// branches of the isotherm, and just outside either curve. The common
// one-phase states of a cycle are decided by the curves; a liquid the model
// splits into two liquids is not, and is no state.
TEST(PhaseEquilibrium, WhereTheCurvesDecideOnePhaseTheTangentPlaneTestAgrees) {
  for (const BlendTable* table : {&kBlendR410A, &kBlendR407C, &kBlendR454B, &kBlendR448A,
                                  &kBlendR513A, &kBlendR404A, &kBlendR465A, &kBlendR430A}) {
    const Blend& b = blend(*table);
    const double* z = b.composition().data();
    int decided = 0;
    auto check = [&](double T, double p, Branch branch) {
      const double rho = b.equilibrium().density(T, p, z, branch);
      if (std::isnan(rho) || !b.one_phase_by_curves(T, p, rho)) return;
      ++decided;
      SCOPED_TRACE(std::string(table->name) + " T " + std::to_string(T) + " p " +
                   std::to_string(p) + (branch == Branch::liquid ? " liquid" : " vapour"));
      Composition<double> K;
      EXPECT_FALSE(b.equilibrium().unstable(T, p, rho, K));
    };
    const double p_low = b.curves().p_low(Curve::dew), p_max = b.p_max();
    for (int i = 0; i <= 8; ++i) {
      const double T = b.T_min() + (b.T_max() - b.T_min()) * i / 8.0;
      for (int k = 0; k <= 8; ++k) {
        const double p = 0.1 * p_low * std::pow(10.0 * p_max / p_low, k / 8.0);
        if (p > p_max) continue;
        check(T, p, Branch::liquid);
        check(T, p, Branch::vapour);
      }
      // A few millionths outside each curve, and on the wrong side of it.
      const double p_bubble = b.curves().pressure(Curve::bubble, T);
      const double p_dew = b.curves().pressure(Curve::dew, T);
      if (std::isnan(p_bubble) || std::isnan(p_dew)) continue;
      for (const double ratio : {3e-6, 1e-4}) {
        check(T, p_bubble * (1.0 + ratio), Branch::liquid);
        check(T, p_dew * (1.0 - ratio), Branch::vapour);
        check(T, p_bubble * (1.0 + ratio), Branch::vapour);
        check(T, p_dew * (1.0 - ratio), Branch::liquid);
      }
    }
    EXPECT_GT(decided, 50) << table->name;
    // Inside the margin the curves leave it to the test.
    const double T = 0.5 * (b.T_min() + b.critical().T);
    const double p_bubble = b.curves().pressure(Curve::bubble, T);
    const double p_dew = b.curves().pressure(Curve::dew, T);
    EXPECT_FALSE(b.one_phase_by_curves(
        T, p_bubble * (1.0 + 1e-7),
        b.equilibrium().density(T, p_bubble * (1.0 + 1e-7), z, Branch::liquid)));
    EXPECT_FALSE(
        b.one_phase_by_curves(T, p_dew * (1.0 - 1e-7),
                              b.equilibrium().density(T, p_dew * (1.0 - 1e-7), z, Branch::vapour)));
    // A cycle's liquid 20 K below its bubble point, its vapour 20 K above its
    // dew point, and the fluid at 1.1 Tc and 1.5 pc: decided by the curves
    // but for the liquids that split.
    const bool splits = table == &kBlendR465A || table == &kBlendR430A;
    const double p = 1e6;
    for (const auto& [T_state, p_state] :
         {std::pair{b.curves().temperature(Curve::bubble, p) - 20.0, p},
          std::pair{b.curves().temperature(Curve::dew, p) + 20.0, p},
          std::pair{1.1 * b.critical().T, 1.5 * b.critical().p}}) {
      SCOPED_TRACE(std::string(table->name) + " T " + std::to_string(T_state));
      const BlendState state = b.at_pT(p_state, T_state);
      ASSERT_TRUE(state.exists);
      EXPECT_FALSE(state.two_phase);
      const bool liquid = T_state < b.critical().T && p_state == p &&
                          T_state < b.curves().temperature(Curve::bubble, p);
      EXPECT_EQ(b.one_phase_by_curves(state.T, state.p, state.rho), !(liquid && splits));
    }
  }
  // The cold liquids of R465A and R430A (at its lowest temperature, at the
  // highest pressures) split into two liquids in the model: no one-phase state.
  const Blend& r430a = blend(kBlendR430A);
  for (const auto& [b, p, T] : {std::tuple{&blend(kBlendR465A), 5e6, 140.0},
                                std::tuple{&r430a, 0.99 * r430a.p_max(), r430a.T_min()}}) {
    SCOPED_TRACE("p " + std::to_string(p) + " T " + std::to_string(T));
    EXPECT_FALSE(b->at_pT(p, T).exists);
  }
}

// ---------------------------------------------------------------- flashes

struct Recovered {
  double T, p, x;
};

// Every flash from the quantities of a two-phase state at (p, x) finds that
// state again.
TEST(PhaseEquilibrium, EveryFlashFindsATwoPhaseStateAgain) {
  for (const BlendTable* table : {&kBlendR407C, &kBlendR410A, &kBlendR455A}) {
    const Blend& b = blend(*table);
    for (double p : {1e5, 1e6, 3e6}) {
      for (double x : {0.0, 0.25, 0.7, 1.0}) {
        SCOPED_TRACE(std::string(table->name) + " p " + std::to_string(p) + " x " +
                     std::to_string(x));
        const BlendState state = b.at_px(p, x);
        ASSERT_TRUE(state.exists && state.two_phase);
        const PhaseValues<double> l = b.liquid(state.X), v = b.vapour(state.X);
        const double h = (1.0 - x) * l.h + x * v.h, s = (1.0 - x) * l.s + x * v.s;
        const double vol = (1.0 - x) / l.rho + x / v.rho, T = state.T;
        const BlendState found[] = {
            b.at_ph(p, h),   b.at_ps(p, s), b.at_pv(p, vol), b.at_Th(T, h),   b.at_Ts(T, s),
            b.at_Tv(T, vol), b.at_Tx(T, x), b.at_hs(h, s),   b.at_hv(h, vol), b.at_vs(vol, s)};
        const char* names[] = {"ph", "ps", "pv", "Th", "Ts", "Tv", "Tx", "hs", "hv", "vs"};
        for (int k = 0; k < 10; ++k) {
          SCOPED_TRACE(names[k]);
          // v hardly changes with p in the liquid: (h, v) and (v, s) leave the
          // pressure of a saturated liquid ill-determined.
          if (x == 0.0 && (std::string(names[k]) == "hv" || std::string(names[k]) == "vs")) {
            continue;
          }
          ASSERT_TRUE(found[k].exists);
          // At the edge of the dome the state may come back as the saturated
          // single phase itself.
          if (x > 0.0 && x < 1.0) {
            EXPECT_TRUE(found[k].two_phase);
          }
          EXPECT_LT(relative(found[k].T, T), 1e-10);
          EXPECT_LT(relative(found[k].p, p), 1e-9);
          EXPECT_NEAR(b.quality(found[k]), x, 1e-9);
        }
      }
    }
  }
}

// States beyond the dome at (p, x) found again from (p, h) and (p, T), and the
// quality of a single-phase state continues the two-phase one.
TEST(PhaseEquilibrium, FlashesBeyondTheDomeFindTheSameState) {
  const Blend& b = blend(kBlendR407C);
  for (double p : {2e5, 2e6}) {
    for (double x : {-0.3, -0.01, 1.01, 1.4}) {
      SCOPED_TRACE("p " + std::to_string(p) + " x " + std::to_string(x));
      const BlendState state = b.at_px(p, x);
      ASSERT_TRUE(state.exists);
      EXPECT_FALSE(state.two_phase);
      EXPECT_NEAR(b.quality(state), x, 1e-10);
      const PhaseValues<double> f = b.phase_of(state);
      // A liquid's pressure changes by a thousand times its density's.
      EXPECT_LT(relative(f.p, p), 1e-10);
      EXPECT_LT(relative(b.at_ph(p, f.h).T, state.T), 1e-11);
      EXPECT_LT(relative(b.at_pT(p, state.T).rho, state.rho), 1e-11);
      // At (T, x) only below the critical temperature, where T has a dome.
      if (state.T < b.critical().T) {
        EXPECT_LT(relative(b.at_Tx(state.T, x).p, p), 1e-9);
      }
    }
  }
}

// Inputs outside the range or not numbers give no state.
TEST(PhaseEquilibrium, StatesThatDoNotExistAreReportedAsSuch) {
  const Blend& b = blend(kBlendR410A);
  const double nan = std::nan("");
  const BlendState none[] = {b.at_px(nan, 0.5),  b.at_px(1e6, nan),
                             b.at_px(-1e5, 0.5), b.at_px(2.0 * b.critical().p, 0.5),
                             b.at_pT(1e6, 50.0), b.at_pT(10.0 * b.p_max(), 300.0),
                             b.at_ph(1e6, 1e9),  b.at_Tx(b.critical().T + 1.0, 0.5),
                             b.at_pv(1e6, -1.0)};
  for (const BlendState& state : none) {
    EXPECT_FALSE(state.exists);
    EXPECT_TRUE(std::isnan(state.T));
  }
}

}  // namespace
