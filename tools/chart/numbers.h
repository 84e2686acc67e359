// Numbers as the chart prints and spaces them: fixed decimals without a sign
// on a zero, round steps for grids and families of lines, and their multiples.
#ifndef REFDLL_TOOLS_CHART_NUMBERS_H
#define REFDLL_TOOLS_CHART_NUMBERS_H

#include <string>
#include <vector>

namespace cli {

// `value` with `decimals` decimals and no sign on a zero ("0.00", never
// "-0.00"): on the page with a minus sign (U+2212), in a table (`page`
// false) with a hyphen.
std::string fixed(double value, int decimals, bool page = true);

// A round step for about `count` divisions of `span`: 1, 2, 2.5 or 5 times a
// power of ten.
double round_step(double span, double count);

// The decimals that show every multiple of `step`.
int decimals_of(double step);

// The multiples of `step` from `from` to `to`, both included within round-off.
std::vector<double> multiples_of(double step, double from, double to);

}  // namespace cli

#endif  // REFDLL_TOOLS_CHART_NUMBERS_H
