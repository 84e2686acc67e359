// refdll sweep: one export over a range of one input, as CSV. A row without a
// state shows nan for a result and empty fields for a record, and its reason
// goes to stderr.

#include <cmath>
#include <cstdio>

#include "tools/commands.h"
#include "tools/host.h"

namespace cli {
namespace {

// Row `step` of `steps` from `from` to `to`: exactly `from` first and `to`
// last. Where to - from is beyond the largest double, the rows are made from
// halves, which are exact at such magnitudes.
double row_value(double from, double to, long step, long steps) {
  if (step == 0) return from;
  if (step == steps) return to;
  const double share = static_cast<double>(step) / static_cast<double>(steps);
  if (std::isfinite(to - from)) return from + (to - from) * share;
  return 2.0 * (from / 2.0 + (to / 2.0 - from / 2.0) * share);
}

}  // namespace

int run_sweep(const SweepRequest& request) {
  const Export& entry = *request.entry;
  refdll_handle* handle = load(request.fluid);
  const std::vector<Column> results = result_columns(entry, handle, request.units);
  std::vector<Column> inputs;
  for (std::size_t i = 0; i < entry.inputs.size(); ++i) {
    inputs.push_back(input_column(entry, i, request.units));
  }
  std::string heading;
  for (const Column& input : inputs) heading += (heading.empty() ? "" : ",") + input.label;
  if (entry.result == Result::Bundle) {
    for (int field : request.fields) heading += "," + results[field - 1].label;
  } else {
    heading += "," + results[0].label;
  }
  if (entry.host_status) heading += ",status";
  std::printf("%s\n", heading.c_str());

  std::vector<double> values = request.inputs;
  std::vector<double> outputs(static_cast<std::size_t>(entry.record_doubles) + 1, 0.0);
  for (long step = 0; step <= request.steps && !std::ferror(stdout); ++step) {
    values[request.swept] = row_value(request.from, request.to, step, request.steps);
    const Outcome outcome = call(entry, handle, values.data(), outputs.data());
    if (outcome.threw()) engine_threw(entry.name, outcome.thrown());
    const bool state = has_state(entry, outcome, outputs.data());
    std::string row;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      row += (i == 0 ? "" : ",") + exact(inputs[i].conversion.shown(values[i]));
    }
    if (entry.result == Result::Bundle) {
      for (int field : request.fields) {
        row += ",";
        if (state) row += exact(results[field - 1].conversion.shown(outputs[field - 1]));
      }
    } else if (entry.result == Result::Count) {
      row += "," + std::to_string(static_cast<int>(outputs[0]));
    } else {
      row += "," + exact(results[0].conversion.shown(outputs[0]));
    }
    if (entry.host_status) row += "," + std::to_string(outcome.status);
    std::printf("%s\n", row.c_str());
    if (!state) report_no_state(outcome, "row " + std::to_string(step + 1) + ": ");
  }
  return 0;
}

}  // namespace cli
