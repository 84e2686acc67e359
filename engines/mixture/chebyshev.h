// Piecewise Chebyshev expansions of several functions of one variable on a
// common set of intervals: built from samples at the Chebyshev points of each
// interval, with intervals halved until the trailing coefficients of every
// function fall below its tolerance; evaluated by Clenshaw's recurrence.
#ifndef REFDLL_ENGINES_MIXTURE_CHEBYSHEV_H
#define REFDLL_ENGINES_MIXTURE_CHEBYSHEV_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace refeng {

class ChebyshevSet {
 public:
  static constexpr int kDegree = 16;
  static constexpr int kNodes = kDegree + 1;

  ChebyshevSet() = default;

  // Expands `functions` functions on [a, b]. sample(t, values) sets the
  // values at t and returns false where it cannot; tolerance[j] bounds the
  // trailing coefficients of function j. An interval narrower than
  // min_width is kept as it is. False where a sample fails.
  template <class Sample>
  bool build(double a, double b, int functions, const double* tolerance, double min_width,
             Sample&& sample);

  bool empty() const { return intervals_.empty(); }
  // The range, NaN where the set is empty.
  double lower() const { return empty() ? std::nan("") : intervals_.front().a; }
  double upper() const { return empty() ? std::nan("") : intervals_.back().b; }
  bool contains(double t) const { return !empty() && t >= lower() && t <= upper(); }
  int functions() const { return functions_; }
  int intervals() const { return static_cast<int>(intervals_.size()); }

  // Function j at t, and optionally its derivative; NaN outside [lower, upper].
  double value(double t, int j, double* derivative = nullptr) const;
  // Every function at t; false outside.
  bool values(double t, double* out) const;

 private:
  struct Interval {
    double a, b;
    std::vector<double> coefficients;  // kNodes per function
  };
  const Interval* find(double t) const;
  static double clenshaw(const double* c, double u, double* derivative);

  std::vector<Interval> intervals_;
  int functions_ = 0;
};

// ---------------------------------------------------------------- implementation

template <class Sample>
bool ChebyshevSet::build(double a, double b, int functions, const double* tolerance,
                         double min_width, Sample&& sample) {
  intervals_.clear();
  functions_ = functions;
  constexpr double kPi = 3.14159265358979323846;
  std::vector<double> values(static_cast<size_t>(kNodes) * functions);
  // Depth-first from the left, so that the intervals come out in order and
  // each sample can start from the last one.
  std::vector<std::pair<double, double>> pending{{a, b}};
  while (!pending.empty()) {
    const auto [lo, hi] = pending.back();
    pending.pop_back();
    // Samples at the Chebyshev points of the first kind, from lo up.
    for (int k = 0; k < kNodes; ++k) {
      const double u = -std::cos(kPi * (k + 0.5) / kNodes);
      if (!sample(0.5 * (lo + hi) + 0.5 * (hi - lo) * u, &values[k * functions])) return false;
    }
    Interval interval{lo, hi, std::vector<double>(static_cast<size_t>(kNodes) * functions)};
    bool converged = true;
    for (int j = 0; j < functions; ++j) {
      double* c = &interval.coefficients[j * kNodes];
      for (int m = 0; m < kNodes; ++m) {
        double sum = 0.0;
        for (int k = 0; k < kNodes; ++k) {
          // The node of index k lies at −cos(π(k+½)/n) = cos(π(n−k−½)/n).
          sum += values[k * functions + j] * std::cos(kPi * m * (kNodes - k - 0.5) / kNodes);
        }
        c[m] = (m == 0 ? 1.0 : 2.0) * sum / kNodes;
      }
      const double tail = std::max(std::fabs(c[kDegree]), std::fabs(c[kDegree - 1]));
      converged &= tail <= tolerance[j];
    }
    if (converged || hi - lo <= min_width) {
      intervals_.push_back(std::move(interval));
    } else {
      const double middle = 0.5 * (lo + hi);
      pending.push_back({middle, hi});
      pending.push_back({lo, middle});
    }
  }
  return true;
}

inline const ChebyshevSet::Interval* ChebyshevSet::find(double t) const {
  if (!contains(t)) return nullptr;
  auto after = std::upper_bound(intervals_.begin(), intervals_.end(), t,
                                [](double v, const Interval& i) { return v < i.b; });
  return after == intervals_.end() ? &intervals_.back() : &*after;
}

inline double ChebyshevSet::clenshaw(const double* c, double u, double* derivative) {
  // b_k = c_k + 2u b_{k+1} − b_{k+2}; f = c_0 + u b_1 − b_2, and the same
  // recurrence on the derivative terms for f'.
  double b1 = 0.0, b2 = 0.0, d1 = 0.0, d2 = 0.0;
  for (int k = kDegree; k >= 1; --k) {
    const double b0 = c[k] + 2.0 * u * b1 - b2;
    const double d0 = 2.0 * b1 + 2.0 * u * d1 - d2;
    b2 = b1;
    b1 = b0;
    d2 = d1;
    d1 = d0;
  }
  if (derivative != nullptr) *derivative = b1 + u * d1 - d2;
  return c[0] + u * b1 - b2;
}

inline double ChebyshevSet::value(double t, int j, double* derivative) const {
  const Interval* i = find(t);
  if (i == nullptr) {
    if (derivative != nullptr) *derivative = std::nan("");
    return std::nan("");
  }
  const double half = 0.5 * (i->b - i->a), u = (t - 0.5 * (i->a + i->b)) / half;
  const double f = clenshaw(&i->coefficients[j * kNodes], u, derivative);
  if (derivative != nullptr) *derivative /= half;
  return f;
}

inline bool ChebyshevSet::values(double t, double* out) const {
  const Interval* i = find(t);
  if (i == nullptr) return false;
  const double u = (t - 0.5 * (i->a + i->b)) / (0.5 * (i->b - i->a));
  for (int j = 0; j < functions_; ++j) out[j] = clenshaw(&i->coefficients[j * kNodes], u, nullptr);
  return true;
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_CHEBYSHEV_H
