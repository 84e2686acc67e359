// The kernel's inline exponential against the long-double one.

#include "engines/core/fast_exp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// The error is relative and is measured in long double, so rounding in the reference hardly counts
// where that type is wider than double.
TEST(FastExp, WithinOneUnitInTheLastPlace) {
  std::mt19937_64 random(20240611);
  // A uniform draw over the widest range would seldom land near zero, hence one range for each
  // size of argument. At 699.9 the result is about 9e303, still finite.
  const double ranges[] = {1e-12, 1e-6, 0.01, 1.0, 30.0, 699.9};
  double worst = 0.0, worst_x = 0.0;
  for (double range : ranges) {
    std::uniform_real_distribution<double> uniform(-range, range);
    for (int i = 0; i < 200000; ++i) {
      const double x = uniform(random);
      const long double exact = std::exp(static_cast<long double>(x));
      const long double error = std::fabs((refeng::fast_exp(x) - exact) / exact);
      if (error > worst) worst = static_cast<double>(error), worst_x = x;
    }
  }
  EXPECT_LE(worst, std::numeric_limits<double>::epsilon()) << "at x = " << worst_x;
}

TEST(FastExp, EdgesAsTheStandardOne) {
  const double inf = std::numeric_limits<double>::infinity();
  // These must match exactly: -745 gives a subnormal, -800 gives 0 and 800 infinity. NaN is tested
  // apart because it equals nothing, itself included.
  for (double x : {0.0, -0.0, 700.0, -700.0, 709.7, -745.0, -800.0, 800.0, inf, -inf}) {
    EXPECT_EQ(refeng::fast_exp(x), std::exp(x)) << x;
  }
  EXPECT_TRUE(std::isnan(refeng::fast_exp(std::nan(""))));
}

}  // namespace
