// A small dense linear system A·x = b by Gaussian elimination with partial
// pivoting: the Newton steps of the phase-equilibrium equations (at most a
// dozen unknowns).
#ifndef REFDLL_ENGINES_MIXTURE_LINEAR_SOLVE_H
#define REFDLL_ENGINES_MIXTURE_LINEAR_SOLVE_H

#include <cmath>
#include <utility>

namespace refeng {

// Solves the n×n system stored row by row in a[n][Capacity] (overwritten),
// with b replaced by the solution. False where the matrix is singular (a pivot
// is 0 or not a number).
template <int Capacity>
bool solve_linear(int n, double (&a)[Capacity][Capacity], double (&b)[Capacity]) {
  for (int column = 0; column < n; ++column) {
    int pivot = column;
    for (int row = column + 1; row < n; ++row) {
      if (std::fabs(a[row][column]) > std::fabs(a[pivot][column])) pivot = row;
    }
    if (!(std::fabs(a[pivot][column]) > 0.0)) return false;
    if (pivot != column) {
      for (int k = 0; k < n; ++k) std::swap(a[pivot][k], a[column][k]);
      std::swap(b[pivot], b[column]);
    }
    for (int row = column + 1; row < n; ++row) {
      const double factor = a[row][column] / a[column][column];
      if (factor == 0.0) continue;
      for (int k = column; k < n; ++k) a[row][k] -= factor * a[column][k];
      b[row] -= factor * b[column];
    }
  }
  for (int row = n - 1; row >= 0; --row) {
    double sum = b[row];
    for (int k = row + 1; k < n; ++k) sum -= a[row][k] * b[k];
    b[row] = sum / a[row][row];
    if (!std::isfinite(b[row])) return false;
  }
  return true;
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_LINEAR_SOLVE_H
