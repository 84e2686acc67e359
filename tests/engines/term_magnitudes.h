// How far the rounding of an equation of state reaches: its residual part
// with every coefficient made positive. Since every other factor of a term is
// positive, that part's αʳ + δαʳ_δ is the sum of the magnitudes of the terms
// of the sums that p and the Gibbs energy are.
#ifndef REFDLL_TESTS_ENGINES_TERM_MAGNITUDES_H
#define REFDLL_TESTS_ENGINES_TERM_MAGNITUDES_H

#include <cmath>
#include <vector>

#include "fluids/fluid_table.h"

namespace engines_test {

// The equation with every residual coefficient made positive.
struct TermMagnitudes {
  refeng::EquationOfStateTable eos;
  std::vector<refeng::ResidualTermBlock> blocks;
  std::vector<std::vector<double>> coefficients;
  explicit TermMagnitudes(const refeng::EquationOfStateTable& table) : eos(table) {
    blocks.assign(table.residual, table.residual + table.residual_count);
    coefficients.reserve(blocks.size());
    for (refeng::ResidualTermBlock& block : blocks) {
      coefficients.emplace_back(block.n, block.n + block.count);
      for (double& n : coefficients.back()) n = std::fabs(n);
      block.n = coefficients.back().data();
    }
    eos.residual = blocks.data();
  }
};

}  // namespace engines_test

#endif  // REFDLL_TESTS_ENGINES_TERM_MAGNITUDES_H
