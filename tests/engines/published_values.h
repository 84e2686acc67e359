// Reading the printed values of tests/data/fluids/test-values.tsv.
#ifndef REFDLL_TESTS_ENGINES_PUBLISHED_VALUES_H
#define REFDLL_TESTS_ENGINES_PUBLISHED_VALUES_H

#include <string>

namespace engines_test {

// An input as printed: a number ("253.15", "5e6") or a sum ("-50+273.15").
double input_value(const std::string& text);

// A printed value and how far a value may lie from it and still print the same:
// half a unit of its last digit, plus 1e-12 of it for the difference between
// this library's arithmetic and the paper's.
struct PrintedValue {
  double value, tolerance;
};
PrintedValue printed_value(const std::string& text);

}  // namespace engines_test

#endif  // REFDLL_TESTS_ENGINES_PUBLISHED_VALUES_H
