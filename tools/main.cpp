// refdll: call and check refrigerant libraries from the command line, through
// the refdll library, as any host would.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "api/refdll_host.h"
#include "tools/arguments.h"
#include "tools/catalog.h"
#include "tools/chart.h"
#include "tools/field_names.h"
#include "tools/host.h"

namespace {

using cli::bad_input;
using cli::number;

// Size of the buffers that receive a bundle's doubles in call, sweep, check and time_per_call. The
// loops read record[0] up to record[entry.copied - 1], so no export may have a copied count above
// 40; a longer record needs this raised first.
constexpr int kMaxRecordDoubles = 40;

// Goes to stdout when help is asked for, and to stderr with the bad-input status when no command
// is given. The exit statuses listed in it have to stay in step with what the commands and
// finish_output return.
const char kUsage[] =
    "usage: refdll COMMAND [ARG...]\n"
    "       refdll --version\n"
    "\n"
    "Calls refrigerant libraries through the refdll library.\n"
    "\n"
    "commands:\n"
    "  list                                  every export: slot, linkage, inputs, result\n"
    "  fluids [--equations]                  the refrigerant libraries of this build\n"
    "  call NAME EXPORT [ARG...]             one call, the result at full precision\n"
    "  sweep NAME EXPORT VAR=FROM:TO:STEPS [VAR=VALUE...] [--fields LIST]\n"
    "                                        one export over a range of one input, as CSV\n"
    "  check NAME [--at p,x]                 every export once, with the time per call\n"
    "  chart NAME [OPTION...] -o FILE.svg    the log p-h diagram of NAME as SVG\n"
    "\n"
    "NAME is a refrigerant: its library NAME.dll is found by the platform's library\n"
    "search (LD_LIBRARY_PATH on Linux). 'refdll COMMAND --help' tells more.\n"
    "\n"
    "Numbers are read as C's strtod reads them (3e5, -0.5, inf, nan), with white\n"
    "space before and after them ignored; a number beyond the range of a double\n"
    "(1e999, 1e-999) is refused. An option given twice is refused.\n"
    "\n"
    "exit status:\n"
    "  0  done\n"
    "  1  the refrigerant library cannot be loaded (the library's own message)\n"
    "  2  bad input: an unknown command or export, a wrong count, a bad number\n"
    "  3  the refrigerant library threw an exception (its message is printed)\n"
    "  4  the output could not be written (a full disk, a closed pipe)\n";

const char kListHelp[] =
    "usage: refdll list\n"
    "\n"
    "Lists every export in slot order: the slot of the engine operation it calls,\n"
    "its linkage (plain C name or decorated C++ name), its inputs after the handle\n"
    "and its result, for bundles the record type and the doubles copied back.\n";

const char kFluidsHelp[] =
    "usage: refdll fluids [--equations]\n"
    "\n"
    "Lists the refrigerant libraries that this build of refdll makes: each name to\n"
    "load, pure fluid or blend, and its other names, from refdll's own list, with\n"
    "no library loaded. With --equations each library is loaded and the list shows\n"
    "the equations of state that it names (getVersionInfo), or why it cannot be\n"
    "loaded from where the library search looks.\n";

const char kCallHelp[] =
    "usage: refdll call NAME EXPORT [ARG...]\n"
    "\n"
    "Loads the refrigerant NAME, calls EXPORT with the numbers given, one for each\n"
    "input, and prints the result with round-trip precision (the shortest text that\n"
    "reads back as the same double): a scalar, or each double of the record, named\n"
    "as the library names it (getRecordFieldNames) or else by its field number; for\n"
    "x_pv, x_pdTsh and x_ps the status too. Numbers are read as C reads them: 3e5,\n"
    "-0.5, nan, inf. What the engine throws ends the call with status 3.\n"
    "\n"
    "example: refdll call R134a T_px 3e5 0.5\n";

const char kSweepHelp[] =
    "usage: refdll sweep NAME EXPORT VAR=FROM:TO:STEPS [VAR=VALUE...] [--fields LIST]\n"
    "\n"
    "Calls EXPORT for STEPS + 1 values of the input VAR, evenly from FROM to TO (the\n"
    "first row exactly FROM, the last exactly TO; both finite), with every other\n"
    "input fixed by VAR=VALUE, and prints a CSV table: the inputs, then the result,\n"
    "or the copied fields of the record (only those of LIST, such as 1,2,4, with\n"
    "--fields), headed by the library's names for them or else 'field N'.\n"
    "\n"
    "example: refdll sweep R134a h_px x=0:1:10 p=3e5\n";

const char kCheckHelp[] =
    "usage: refdll check NAME [--at p,x] [--untimed]\n"
    "\n"
    "Calls every export of the refrigerant NAME once, at the state given by p and x\n"
    "(by default the middle of the engine's pbegin..pend and x = 0.5), and reports\n"
    "each as a value, NaN or infinity, or an exception, with the time per call;\n"
    "then a summary. Inputs other than p and x come from the state itself (T_px,\n"
    "h_px, s_px, v_px, Ts_px, dTsh_px); four-input functions get the two inputs of\n"
    "their namesake, then 0 and 0. The exit status is 3 when any call threw.\n"
    "--untimed leaves the time per call out (each export is then called once).\n";

// Looks through the whole list, so --help counts in any position. The commands here ask this
// before they check anything else: 'refdll call --help' prints the help instead of complaining
// about a missing EXPORT.
bool wants_help(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") return true;
  }
  return false;
}

std::string joined(const std::vector<const char*>& names, const char* separator = ", ") {
  std::string text;
  // The separator goes in front of a name once the text has something in it, so p and x give "p,
  // x" with nothing before the first or after the last.
  for (const char* name : names) text += (text.empty() ? "" : separator) + std::string(name);
  return text;
}

// Builds the part of an error message that says what the export expects, such as "T_px takes 2
// inputs (p, x)". It ends without punctuation because callers add to it: call appends ", 1 given".
std::string takes(const cli::Export& entry) {
  if (entry.inputs.empty()) return std::string(entry.name) + " takes no inputs";
  return std::string(entry.name) + " takes " + std::to_string(entry.inputs.size()) +
         (entry.inputs.size() == 1 ? " input (" : " inputs (") + joined(entry.inputs) + ")";
}

// Hands out a reference to the entry that find_export points at, so nothing is copied. An unknown
// name ends in bad_input, which does not come back; that is why no return statement follows it.
const cli::Export& export_named(const std::string& name) {
  if (const cli::Export* entry = cli::find_export(name)) return *entry;
  std::string message = "no export named \"" + name + "\"";
  const std::vector<std::string> close = cli::close_names(name);
  // The first close name is introduced by "; close names: " and later ones by a comma. When there
  // are none, the message goes straight on to the hint about 'refdll list'.
  for (std::size_t i = 0; i < close.size(); ++i) {
    message += (i == 0 ? "; close names: " : ", ") + close[i];
  }
  bad_input(message + " ('refdll list' shows them all)");
}

// One call of `entry`; what the engine throws ends the tool with status 3.
cli::Outcome call_or_exit(const cli::Export& entry, refdll_handle* handle, const double* inputs,
                          double* record, int& status) {
  try {
    return entry.call(handle, inputs, record, status);
  } catch (...) {
    // Has to stay inside the catch block, because engine_threw gets its text by rethrowing the
    // exception being handled. It is declared noreturn, so this path needs no value.
    cli::engine_threw(entry.name);
  }
}

// The labels of the doubles `entry` copies, or none for a scalar.
std::vector<std::string> labels_of(const cli::Export& entry, refdll_handle* handle) {
  if (entry.result != cli::Result::Bundle) return {};
  return cli::field_labels(handle, entry.record, entry.copied);
}

std::string result_of(const cli::Export& entry) {
  // Each enumerator returns from inside the switch. A bundle names its record type and both sizes:
  // 8 copied out of 12 reads "(8 of 12 doubles copied)". The return after the switch is reached
  // only with a value outside the enumerators.
  switch (entry.result) {
    case cli::Result::Number: return "double";
    case cli::Result::Count: return "int";
    case cli::Result::Text: return "text";
    case cli::Result::Bundle:
      return std::string(entry.record) + " (" + std::to_string(entry.copied) + " of " +
             std::to_string(entry.record_doubles) + " doubles copied)";
  }
  return "";
}

int list(const std::vector<std::string>& arguments) {
  // The comma expression prints the help and then yields 0 as the return value, whatever fputs
  // returned. A failed write is still noticed, by finish_output in main.
  if (wants_help(arguments)) return std::fputs(kListHelp, stdout), 0;
  if (!arguments.empty()) bad_input("list takes no arguments, not \"" + arguments[0] + "\"");
  std::printf("%4s  %-28s %-9s  %-22s %s\n", "slot", "export", "linkage", "inputs", "result");
  for (const cli::Export& entry : cli::exports()) {
    std::string inputs = joined(entry.inputs);
    // The status is an output of the export and not part of entry.inputs, so it is added for
    // display alone; call and sweep do not count it as an argument.
    if (entry.has_status) inputs += ", int& status";
    std::printf("%4d  %-28s %-9s  %-22s %s\n", entry.slot, entry.name, entry.linkage,
                inputs.empty() ? "-" : inputs.c_str(), result_of(entry).c_str());
  }
  return 0;
}

// What a library's getVersionInfo says of its equations, past its own name and
// version ("refdll reference library 0.1.0; equation of state: ...").
std::string equations_of(const char* version) {
  if (version == nullptr) return "";
  // With "refdll reference library 0.1.0; equation of state: E" the part past the semicolon begins
  // with a space, which is skipped, leaving "equation of state: E". Without a semicolon the full
  // text is used, and a text of spaces alone gives an empty result.
  const char* past = std::strchr(version, ';');
  std::string text = past != nullptr ? past + 1 : version;
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : text.substr(start);
}

int fluids(const std::vector<std::string>& arguments) {
  if (wants_help(arguments)) return std::fputs(kFluidsHelp, stdout), 0;
  bool equations = false;
  for (const std::string& argument : arguments) {
    // One test refuses both an unknown argument and a second --equations, since the flag is
    // already true when the second one arrives.
    if (argument != "--equations" || equations) {
      bad_input("fluids takes --equations once, not \"" + argument + "\"");
    }
    equations = true;
  }
  // Both formats consume the same three arguments. The aliases are padded to a width only when the
  // equations column follows them, and the row format in the loop must keep the same widths as
  // this heading.
  std::printf(equations ? "%-12s %-6s %-12s equations\n" : "%-12s %-6s %s\n", "name", "kind",
              "aliases");
  const int version_info = refdll_export_id("getVersionInfo");
  for (int index = 0; index < refdll_fluid_count(); ++index) {
    const char* name = refdll_fluid_name(index);
    const char* aliases = refdll_fluid_aliases(index);
    std::printf(equations ? "%-12s %-6s %-12s" : "%-12s %-6s %s", name,
                refdll_fluid_kind(index) == REFDLL_FLUID_BLEND ? "blend" : "pure",
                *aliases != '\0' ? aliases : "-");
    if (equations) {
      char message[1024];
      const char* version = nullptr;
      // refdll_try_load hands the failure back as a null handle and a message, where cli::load
      // would end the tool at the first library that cannot be loaded. The message becomes part of
      // this row, the loop goes on, and the command still returns 0.
      refdll_handle* handle = refdll_try_load(name, message, sizeof message);
      if (handle == nullptr) {
        std::printf(" (not loaded: %s)", message);
      } else if (refdll_text(handle, version_info, &version, message, sizeof message) != 0) {
        std::printf(" (getVersionInfo failed: %s)", message);
      } else {
        std::printf(" %s", equations_of(version).c_str());
      }
    }
    std::printf("\n");
  }
  return 0;
}

// One call's results, printed as `call` does.
void print_outcome(const cli::Export& entry, const cli::Outcome& outcome, const double* record,
                   int status, const std::vector<std::string>& labels) {
  switch (entry.result) {
    case cli::Result::Number:
      std::printf("%s = %s\n", entry.name, cli::exact(outcome.number).c_str());
      break;
    case cli::Result::Count: std::printf("%s = %d\n", entry.name, outcome.count); break;
    case cli::Result::Text:
      // Passing a null pointer to %s is undefined in printf, so a null text gets a line of its
      // own. The missing quotes also tell it apart from a library that returns the text "(null)".
      if (outcome.text == nullptr) {
        std::printf("%s = (null)\n", entry.name);
      } else {
        std::printf("%s = \"%s\"\n", entry.name, outcome.text);
      }
      break;
    case cli::Result::Bundle:
      // labels must hold at least entry.copied names, the count that labels_of asks for. For a
      // scalar the list is empty, and the other cases do not index it.
      for (int field = 0; field < entry.copied; ++field) {
        std::printf("%s = %s\n", labels[field].c_str(), cli::exact(record[field]).c_str());
      }
      break;
  }
  if (entry.has_status) std::printf("status = %d\n", status);
}

int call(const std::vector<std::string>& arguments) {
  if (wants_help(arguments)) return std::fputs(kCallHelp, stdout), 0;
  if (arguments.size() < 2) bad_input("call needs NAME and EXPORT ('refdll call --help')");
  const cli::Export& entry = export_named(arguments[1]);
  // The first two arguments are NAME and EXPORT, the rest are inputs in the export's own order.
  // "R134a T_px 3e5 0.5" makes given 2 and inputs {3e5, 0.5, 0, 0}. The count has to be compared
  // before the loop below, which uses one index for arguments, inputs and entry.inputs.
  const std::size_t given = arguments.size() - 2;
  if (given != entry.inputs.size()) {
    bad_input(takes(entry) + ", " + std::to_string(given) + " given");
  }
  double inputs[4] = {};
  for (std::size_t i = 0; i < given; ++i) {
    inputs[i] =
        number(arguments[i + 2], "input " + std::string(entry.inputs[i]) + " of " + entry.name);
  }
  // Loading waits until the export name, the count and the numbers have been checked, so a typing
  // error is reported as bad input without any library being loaded.
  refdll_handle* handle = cli::load(arguments[0]);
  double record[kMaxRecordDoubles] = {};
  int status = 0;
  const cli::Outcome outcome = call_or_exit(entry, handle, inputs, record, status);
  print_outcome(entry, outcome, record, status, labels_of(entry, handle));
  return 0;
}

// "1,2,4" as field numbers of the export's record.
std::vector<int> field_list(const std::string& text, const cli::Export& entry) {
  std::vector<int> fields;
  // Fields are numbered from 1, so sweep subtracts 1 before it indexes; the bounds passed here, 1
  // and entry.copied, are what keep that index inside record and labels. The order of the list is
  // kept: "4,1" prints field 4 first, and a number given twice gives two columns.
  for (const std::string& item : cli::split(text, ',')) {
    fields.push_back(static_cast<int>(
        cli::whole_number(item, 1, entry.copied, std::string("a field of ") + entry.name)));
  }
  return fields;
}

// Row `step` of `steps` from `from` to `to`: exactly `from` first and `to`
// last. Where to - from is beyond the largest double, the rows are made from
// halves, which are exact at such magnitudes.
double row_value(double from, double to, long step, long steps) {
  // The two ends are returned without arithmetic, because from + (to - from) * share need not
  // round to exactly `to`. Testing step 0 first also means that the division below is not reached
  // for the first row.
  if (step == 0) return from;
  if (step == steps) return to;
  const double share = static_cast<double>(step) / static_cast<double>(steps);
  if (std::isfinite(to - from)) return from + (to - from) * share;
  // From -1e308 to 1e308 the difference overflows to infinity. In halves, step 1 of 2 has share
  // 0.5 and gives 2 * (-0.5e308 + 1e308 * 0.5) = 0, the true middle.
  return 2.0 * (from / 2.0 + (to / 2.0 - from / 2.0) * share);
}

int sweep(const std::vector<std::string>& arguments) {
  if (wants_help(arguments)) return std::fputs(kSweepHelp, stdout), 0;
  if (arguments.size() < 3) {
    bad_input("sweep needs NAME, EXPORT and VAR=FROM:TO:STEPS ('refdll sweep --help')");
  }
  const cli::Export& entry = export_named(arguments[1]);
  if (entry.inputs.empty()) bad_input(takes(entry) + ": there is nothing to sweep");

  // Leads from an input's name to its place in the export's order. The VAR arguments may therefore
  // come in any order, while the call and the CSV columns keep the order of entry.inputs.
  std::map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < entry.inputs.size(); ++i) position[entry.inputs[i]] = i;
  std::vector<bool> given(entry.inputs.size(), false);
  double inputs[4] = {};
  std::size_t swept = 0;
  double from = 0.0, to = 0.0;
  // -1 means that no range has been read yet. A range asks for at least 1 step, so a value of 0 or
  // more in the loop reveals a second range, and a negative one after the loop means that nothing
  // was to be swept.
  long steps = -1;
  std::vector<int> fields;
  bool fields_given = false;
  for (int field = 1; field <= entry.copied; ++field) fields.push_back(field);
  for (std::size_t a = 2; a < arguments.size(); ++a) {
    const std::string& argument = arguments[a];
    if (argument == "--fields") {
      if (entry.result != cli::Result::Bundle)
        bad_input(std::string(entry.name) + " fills no record");
      // Replaces the full list made above. The index and the flag go to option_value, which has to
      // move the index on to the list; otherwise the next pass would take "1,2,4" for a VAR=VALUE
      // argument.
      fields =
          field_list(cli::option_value(arguments, a, fields_given, "a list such as 1,2,4"), entry);
      continue;
    }
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) bad_input("\"" + argument + "\" is not VAR=VALUE");
    const std::string variable = argument.substr(0, equals), value = argument.substr(equals + 1);
    const auto found = position.find(variable);
    if (found == position.end()) bad_input("\"" + variable + "\" is no input: " + takes(entry));
    if (given[found->second]) bad_input("input " + variable + " is given twice");
    given[found->second] = true;
    // The number of parts decides what the value is: "3e5" is one part and fixes the input,
    // "0:1:10" is three and makes it the swept one, and two or four parts are refused.
    const std::vector<std::string> range = cli::split(value, ':');
    if (range.size() == 1) {
      inputs[found->second] = number(value, "value of " + variable);
      continue;
    }
    if (steps >= 0) bad_input("only one input can be swept");
    if (range.size() != 3) bad_input("\"" + value + "\" is not FROM:TO:STEPS");
    swept = found->second;
    from = number(range[0], "FROM of " + variable);
    to = number(range[1], "TO of " + variable);
    // Between infinite or NaN ends there are no even steps to take. A fixed input does not pass
    // this test, so p=inf or p=nan can still be handed to the engine on purpose.
    if (!std::isfinite(from) || !std::isfinite(to)) {
      bad_input("\"" + value + "\" is not a finite range: FROM and TO must be finite");
    }
    steps = cli::whole_number(range[2], 1, 1000000, "a number of steps");
  }
  if (steps < 0) bad_input("no input to sweep: give one as VAR=FROM:TO:STEPS");
  // The swept input was marked as given too, so what this finds is an input named nowhere on the
  // command line. Without the check it would quietly be called with its initial 0.
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (!given[i])
      bad_input("input " + std::string(entry.inputs[i]) + " has no value: " + takes(entry));
  }

  refdll_handle* handle = cli::load(arguments[0]);
  const std::vector<std::string> labels = labels_of(entry, handle);
  std::string columns = joined(entry.inputs, ",");
  if (entry.result == cli::Result::Bundle) {
    for (int field : fields) columns += "," + labels[field - 1];
  } else {
    columns += "," + std::string(entry.name);
  }
  if (entry.has_status) columns += ",status";
  std::printf("%s\n", columns.c_str());
  // The test is <= because STEPS counts intervals: 0:1:10 prints eleven rows. Once a write has
  // failed the loop stops, instead of calling the engine for up to a million more rows that nobody
  // can read; main then reports the loss through finish_output.
  for (long step = 0; step <= steps && !std::ferror(stdout); ++step) {
    inputs[swept] = row_value(from, to, step, steps);
    // Declared inside the loop so that each row starts from zeros and a status of 0, and cannot
    // show what an earlier call left behind.
    double record[kMaxRecordDoubles] = {};
    int status = 0;
    const cli::Outcome outcome = call_or_exit(entry, handle, inputs, record, status);
    for (std::size_t i = 0; i < entry.inputs.size(); ++i) {
      std::printf("%s%s", i == 0 ? "" : ",", cli::exact(inputs[i]).c_str());
    }
    switch (entry.result) {
      case cli::Result::Number: std::printf(",%s", cli::exact(outcome.number).c_str()); break;
      case cli::Result::Count: std::printf(",%d", outcome.count); break;
      case cli::Result::Text: std::printf(",\"%s\"", outcome.text ? outcome.text : ""); break;
      case cli::Result::Bundle:
        for (int field : fields) std::printf(",%s", cli::exact(record[field - 1]).c_str());
        break;
    }
    if (entry.has_status) std::printf(",%d", status);
    std::printf("\n");
  }
  return 0;
}

// The inputs of one export at the checked state, by input name; four-input
// functions take the pair of their namesake (dh_ps: p, s), then zeros.
std::vector<double> inputs_at(const cli::Export& entry,
                              const std::map<std::string, double>& state) {
  // A name that the state does not hold gives 0.0 and no error, so an export with an input unknown
  // to check is still called.
  const auto value = [&](const std::string& name) {
    const auto found = state.find(name);
    return found != state.end() ? found->second : 0.0;
  };
  std::vector<double> values;
  if (entry.inputs.size() == 4) {
    // The search starts from the end, so an earlier underscore in the name does not matter. The
    // letters after it are looked up one at a time. A name without an underscore gets four zeros,
    // and a suffix of one letter gets its value followed by three.
    const char* suffix = std::strrchr(entry.name, '_');
    const std::string pair = suffix != nullptr ? suffix + 1 : "";
    for (std::size_t i = 0; i < 2; ++i) {
      values.push_back(i < pair.size() ? value(pair.substr(i, 1)) : 0.0);
    }
    values.insert(values.end(), {0.0, 0.0});
    return values;
  }
  for (const char* name : entry.inputs) values.push_back(value(name));
  return values;
}

// Nanoseconds per call, from batches of calls doubled until one takes a
// millisecond (or 65536 calls), so that reading the clock costs nothing.
double time_per_call(const cli::Export& entry, refdll_handle* handle, const double* inputs,
                     int status) {
  // The repeated calls write to this buffer and to the by-value copy of status, so the record and
  // status that check is about to print stay those of its own call.
  double record[kMaxRecordDoubles];
  for (int calls = 1;; calls *= 2) {
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < calls; ++call) entry.call(handle, inputs, record, status);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Only the last batch counts. At 300 ns a call, 2048 calls take about 0.61 ms and the batch is
    // doubled; 4096 take about 1.23 ms, and that time divided by 4096 is returned. The cap of
    // 65536 calls ends the doubling for exports too quick to fill a millisecond.
    if (elapsed >= std::chrono::milliseconds(1) || calls == 65536) {
      return std::chrono::duration<double, std::nano>(elapsed).count() / calls;
    }
  }
}

// The state `check` calls every export at: p and x, and what the engine makes
// of them. A quantity whose call throws is NaN, and the exception is reported.
struct CheckedState {
  std::map<std::string, double> values;
  int exceptions = 0;
};

CheckedState state_at(refdll_handle* handle, double p, double x) {
  using Scalar = double (*)(refdll_handle*, double, double);
  const std::pair<const char*, Scalar> quantities[] = {
      {"T", T_px}, {"h", h_px}, {"s", s_px}, {"v", v_px}, {"Ts", Ts_px}, {"dTsh", dTsh_px},
  };
  CheckedState state;
  state.values = {{"p", p}, {"x", x}};
  for (const auto& [quantity, function] : quantities) {
    // Stays NaN when the function throws, and is stored all the same. That way check can use
    // state.at for each quantity without a missing key, and exports that need the quantity are
    // called with NaN.
    double value = std::nan("");
    try {
      value = function(handle, p, x);
    } catch (...) {
      std::printf("%s_px threw at the checked state: %s\n", quantity, cli::thrown_text().c_str());
      ++state.exceptions;
    }
    state.values[quantity] = value;
  }
  return state;
}

int check(const std::vector<std::string>& arguments) {
  if (wants_help(arguments)) return std::fputs(kCheckHelp, stdout), 0;
  if (arguments.empty()) bad_input("check needs NAME ('refdll check --help')");
  // given_state is changed through option_value alone; if it is still false after the loop, p has
  // to come from the engine, while x keeps its 0.5.
  bool given_state = false, timed = true;
  double p = 0.0, x = 0.5;
  for (std::size_t a = 1; a < arguments.size(); ++a) {
    if (arguments[a] == "--untimed") {
      timed = false;
      continue;
    }
    if (arguments[a] != "--at") bad_input("\"" + arguments[a] + "\" is not --at p,x");
    const std::string& at = cli::option_value(arguments, a, given_state, "p,x");
    const std::vector<std::string> pair = cli::split(at, ',');
    if (pair.size() != 2) bad_input("\"" + at + "\" is not p,x");
    p = number(pair[0], "p of --at");
    x = number(pair[1], "x of --at");
  }

  refdll_handle* handle = cli::load(arguments[0]);
  if (!given_state) {
    try {
      // With pbegin 1e5 and pend 3e6 the check runs at 1.55e6. An exception here ends the tool,
      // because without a pressure there is no state to check at; exceptions from the exports
      // further down are counted and the table continues.
      p = 0.5 * (pbegin(handle) + pend(handle));
    } catch (...) {
      cli::engine_threw("pbegin or pend");
    }
    if (!std::isfinite(p)) bad_input("the engine gives no finite pbegin and pend: use --at p,x");
  }
  const CheckedState checked = state_at(handle, p, x);
  const std::map<std::string, double>& state = checked.values;
  std::printf("checking %s at p = %.9g, x = %.9g (T %.9g, h %.9g, s %.9g, v %.9g)\n\n",
              arguments[0].c_str(), p, x, state.at("T"), state.at("h"), state.at("s"),
              state.at("v"));
  std::printf("%4s  %-28s %-44s %12s\n", "slot", "export", "result", timed ? "ns per call" : "");

  int values = 0, not_finite = 0, exceptions = 0, records = 0, zero_records = 0;
  for (const cli::Export& entry : cli::exports()) {
    const std::vector<double> in = inputs_at(entry, state);
    double record[kMaxRecordDoubles] = {};
    int status = 0;
    std::string result;
    double nanoseconds = 0.0;
    try {
      // This first call supplies the result, record and status that are shown; the timing repeats
      // it afterwards. If either one throws, the catch below replaces the row's result, and the
      // export is counted as an exception and not as a value.
      const cli::Outcome outcome = entry.call(handle, in.data(), record, status);
      if (timed) nanoseconds = time_per_call(entry, handle, in.data(), status);
      char text[128];
      switch (entry.result) {
        case cli::Result::Number:
          std::snprintf(text, sizeof text, "%.10g", outcome.number);
          std::isfinite(outcome.number) ? ++values : ++not_finite;
          break;
        case cli::Result::Count:
          std::snprintf(text, sizeof text, "%d", outcome.count);
          ++values;
          break;
        case cli::Result::Text:
          // The precision cuts the text at 36 characters, so with its two quotes it stays within
          // the column of 44 and well inside the 128-byte buffer.
          std::snprintf(text, sizeof text, "\"%.36s\"", outcome.text ? outcome.text : "(null)");
          ++values;
          break;
        case cli::Result::Bundle: {
          int finite = 0, zero = 0;
          // Zeros are finite as well, so the counts overlap: ten doubles with two NaN and three
          // zeros read "10 doubles: 8 finite, 2 not, 3 zero". The record joins the all-zero count
          // only when each copied double is zero.
          for (int field = 0; field < entry.copied; ++field) {
            finite += std::isfinite(record[field]) != 0;
            zero += record[field] == 0.0;
          }
          std::snprintf(text, sizeof text, "%d doubles: %d finite, %d not, %d zero", entry.copied,
                        finite, entry.copied - finite, zero);
          ++records;
          zero_records += zero == entry.copied;
          break;
        }
      }
      result = text;
      if (entry.has_status) result += ", status " + std::to_string(status);
    } catch (...) {
      // The time was not assigned when the call threw, so a timed row shows 0.0 beside its
      // exception.
      result = "exception: " + cli::thrown_text();
      ++exceptions;
    }
    if (timed) {
      std::printf("%4d  %-28s %-44s %12.1f\n", entry.slot, entry.name, result.c_str(), nanoseconds);
    } else {
      std::printf("%4d  %-28s %s\n", entry.slot, entry.name, result.c_str());
    }
  }
  std::printf(
      "\n%zu exports: %d scalar values, %d NaN or infinite, %d exceptions, "
      "%d bundles (%d all zeros)\n",
      cli::exports().size(), values, not_finite, exceptions, records, zero_records);
  // The summary counts exceptions from the exports alone. Those from state_at were printed ahead
  // of the table and are added here, so that either kind gives the exit status for a throwing
  // engine.
  return exceptions + checked.exceptions > 0 ? cli::kEngineThrew : 0;
}

// Picks the command by its exact name and passes on its exit status. A name that matches nothing
// falls through to bad_input, which ends the tool, so the function needs no return at its end.
int run(const std::string& command, const std::vector<std::string>& arguments) {
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    if (!arguments.empty()) bad_input("--version takes no arguments");
    std::printf("refdll %s\n", refdll_version());
    return 0;
  }
  if (command == "list") return list(arguments);
  if (command == "fluids") return fluids(arguments);
  if (command == "call") return call(arguments);
  if (command == "sweep") return sweep(arguments);
  if (command == "check") return check(arguments);
  if (command == "chart") return cli::chart(arguments);
  bad_input("no command \"" + command +
            "\" (list, fluids, call, sweep, check, chart; 'refdll --help')");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  // Without a command the usage is an error message, so it goes to stderr and leaves stdout empty
  // for whatever reads it.
  if (all.empty()) {
    std::fputs(kUsage, stderr);
    return cli::kBadInput;
  }
  const int status = run(all[0], std::vector<std::string>(all.begin() + 1, all.end()));
  // A command that returns has its status settled here, after its last output: when the text could
  // not be written, a 0, or a 3 from check, becomes 4.
  return cli::finish_output(status);
}
