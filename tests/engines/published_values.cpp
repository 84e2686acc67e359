/*
 * Parses printed decimal text, sums included, and derives from its digits the tolerance a test
 * compares with.
 */
#include "published_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace engines_test {

double input_value(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  double sum = std::strtod(begin, &end);
  // For "-50+273.15" the first parse stops at '+', giving 223.15; a '+' with no number after it
  // leaves end == begin.
  while (end != begin && *end == '+') {
    begin = end + 1;
    sum += std::strtod(begin, &end);
  }
  if (end == begin || *end != '\0') {
    ADD_FAILURE() << "not a number: " << text;
    return NAN;
  }
  return sum;
}

PrintedValue printed_value(const std::string& text) {
  const double value = input_value(text);
  const size_t point = text.find('.');
  // Trailing zeros count: "3.46135580" has 8 decimals, so half a unit is 5e-9.
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  return {value, 0.5 * std::pow(10.0, -decimals) + 1e-12 * std::abs(value)};
}

}  // namespace engines_test
