/*
 * Turns tab-separated test files into rows keyed by the header's column names, and finds fluid
 * tables and their equations of state by name or key. Fields stay text until number() converts
 * them, so keys and values can share a row. A file or name that is not found records a test
 * failure and still returns a usable result, no rows or a substitute table, so the calling test
 * runs on.
 */
#include "fluid_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace engines_test {
namespace {

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  // getline yields nothing after a final tab: "a", tab, "b", tab gives two fields, and this adds
  // the empty third.
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

}  // namespace

std::vector<Row> read_rows(const std::string& file) {
  std::ifstream in(std::string(REFDLL_TEST_DATA) + "/" + file);
  std::vector<Row> rows;
  std::string line;
  // Lines that start with '#' say where the values come from.
  auto next_line = [&in, &line] {
    while (std::getline(in, line)) {
      // An empty line is passed on here, tested first so that line[0] is a real character; the row
      // loop skips it.
      if (line.empty() || line[0] != '#') return true;
    }
    return false;
  };
  if (!in || !next_line()) {
    ADD_FAILURE() << "cannot read " << file;
    return rows;
  }
  const std::vector<std::string> header = split(line);
  while (next_line()) {
    if (line.empty()) continue;
    const std::vector<std::string> fields = split(line);
    Row row;
    // A short row is padded with empty fields, which number() reads as NaN; fields beyond the
    // header are dropped.
    for (size_t i = 0; i < header.size(); ++i) row[header[i]] = i < fields.size() ? fields[i] : "";
    rows.push_back(row);
  }
  return rows;
}

double number(const Row& row, const std::string& column) {
  const auto field = row.find(column);
  if (field == row.end() || field->second.empty()) return std::numeric_limits<double>::quiet_NaN();
  return std::strtod(field->second.c_str(), nullptr);
}

const std::vector<const refeng::FluidTable*>& all_fluids() {
#define REFDLL_TEST_TABLE(identifier) &k##identifier,
  static const std::vector<const refeng::FluidTable*> fluids{
      REFDLL_FOR_EACH_FLUID_TABLE(REFDLL_TEST_TABLE)};
#undef REFDLL_TEST_TABLE
  return fluids;
}

const refeng::FluidTable& fluid_named(const std::string& name) {
  for (const refeng::FluidTable* fluid : all_fluids()) {
    if (name == fluid->name) return *fluid;
  }
  ADD_FAILURE() << "no table of " << name;
  return kR134a;
}

const refeng::EquationOfStateTable& eos_with_key(const refeng::FluidTable& fluid,
                                                 const std::string& key) {
  // The default is tried first, so it wins over an alternative with the same key.
  if (key == fluid.eos.bibtex_key) return fluid.eos;
  for (int i = 0; i < fluid.eos_alternative_count; ++i) {
    if (key == fluid.eos_alternatives[i].bibtex_key) return fluid.eos_alternatives[i];
  }
  ADD_FAILURE() << fluid.name << " has no equation of state " << key;
  return fluid.eos;
}

}  // namespace engines_test
