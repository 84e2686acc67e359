/*
 * Builds a table of the library's exports from the host API's queries and serves lookups, spelling
 * suggestions and calls from it. exports() fills the table on first use and keeps it for the rest
 * of the process, so pointers from find_export stay valid. call hands an entry's id back to the
 * host API, and has_state judges the resulting Outcome together with the output buffer.
 */
#include "tools/catalog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "api/refdll_host.h"

namespace cli {
namespace {

Result result_of(int shape) {
  switch (shape) {
    case REFDLL_SHAPE_COUNT: return Result::Count;
    case REFDLL_SHAPE_TEXT: return Result::Text;
    case REFDLL_SHAPE_RECORD: return Result::Bundle;
    default: return Result::Number;
  }
}

std::vector<Export> read_exports() {
  std::vector<Export> all;
  for (int id = 0; id < refdll_export_count(); ++id) {
    Export entry{};
    entry.id = id;
    entry.name = refdll_export_name(id);
    entry.slot = refdll_export_slot(id);
    entry.linkage = refdll_export_linkage(id);
    entry.result = result_of(refdll_export_shape(id));
    entry.has_status = refdll_export_has_status(id) == 1;
    // Bundles that report a status are left out here; only exports that return a number qualify.
    entry.host_status = entry.has_status && entry.result == Result::Number;
    for (int input = 0; input < refdll_export_input_count(id); ++input) {
      entry.inputs.push_back(refdll_export_input_name(id, input));
    }
    entry.record = refdll_export_record(id);
    // Exports without a record have a null name, so the size is looked up only when there is one.
    entry.record_doubles = entry.record != nullptr ? refdll_record_doubles(entry.record) : 0;
    entry.copied = refdll_export_outputs(id);
    entry.meaning = refdll_export_meaning(id);
    entry.unit = refdll_export_unit(id);
    all.push_back(entry);
  }
  return all;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool Outcome::threw() const { return status == REFDLL_STATUS_EXCEPTION; }

std::string Outcome::thrown() const {
  // The host API's message: "<export> threw: <what>".
  const std::size_t colon = message.find(": ");
  // Cuts at the first ": " only, so colons within the thrown text survive: "h_pT threw: a: b"
  // gives "a: b". A message without one is returned whole.
  return colon != std::string::npos ? message.substr(colon + 2) : message;
}

const std::vector<Export>& exports() {
  static const std::vector<Export> all = read_exports();
  return all;
}

const Export* find_export(const std::string& name) {
  for (const Export& entry : exports()) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// Counts the insertions, deletions and substitutions that turn one name into the other, keeping a
// single row of the table. "hpT" and "h_pT" are 1 apart, for the inserted underscore.
int distance(const std::string& a_text, const std::string& b_text) {
  const std::string a = lower(a_text), b = lower(b_text);
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // `diagonal` holds the previous row's value one column to the left, which the loop has already
    // overwritten in `row`.
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<std::string> close_names(const std::string& name) {
  std::vector<std::pair<int, std::string>> ranked;
  for (const Export& entry : exports()) {
    const int edits = distance(name, entry.name);
    if (edits <= 2) ranked.emplace_back(edits, entry.name);
  }
  // The stable sort keeps names with equal distance in table order; the loop below then takes at
  // most six.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (const auto& [edits, close] : ranked) {
    if (names.size() == 6) break;
    names.push_back(close);
  }
  return names;
}

Outcome call(const Export& entry, refdll_handle* handle, const double* inputs, double* outputs) {
  Outcome outcome;
  char message[1024];
  // Text comes back through the Outcome, so this branch leaves `inputs` and `outputs` unused.
  if (entry.result == Result::Text) {
    outcome.status = refdll_text(handle, entry.id, &outcome.text, message, sizeof message);
  } else {
    outcome.status = refdll_call(handle, entry.id, inputs, outputs, message, sizeof message);
  }
  outcome.message = message;
  return outcome;
}

bool has_state(const Export& entry, const Outcome& outcome, const double* outputs) {
  // Testing the status first means `outputs` is read only after a successful call. A bundle with
  // status 0 counts as a state even if its fields hold NaN.
  if (outcome.status != 0) return false;
  return entry.result != Result::Number || !std::isnan(outputs[0]);
}

}  // namespace cli
