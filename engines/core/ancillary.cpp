/*
 * Evaluates explicit curves in T straight from table coefficients, with no iteration and no shared
 * state; a temperature no curve covers gives NaN, not an extrapolation.
 */
#include "engines/core/ancillary.h"

#include <cmath>
#include <limits>

namespace refeng {

double ancillary_value(const AncillaryTable& ancillary, double T) {
  const double theta = 1.0 - T / ancillary.T_reducing;
  // Negating the whole test also rejects a NaN T; a negative theta would make pow return NaN for
  // fractional exponents.
  if (!(T >= ancillary.T_min && T <= ancillary.T_max && theta >= 0.0)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  double sum = 0.0;
  for (int i = 0; i < ancillary.count; ++i) sum += ancillary.n[i] * std::pow(theta, ancillary.t[i]);
  if (ancillary.form == AncillaryForm::kLinear) return ancillary.reducing_value * (1.0 + sum);
  const double factor = ancillary.multiply_by_Tr_over_T ? ancillary.T_reducing / T : 1.0;
  return ancillary.reducing_value * std::exp(factor * sum);
}

double melting_pressure(const MeltingLineTable& line, double T) {
  for (int i = 0; i < line.part_count; ++i) {
    const MeltingLinePart& part = line.parts[i];
    // Where two parts share an end temperature, the earlier one in the table wins.
    if (!(T >= part.T_min && T <= part.T_max)) continue;
    const double ratio = T / part.T0;
    if (line.type == MeltingLineType::kSimon) {
      return part.p0 + part.a_Pa * (std::pow(ratio, part.c) - 1.0);
    }
    double sum = 0.0;
    for (int k = 0; k < part.count; ++k) {
      // At T = T0 the ratio is 1, so each kPolynomialInTr term is 0 and the result is p0.
      sum += part.a[k] * (line.type == MeltingLineType::kPolynomialInTr
                              ? std::pow(ratio, part.t[k]) - 1.0
                              : std::pow(ratio - 1.0, part.t[k]));
    }
    return part.p0 * (1.0 + sum);
  }
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace refeng
