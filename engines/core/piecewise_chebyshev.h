// Piecewise Chebyshev expansions of several functions of one variable on a
// common set of pieces: each piece's series (engines/core/chebyshev.h), pieces
// halved until a piece's fit is kept, the piece of a point found by halving
// the list of boundaries, values with their slopes, and the inverse of one
// monotone function.
#ifndef REFDLL_ENGINES_CORE_PIECEWISE_CHEBYSHEV_H
#define REFDLL_ENGINES_CORE_PIECEWISE_CHEBYSHEV_H

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engines/core/chebyshev.h"

namespace refeng {

template <int Degree, ChebyshevNodes kNodes = ChebyshevNodes::zeros>
class PiecewiseChebyshev {
 public:
  using Series = Chebyshev<Degree, kNodes>;
  static constexpr int kTerms = Series::kTerms;
  static constexpr int kMaxFunctions = 16;

  // What a piece's fit asks of the build.
  enum class Fit { keep, halve, fail };

  // Expands `functions` functions on [a, b]: fit(lo, hi, coefficients) sets
  // the functions' coefficients on [lo, hi] (kTerms each, one function after
  // another) and says whether the piece is kept, halved, or the build fails.
  // Also fails beyond `max_pieces` pieces; the set is then empty.
  template <class FitPiece>
  bool build(double a, double b, int functions, FitPiece&& fit, int max_pieces = 1 << 14);

  // Expands from samples: sample(t, values) sets the values at t and returns
  // false where it cannot; a piece is kept where the two trailing
  // coefficients of every function j are within tolerance[j], or where it is
  // no wider than min_width. False where a sample fails.
  template <class Sample>
  bool build_sampled(double a, double b, int functions, const double* tolerance, double min_width,
                     Sample&& sample);

  bool empty() const { return pieces_.empty(); }
  // The range, NaN where the set is empty.
  double lower() const { return empty() ? std::nan("") : boundaries_.front(); }
  double upper() const { return empty() ? std::nan("") : boundaries_.back(); }
  bool contains(double t) const { return !empty() && t >= lower() && t <= upper(); }
  int pieces() const { return static_cast<int>(pieces_.size()); }

  // Function j at t; NaN outside [lower, upper].
  double value(double t, int j) const;
  // Every function at t, and with `slopes` their derivatives d/dt; false outside.
  bool values(double t, double* out, double* slopes = nullptr) const;

  // Prepares the inverse of function j, which must be monotone on the range:
  // per piece, the piece's variable as a series in that function's value.
  void prepare_inverse(int j);
  // t in the range where the inverted function equals y (clamped to its
  // range), and every function's value there.
  void invert(double y, double& t, double* out) const;
  // The inverted function at the lower and upper end of the range.
  double inverse_at_lower() const { return inverse_ends_.front(); }
  double inverse_at_upper() const { return inverse_ends_.back(); }

 private:
  struct Piece {
    double center, half_width, inverse_half_width;  // t = center + half_width·x
  };
  // x on a piece where the inverted function equals y: Newton from x within [−1, 1].
  double solve_on_piece(size_t i, double y, double x) const;
  size_t piece_of(double t) const;
  const double* coefficients(size_t i) const { return &coefficients_[i * functions_ * kTerms]; }
  double x_of(size_t i, double t) const {
    return (2.0 * t - boundaries_[i] - boundaries_[i + 1]) / (boundaries_[i + 1] - boundaries_[i]);
  }

  int functions_ = 0;
  std::vector<Piece> pieces_;
  std::vector<double> boundaries_;    // pieces + 1, rising
  std::vector<double> coefficients_;  // per piece, per function, kTerms
  // The inverse: its function, its values at the boundaries, and per piece
  // x as a series in u, y = y_center + y_half_width·u.
  int inverted_ = -1;
  std::vector<double> inverse_ends_;
  struct InversePiece {
    double y_center, y_half_width;
    double x_of_y[kTerms];
  };
  std::vector<InversePiece> inverse_;
};

// ---------------------------------------------------------------- implementation

template <int Degree, ChebyshevNodes kNodes>
template <class FitPiece>
bool PiecewiseChebyshev<Degree, kNodes>::build(double a, double b, int functions, FitPiece&& fit,
                                               int max_pieces) {
  pieces_.clear();
  boundaries_.clear();
  coefficients_.clear();
  inverse_.clear();
  inverse_ends_.clear();
  inverted_ = -1;
  functions_ = functions;
  if (functions < 1 || functions > kMaxFunctions || !(a < b)) return false;
  std::vector<double> c(static_cast<size_t>(functions) * kTerms);
  // Depth-first from the left, so that the pieces come out in order.
  std::vector<std::pair<double, double>> pending{{a, b}};
  while (!pending.empty()) {
    const auto [lo, hi] = pending.back();
    pending.pop_back();
    std::fill(c.begin(), c.end(), 0.0);
    const Fit outcome = fit(lo, hi, c.data());
    const bool too_many = static_cast<int>(pieces_.size() + pending.size()) > max_pieces;
    if (outcome == Fit::fail || (outcome == Fit::halve && too_many)) {
      pieces_.clear();
      boundaries_.clear();
      coefficients_.clear();
      return false;
    }
    if (outcome == Fit::keep) {
      const double half = 0.5 * (hi - lo);
      pieces_.push_back({0.5 * (lo + hi), half, 1.0 / half});
      boundaries_.push_back(lo);
      coefficients_.insert(coefficients_.end(), c.begin(), c.end());
    } else {
      const double middle = 0.5 * (lo + hi);
      pending.push_back({middle, hi});
      pending.push_back({lo, middle});
    }
  }
  boundaries_.push_back(b);
  return true;
}

template <int Degree, ChebyshevNodes kNodes>
template <class Sample>
bool PiecewiseChebyshev<Degree, kNodes>::build_sampled(double a, double b, int functions,
                                                       const double* tolerance, double min_width,
                                                       Sample&& sample) {
  std::vector<double> sampled(static_cast<size_t>(kTerms) * functions);
  auto fit = [&](double lo, double hi, double* c) {
    // The nodes fall from near 1 to near −1: sample them from lo up.
    for (int k = kTerms - 1; k >= 0; --k) {
      const double t = 0.5 * (lo + hi) + 0.5 * (hi - lo) * Series::node(k);
      if (!sample(t, &sampled[k * functions])) return Fit::fail;
    }
    bool converged = true;
    for (int j = 0; j < functions; ++j) {
      double values[kTerms];
      for (int k = 0; k < kTerms; ++k) values[k] = sampled[k * functions + j];
      double* cj = c + j * kTerms;
      Series::fit(values, cj);
      converged &= std::max(std::fabs(cj[Degree]), std::fabs(cj[Degree - 1])) <= tolerance[j];
    }
    return converged || hi - lo <= min_width ? Fit::keep : Fit::halve;
  };
  return build(a, b, functions, fit);
}

// The last boundary at or below t, by halving without branches.
template <int Degree, ChebyshevNodes kNodes>
size_t PiecewiseChebyshev<Degree, kNodes>::piece_of(double t) const {
  const double* boundary = boundaries_.data();
  size_t low = 0, length = pieces_.size();
  while (length > 1) {
    const size_t half = length / 2;
    low = boundary[low + half] <= t ? low + half : low;
    length -= half;
  }
  return low;
}

template <int Degree, ChebyshevNodes kNodes>
double PiecewiseChebyshev<Degree, kNodes>::value(double t, int j) const {
  if (!contains(t)) return std::nan("");
  const size_t i = piece_of(t);
  return Series::evaluate(coefficients(i) + j * kTerms, x_of(i, t));
}

template <int Degree, ChebyshevNodes kNodes>
bool PiecewiseChebyshev<Degree, kNodes>::values(double t, double* out, double* slopes) const {
  if (!contains(t)) return false;
  const size_t i = piece_of(t);
  Series::evaluate(coefficients(i), functions_, x_of(i, t), out, slopes);
  if (slopes == nullptr) return true;
  for (int j = 0; j < functions_; ++j) slopes[j] *= pieces_[i].inverse_half_width;
  return true;
}

template <int Degree, ChebyshevNodes kNodes>
double PiecewiseChebyshev<Degree, kNodes>::solve_on_piece(size_t i, double y, double x) const {
  const double* c = coefficients(i) + inverted_ * kTerms;
  for (int iteration = 0; iteration < 40; ++iteration) {
    double slope;
    const double value = Series::evaluate(c, x, &slope);
    if (slope == 0.0) break;  // where the function is flat
    const double step = (value - y) / slope;
    x = std::clamp(x - step, -1.0, 1.0);
    if (!(std::abs(step) > 1e-16)) break;
  }
  return x;
}

template <int Degree, ChebyshevNodes kNodes>
void PiecewiseChebyshev<Degree, kNodes>::prepare_inverse(int j) {
  inverted_ = j;
  inverse_.assign(pieces_.size(), InversePiece{});
  inverse_ends_.clear();
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const double* c = coefficients(i) + j * kTerms;
    inverse_ends_.push_back(Series::evaluate(c, -1.0));
    InversePiece& inverse = inverse_[i];
    const double at_upper = Series::evaluate(c, 1.0);
    inverse.y_center = 0.5 * (at_upper + inverse_ends_.back());
    inverse.y_half_width = 0.5 * (at_upper - inverse_ends_.back());
    double x[kTerms];
    for (int k = 0; k < kTerms; ++k) {
      const double u = Series::node(k);
      x[k] = solve_on_piece(i, inverse.y_center + inverse.y_half_width * u, u);
    }
    Series::fit(x, inverse.x_of_y);
  }
  if (!pieces_.empty()) {
    inverse_ends_.push_back(Series::evaluate(coefficients(pieces_.size() - 1) + j * kTerms, 1.0));
  }
}

// The piece whose ends bracket y, x from its inverse series, then one Newton
// step on the function's series, which the other functions follow along
// their slopes; where that step is not small (a piece where the inverse is
// not smooth, as at a square root), Newton's method on the piece.
template <int Degree, ChebyshevNodes kNodes>
void PiecewiseChebyshev<Degree, kNodes>::invert(double y, double& t, double* out) const {
  const double* end = inverse_ends_.data();
  const bool rising = inverse_ends_.back() > inverse_ends_.front();
  size_t i = 0, length = pieces_.size();
  while (length > 1) {
    const size_t half = length / 2;
    i = (rising ? end[i + half] <= y : end[i + half] >= y) ? i + half : i;
    length -= half;
  }
  const InversePiece& inverse = inverse_[i];
  const double u = std::clamp((y - inverse.y_center) / inverse.y_half_width, -1.0, 1.0);
  double x = std::clamp(Series::evaluate(inverse.x_of_y, u), -1.0, 1.0);
  double slopes[kMaxFunctions];
  Series::evaluate(coefficients(i), functions_, x, out, slopes);
  const double step = slopes[inverted_] != 0.0 ? (y - out[inverted_]) / slopes[inverted_] : 1.0;
  if (std::abs(step) < 1e-8 && std::abs(x + step) <= 1.0) {
    x += step;
    for (int j = 0; j < functions_; ++j) out[j] += slopes[j] * step;
  } else {
    x = solve_on_piece(i, y, x);
    Series::evaluate(coefficients(i), functions_, x, out, nullptr);
  }
  t = pieces_[i].center + pieces_[i].half_width * x;
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_PIECEWISE_CHEBYSHEV_H
