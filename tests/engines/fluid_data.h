// The fluids' test data (tests/data/fluids): tab-separated files with a header
// line, read by column name, and the fluid tables by the names the files use.
#ifndef REFDLL_TESTS_ENGINES_FLUID_DATA_H
#define REFDLL_TESTS_ENGINES_FLUID_DATA_H

#include <map>
#include <string>
#include <vector>

#include "fluids/fluid_tables.h"

namespace engines_test {

using Row = std::map<std::string, std::string>;

// Every row of tests/data/fluids/<file>, lines starting with '#' left out; a
// missing file is a test failure and no rows.
std::vector<Row> read_rows(const std::string& file);

// The number in a column; NaN where the field is empty.
double number(const Row& row, const std::string& column);

// Every fluid table, and one by its name ("R1234ze(E)").
const std::vector<const refeng::FluidTable*>& all_fluids();
const refeng::FluidTable& fluid_named(const std::string& name);

// The tables' equation of state named by its BibTeX key, the default or an alternative.
const refeng::EquationOfStateTable& eos_with_key(const refeng::FluidTable& fluid,
                                                 const std::string& key);

}  // namespace engines_test

#endif  // REFDLL_TESTS_ENGINES_FLUID_DATA_H
