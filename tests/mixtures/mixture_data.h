// What the mixture tests read: the fluid tables by name, the published check
// values of the mixture model (tests/data/mixtures/check_published.tsv) and the
// blends' saturation points of an independent evaluation
// (tests/data/mixtures/blend_saturation.tsv).
#ifndef REFDLL_TESTS_MIXTURES_MIXTURE_DATA_H
#define REFDLL_TESTS_MIXTURES_MIXTURE_DATA_H

#include <string>
#include <vector>

#include "fluids/fluid_table.h"

namespace mixtures_test {

// The fluid table of a component ("R1234ze(E)"); null if there is none.
const refeng::FluidTable* fluid(const std::string& name);
// Every fluid table.
const std::vector<const refeng::FluidTable*>& all_fluids();

// One row of the published check values.
struct PublishedValue {
  std::string id, mixture, quantity, unit, source;
  std::vector<std::string> components;
  std::vector<double> mole_fractions;
  double T, rho, published, from_these_files, rel_dev;
};
std::vector<PublishedValue> published_values();

// A blend's bubble or dew point at T from the 30-digit evaluation of the model
// (tests/mixtures/independent_values.py): p [Pa], the densities [mol/m³], the
// incipient phase's mole fractions, and at a bubble point the glide at its
// pressure (the dew point's T less T) [K], NaN at a dew point.
struct SaturationPoint {
  std::string blend;
  bool bubble;
  double T, p, rho_liquid, rho_vapour;
  std::vector<double> incipient;
  double glide;
};
std::vector<SaturationPoint> independent_saturation_points();

}  // namespace mixtures_test

#endif  // REFDLL_TESTS_MIXTURES_MIXTURE_DATA_H
