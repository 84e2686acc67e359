/*
 * Supplies the mixture tests with reference data: the fluid tables looked up by name, and rows
 * read from two tab-separated files. Both readers skip blank and # lines, cut each line at tabs
 * and its list fields again at semicolons, and throw if the file does not open or a row is short.
 */
#include "mixtures/mixture_data.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fluids/fluid_tables.h"

namespace mixtures_test {
namespace {

// Keeps empty fields between separators but drops one after the last: "a;;b" gives three parts,
// "a;b;" two, empty text none.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// An empty field becomes NaN, so a missing value is not taken for zero.
double number(const std::string& text) {
  return text.empty() ? std::nan("") : std::strtod(text.c_str(), nullptr);
}

}  // namespace

const std::vector<const refeng::FluidTable*>& all_fluids() {
#define REFDLL_TEST_TABLE(identifier) &k##identifier,
  static const std::vector<const refeng::FluidTable*> tables = {
      REFDLL_FOR_EACH_FLUID_TABLE(REFDLL_TEST_TABLE)};
#undef REFDLL_TEST_TABLE
  return tables;
}

const refeng::FluidTable* fluid(const std::string& name) {
  for (const refeng::FluidTable* table : all_fluids()) {
    if (name == table->name) return table;
  }
  return nullptr;
}

std::vector<PublishedValue> published_values() {
  std::ifstream in(REFDLL_MIXTURE_TEST_DATA "/check_published.tsv");
  if (!in) throw std::runtime_error("no check_published.tsv");
  std::vector<PublishedValue> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The first line that is neither blank nor a comment is skipped as column names; fields are
    // then taken by position.
    if (header) {  // id mixture components mole_fractions quantity T_K rho ... (fixed order)
      header = false;
      continue;
    }
    const std::vector<std::string> f = split(line, '\t');
    // split drops an empty last field, so a row with nothing in its twelfth column throws here.
    if (f.size() < 12) throw std::runtime_error("short row: " + line);
    PublishedValue row;
    row.id = f[0];
    row.mixture = f[1];
    row.components = split(f[2], ';');
    for (const std::string& x : split(f[3], ';')) row.mole_fractions.push_back(number(x));
    row.quantity = f[4];
    row.T = number(f[5]);
    row.rho = number(f[6]);
    row.published = number(f[7]);
    row.unit = f[8];
    row.source = f[9];
    row.from_these_files = number(f[10]);
    row.rel_dev = number(f[11]);
    rows.push_back(row);
  }
  return rows;
}

std::vector<SaturationPoint> independent_saturation_points() {
  std::ifstream in(REFDLL_MIXTURE_TEST_DATA "/blend_saturation.tsv");
  if (!in) throw std::runtime_error("no blend_saturation.tsv");
  std::vector<SaturationPoint> points;
  std::string line;
  // Unlike the published values, this file has no header row: its first uncommented line is
  // already a point.
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = split(line, '\t');
    if (f.size() < 7) throw std::runtime_error("short row: " + line);
    SaturationPoint point;
    point.blend = f[0];
    point.bubble = f[1] == "bubble";
    point.T = number(f[2]);
    point.p = number(f[3]);
    point.rho_liquid = number(f[4]);
    point.rho_vapour = number(f[5]);
    for (const std::string& x : split(f[6], ';')) point.incipient.push_back(number(x));
    // A row ending after the incipient fractions, even with a trailing tab, has seven fields and
    // gets NaN.
    point.glide = f.size() > 7 ? number(f[7]) : std::nan("");
    points.push_back(point);
  }
  return points;
}

}  // namespace mixtures_test
