// The commands of the command-line host, each running a request that
// tools/requests.h read from the command line; each returns the exit status.
#ifndef REFDLL_TOOLS_COMMANDS_H
#define REFDLL_TOOLS_COMMANDS_H

#include <string>
#include <vector>

#include "api/refdll.h"
#include "tools/catalog.h"
#include "tools/requests.h"
#include "tools/units.h"

namespace cli {

int run_list();
int run_fluids(const FluidsRequest& request);
int run_call(const CallRequest& request);
int run_sweep(const SweepRequest& request);
int run_check(const CheckRequest& request);
int run_state(const StateRequest& request);

// What the commands print alike (tools/commands/output.cpp).

// A quantity as printed: its label ("hsl [kJ/kg]", or the export's name and
// unit) and how its SI values are shown.
struct Column {
  std::string label;
  Conversion conversion;
};

// The columns of what `entry` gives: one per copied double of a record,
// labelled by the library (getRecordFieldNames) or "field N", or one for a
// number labelled with the export's name. SI labels are as the library gives
// them; other units relabel the fields whose unit they convert.
std::vector<Column> result_columns(const Export& entry, refdll_handle* handle, Units units);

// The column of input `i` of `entry`: its name, and its unit where it is not SI.
Column input_column(const Export& entry, std::size_t i, Units units);

// Prints on stderr why a call gave no state: "refdll: no state (status 2):
// <reason>" for a status, "refdll: no state: <reason>" for a NaN, after
// `where` ("row 3: ") where given.
void report_no_state(const Outcome& outcome, const std::string& where = "");

}  // namespace cli

#endif  // REFDLL_TOOLS_COMMANDS_H
