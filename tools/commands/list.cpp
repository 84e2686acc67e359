// refdll list: every export, as the host API describes it.

#include <cstdio>

#include "tools/commands.h"

namespace cli {
namespace {

// A record shows both of its sizes, as in "(20 of 64 doubles copied)" for copied = 20 and
// record_doubles = 64.
std::string result_of(const Export& entry) {
  switch (entry.result) {
    case Result::Number: return "double";
    case Result::Count: return "int";
    case Result::Text: return "text";
    case Result::Bundle:
      return std::string(entry.record) + " (" + std::to_string(entry.copied) + " of " +
             std::to_string(entry.record_doubles) + " doubles copied)";
  }
  // Reached only by a value outside the four cases, each of which returns.
  return "";
}

}  // namespace

int run_list() {
  std::printf("%4s  %-28s %-9s  %-22s %-44s %s\n", "slot", "export", "linkage", "inputs", "result",
              "meaning [SI unit]");
  for (const Export& entry : exports()) {
    std::string inputs = joined(entry.inputs);
    if (entry.host_status) inputs += ", int& status";
    std::string meaning = entry.meaning;
    // A null unit and an empty one are treated alike: the meaning then stands without brackets.
    if (entry.unit != nullptr && *entry.unit != '\0')
      meaning += std::string(" [") + entry.unit + "]";
    // The widths repeat those of the heading above, so the two formats must change together.
    std::printf("%4d  %-28s %-9s  %-22s %-44s %s\n", entry.slot, entry.name, entry.linkage,
                inputs.empty() ? "-" : inputs.c_str(), result_of(entry).c_str(), meaning.c_str());
  }
  return 0;
}

}  // namespace cli
