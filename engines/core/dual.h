// Forward-mode derivatives: a number that carries its partial derivatives with
// respect to N chosen variables. Property formulas written once for a generic
// number type give values with `double` and exact derivatives with `Dual<N>`.
#ifndef REFDLL_ENGINES_CORE_DUAL_H
#define REFDLL_ENGINES_CORE_DUAL_H

#include <cmath>
#include <limits>
#include <type_traits>

namespace refeng {

template <int N>
struct Dual {
  double v = 0.0;
  double d[N] = {};

  Dual() = default;
  Dual(double value) : v(value) {}  // NOLINT: a constant has no derivatives
  // Not a number, with derivatives that are not numbers either.
  static Dual undefined() {
    Dual x(std::numeric_limits<double>::quiet_NaN());
    for (double& slope : x.d) slope = x.v;
    return x;
  }
  static Dual variable(double value, int index) {
    Dual x(value);
    x.d[index] = 1.0;
    return x;
  }
};

template <int N>
Dual<N> operator+(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r(a.v + b.v);
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] + b.d[i];
  return r;
}
template <int N>
Dual<N> operator-(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r(a.v - b.v);
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] - b.d[i];
  return r;
}
template <int N>
Dual<N> operator-(const Dual<N>& a) {
  Dual<N> r(-a.v);
  for (int i = 0; i < N; ++i) r.d[i] = -a.d[i];
  return r;
}
template <int N>
Dual<N> operator*(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r(a.v * b.v);
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] * b.v + a.v * b.d[i];
  return r;
}
template <int N>
Dual<N> operator/(const Dual<N>& a, const Dual<N>& b) {
  // The value as the double division gives it; the derivatives by products.
  const double inverse = 1.0 / b.v;
  Dual<N> r(a.v / b.v);
  for (int i = 0; i < N; ++i) r.d[i] = (a.d[i] - r.v * b.d[i]) * inverse;
  return r;
}
template <int N>
Dual<N> operator+(const Dual<N>& a, double b) {
  return a + Dual<N>(b);
}
template <int N>
Dual<N> operator+(double a, const Dual<N>& b) {
  return Dual<N>(a) + b;
}
template <int N>
Dual<N> operator-(const Dual<N>& a, double b) {
  return a - Dual<N>(b);
}
template <int N>
Dual<N> operator-(double a, const Dual<N>& b) {
  return Dual<N>(a) - b;
}
template <int N>
Dual<N> operator*(const Dual<N>& a, double b) {
  return a * Dual<N>(b);
}
template <int N>
Dual<N> operator*(double a, const Dual<N>& b) {
  return Dual<N>(a) * b;
}
template <int N>
Dual<N> operator/(const Dual<N>& a, double b) {
  const double inverse = 1.0 / b;
  Dual<N> r(a.v / b);
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] * inverse;
  return r;
}
template <int N>
Dual<N> operator/(double a, const Dual<N>& b) {
  const double inverse = 1.0 / b.v;
  Dual<N> r(a / b.v);
  for (int i = 0; i < N; ++i) r.d[i] = -r.v * b.d[i] * inverse;
  return r;
}

// f(a) with f(a.v) = value and f'(a.v) = slope.
template <int N>
Dual<N> chain(const Dual<N>& a, double value, double slope) {
  Dual<N> r(value);
  for (int i = 0; i < N; ++i) r.d[i] = slope * a.d[i];
  return r;
}
template <int N>
Dual<N> sqrt(const Dual<N>& a) {
  const double root = std::sqrt(a.v);
  return chain(a, root, 0.5 / root);
}
template <int N>
Dual<N> exp(const Dual<N>& a) {
  const double e = std::exp(a.v);
  return chain(a, e, e);
}
template <int N>
Dual<N> log(const Dual<N>& a) {
  return chain(a, std::log(a.v), 1.0 / a.v);
}
template <int N>
Dual<N> atan(const Dual<N>& a) {
  return chain(a, std::atan(a.v), 1.0 / (1.0 + a.v * a.v));
}
template <int N>
Dual<N> pow(const Dual<N>& a, double exponent) {
  const double power = std::pow(a.v, exponent);
  return chain(a, power, exponent * power / a.v);
}

// Not a number, as a double or as a Dual whose derivatives are not numbers either.
template <class Num>
Num not_a_number() {
  if constexpr (std::is_same_v<Num, double>) {
    return std::numeric_limits<double>::quiet_NaN();
  } else {
    return Num::undefined();
  }
}

inline double value_of(double a) { return a; }
template <int N>
double value_of(const Dual<N>& a) {
  return a.v;
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_DUAL_H
