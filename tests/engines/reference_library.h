// The reference refrigerant libraries as the tests reach them: by file, with
// the engine from their factory, and the check states of their fluids. The
// tests run in the folder of the libraries.
#ifndef REFDLL_TESTS_ENGINES_REFERENCE_LIBRARY_H
#define REFDLL_TESTS_ENGINES_REFERENCE_LIBRARY_H

#include <string>
#include <vector>

#include "engine/refrigerant.h"

namespace engines_test {

// A reference library by its refrigerant name ("R134a"), loaded once.
struct Library {
  Refrigerant* engine = nullptr;
  RecordFieldNamesFunction field_names = nullptr;
};
const Library& library(const std::string& name);

// One row of a fluid's check file (mass units; saturation rows also have the
// vapour's rhoV, hV, sV).
struct CheckState {
  bool saturation = false;
  double T, rho, p, h, s, cv, cp, w, rhoV = 0, hV = 0, sV = 0;
};
std::vector<CheckState> check_states(const std::string& fluid);

// The fluids with reference libraries, by the name of their library.
const std::vector<std::string>& fluids();

}  // namespace engines_test

#endif  // REFDLL_TESTS_ENGINES_REFERENCE_LIBRARY_H
