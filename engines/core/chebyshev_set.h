// Piecewise Chebyshev expansions of several functions of one variable on a
// common set of intervals: each interval's series (engines/core/chebyshev.h)
// fitted to samples at its Chebyshev nodes, and intervals halved until the
// trailing coefficients of every function fall below its tolerance.
#ifndef REFDLL_ENGINES_CORE_CHEBYSHEV_SET_H
#define REFDLL_ENGINES_CORE_CHEBYSHEV_SET_H

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engines/core/chebyshev.h"

namespace refeng {

class ChebyshevSet {
 public:
  static constexpr int kDegree = 16;
  using Series = Chebyshev<kDegree>;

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
  int intervals() const { return static_cast<int>(intervals_.size()); }

  // Function j at t; NaN outside [lower, upper].
  double value(double t, int j) const;
  // Every function at t; false outside.
  bool values(double t, double* out) const;

 private:
  struct Coefficients {
    double c[Series::kTerms];
  };
  struct Interval {
    double a, b;
    std::vector<Coefficients> coefficients;  // per function
    double at(double t) const { return (2.0 * t - a - b) / (b - a); }
  };
  const Interval* find(double t) const;

  std::vector<Interval> intervals_;
};

// ---------------------------------------------------------------- implementation

template <class Sample>
bool ChebyshevSet::build(double a, double b, int functions, const double* tolerance,
                         double min_width, Sample&& sample) {
  intervals_.clear();
  std::vector<double> sampled(static_cast<size_t>(Series::kTerms) * functions);
  // Depth-first from the left, so that the intervals come out in order and
  // the samples run along the curve.
  std::vector<std::pair<double, double>> pending{{a, b}};
  while (!pending.empty()) {
    const auto [lo, hi] = pending.back();
    pending.pop_back();
    // The nodes fall from near 1 to near −1: sample them from lo up.
    for (int k = Series::kTerms - 1; k >= 0; --k) {
      const double t = 0.5 * (lo + hi) + 0.5 * (hi - lo) * Series::node(k);
      if (!sample(t, &sampled[k * functions])) return false;
    }
    Interval interval{lo, hi, std::vector<Coefficients>(functions)};
    bool converged = true;
    for (int j = 0; j < functions; ++j) {
      double values[Series::kTerms];
      for (int k = 0; k < Series::kTerms; ++k) values[k] = sampled[k * functions + j];
      double(&c)[Series::kTerms] = interval.coefficients[j].c;
      Series::fit(values, c);
      converged &= std::max(std::fabs(c[kDegree]), std::fabs(c[kDegree - 1])) <= tolerance[j];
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

inline double ChebyshevSet::value(double t, int j) const {
  const Interval* i = find(t);
  if (i == nullptr) return std::nan("");
  return Series::evaluate(i->coefficients[j].c, i->at(t));
}

inline bool ChebyshevSet::values(double t, double* out) const {
  const Interval* i = find(t);
  if (i == nullptr) return false;
  // The basis T_k(x) once, then one dot product per function.
  const double x = i->at(t);
  double basis[Series::kTerms];
  basis[0] = 1.0;
  basis[1] = x;
  for (int k = 2; k < Series::kTerms; ++k) basis[k] = 2.0 * x * basis[k - 1] - basis[k - 2];
  for (size_t j = 0; j < i->coefficients.size(); ++j) {
    double sum = 0.0;
    for (int k = 0; k < Series::kTerms; ++k) sum += i->coefficients[j].c[k] * basis[k];
    out[j] = sum;
  }
  return true;
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_CHEBYSHEV_SET_H
