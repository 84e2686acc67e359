/*
 * Turns an export's inputs and results into labelled columns with their unit conversions, and
 * reports on stderr why a call gave no state. Result columns keep the order of the export's
 * outputs, because callers pair column i with output i. In SI a label stays as it came; in other
 * units its bracketed unit is replaced by that of the conversion.
 */
#include <cstdio>

#include "tools/commands.h"
#include "tools/field_names.h"

namespace cli {

std::vector<Column> result_columns(const Export& entry, refdll_handle* handle, Units units) {
  std::vector<Column> columns;
  if (entry.result != Result::Bundle) {
    const std::string unit = entry.unit != nullptr ? entry.unit : "";
    // Without an underscore rfind gives npos and substr keeps the whole name, so "pc" is looked up
    // as "pc".
    const std::string name = entry.name;
    // The quantity of a scalar export: its name before the inputs ("Ts" of Ts_px).
    const Conversion conversion = conversion_of(name.substr(0, name.rfind('_')), unit, units);
    columns.push_back(
        {units == Units::SI || conversion.unit.empty() ? name : name + " [" + conversion.unit + "]",
         conversion});
    return columns;
  }
  for (const std::string& label : field_labels(handle, entry.record, entry.copied)) {
    const auto [symbol, unit] = label_parts(label);
    const Conversion conversion = conversion_of(symbol, unit, units);
    const bool relabelled = units != Units::SI && !unit.empty();
    columns.push_back({relabelled ? symbol + " [" + conversion.unit + "]" : label, conversion});
  }
  return columns;
}

Column input_column(const Export& entry, std::size_t i, Units units) {
  const Conversion conversion = input_conversion(entry, i, units);
  const std::string name = entry.inputs[i];
  const bool unit_shown = units != Units::SI && !conversion.unit.empty();
  return {unit_shown ? name + " [" + conversion.unit + "]" : name, conversion};
}

void report_no_state(const Outcome& outcome, const std::string& where) {
  // Flushed first so that rows already printed come before the message where both streams share
  // one terminal.
  std::fflush(stdout);
  if (outcome.status != 0) {
    std::fprintf(stderr, "refdll: %sno state (status %d): %s\n", where.c_str(), outcome.status,
                 outcome.message.c_str());
  } else {
    std::fprintf(stderr, "refdll: %sno state: %s\n", where.c_str(), outcome.message.c_str());
  }
}

}  // namespace cli
