/*
 * Turns the words of a command line into request values with the library's name, the chosen export
 * or inputs, and numbers in SI units; it loads no library. The parsers for call, sweep and state
 * first have without_units take --units out, so that the remaining words can be read by position.
 * For call and sweep, export_named finds the export and input_conversion tells how each typed
 * number becomes SI. Mistakes end in bad_input, so a request that is returned has passed the
 * checks made here. The help texts are kept alongside and reached through help_of.
 */
#include "tools/requests.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "tools/arguments.h"

namespace cli {
namespace {

const char kUsage[] =
    "usage: refdll COMMAND [ARG...]\n"
    "       refdll --version\n"
    "\n"
    "Calls refrigerant libraries through the refdll library.\n"
    "\n"
    "commands:\n"
    "  list                                  every export: slot, linkage, inputs, result, meaning\n"
    "  fluids [--equations]                  the refrigerant libraries of this build\n"
    "  call NAME EXPORT [ARG...]             one call, the result at full precision\n"
    "  sweep NAME EXPORT VAR=FROM:TO:STEPS [VAR=VALUE...] [--fields LIST]\n"
    "                                        one export over a range of one input, as CSV\n"
    "  state NAME VAR=VALUE VAR=VALUE        every property of the state at two inputs\n"
    "  check NAME [--at p,x] [--untimed]      every export once, with the time per call\n"
    "  chart NAME [OPTION...] -o FILE.svg    the log p-h diagram of NAME as SVG\n"
    "\n"
    "NAME is a refrigerant: its library NAME.dll is found by the platform's library\n"
    "search (LD_LIBRARY_PATH on Linux). 'refdll COMMAND --help' tells more. call,\n"
    "sweep and state take --units si (the default) or --units engineering (°C, bar,\n"
    "kJ/kg, kJ/(kg K), mPa s, mW/(m K)) for what they read and print.\n"
    "\n"
    "Numbers are read as C's strtod reads them (3e5, -0.5, inf, nan), with white\n"
    "space before and after them ignored; a number beyond the range of a double\n"
    "(1e999, 1e-999) is refused. An option given twice is refused.\n"
    "\n"
    "exit status:\n"
    "  0  done\n"
    "  1  the refrigerant library cannot be loaded (the platform's reason, close names)\n"
    "  2  bad input: an unknown command or export, a wrong count, a bad number\n"
    "  3  the refrigerant library threw an exception (its message is printed)\n"
    "  4  the output could not be written (a full disk, a closed pipe)\n"
    "  5  the library has no state at the inputs (call, state): the reason is printed\n";

const char kListHelp[] =
    "usage: refdll list\n"
    "\n"
    "Lists every export in slot order: the slot of the engine operation it calls,\n"
    "its linkage (plain C name or decorated C++ name), its inputs after the handle\n"
    "and its result, for bundles the record type and the doubles copied back, and\n"
    "what it gives, with its SI unit.\n";

const char kFluidsHelp[] =
    "usage: refdll fluids [--equations]\n"
    "\n"
    "Lists the refrigerant libraries that this build of refdll makes: each name to\n"
    "load, pure fluid or blend, and its other names, from refdll's own list, with\n"
    "no library loaded. With --equations each library is loaded and the list shows\n"
    "the equations of state that it names (getVersionInfo), or why it cannot be\n"
    "loaded from where the library search looks.\n";

const char kCallHelp[] =
    "usage: refdll call NAME EXPORT [ARG...] [--units si|engineering]\n"
    "\n"
    "Loads the refrigerant NAME, calls EXPORT with the numbers given, one for each\n"
    "input, and prints the result with round-trip precision (the shortest text that\n"
    "reads back as the same double): a scalar, or each double of the record, named\n"
    "as the library names it (getRecordFieldNames) or else by its field number; for\n"
    "x_pv, x_pdTsh and x_ps the status too. Numbers are read as C reads them: 3e5,\n"
    "-0.5, nan, inf. Where the library has no state (a NaN, or a record's nonzero\n"
    "status), the reason is printed on stderr and the call ends with status 5; what\n"
    "the engine throws ends it with status 3.\n"
    "\n"
    "example: refdll call R134a T_px 3e5 0.5\n"
    "         refdll call R134a h_pT 2 20 --units engineering    # 2 bar, 20 °C\n";

const char kSweepHelp[] =
    "usage: refdll sweep NAME EXPORT VAR=FROM:TO:STEPS [VAR=VALUE...] [--fields LIST]\n"
    "                    [--units si|engineering]\n"
    "\n"
    "Calls EXPORT for STEPS + 1 values of the input VAR, evenly from FROM to TO (the\n"
    "first row exactly FROM, the last exactly TO; both finite), with every other\n"
    "input fixed by VAR=VALUE, and prints a CSV table: the inputs, then the result,\n"
    "or the copied fields of the record (only those of LIST, such as 1,2,4, with\n"
    "--fields), headed by the library's names for them or else 'field N'. A row\n"
    "without a state has nan for a result and empty fields for a record, never\n"
    "zeros, and its reason goes to stderr.\n"
    "\n"
    "example: refdll sweep R134a h_px x=0:1:10 p=3e5\n";

const char kStateHelp[] =
    "usage: refdll state NAME VAR=VALUE VAR=VALUE [--units si|engineering]\n"
    "                    [--reference IIR|ASHRAE|NBP]\n"
    "\n"
    "Prints every property of the state of NAME that the two inputs fix: T, p, rho,\n"
    "v, h, s, u, Cp, Cv, c, x, the phase, mu, lambda, Pr, and where it is two-phase\n"
    "the saturated liquid's and vapour's values and sigma, each with its unit.\n"
    "VAR is one of p, T, h, s, v, x, Ts, dTsh, in any pair that the library's\n"
    "computeGenValues_<pair> exports take (p,T p,h p,s p,x T,x h,s T,h ...).\n"
    "--reference shifts every h and s given and printed to a reference state for\n"
    "the saturated liquid (a blend's bubble-point liquid): IIR, h = 200 kJ/kg and\n"
    "s = 1 kJ/(kg K) at 0 °C; ASHRAE, h = s = 0 at -40 °C; NBP, h = s = 0 at the\n"
    "normal boiling point. Without it h and s are the library's own.\n"
    "\n"
    "example: refdll state R134a p=2 T=20 --units engineering\n";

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

// Returns the entry itself and not a copy, which lets the parsers keep its address in the request.
// bad_input does not come back, so the path for an unknown name needs no return.
const Export& export_named(const std::string& name) {
  if (const Export* entry = find_export(name)) return *entry;
  std::string message = "no export named \"" + name + "\"";
  const std::vector<std::string> close = close_names(name);
  for (std::size_t i = 0; i < close.size(); ++i) {
    message += (i == 0 ? "; close names: " : ", ") + close[i];
  }
  bad_input(message + " ('refdll list' shows them all)");
}

// The arguments without `--units X`, and the units it names.
std::vector<std::string> without_units(const std::vector<std::string>& arguments, Units& units) {
  std::vector<std::string> rest;
  // Lives outside the loop so that option_value can recognise a second --units.
  bool given = false;
  for (std::size_t a = 0; a < arguments.size(); ++a) {
    if (arguments[a] == "--units") {
      units = units_named(option_value(arguments, a, given, "si or engineering"));
    } else {
      rest.push_back(arguments[a]);
    }
  }
  return rest;
}

// Two of the four inputs are differentials, and these cannot share the conversion of the quantity
// itself: 20 °C is 293.15 K, but a difference of 20 °C is 20 K. Other units are therefore refused
// for such exports before any number is converted.
void refuse_four_inputs_in_other_units(const Export& entry, Units units) {
  if (units != Units::SI && entry.inputs.size() == 4) {
    bad_input(std::string(entry.name) + " takes its inputs and differentials in SI units only");
  }
}

// "1,2,4" as field numbers of the export's record.
std::vector<int> field_list(const std::string& text, const Export& entry) {
  // Keeps the order and the repetitions of the list, so "4,1" asks for field 4 first. Numbers
  // start at 1, and the upper bound is the count of doubles copied, not the size of the library's
  // record.
  std::vector<int> fields;
  for (const std::string& item : split(text, ',')) {
    fields.push_back(static_cast<int>(
        whole_number(item, 1, entry.copied, std::string("a field of ") + entry.name)));
  }
  return fields;
}

}  // namespace

// Looks the name up in a table that is built on the first call. The texts are static arrays, so
// the pointer stays valid for the life of the program. A name that is not in the table, chart
// among them, gives a null pointer, which the caller has to test for.
const char* help_of(const std::string& command) {
  static const std::map<std::string, const char*> kHelp = {
      {"", kUsage},          {"list", kListHelp},   {"fluids", kFluidsHelp}, {"call", kCallHelp},
      {"sweep", kSweepHelp}, {"state", kStateHelp}, {"check", kCheckHelp},
  };
  const auto found = kHelp.find(command);
  return found != kHelp.end() ? found->second : nullptr;
}

// The parsers below do not look for --help, and parse_list would refuse it as an unexpected
// argument, so this has to be asked before one of them is called.
bool wants_help(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") return true;
  }
  return false;
}

// The separator is put in only once there is text, so p, x with "," gives "p,x" and a single name
// stands alone.
std::string joined(const std::vector<const char*>& names, const char* separator) {
  std::string text;
  for (const char* name : names) text += (text.empty() ? "" : separator) + std::string(name);
  return text;
}

// The phrase is made to be continued or to end a longer message: parse_call turns it into "T_px
// takes 2 inputs (p, x), 1 given".
std::string takes(const Export& entry) {
  if (entry.inputs.empty()) return std::string(entry.name) + " takes no inputs";
  return std::string(entry.name) + " takes " + std::to_string(entry.inputs.size()) +
         (entry.inputs.size() == 1 ? " input (" : " inputs (") + joined(entry.inputs) + ")";
}

// The input's symbol decides its unit, so i must be a valid index into entry.inputs. Exports with
// four inputs get a default Conversion without a lookup; the parsers have already refused units
// other than SI for them.
Conversion input_conversion(const Export& entry, std::size_t i, Units units) {
  if (entry.inputs.size() == 4) return {};
  const std::string symbol = entry.inputs[i];
  return conversion_of(symbol, input_unit(symbol), units);
}

void parse_list(const std::vector<std::string>& arguments) {
  if (!arguments.empty()) bad_input("list takes no arguments, not \"" + arguments[0] + "\"");
}

FluidsRequest parse_fluids(const std::vector<std::string>& arguments) {
  FluidsRequest request;
  for (const std::string& argument : arguments) {
    // The second half of the test catches a repeated --equations, since the first one has set the
    // flag by then.
    if (argument != "--equations" || request.equations) {
      bad_input("fluids takes --equations once, not \"" + argument + "\"");
    }
    request.equations = true;
  }
  return request;
}

CallRequest parse_call(const std::vector<std::string>& all) {
  CallRequest request;
  const std::vector<std::string> arguments = without_units(all, request.units);
  if (arguments.size() < 2) bad_input("call needs NAME and EXPORT ('refdll call --help')");
  request.fluid = arguments[0];
  // The request holds a pointer to the export, so it can be used only as long as that entry
  // exists.
  request.entry = &export_named(arguments[1]);
  const Export& entry = *request.entry;
  const std::size_t given = arguments.size() - 2;
  // Must come before the loop, which reads arguments[i + 2] and entry.inputs[i] with the same i.
  // For "R134a T_px 3e5" given is 1 against two inputs, and the message names both counts.
  if (given != entry.inputs.size()) {
    bad_input(takes(entry) + ", " + std::to_string(given) + " given");
  }
  refuse_four_inputs_in_other_units(entry, request.units);
  for (std::size_t i = 0; i < given; ++i) {
    const double value =
        number(arguments[i + 2], "input " + std::string(entry.inputs[i]) + " of " + entry.name);
    // From here on the number is SI, whatever was typed: with engineering units "h_pT 2 20" stores
    // 2e5 Pa and 293.15 K. Inputs are appended in the export's order, which is also the order on
    // the command line.
    request.inputs.push_back(input_conversion(entry, i, request.units).si(value));
  }
  return request;
}

SweepRequest parse_sweep(const std::vector<std::string>& all) {
  SweepRequest request;
  const std::vector<std::string> arguments = without_units(all, request.units);
  if (arguments.size() < 3) {
    bad_input("sweep needs NAME, EXPORT and VAR=FROM:TO:STEPS ('refdll sweep --help')");
  }
  request.fluid = arguments[0];
  request.entry = &export_named(arguments[1]);
  const Export& entry = *request.entry;
  if (entry.inputs.empty()) bad_input(takes(entry) + ": there is nothing to sweep");
  refuse_four_inputs_in_other_units(entry, request.units);

  // The arguments may name the inputs in any order; the map gives each one its place in the
  // export's order, which request.inputs follows.
  std::map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < entry.inputs.size(); ++i) position[entry.inputs[i]] = i;
  std::vector<bool> given(entry.inputs.size(), false);
  // Sized before the loop, because values are stored by index and not appended. The place of the
  // swept input keeps its 0 here; its values come from from, to and steps.
  request.inputs.assign(entry.inputs.size(), 0.0);
  // Negative until a range has been read. Since a range needs at least 1 step, the same variable
  // shows a second range inside the loop and a missing one after it.
  long steps = -1;
  bool fields_given = false;
  // Without --fields the request asks for the fields 1 to entry.copied; the option replaces this
  // list as a whole.
  for (int field = 1; field <= entry.copied; ++field) request.fields.push_back(field);
  for (std::size_t a = 2; a < arguments.size(); ++a) {
    const std::string& argument = arguments[a];
    if (argument == "--fields") {
      if (entry.result != Result::Bundle) bad_input(std::string(entry.name) + " fills no record");
      request.fields =
          field_list(option_value(arguments, a, fields_given, "a list such as 1,2,4"), entry);
      continue;
    }
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) bad_input("\"" + argument + "\" is not VAR=VALUE");
    const std::string variable = argument.substr(0, equals), value = argument.substr(equals + 1);
    const auto found = position.find(variable);
    if (found == position.end()) bad_input("\"" + variable + "\" is no input: " + takes(entry));
    if (given[found->second]) bad_input("input " + variable + " is given twice");
    given[found->second] = true;
    const Conversion conversion = input_conversion(entry, found->second, request.units);
    // One part is a fixed value and three are FROM:TO:STEPS, so "x=0.5" fixes x and "x=0:1:10"
    // sweeps it. Any other number of parts is refused below.
    const std::vector<std::string> range = split(value, ':');
    if (range.size() == 1) {
      request.inputs[found->second] = conversion.si(number(value, "value of " + variable));
      continue;
    }
    if (steps >= 0) bad_input("only one input can be swept");
    if (range.size() != 3) bad_input("\"" + value + "\" is not FROM:TO:STEPS");
    request.swept = found->second;
    const double from = number(range[0], "FROM of " + variable);
    const double to = number(range[1], "TO of " + variable);
    // Tested on the numbers as typed, before conversion, and for the swept input alone; a fixed
    // input may be inf or nan.
    if (!std::isfinite(from) || !std::isfinite(to)) {
      bad_input("\"" + value + "\" is not a finite range: FROM and TO must be finite");
    }
    // Converting the two ends is enough, because an offset and a factor keep even steps even:
    // T=0:100:10 in °C becomes 273.15 to 373.15 K, still in steps of 10 K.
    request.from = conversion.si(from);
    request.to = conversion.si(to);
    steps = whole_number(range[2], 1, 1000000, "a number of steps");
  }
  if (steps < 0) bad_input("no input to sweep: give one as VAR=FROM:TO:STEPS");
  // The swept input is marked as given as well, so an input reported here was not named at all;
  // otherwise it would go to the engine as the 0 it was initialised with.
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (!given[i]) {
      bad_input("input " + std::string(entry.inputs[i]) + " has no value: " + takes(entry));
    }
  }
  request.steps = steps;
  return request;
}

CheckRequest parse_check(const std::vector<std::string>& arguments) {
  if (arguments.empty()) bad_input("check needs NAME ('refdll check --help')");
  CheckRequest request;
  request.fluid = arguments[0];
  bool untimed_given = false;
  for (std::size_t a = 1; a < arguments.size(); ++a) {
    if (arguments[a] == "--untimed") {
      // --untimed takes no value and so does not go through option_value; it needs its own flag to
      // refuse a repetition.
      if (untimed_given) bad_input("--untimed is given twice");
      untimed_given = true;
      request.timed = false;
      continue;
    }
    if (arguments[a] != "--at") bad_input("\"" + arguments[a] + "\" is not --at p,x");
    // state_given is handed over as the option's own flag, so it serves twice: it reveals a second
    // --at, and it tells the user of the request whether p and x were typed.
    const std::string& at = option_value(arguments, a, request.state_given, "p,x");
    const std::vector<std::string> pair = split(at, ',');
    if (pair.size() != 2) bad_input("\"" + at + "\" is not p,x");
    request.p = number(pair[0], "p of --at");
    request.x = number(pair[1], "x of --at");
  }
  return request;
}

StateRequest parse_state(const std::vector<std::string>& all) {
  StateRequest request;
  std::vector<std::string> arguments;
  bool reference_given = false;
  const std::vector<std::string> rest = without_units(all, request.units);
  for (std::size_t a = 0; a < rest.size(); ++a) {
    // Options are taken out in two rounds, --units above and --reference here, so both may stand
    // before, between or after the other words. What is left must be exactly NAME and the two
    // inputs.
    if (rest[a] != "--reference") {
      arguments.push_back(rest[a]);
      continue;
    }
    request.reference = option_value(rest, a, reference_given, "IIR, ASHRAE or NBP");
    // The names are compared as typed, so "iir" is refused.
    if (request.reference != "IIR" && request.reference != "ASHRAE" && request.reference != "NBP") {
      bad_input("\"" + request.reference + "\" is not a reference state (IIR, ASHRAE or NBP)");
    }
  }
  if (arguments.size() != 3) {
    bad_input("state needs NAME and two inputs VAR=VALUE ('refdll state --help')");
  }
  request.fluid = arguments[0];
  for (int i = 0; i < 2; ++i) {
    const std::string& argument = arguments[1 + i];
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) bad_input("\"" + argument + "\" is not VAR=VALUE");
    request.names[i] = argument.substr(0, equals);
    const std::string& name = request.names[i];
    // The text is kept as typed next to the SI value, so the input can be shown in the user's own
    // digits: T=20 in engineering units keeps "20" beside 293.15.
    request.given[i] = argument.substr(equals + 1);
    const double value = number(request.given[i], "value of " + name);
    request.values[i] = conversion_of(name, input_unit(name), request.units).si(value);
  }
  // The exports name a pair in one order, but the user may type either. "T=20 p=2" looks for
  // computeGenValues_Tp and then computeGenValues_pT, and one match is enough. The request keeps
  // the typed order, so whoever picks the export from it must try both orders as well.
  if (find_export("computeGenValues_" + request.names[0] + request.names[1]) == nullptr &&
      find_export("computeGenValues_" + request.names[1] + request.names[0]) == nullptr) {
    bad_input("no state is found from " + request.names[0] + " and " + request.names[1] +
              " (pairs of p, T, h, s, v, x, Ts, dTsh; 'refdll state --help')");
  }
  return request;
}

}  // namespace cli
