// Chebyshev series of a fixed degree on [−1, 1]: fitted by interpolation at
// the Chebyshev nodes, evaluated by Clenshaw's recurrence.
#ifndef REFDLL_ENGINES_CORE_CHEBYSHEV_H
#define REFDLL_ENGINES_CORE_CHEBYSHEV_H

#include <cmath>

namespace refeng {

template <int Degree>
struct Chebyshev {
  static constexpr int kTerms = Degree + 1;

  // The k-th interpolation node, k = 0..Degree (falling from near 1 to near −1).
  static double node(int k) { return std::cos(kPi * (k + 0.5) / kTerms); }

  // The coefficients of the series through `values` at the nodes.
  static void fit(const double (&values)[kTerms], double (&coefficients)[kTerms]) {
    for (int j = 0; j < kTerms; ++j) {
      double sum = 0.0;
      for (int k = 0; k < kTerms; ++k) sum += values[k] * std::cos(kPi * j * (k + 0.5) / kTerms);
      coefficients[j] = (j == 0 ? 1.0 : 2.0) * sum / kTerms;
    }
  }

  static double evaluate(const double (&c)[kTerms], double x) {
    double b1 = 0.0, b2 = 0.0;
    for (int j = Degree; j >= 1; --j) {
      const double b0 = 2.0 * x * b1 - b2 + c[j];
      b2 = b1;
      b1 = b0;
    }
    return x * b1 - b2 + c[0];
  }

 private:
  static constexpr double kPi = 3.14159265358979323846;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_CHEBYSHEV_H
