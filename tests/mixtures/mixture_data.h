// What the mixture tests read: the fluid tables by name, and the published
// check values of the mixture model (tests/data/mixtures/check_published.tsv).
#ifndef REFDLL_TESTS_MIXTURES_MIXTURE_DATA_H
#define REFDLL_TESTS_MIXTURES_MIXTURE_DATA_H

#include <string>
#include <vector>

#include "fluids/fluid_table.h"

namespace mixture_test {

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

}  // namespace mixture_test

#endif  // REFDLL_TESTS_MIXTURES_MIXTURE_DATA_H
