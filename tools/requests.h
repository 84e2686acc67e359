// What each command of the command-line host is asked to do, read from its
// arguments and checked before anything is loaded or called: a request that
// its command (tools/commands/) then runs. What does not parse ends the tool
// with status 2 and a message.
#ifndef REFDLL_TOOLS_REQUESTS_H
#define REFDLL_TOOLS_REQUESTS_H

#include <string>
#include <vector>

#include "tools/catalog.h"
#include "tools/units.h"

namespace cli {

// The usage text of a command ("" for the tool itself), or null for none.
const char* help_of(const std::string& command);

// Whether the arguments ask for a command's help (--help or -h).
bool wants_help(const std::vector<std::string>& arguments);

struct FluidsRequest {
  bool equations = false;
};

struct CallRequest {
  std::string fluid;
  const Export* entry = nullptr;
  std::vector<double> inputs;  // SI
  Units units = Units::SI;
};

struct SweepRequest {
  std::string fluid;
  const Export* entry = nullptr;
  std::vector<double> inputs;  // SI; the swept one's is set row by row
  std::size_t swept = 0;
  double from = 0.0, to = 0.0;  // SI
  long steps = 0;
  std::vector<int> fields;  // from 1
  Units units = Units::SI;
};

struct CheckRequest {
  std::string fluid;
  bool state_given = false;
  double p = 0.0, x = 0.5;
  bool timed = true;  // --untimed: each export called once, no time per call
};

// A state by two of its properties: `names` such as "p" and "T", values SI.
struct StateRequest {
  std::string fluid;
  std::string names[2];
  std::string given[2];  // the values as typed, in `units`
  double values[2] = {};
  Units units = Units::SI;
  std::string reference;  // "IIR", "ASHRAE", "NBP", or empty for the library's own
};

void parse_list(const std::vector<std::string>& arguments);
FluidsRequest parse_fluids(const std::vector<std::string>& arguments);
CallRequest parse_call(const std::vector<std::string>& arguments);
SweepRequest parse_sweep(const std::vector<std::string>& arguments);
CheckRequest parse_check(const std::vector<std::string>& arguments);
StateRequest parse_state(const std::vector<std::string>& arguments);

// "ENTRY takes 2 inputs (p, x)".
std::string takes(const Export& entry);

// The inputs' names of `entry` joined by `separator`.
std::string joined(const std::vector<const char*>& names, const char* separator = ", ");

// The conversion of input `i` of `entry` in `units` (SI for four-input
// exports, whose differentials have no symbol of their own).
Conversion input_conversion(const Export& entry, std::size_t i, Units units);

}  // namespace cli

#endif  // REFDLL_TOOLS_REQUESTS_H
