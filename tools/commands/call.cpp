// refdll call: one call, its result at full precision, or why it has none.

#include <cstdio>

#include "tools/arguments.h"
#include "tools/commands.h"
#include "tools/host.h"

namespace cli {

int run_call(const CallRequest& request) {
  const Export& entry = *request.entry;
  refdll_handle* handle = load(request.fluid);
  std::vector<double> outputs(static_cast<std::size_t>(entry.record_doubles) + 1, 0.0);
  const Outcome outcome = call(entry, handle, request.inputs.data(), outputs.data());
  if (outcome.threw()) engine_threw(entry.name, outcome.thrown());
  switch (entry.result) {
    case Result::Text:
      if (outcome.text == nullptr) {
        std::printf("%s = (null)\n", entry.name);
      } else {
        std::printf("%s = \"%s\"\n", entry.name, outcome.text);
      }
      return 0;
    case Result::Count:
      std::printf("%s = %d\n", entry.name, static_cast<int>(outputs[0]));
      return 0;
    case Result::Number:
    case Result::Bundle: break;
  }
  const bool state = has_state(entry, outcome, outputs.data());
  // A record without its state is no values: its fields are not printed.
  if (entry.result == Result::Number || state) {
    const std::vector<Column> columns = result_columns(entry, handle, request.units);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      std::printf("%s = %s\n", columns[i].label.c_str(),
                  exact(columns[i].conversion.shown(outputs[i])).c_str());
    }
  }
  if (entry.host_status) std::printf("status = %d\n", outcome.status);
  if (state) return 0;
  report_no_state(outcome);
  return kNoState;
}

}  // namespace cli
