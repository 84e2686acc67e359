/*
 * Formats numbers for the page and for tables, and works out round steps, the decimals they need
 * and their multiples.
 */
#include "tools/chart/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cli {

std::string fixed(double value, int decimals, bool page) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (text[0] != '-') return text;
  // -0.004 at two decimals prints as "-0.00", which reads back as zero and so loses its sign.
  if (std::strtod(text, nullptr) == 0.0) return text + 1;
  return page ? "\u2212" + std::string(text + 1) : std::string(text);
}

double round_step(double span, double count) {
  const double rough = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  // A span of 100 in 12 parts gives a rough step of 8.33; no factor reaches it, so the step is 10.
  for (double factor : {1.0, 2.0, 2.5, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10.0 * power;
}

int decimals_of(double step) {
  int decimals = 0;
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                   std::round(step * std::pow(10.0, decimals))) > 1e-9) {
    ++decimals;
  }
  return decimals;
}

std::vector<double> multiples_of(double step, double from, double to) {
  std::vector<double> values;
  // Each value is k times the step rather than a running sum, so round-off does not build up.
  for (double k = std::ceil(from / step - 1e-9); k * step <= to + 1e-9 * std::fabs(to); k += 1.0) {
    values.push_back(k * step);
  }
  return values;
}

}  // namespace cli
