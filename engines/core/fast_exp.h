// exp(x) for the kernel's hot path: inline, within about one unit in the last
// place, with std::exp for |x| ≥ 700 and NaN. x = (64m + j)·ln2/64 + r with
// |r| ≤ ln2/128, exp(x) = 2^m · 2^(j/64) · exp(r), exp(r) by its Taylor series to
// r⁶ (the remainder is below 4e-17 relative).
#ifndef REFDLL_ENGINES_CORE_FAST_EXP_H
#define REFDLL_ENGINES_CORE_FAST_EXP_H

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace refeng {
namespace kernel {

// 2^(j/64) rounded to double, from a long-double series at compile time.
constexpr std::array<double, 64> exp2_table() {
  std::array<double, 64> table{};
  constexpr long double kLn2 = 0.693147180559945309417232121458176568L;
  for (int j = 0; j < 64; ++j) {
    const long double y = j * kLn2 / 64.0L;
    long double term = 1.0L, sum = 1.0L;
    for (int n = 1; n < 40; ++n) {
      term *= y / n;
      sum += term;
    }
    table[j] = static_cast<double>(sum);
  }
  return table;
}

inline constexpr std::array<double, 64> kExp2Table = exp2_table();

}  // namespace kernel

inline double fast_exp(double x) {
  if (!(std::abs(x) < 700.0)) return std::exp(x);
  constexpr double kSixtyFourOverLn2 = 92.332482616893656768;
  // ln2/64 in two parts; the first has 32 significant bits, so k times it is exact.
  constexpr double kLn2High = 6.93147180369123816490e-01 / 64.0;
  constexpr double kLn2Low = 1.90821492927058770002e-10 / 64.0;
  // k = x·64/ln2 rounded to an integer: adding 1.5·2^52 leaves no fraction bits.
  constexpr double kRound = 0x1.8p52;
  const double k = (x * kSixtyFourOverLn2 + kRound) - kRound;
  const double r = (x - k * kLn2High) - k * kLn2Low;
  const auto n = static_cast<std::int64_t>(k);
  const int j = static_cast<int>(n & 63);
  const std::int64_t m = (n - j) / 64;
  const double p =
      r +
      r * r * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0 + r * (1.0 / 720.0)))));
  const double t = kernel::kExp2Table[j];
  const std::uint64_t bits = static_cast<std::uint64_t>(m + 1023) << 52;
  double scale;
  std::memcpy(&scale, &bits, sizeof scale);
  return (t + t * p) * scale;
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_FAST_EXP_H
