// The piecewise Chebyshev expansions against functions whose values, slopes
// and inverses are known in closed form, on both node sets, at points
// between the nodes.

#include "engines/core/piecewise_chebyshev.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using refeng::ChebyshevNodes;

// exp(t) and sin(3t) on [0, 2], sampled, to 1e-14.
template <ChebyshevNodes kNodes>
void expands_known_functions() {
  refeng::PiecewiseChebyshev<12, kNodes> set;
  const double tolerance[2] = {1e-14, 1e-14};
  int samples = 0;
  ASSERT_TRUE(set.build_sampled(0.0, 2.0, 2, tolerance, 1e-6, [&](double t, double* values) {
    ++samples;
    values[0] = std::exp(t);
    values[1] = std::sin(3.0 * t);
    return true;
  }));
  EXPECT_GT(set.pieces(), 1);
  EXPECT_EQ(set.lower(), 0.0);
  EXPECT_EQ(set.upper(), 2.0);
  set.prepare_inverse(0);
  for (int i = 0; i <= 997; ++i) {
    const double t = 2.0 * i / 997.0;
    double values[2], slopes[2];
    ASSERT_TRUE(set.values(t, values, slopes)) << t;
    EXPECT_NEAR(values[0], std::exp(t), 1e-13 * std::exp(t)) << t;
    EXPECT_NEAR(values[1], std::sin(3.0 * t), 1e-13) << t;
    EXPECT_NEAR(slopes[0], std::exp(t), 1e-11 * std::exp(t)) << t;
    EXPECT_NEAR(slopes[1], 3.0 * std::cos(3.0 * t), 1e-11) << t;
    EXPECT_NEAR(set.value(t, 1), values[1], 1e-15) << t;
    // The inverse of exp: ln y, and the other function there.
    double found, at[2];
    set.invert(std::exp(t), found, at);
    EXPECT_NEAR(found, t, 1e-13) << t;
    EXPECT_NEAR(at[1], std::sin(3.0 * t), 1e-12) << t;
  }
  EXPECT_NEAR(set.inverse_at_lower(), 1.0, 1e-14);
  EXPECT_NEAR(set.inverse_at_upper(), std::exp(2.0), 1e-13 * std::exp(2.0));
  double values[2];
  EXPECT_FALSE(set.values(-1e-12, values));
  EXPECT_FALSE(set.values(2.0 + 1e-12, values));
  EXPECT_TRUE(std::isnan(set.value(std::nan(""), 0)));
}

TEST(PiecewiseChebyshev, ExpandsKnownFunctionsAtTheZeros) {
  expands_known_functions<ChebyshevNodes::zeros>();
}
TEST(PiecewiseChebyshev, ExpandsKnownFunctionsAtTheExtrema) {
  expands_known_functions<ChebyshevNodes::extrema>();
}

// A falling function's inverse, and pieces that meet at their common ends
// when interpolated at the extrema.
TEST(PiecewiseChebyshev, InvertsAFallingFunction) {
  refeng::PiecewiseChebyshev<12, ChebyshevNodes::extrema> set;
  const double tolerance[1] = {1e-14};
  ASSERT_TRUE(set.build_sampled(0.5, 4.0, 1, tolerance, 1e-6, [](double t, double* values) {
    values[0] = 1.0 / t;
    return true;
  }));
  set.prepare_inverse(0);
  for (int i = 0; i <= 301; ++i) {
    const double t = 0.5 + 3.5 * i / 301.0;
    double found, at;
    set.invert(1.0 / t, found, &at);
    EXPECT_NEAR(found, t, 1e-13 * t) << t;
  }
}

// A fit that fails, and one that halves without end, leave the set empty.
TEST(PiecewiseChebyshev, FailedBuildsLeaveTheSetEmpty) {
  using Set = refeng::PiecewiseChebyshev<4>;
  Set set;
  EXPECT_FALSE(set.build(0.0, 1.0, 1, [](double, double, double*) { return Set::Fit::fail; }));
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.build(
      0.0, 1.0, 1, [](double, double, double*) { return Set::Fit::halve; }, 100));
  EXPECT_TRUE(set.empty());
  EXPECT_TRUE(std::isnan(set.lower()));
  EXPECT_FALSE(set.contains(0.5));
}

}  // namespace
