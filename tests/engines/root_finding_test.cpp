// The searches' reports: each fixture ends one search one way, and the reason
// it gives is that way, with NaN for every end but a root.

#include "engines/core/root_finding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using refeng::Solve;
using refeng::SolveEnd;

std::string name(SolveEnd end) {
  switch (end) {
    case SolveEnd::converged: return "converged";
    case SolveEnd::no_bracket: return "no bracket";
    case SolveEnd::no_root: return "no root";
    case SolveEnd::left_domain: return "left the domain";
    case SolveEnd::singular: return "singular";
    case SolveEnd::iteration_cap: return "iteration cap";
    case SolveEnd::trivial: return "trivial";
  }
  return "?";
}

void expect_end(const Solve& solve, SolveEnd end) {
  EXPECT_EQ(name(solve.end), name(end));
  EXPECT_EQ(solve.converged(), end == SolveEnd::converged);
  if (end != SolveEnd::converged) {
    EXPECT_TRUE(std::isnan(solve.x));
  }
}

// x² − 2 with its slope.
bool root_of_two(double x, double& value, double& slope) {
  value = x * x - 2.0;
  slope = 2.0 * x;
  return true;
}

TEST(RootFinding, ARootIsConvergedToTheRounding) {
  const Solve newton = refeng::newton_in_bracket(root_of_two, 1.0, -1.0, 2.0, 2.0, 1.5);
  expect_end(newton, SolveEnd::converged);
  EXPECT_NEAR(newton.x, std::sqrt(2.0), 4e-16);
  const Solve falsi =
      refeng::regula_falsi([](double x) { return x * x - 2.0; }, 1.0, -1.0, 2.0, 2.0);
  expect_end(falsi, SolveEnd::converged);
  EXPECT_NEAR(falsi.x, std::sqrt(2.0), 4e-16);
  // A solve reads as its root.
  const double root = newton;
  EXPECT_EQ(root, newton.x);
}

TEST(RootFinding, NoRootInTheBracket) {
  // x² + 1 is positive at both ends of [−1, 2]: nothing to bracket.
  auto positive = [](double x, double& value, double& slope) {
    value = x * x + 1.0;
    slope = 2.0 * x;
    return true;
  };
  expect_end(refeng::newton_in_bracket(positive, -1.0, 2.0, 2.0, 5.0, 0.5), SolveEnd::no_bracket);
  expect_end(refeng::regula_falsi([](double x) { return x * x + 1.0; }, -1.0, 2.0, 2.0, 5.0),
             SolveEnd::no_bracket);
  // Over an interval, a function of one sign has no root to find.
  expect_end(refeng::first_root_on_log_grid([](double x) { return x + 1.0; }, 1.0, 10.0, 12),
             SolveEnd::no_root);
  auto rising = [](double x, double& value, double& slope) {
    value = x + 1.0;
    slope = 1.0;
    return true;
  };
  expect_end(refeng::first_root_with_slopes(rising, 1.0, 10.0, 12), SolveEnd::no_root);
}

TEST(RootFinding, ASingularSlopeBisectsToTheRoot) {
  // x³ has a zero slope at its root, where Newton's steps shrink only
  // linearly and the last one divides by zero: bisection takes over.
  auto cube = [](double x, double& value, double& slope) {
    value = x * x * x - 1e-30;
    slope = 3.0 * x * x;
    return true;
  };
  const Solve solve = refeng::newton_in_bracket(cube, -1.0, -1.0, 2.0, 8.0, 0.0);
  expect_end(solve, SolveEnd::converged);
  EXPECT_NEAR(solve.x, 1e-10, 1e-12);
}

TEST(RootFinding, AFunctionUndefinedInsideTheBracketLeavesTheDomain) {
  auto hollow = [](double x) { return x > 0.2 && x < 0.8 ? NAN : x - 0.5; };
  expect_end(refeng::regula_falsi(hollow, 0.0, -0.5, 1.0, 0.5), SolveEnd::left_domain);
  auto refused = [](double x, double& value, double& slope) {
    value = x - 0.5;
    slope = 1.0;
    return x < 0.2 || x > 0.8;
  };
  expect_end(refeng::newton_in_bracket(refused, 0.0, -0.5, 1.0, 0.5, 0.5), SolveEnd::left_domain);
}

TEST(RootFinding, ASlopeThatLiesMeetsTheCap) {
  // A slope ten orders of magnitude too steep: every step is a 1e-10 of the
  // way, too large to have converged and too even to shrink quadratically.
  auto too_steep = [](double x, double& value, double& slope) {
    value = x - 0.3;
    slope = 1e10;
    return true;
  };
  expect_end(refeng::newton_in_bracket(too_steep, 0.0, -0.3, 1.0, 0.7, 0.9),
             SolveEnd::iteration_cap);
}

}  // namespace
