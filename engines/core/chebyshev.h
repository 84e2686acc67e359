// Chebyshev series of a fixed degree on [−1, 1]: fitted by interpolation at
// the Chebyshev points of the first kind (the discrete cosine transform of
// type II), evaluated by Clenshaw's recurrence, with the slope from the
// recurrence of its derivative, Σ k c_k U_(k−1)(x) (Mason & Handscomb,
// "Chebyshev Polynomials", 2003, sections 2.4.1, 2.4.5 and 6.3).
#ifndef REFDLL_ENGINES_CORE_CHEBYSHEV_H
#define REFDLL_ENGINES_CORE_CHEBYSHEV_H

#include <cmath>

namespace refeng {

// Where a series interpolates: at the zeros of T_(N+1) (the Chebyshev points
// of the first kind, which avoid the ends) or at the extrema of T_N (the
// points of the second kind, ends included, so that adjacent pieces meet at
// their common end).
enum class ChebyshevNodes { zeros, extrema };

template <int Degree, ChebyshevNodes kNodes = ChebyshevNodes::zeros>
struct Chebyshev {
  static constexpr int kTerms = Degree + 1;

  // The k-th interpolation node, k = 0..Degree (falling from 1 or near 1 to
  // −1 or near −1).
  static double node(int k) { return transform().node[k]; }

  // The coefficients of the series through `values` at the nodes: the
  // discrete cosine transform of type II (zeros) or I (extrema).
  static void fit(const double* values, double* coefficients) {
    const Transform& t = transform();
    if constexpr (kNodes == ChebyshevNodes::zeros) {
      for (int j = 0; j < kTerms; ++j) {
        double sum = 0.0;
        for (int k = 0; k < kTerms; ++k) sum += values[k] * t.cosine[j][k];
        coefficients[j] = (j == 0 ? 1.0 : 2.0) * sum / kTerms;
      }
    } else {
      for (int j = 0; j <= Degree; ++j) {
        double sum = 0.5 * (values[0] + (j % 2 == 0 ? values[Degree] : -values[Degree]));
        for (int k = 1; k < Degree; ++k) sum += values[k] * t.cosine[j][k];
        coefficients[j] = 2.0 / Degree * sum;
      }
      coefficients[0] *= 0.5;
      coefficients[Degree] *= 0.5;
    }
  }

  // Σ c_k T_k(x) by Clenshaw's recurrence, and with `slope` its derivative
  // Σ k c_k U_(k−1)(x) by a second recurrence beside it.
  static double evaluate(const double* c, double x, double* slope = nullptr) {
    double b1 = 0.0, b2 = 0.0, d1 = 0.0, d2 = 0.0;
    for (int k = Degree; k >= 1; --k) {
      const double b0 = 2.0 * x * b1 - b2 + c[k];
      b2 = b1, b1 = b0;
      if (slope != nullptr) {
        const double d0 = 2.0 * x * d1 - d2 + k * c[k];
        d2 = d1, d1 = d0;
      }
    }
    if (slope != nullptr) *slope = d1;
    return x * b1 - b2 + c[0];
  }

  // `count` series stored one after another (kTerms coefficients each) at x:
  // the basis T_k(x) once (and with `slopes` its derivatives k U_(k−1)(x)),
  // then one dot product per series.
  static void evaluate(const double* c, int count, double x, double* value, double* slopes) {
    double basis[kTerms], derivative[kTerms];
    basis[0] = 1.0;
    basis[1] = x;
    for (int k = 2; k < kTerms; ++k) basis[k] = 2.0 * x * basis[k - 1] - basis[k - 2];
    if (slopes != nullptr) {
      // U_0 = 1, U_1 = 2x, U_k = 2x U_(k−1) − U_(k−2).
      double u2 = 0.0, u1 = 1.0;
      derivative[0] = 0.0;
      for (int k = 1; k < kTerms; ++k) {
        derivative[k] = k * u1;
        const double u0 = 2.0 * x * u1 - u2;
        u2 = u1, u1 = u0;
      }
    }
    for (int f = 0; f < count; ++f) {
      const double* cf = c + f * kTerms;
      double sum = 0.0;
      for (int k = 0; k < kTerms; ++k) sum += cf[k] * basis[k];
      value[f] = sum;
      if (slopes != nullptr) {
        double d = 0.0;
        for (int k = 1; k < kTerms; ++k) d += cf[k] * derivative[k];
        slopes[f] = d;
      }
    }
  }

 private:
  // The nodes and cos(π j (k + ½)/kTerms) or cos(π j k/Degree), T_j at the k-th node.
  struct Transform {
    double node[kTerms];
    double cosine[kTerms][kTerms];
    Transform() {
      const double pi = std::acos(-1.0);
      for (int j = 0; j < kTerms; ++j) {
        for (int k = 0; k < kTerms; ++k) {
          cosine[j][k] = kNodes == ChebyshevNodes::zeros
                             ? std::cos(pi * j * (k + 0.5) / kTerms)
                             : std::cos(pi * ((j * k) % (2 * Degree)) / Degree);
        }
      }
      for (int k = 0; k < kTerms; ++k) node[k] = cosine[1][k];
    }
  };
  static const Transform& transform() {
    static const Transform table;
    return table;
  }
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_CHEBYSHEV_H
