// The command-line host, run as a newcomer runs it: what it prints and the exit
// status it ends with.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api/refdll_host.h"
#include "support/command.h"

namespace {

using Outcome = support::CommandResult;

// Runs the tool with `arguments` (shell words) in the current directory, or
// in `directory`, and its stdout into `stdout_to` where given.
Outcome run(const std::string& arguments, const std::string& stdout_to = "",
            const std::string& directory = "") {
  // The order of the two redirections matters: stderr is first joined to the stream the caller
  // captures, and only then does stdout go to the file. So with `stdout_to` the captured output
  // holds the error messages alone; the other way round, both would end in the file and the
  // outcome would be empty.
  const std::string redirect = stdout_to.empty() ? " 2>&1" : " 2>&1 >" + stdout_to;
  // The arguments go to the shell as they stand, so a caller must quote a fluid name with
  // parentheses or a value with blanks itself. With `&&`, a `cd` that fails gives its own nonzero
  // status and the tool is not run in the wrong directory.
  return support::run_command((directory.empty() ? "" : "cd '" + directory + "' && ") +
                              std::string(REFDLL_CLI) + " " + arguments + redirect);
}

// Counts newline characters, so a last line without one is not counted. An expected count such as
// 1 + 264 therefore also asks that the output end with a newline.
int lines_of(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// The strings come without their newlines. Text ending in a newline yields no extra empty element,
// an unterminated last line is kept (unlike in lines_of), and empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) all.push_back(line);
  return all;
}

// The first column of a CSV table, below its heading, as doubles.
std::vector<double> first_column(const std::string& table) {
  std::vector<double> column;
  const std::vector<std::string> rows = lines(table);
  // Row 0 is the heading. A table with just a heading, or an empty one, gives an empty column, so
  // callers compare the size before they index it.
  for (std::size_t row = 1; row < rows.size(); ++row) {
    // A row without a comma is taken whole, since find then returns npos. Text that is no number
    // reads as 0, so a stray message among the rows would show up as an extra 0.
    column.push_back(std::strtod(rows[row].substr(0, rows[row].find(',')).c_str(), nullptr));
  }
  return column;
}

TEST(Cli, ListsEveryExportWithItsSlot) {
  const Outcome list = run("list");
  EXPECT_EQ(list.status, 0);
  // One heading line, then a line for each of the 264 exports. The slot numbers go up to 269, so a
  // slot is not the same as a row's position in the list.
  EXPECT_EQ(lines_of(list.output), 1 + 264);
  EXPECT_NE(list.output.find("   0  T_px "), std::string::npos);
  EXPECT_NE(list.output.find(" 269  dpc "), std::string::npos);
  EXPECT_NE(list.output.find("GenRefPropertiesAll (8 of 14 doubles copied)"), std::string::npos);
}

// The exports `check` finds NaN or infinite: the names of those rows.
std::set<std::string> not_finite_exports(const std::string& output) {
  std::set<std::string> names;
  for (const std::string& line : lines(output)) {
    std::istringstream row(line);
    std::string slot, name, result;
    // Keeps rows of at least three words whose first word is all digits, which drops headings and
    // messages. The summary "264 exports: 2 scalar values, ..." passes this test too, but its
    // third word is a count and so is never taken for a NaN.
    if (!(row >> slot >> name >> result) || slot.find_first_not_of("0123456789") != slot.npos) {
      continue;
    }
    // Looks at the third word alone; the substring search also finds "-nan" and "-inf". A row that
    // reports an exception has "exception:" there and is not collected, which is why the caller
    // checks the number of exceptions separately.
    if (result.find("nan") != std::string::npos || result.find("inf") != std::string::npos) {
      names.insert(name);
    }
  }
  return names;
}

// The pure fluids whose sheets lack a model (the fluid data's documentation:
// its table of sheets, "none", and the parts only the source's program has;
// R601 and R601a have a conductivity whose critical term needs the viscosity
// they lack, R123's critical term is the source's program's).
const std::set<std::string> kNoViscosity = {
    "R1234ze(Z)", "R1336mzz(Z)", "R1336mzz(E)", "R1224yd(Z)", "R1243zf", "R1132(E)",
    "R1123",      "R23",         "R41",         "R365mfc",    "R13I1",   "R601",
    "R601a",      "R170",        "R50",         "R1150",      "R718",    "R704",
    "R744A",      "R764",        "R113",        "R114",       "R115",    "R21",
    "R40",        "R161",        "R245ca",      "R1130(E)",   "SES36"};
// Fluids are looked up in these sets by their whole name, so an entry must be spelled as in the
// fluid list, parentheses included. A misspelled entry excuses nothing, and the fluid's test then
// fails on the missing property.
const std::set<std::string> kNoConductivity = {"RE170", "R123"};
const std::set<std::string> kNoSurfaceTension = {
    "R1336mzz(Z)", "R1336mzz(E)", "R1224yd(Z)", "R1243zf",  "R1132(E)", "R1123",
    "R13I1",       "R115",        "R729",       "R1130(E)", "SES36"};

// A case-sensitive substring test, so that one word such as "lambda" covers the property and the
// exports whose names are built from it.
bool names_property(const std::string& name, const char* property) {
  return name.find(property) != std::string::npos;
}

// The pure fluids' libraries of the build, from its list of fluids.
std::vector<std::string> pure_fluids() {
  std::vector<std::string> pure;
// Each entry of the included list expands to one `if` statement that keeps the name of a pure
// fluid and drops blends; the aliases are not used. The macro is undefined afterwards so that the
// list can be included again with another meaning.
#define REFDLL_FLUID(name, kind, aliases) \
  if (kind == REFDLL_FLUID_PURE) pure.emplace_back(name);
#include "api/fluid_list.inc"
#undef REFDLL_FLUID
  return pure;
}

// `refdll check` at a two-phase state (its default) or, with x = 1.2 at the
// pressure halfway along the saturation curve in ln p, a superheated vapour.
Outcome check_fluid(const std::string& fluid, bool vapour) {
  // The quotes are needed for names such as R1234ze(E), whose parentheses the shell would
  // otherwise read as syntax.
  std::string arguments = "check '" + fluid + "' --untimed";
  if (vapour) {
    const double p_begin = std::strtod(run("call '" + fluid + "' pbegin").output.c_str(), nullptr);
    const double p_end = std::strtod(run("call '" + fluid + "' pend").output.c_str(), nullptr);
    char at[64];
    std::snprintf(at, sizeof at, " --at %.9g,1.2", std::sqrt(p_begin * p_end));
    arguments += at;
  }
  return run(arguments);
}

// The exports R134a's library does not answer at the same kind of state.
const std::set<std::string>& not_finite_for_R134a(bool vapour) {
  // Both sets are static, so R134a is checked twice in a test process and not again for each
  // fluid. The first call fills both, whichever state it asks for, and the returned reference
  // stays valid for the rest of the run.
  static const std::set<std::string> two_phase =
      not_finite_exports(check_fluid("R134a", false).output);
  static const std::set<std::string> superheated =
      not_finite_exports(check_fluid("R134a", true).output);
  return vapour ? superheated : two_phase;
}

// `refdll check` answers every export of every pure fluid's library at a
// two-phase and a vapour state, as it does for R134a, but where the fluid's
// sheet has no model of a transport property or the surface tension.
class CheckedPureFluid : public testing::TestWithParam<std::string> {};

TEST_P(CheckedPureFluid, AnswersEveryExportItsSheetSupports) {
  const std::string& fluid = GetParam();
  for (const bool vapour : {false, true}) {
    SCOPED_TRACE(vapour ? "vapour" : "two-phase");
    const Outcome checked = check_fluid(fluid, vapour);
    EXPECT_EQ(checked.status, 0) << checked.output;
    // The comma and blank before the 0 keep a count such as 10 or 20 from matching. An exception
    // has to be caught here because not_finite_exports passes over such rows.
    EXPECT_NE(checked.output.find(", 0 exceptions,"), std::string::npos) << checked.output;
    // The comparison goes one way: each export without a finite value needs an excuse, but an
    // export that this fluid answers and R134a does not is no failure. For R134a itself each name
    // is excused by its own set.
    for (const std::string& name : not_finite_exports(checked.output)) {
      const bool no_viscosity = kNoViscosity.count(fluid) > 0;
      // A missing viscosity excuses the conductivity as well. R50, listed for viscosity alone, may
      // lack "mu" and "lambda" exports but must give "sigma"; R123, listed for conductivity alone,
      // may lack just "lambda"; R1336mzz(Z), listed for viscosity and surface tension, may lack
      // all three.
      const bool lacking =
          (no_viscosity && names_property(name, "mu")) ||
          ((no_viscosity || kNoConductivity.count(fluid)) && names_property(name, "lambda")) ||
          (kNoSurfaceTension.count(fluid) && names_property(name, "sigma"));
      // p_Tx at the state's T and x = 1.2 needs a pressure below the
      // saturation curve's start at that T, which some fluids lack.
      const bool beyond = vapour && (name == "p_Tx" || name == "dp_Tx");
      EXPECT_TRUE(not_finite_for_R134a(vapour).count(name) || lacking || beyond) << name;
    }
  }
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterized test and
// needs the names to be distinct. Dropping the rest turns R1336mzz(Z) and R1336mzz(E) into
// R1336mzzZ and R1336mzzE, which still differ.
INSTANTIATE_TEST_SUITE_P(Libraries, CheckedPureFluid, testing::ValuesIn(pure_fluids()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param) {
                             // isalnum is undefined for a negative value other than EOF, and a
                             // plain char can be negative, hence the cast.
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

// A fluid lost from the list would merely make the parameterized suite shorter, without a failure.
// The fixed count catches that, and has to be changed whenever a pure fluid is added or removed.
TEST(Cli, ChecksEveryPureFluid) { EXPECT_EQ(pure_fluids().size(), 64u); }

TEST(Cli, ListsTheFluidsOfTheBuildAndTheirEquations) {
  const Outcome fluids = run("fluids");
  EXPECT_EQ(fluids.status, 0);
  // rfind with position 0 can match at the very start alone, so comparing its result with 0 means
  // "starts with". The tests below use the same form wherever the beginning of the output matters.
  EXPECT_EQ(fluids.output.rfind("name         kind   aliases\n", 0), 0u) << fluids.output;
  // The newlines at both ends make this a match of a whole row, alias column included. In the next
  // rows a "-" fills that column.
  EXPECT_NE(fluids.output.find("\nR290         pure   propane\n"), std::string::npos);
  EXPECT_NE(fluids.output.find("\nR410A        blend  -\n"), std::string::npos);
  EXPECT_NE(fluids.output.find("\nR1234ze(E)   pure   -\n"), std::string::npos);

  const Outcome equations = run("fluids --equations");
  EXPECT_EQ(equations.status, 0);
  EXPECT_NE(equations.output.find("\nR134a        pure   -            equation of state: Reiner "
                                  "Tillner-Roth, Hans Dieter Baehr (1994)"),
            std::string::npos)
      << equations.output;
  // An option given twice is bad input, even one without a value.
  EXPECT_EQ(run("fluids --equations --equations").status, 2);
}

TEST(Cli, CallsPrintExactValuesRecordsAndStatus) {
  const Outcome scalar = run("call example_r134a p_Tx 273.15 0");
  EXPECT_EQ(scalar.status, 0);
  // Only the leading digits are compared: R134a's saturation pressure at 0 °C is about 2.93 bar,
  // which prints in Pa as 29 followed by four more digits before the point.
  EXPECT_EQ(scalar.output.rfind("p_Tx = 29", 0), 0u) << scalar.output;

  const Outcome record = run("call example_r134a computeSatValues_px 3e5 0");
  EXPECT_EQ(record.status, 0);
  // A record prints one line per field, with a name and unit where the library gives them and
  // "field N", counted from 1, where it does not.
  EXPECT_NE(record.output.find("p [Pa] = 300000\n"), std::string::npos) << record.output;
  EXPECT_NE(record.output.find("field 15 = 0\n"), std::string::npos);

  // x_ps returns a status beside its value, and the status gets a line of its own; 0 means that
  // there is a state.
  const Outcome status = run("call example_r134a x_ps 3e5 1100");
  EXPECT_EQ(status.status, 0);
  EXPECT_NE(status.output.find("status = 0\n"), std::string::npos) << status.output;
}

// The value printed after "NAME [unit] = " or in a state's table row NAME.
double value_after(const std::string& output, const std::string& start) {
  // Takes the first place where `start` occurs, so callers put a newline before a short row name
  // to keep it from matching inside another word. strtod skips the blanks that pad a table's
  // column.
  const std::size_t at = output.find(start);
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns a double. The NAN returned below then makes the caller's own comparison
  // fail too, as no comparison with NaN holds.
  EXPECT_NE(at, std::string::npos) << start << " in " << output;
  return at == std::string::npos ? NAN : std::strtod(output.c_str() + at + start.size(), nullptr);
}

TEST(Cli, ReadsAndPrintsEngineeringUnits) {
  const Outcome si = run("call R134a h_pT 2e5 293.15");
  // The same state as above: 2 bar is 2e5 Pa and 20 °C is 293.15 K. The result is in kJ/kg, so it
  // is multiplied by 1000 before it is compared, to within a relative 1e-9.
  const Outcome engineering = run("call R134a h_pT 2 20 --units engineering");
  EXPECT_EQ(engineering.status, 0) << engineering.output;
  EXPECT_EQ(engineering.output.rfind("h_pT [kJ/kg] = ", 0), 0u) << engineering.output;
  EXPECT_NEAR(value_after(engineering.output, "h_pT [kJ/kg] = ") * 1e3,
              value_after(si.output, "h_pT = "), 1e-9 * value_after(si.output, "h_pT = "));
  // A temperature becomes °C, a temperature difference stays in K.
  const Outcome record = run("call R134a computeGenValues_px 2 1.2 --units engineering");
  EXPECT_EQ(record.status, 0) << record.output;
  EXPECT_NE(record.output.find("\np [bar] = 2\n"), std::string::npos) << record.output;
  // The offset of 273.15 cancels when two temperatures in °C are subtracted, so the superheat must
  // equal T - Ts as printed. Converted like a temperature, it would be 273.15 too small.
  EXPECT_NEAR(value_after(record.output, "dTsh [K] = "),
              value_after(record.output, "T [°C] = ") - value_after(record.output, "Ts [°C] = "),
              1e-9);
  EXPECT_GT(value_after(record.output, "dTsh [K] = "), 5.0);
  // R134a boils at -26.4 °C at 1 bar (-26.07 °C at 1 atm).
  const Outcome sweep = run("sweep R134a Ts_px p=1:2:1 x=0 --units engineering");
  const std::vector<std::string> rows = lines(sweep.output);
  // One step from 1 to 2 bar gives two rows, and the heading makes three. The assertion stops the
  // test here, before rows that may not exist are indexed.
  ASSERT_EQ(rows.size(), 3u) << sweep.output;
  EXPECT_EQ(rows[0], "p [bar],x,Ts_px [°C]");
  EXPECT_EQ(rows[1].rfind("1,0,-26.", 0), 0u) << rows[1];
  EXPECT_EQ(run("call R134a Tc --units imperial").status, 2);
  EXPECT_EQ(run("call R134a dh_px 1 2 3 4 --units engineering").status, 2);
}

TEST(Cli, StateGivesEveryPropertyAtTwoInputs) {
  // The IIR reference state of a pure fluid: h = 200 kJ/kg and s = 1 kJ/(kg K)
  // for the saturated liquid at 0 °C, where R134a boils at 2.928 bar
  // (Tillner-Roth and Baehr's table).
  const Outcome state = run("state R134a T=0 x=0 --units engineering");
  EXPECT_EQ(state.status, 0) << state.output;
  EXPECT_EQ(state.output.rfind("R134a at T = 0 °C, x = 0: saturated liquid\n", 0), 0u)
      << state.output;
  // The blanks after the name belong to the pattern: they fix the width of the name column and
  // keep "h" from matching a row such as "hsl".
  EXPECT_NEAR(value_after(state.output, "\nh         "), 200.0, 1e-4);
  EXPECT_NEAR(value_after(state.output, "\ns         "), 1.0, 1e-6);
  EXPECT_NEAR(value_after(state.output, "\np         "), 2.928, 0.001);
  EXPECT_NEAR(value_after(state.output, "\nT         "), 0.0, 1e-9);
  for (const char* row :
       {"\nrho ", "\nv ", "\nu ", "\nCp ", "\nCv ", "\nc ", "\nmu ", "\nlambda ", "\nPr "}) {
    EXPECT_NE(state.output.find(row), std::string::npos) << row;
  }
  // Two-phase: the phases' values, and the reason where a property has none.
  const Outcome blend = run("state R410A p=10 x=0.5 --units engineering");
  EXPECT_EQ(blend.status, 0) << blend.output;
  EXPECT_NE(blend.output.find(": two-phase\n"), std::string::npos) << blend.output;
  EXPECT_NE(blend.output.find("\nhsl "), std::string::npos);
  EXPECT_NE(blend.output.find("(a two-phase state has none)"), std::string::npos);
  // R32's conductivity has no conformal state in its vapour below 234 K.
  const Outcome cold = run("state R32 p=1e5 x=1");
  EXPECT_EQ(cold.status, 0) << cold.output;
  EXPECT_NE(cold.output.find("(R32: the thermal conductivity correlation does not hold at p = "
                             "100 kPa"),
            std::string::npos)
      << cold.output;
  // Without --units the inputs are SI, so T=20 means 20 K. The request is well formed but has no
  // state, hence status 5; an unknown input or reference, as in the lines below, is bad input and
  // gives 2.
  const Outcome none = run("state R134a p=3e5 T=20");
  EXPECT_EQ(none.status, 5);
  EXPECT_NE(none.output.find("T = 20 K is below Tlow"), std::string::npos) << none.output;
  EXPECT_EQ(run("state R134a p=3e5 q=1").status, 2);
  EXPECT_EQ(run("state R134a p=3e5 T=300 --reference IUPAC").status, 2);
  // ASHRAE's reference: h = s = 0 for the saturated liquid at -40 °C; the
  // same shift for an h given.
  const Outcome ashrae = run("state R134a T=-40 x=0 --units engineering --reference ASHRAE");
  EXPECT_EQ(ashrae.status, 0) << ashrae.output;
  EXPECT_NEAR(value_after(ashrae.output, "\nh         "), 0.0, 1e-9);
  EXPECT_NEAR(value_after(ashrae.output, "\ns         "), 0.0, 1e-9);
  const Outcome own = run("state R134a p=3e5 T=300");
  const Outcome shifted = run("state R134a p=3e5 T=300 --reference ASHRAE");
  // The reference state adds a constant to h. As u = h - p v, and p and v do not depend on the
  // reference, u must move by the same amount.
  const double dh =
      value_after(shifted.output, "\nh         ") - value_after(own.output, "\nh         ");
  EXPECT_NEAR(value_after(shifted.output, "\nu         ") - value_after(own.output, "\nu         "),
              dh, 1e-3);
  char back[96];
  // 17 significant digits carry a double through text unchanged. The shifted h goes back in with
  // the same --reference and must lead to the 300 K it came from; an h read on the library's own
  // scale would give another temperature.
  std::snprintf(back, sizeof back, "state R134a p=3e5 h=%.17g --reference ASHRAE",
                value_after(shifted.output, "\nh         "));
  EXPECT_NEAR(value_after(run(back).output, "\nT         "), 300.0, 1e-6);
}

TEST(Cli, SweepsOneInputAsCsv) {
  const Outcome sweep = run("sweep example_r134a h_px x=0:1:4 p=3e5");
  EXPECT_EQ(sweep.status, 0) << sweep.output;
  // Four steps give five rows: x = 0, 0.25, 0.5, 0.75 and 1. Though x is written before p in the
  // command, the columns keep the export's own order, p and then x.
  EXPECT_EQ(lines_of(sweep.output), 1 + 5);
  EXPECT_EQ(sweep.output.rfind("p,x,h_px\n300000,0,", 0), 0u) << sweep.output;
  EXPECT_NE(sweep.output.find("\n300000,1,"), std::string::npos);
}

TEST(Cli, ChecksEveryExport) {
  const Outcome check = run("check example_r134a");
  EXPECT_EQ(check.status, 0);
  EXPECT_NE(check.output.find("264 exports:"), std::string::npos) << check.output;
  EXPECT_NE(check.output.find(" 269  dpc "), std::string::npos);
  EXPECT_EQ(run("check probe --at 3e5,0.5").status, 0);
}

TEST(Cli, BadInputGetsAClearMessageAndStatusTwo) {
  // Each pair holds the arguments and a text expected in the message. Some entries sit right at a
  // limit: fields count from 1 and px_Th fills two, so 3 is the first number refused, and a sweep
  // needs at least one step, so 0 is refused.
  support::expect_bad_input(
      REFDLL_CLI,
      {
          {"", "usage: refdll COMMAND"},
          {"frobnicate", "no command \"frobnicate\""},
          {"list extra", "list takes no arguments"},
          {"call example_r134a T_pxx 1 2", "close names: T_px"},
          {"call example_r134a t_px 1 2", "close names: T_px"},
          {"call example_r134a T_px 1", "T_px takes 2 inputs (p, x), 1 given"},
          {"call example_r134a pc 1", "pc takes no inputs, 1 given"},
          {"call example_r134a T_px 1 abc", "\"abc\" is not a number (input x of T_px)"},
          {"call example_r134a", "call needs NAME and EXPORT"},
          {"sweep example_r134a T_px p=1:2:3", "input x has no value"},
          {"sweep example_r134a T_px p=1:2:3 x=0:1:2", "only one input can be swept"},
          {"sweep example_r134a T_px p=1:2:0 x=0", "\"0\" is not a number of steps"},
          {"sweep example_r134a T_px q=1:2:3 x=0", "\"q\" is no input"},
          {"sweep example_r134a T_px p=1:2 x=0", "is not FROM:TO:STEPS"},
          {"sweep example_r134a T_px p=1:2:3 x=0 --fields 1", "T_px fills no record"},
          {"sweep example_r134a px_Th T=250:300:2 h=2e5 --fields 3",
           "\"3\" is not a field of px_Th"},
          {"sweep example_r134a pc p=1:2:3", "there is nothing to sweep"},
          {"check example_r134a --at 3e5", "is not p,x"},
          {"check example_r134a --at 3e5,oops", "\"oops\" is not a number"},
      });
}

TEST(Cli, HelpForEveryCommand) {
  // The commands are listed by hand, so a new one has to be added here. Asked for, the usage text
  // ends with status 0; running the tool without arguments also prints a usage line but counts as
  // bad input.
  for (const char* command : {"--help", "list --help", "fluids --help", "call --help",
                              "sweep --help", "state --help", "check --help", "chart --help"}) {
    SCOPED_TRACE(command);
    const Outcome help = run(command);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("usage: refdll", 0), 0u) << help.output;
  }
}

TEST(Cli, UnloadableLibraryEndsWithTheLibrarysMessageAndItsReason) {
  // The output is compared whole, including the reason in the words of the system's dynamic
  // loader, so this text depends on the platform's C library. Status 1 stands for a library that
  // could not be brought into use.
  const Outcome missing = run("call no_such_refrigerant T_px 1 2");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output,
            "Error loading refrigerant library no_such_refrigerant: no_such_refrigerant.dll: "
            "cannot open shared object file: No such file or directory (file "
            "no_such_refrigerant.dll)\n");
  // This library can be opened but has no createRefrigerant. Just the start of the message is
  // compared, since the reason after it is not fixed here.
  const Outcome no_factory = run("check nofactory");
  EXPECT_EQ(no_factory.status, 1);
  EXPECT_EQ(no_factory.output.rfind("Error getting address of createRefrigerant from refrigerant "
                                    "library nofactory: ",
                                    0),
            0u)
      << no_factory.output;
  // An exception from createRefrigerant counts as a failure to load, with status 1, and not as an
  // engine's exception, which ends with status 3. Its own text must still reach the user.
  for (const char* arguments : {"call throwingfactory T_px 1 2", "check throwingfactory"}) {
    SCOPED_TRACE(arguments);
    const Outcome thrown = run(arguments);
    EXPECT_EQ(thrown.status, 1);
    EXPECT_EQ(thrown.output.rfind("Error loading refrigerant library throwingfactory: ", 0), 0u)
        << thrown.output;
    EXPECT_NE(thrown.output.find("createRefrigerant throws on purpose"), std::string::npos);
  }
}

TEST(Cli, AMistypedFluidNameGetsTheClosestNames) {
  // Where the expected text ends in "?" and a newline, that name must be the last one suggested;
  // the entries without them leave room for further names. The cases cover wrong capitals, a
  // missing suffix and a missing first letter.
  const std::pair<const char*, const char*> cases[] = {
      {"r134a", "refdll: did you mean R134a?\n"},     {"R410a", "refdll: did you mean R410A?\n"},
      {"R1234ze", "refdll: did you mean R1234ze(E)"}, {"co2", "refdll: did you mean CO2?\n"},
      {"134a", "refdll: did you mean R134a"},
  };
  for (const auto& [typed, suggestion] : cases) {
    SCOPED_TRACE(typed);
    const Outcome result = run(std::string("call '") + typed + "' Tc");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output.rfind(std::string("Error loading refrigerant library ") + typed, 0), 0u)
        << result.output;
    EXPECT_NE(result.output.find(suggestion), std::string::npos) << result.output;
  }
  // A name close to none of the fluids gets the load error without a guess.
  EXPECT_EQ(run("call no_such_refrigerant Tc").output.find("did you mean"), std::string::npos);
}

TEST(Cli, AStateThatIsNoneIsAFailureWithItsReasonNeverARowOfZeros) {
  // A record with a nonzero status prints no fields; a NaN prints as nan; both
  // end with status 5 and say why.
  const Outcome record = run("call R134a computeSatValues_px 8e6 0");
  // Two numbers are at work here: the record's own status, 2, is quoted in the message, while the
  // process ends with 5. Comparing the whole output proves that no field was printed.
  EXPECT_EQ(record.status, 5);
  EXPECT_EQ(record.output,
            "refdll: no state (status 2): p = 8 MPa is at or above the critical pressure pc = "
            "4.05928 MPa of R134a: no quality\n");
  const Outcome scalar = run("call R134a h_pT 3e5 20");
  EXPECT_EQ(scalar.status, 5);
  EXPECT_EQ(scalar.output,
            "h_pT = nan\nrefdll: no state: T = 20 K is below Tlow = 169.85 K of R134a\n");
  const Outcome status = run("call echo x_pv 1 2");  // status 1 from the first echo engine
  EXPECT_EQ(status.status, 5);
  EXPECT_EQ(status.output.rfind("x_pv = 5\nstatus = 1\nrefdll: no state (status 1): ", 0), 0u)
      << status.output;

  // A sweep through the critical pressure: rows above it are empty, not zeros,
  // and each one's reason goes to stderr.
  const Outcome sweep = run("sweep R134a computeSatValues_px p=3e6:7e6:2 x=0 --fields 1,2");
  EXPECT_EQ(sweep.status, 0);
  const std::vector<std::string> rows = lines(sweep.output);
  // Two steps give 3, 5 and 7 MPa, and pc is about 4.06 MPa, so the last two have no state. That
  // makes six lines: the heading, three rows and two reasons. As both streams end in one capture,
  // the order checked below also requires each row to be written out before its reason. Unlike a
  // single call, the sweep still ends with status 0.
  ASSERT_EQ(rows.size(), 6u) << sweep.output;
  EXPECT_EQ(rows[0], "p,x,Ts [K],p [Pa]");
  EXPECT_EQ(rows[1].rfind("3000000,0,359.", 0), 0u) << rows[1];
  EXPECT_EQ(rows[2], "5000000,0,,");
  EXPECT_EQ(rows[3].rfind("refdll: row 2: no state (status 2): p = 5 MPa", 0), 0u) << rows[3];
  EXPECT_EQ(rows[4], "7000000,0,,");
}

TEST(Cli, EngineExceptionsAreReportedWithTheirOwnStatus) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  // The outputs are compared whole, so nothing may be printed beside the message. In the sweep the
  // heading is already out when the first row throws, and the sweep stops there.
  const Case cases[] = {
      {"call throwing T_px 1 2", "refdll: T_px threw an exception: T_px throws on purpose\n"},
      {"call throwing x_pv 1 2", "refdll: x_pv threw an exception: x_pv throws on purpose\n"},
      {"call throwing dT_px 1 2 3 4",
       "refdll: dT_px threw an exception: dT_px throws on purpose\n"},
      {"call throwing getName", "refdll: getName threw an exception: getName throws on purpose\n"},
      {"call throwing computeSatValues_px 1 2",
       "refdll: computeSatValues_px threw an exception: computeSatValues_px throws on purpose\n"},
      {"sweep throwing h_px p=1:2:2 x=0",
       "p,x,h_px\nrefdll: h_px threw an exception: h_px throws on purpose\n"},
  };
  for (const Case& thrown : cases) {
    SCOPED_TRACE(thrown.arguments);
    const Outcome result = run(thrown.arguments);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output, thrown.message);
  }
}

TEST(Cli, CheckReportsEveryExceptionAndEndsWithStatusThree) {
  // Unlike a call or a sweep, check carries on after an exception: it reports the state it was
  // asked for, then goes through all the exports, and shows the failure in the summary and the
  // exit status. The counts must add up, 2 + 262 = 264.
  for (const char* arguments : {"check throwing", "check throwing --at 2e5,0.5"}) {
    SCOPED_TRACE(arguments);
    const Outcome check = run(arguments);
    EXPECT_EQ(check.status, 3);
    // The state, every export (all but pbegin and pend throw), the summary.
    EXPECT_NE(check.output.find("T_px threw at the checked state: T_px throws on purpose\n"),
              std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("dTsh_px threw at the checked state: dTsh_px throws on purpose\n"),
              std::string::npos);
    EXPECT_NE(check.output.find("\n 269  dpc                          exception: dpc throws on "
                                "purpose"),
              std::string::npos);
    EXPECT_NE(check.output.find("\n 113  pbegin                       100000 "), std::string::npos);
    EXPECT_NE(
        check.output.find("\n264 exports: 2 scalar values, 0 NaN or infinite, 262 exceptions"),
        std::string::npos);
  }
}

TEST(Cli, SweepRowsAreExactlyFromAndToWhateverTheirMagnitude) {
  struct Case {
    const char* range;
    std::vector<double> rows;
  };
  // The ranges are chosen to break a plain TO - FROM. From -1.7e308 to 1.7e308 the difference,
  // 3.4e308, is beyond the largest double, about 1.8e308, and would give infinite rows, though the
  // step of 8.5e307 is representable. In the last range the step is the smallest subnormal number,
  // which must not be lost to rounding.
  const Case cases[] = {
      {"-1.7e308:1.7e308:4", {-1.7e308, -8.5e307, 0.0, 8.5e307, 1.7e308}},
      {"1.7976931348623157e308:-1.7976931348623157e308:2",
       {1.7976931348623157e308, 0.0, -1.7976931348623157e308}},
      {"0.1:0.3:3", {0.1, 0.1 + 0.2 / 3, 0.1 + 0.4 / 3, 0.3}},
      {"-4.9e-324:4.9e-324:2", {-4.9e-324, 0.0, 4.9e-324}},
  };
  for (const Case& sweep : cases) {
    SCOPED_TRACE(sweep.range);
    const Outcome result = run(std::string("sweep echo T_px p=") + sweep.range + " x=0");
    ASSERT_EQ(result.status, 0) << result.output;
    const std::vector<double> rows = first_column(result.output);
    ASSERT_EQ(rows.size(), sweep.rows.size()) << result.output;
    // The ends must be exact, while the rows between may differ by 1e-15 of FROM's magnitude. For
    // the subnormal range that tolerance itself rounds to 0, so there the middle row must be exact
    // too.
    EXPECT_EQ(rows.front(), sweep.rows.front());
    EXPECT_EQ(rows.back(), sweep.rows.back());
    for (std::size_t row = 0; row < rows.size(); ++row) {
      EXPECT_TRUE(std::isfinite(rows[row])) << result.output;
      EXPECT_NEAR(rows[row], sweep.rows[row], 1e-15 * std::fabs(sweep.rows.front()));
    }
  }
  // The sign of a zero FROM is kept.
  EXPECT_EQ(run("sweep echo T_px p=-0:1:2 x=0").output.rfind("p,x,T_px\n-0,0,", 0), 0u);
}

TEST(Cli, OutputThatCannotBeWrittenEndsWithStatusFour) {
  // The outputs differ in size on purpose. A short one can sit in a buffer until the end and fail
  // only when flushed, while the sweep of 100001 rows fails on the way; both must end in the same
  // single message.
  for (const char* arguments :
       {"list", "--help", "--version", "call --help", "call example_r134a T_px 3e5 0.5",
        "call hostcheck computeSatValues_px 1 0", "sweep example_r134a h_px x=0:1:4 p=3e5",
        "sweep echo T_px p=0:1:100000 x=0", "check echo"}) {
    SCOPED_TRACE(arguments);
    // On Linux each write to /dev/full fails for lack of space. Since stdout goes there, the
    // captured output is stderr alone, and run joins stderr to the capture before it redirects
    // stdout.
    const Outcome full = run(arguments, "/dev/full");
    EXPECT_EQ(full.status, 4);
    EXPECT_EQ(full.output, "refdll: the output could not be written: No space left on device\n");
  }
}

TEST(Cli, NumbersAreReadWithWhiteSpaceAroundThemAndInfinityOnlyAsWritten) {
  struct Case {
    const char* x;  // as the shell passes it to T_px of the echo engine: 1 + 2 p + x
    const char* result;
  };
  // With p = 0 the result is 1 + x, so 2 gives 3 and the hexadecimal +0x1p3, which is 8, gives 9.
  // At 1e308 the added 1 is far below the last digit and vanishes.
  const Case cases[] = {
      {"' 2'", "T_px = 3\n"},       {"'2 '", "T_px = 3\n"},       {"'\t2\t'", "T_px = 3\n"},
      {"' 2\n'", "T_px = 3\n"},     {"inf", "T_px = inf\n"},      {"-inf", "T_px = -inf\n"},
      {"infinity", "T_px = inf\n"}, {"1e308", "T_px = 1e+308\n"}, {"+0x1p3", "T_px = 9\n"},
  };
  for (const Case& read : cases) {
    SCOPED_TRACE(read.x);
    const Outcome result = run(std::string("call echo T_px 0 ") + read.x);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, read.result);
  }
  // NaN is read, and the engine's NaN for it is no state, with the reason.
  const Outcome nan = run("call echo T_px 0 nan");
  EXPECT_EQ(nan.status, 5);
  EXPECT_EQ(nan.output, "T_px = nan\nrefdll: no state: x is NaN\n");
  // A subnormal number is a double like any other.
  const Outcome tiny = run("sweep echo T_px p=0:1:1 x=4.9e-324");
  EXPECT_EQ(tiny.status, 0);
  const std::vector<std::string> rows = lines(tiny.output);
  ASSERT_EQ(rows.size(), 3u) << tiny.output;
  // The row starts with "0,", the value of p; substr(2) drops it, and strtod then reads x up to
  // the next comma. The smallest double must survive both the reading and the printing.
  EXPECT_EQ(std::strtod(rows[1].substr(2).c_str(), nullptr),
            std::numeric_limits<double>::denorm_min())
      << tiny.output;
  // Lists and counts too.
  const Outcome spaced =
      run("sweep echo computeSatValues_px 'p= 1: 2 : 1 ' 'x=0 ' --fields ' 1, 2 '");
  // One step from 1 to 2 gives two rows below the heading, despite the blanks around the bounds,
  // the step count, the value of x and the field numbers.
  EXPECT_EQ(spaced.status, 0) << spaced.output;
  EXPECT_EQ(lines_of(spaced.output), 1 + 2);
}

TEST(Cli, NumbersBeyondTheRangeOfADoubleAndRepeatedOptionsAreBadInput) {
  // Underflow is refused like overflow: 2e-324 is less than half the smallest subnormal number,
  // about 4.9e-324, and would round to 0. A word must be a number to its end, so "infinite",
  // "nan1" and "1e" fail although they begin like one. Infinity is a valid input of a call but not
  // a bound of a sweep, which could not be divided into steps. Repeating an option is refused even
  // with the same value.
  support::expect_bad_input(
      REFDLL_CLI,
      {
          {"call echo T_px 1e999 0", "\"1e999\" is beyond the range of a double (input p of T_px)"},
          {"call echo T_px -1e999 0", "\"-1e999\" is beyond the range of a double"},
          {"call echo T_px 0 1e-999",
           "\"1e-999\" is beyond the range of a double (input x of T_px)"},
          {"call echo T_px 0 -1e-999", "\"-1e-999\" is beyond the range of a double"},
          {"call echo T_px 0 2e-324", "\"2e-324\" is beyond the range of a double"},
          {"call echo T_px 0 0x1p5000", "\"0x1p5000\" is beyond the range of a double"},
          {"sweep echo T_px p=1e999:1:2 x=0",
           "\"1e999\" is beyond the range of a double (FROM of p)"},
          {"sweep echo T_px p=0:1:2 x=1e-400",
           "\"1e-400\" is beyond the range of a double (value of x)"},
          {"check echo --at 1e999,0", "\"1e999\" is beyond the range of a double (p of --at)"},
          {"call echo T_px 0 ''", "\"\" is not a number"},
          {"call echo T_px 0 ' '", "\" \" is not a number"},
          {"call echo T_px 0 '1 2'", "\"1 2\" is not a number"},
          {"call echo T_px 0 infinite", "\"infinite\" is not a number"},
          {"call echo T_px 0 nan1", "\"nan1\" is not a number"},
          {"call echo T_px 0 1e", "\"1e\" is not a number"},
          {"sweep echo T_px p=0:inf:2 x=0", "FROM and TO must be finite"},
          {"sweep echo T_px p=nan:1:2 x=0", "FROM and TO must be finite"},
          {"sweep echo T_px p=0:1:2:3 x=0", "\"0:1:2:3\" is not FROM:TO:STEPS"},
          {"sweep echo T_px p=0:1:99999999999999999999 x=0", "is not a number of steps"},
          {"sweep echo computeSatValues_px p=1:2:2 x=0 --fields 1 --fields 2",
           "--fields is given twice"},
          {"sweep echo computeSatValues_px p=1:2:2 x=0 --fields 1 --fields 1",
           "--fields is given twice"},
          {"check echo --at 1e5,0 --at 2e5,0", "--at is given twice"},
          {"--version extra", "--version takes no arguments"},
      });
}

TEST(Cli, FindsNoLibraryInTheCurrentDirectory) {
  // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char directory[] = "/tmp/refdll-cli-planted-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  // Names of shared libraries that a C++ program on Linux commonly loads, and one named after the
  // tool. The planted files are plain text, so a loader that looked in the current directory would
  // fail on them and the run would end with a nonzero status.
  const std::vector<std::string> planted = {"libstdc++.so.6", "libm.so.6", "libgcc_s.so.1",
                                            "libc.so.6", "librefdll.so.0"};
  for (const std::string& name : planted) {
    // The stream is a temporary that closes at the end of the statement, so the text is on file
    // before the tool starts.
    std::ofstream(std::string(directory) + "/" + name) << "planted, not a library";
  }
  // Two runs, because libraries are looked up at two moments: when the tool itself starts, and
  // when a call loads a refrigerant's library.
  const Outcome version = run("--version", "", directory);
  const Outcome call = run("call example_r134a T_px 3e5 0.5", "", directory);
  // The files are removed before anything is checked, and before rmdir, which removes only an
  // empty directory.
  for (const std::string& name : planted)
    std::remove((std::string(directory) + "/" + name).c_str());
  rmdir(directory);
  EXPECT_EQ(version.status, 0) << version.output;
  EXPECT_EQ(call.status, 0) << call.output;
  EXPECT_EQ(call.output.rfind("T_px = 273.9", 0), 0u) << call.output;
}

TEST(Cli, VersionIsTheLibrarysAndTheChangelogHasIt) {
  const Outcome version = run("--version");
  EXPECT_EQ(version.status, 0);
  // The version macro has to be a string literal, as it is joined here to the literals beside it
  // when compiled.
  EXPECT_EQ(version.output, "refdll " REFDLL_EXPECTED_VERSION "\n");
  // A changelog that cannot be opened yields no lines, so `listed` stays false and the test fails
  // instead of passing unnoticed. The heading need only start with the version; more text may
  // follow on the line.
  std::ifstream changelog(REFDLL_CHANGELOG);
  std::string line;
  bool listed = false;
  while (std::getline(changelog, line)) listed |= line.rfind("## " REFDLL_EXPECTED_VERSION, 0) == 0;
  EXPECT_TRUE(listed) << "CHANGELOG.md has no heading for " REFDLL_EXPECTED_VERSION;
}

TEST(Cli, LabelsRecordFieldsWithTheLibrarysNames) {
  // The host-check engine names SatRefProperties "T [K],p [Pa],,hv [J/kg]" (a
  // gap, and 4 of 15 names) and fills field i with p + i; the echo engine
  // names pxProperties "" and no other record.
  const Outcome named = run("call hostcheck computeSatValues_px 1 0");
  EXPECT_EQ(named.status, 0);
  const std::vector<std::string> fields = lines(named.output);
  // The engine's index starts at 0 and the printed labels at 1: with p = 1 the first field is 1 +
  // 0 = 1 and "field 3" is 1 + 2 = 3. The empty name in the list and the fields beyond its end
  // both fall back to the number.
  ASSERT_EQ(fields.size(), 15u) << named.output;
  EXPECT_EQ(fields[0], "T [K] = 1");
  EXPECT_EQ(fields[1], "p [Pa] = 2");
  EXPECT_EQ(fields[2], "field 3 = 3");
  EXPECT_EQ(fields[3], "hv [J/kg] = 4");
  EXPECT_EQ(fields[4], "field 5 = 5");
  EXPECT_EQ(fields[14], "field 15 = 15");

  // The columns follow the order given to --fields, not the record's, and named and numbered
  // headings may stand side by side. In the row for p = 1 each value equals its field number.
  const Outcome columns = run("sweep hostcheck computeSatValues_px p=1:2:1 x=0 --fields 4,1,3,15");
  EXPECT_EQ(columns.status, 0);
  EXPECT_EQ(columns.output.rfind("p,x,hv [J/kg],T [K],field 3,field 15\n1,0,4,1,3,15\n", 0), 0u)
      << columns.output;

  // Four ways for a library to have no names of its own for a record: an empty text, a null, names
  // that belong to a library it depends on, and none at all. They must look the same to the user.
  // For the last entry just the label is compared, not the value.
  const std::pair<const char*, const char*> unnamed[] = {
      {"call echo px_Th 1 2", "field 1 = 1\nfield 2 = 2\n"},                       // ""
      {"call echo computeGenThermalValues_px 1 2", "field 1 = 1\nfield 2 = 2\n"},  // null
      {"call borrowingnames px_Th 1 2", "field 1 = 1\nfield 2 = 2\n"},             // a dependency's
      {"call probe px_Th 300 250000", "field 1 = "},                               // none
  };
  for (const auto& [arguments, start] : unnamed) {
    SCOPED_TRACE(arguments);
    const Outcome result = run(arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output.rfind(start, 0), 0u) << result.output;
  }
  // The heading of a sweep must follow the same rule as the lines of a call, so a dependency's
  // names may not appear there either.
  const Outcome borrowed = run("sweep borrowingnames computeSatValues_px p=1:2:1 x=0 --fields 1");
  EXPECT_EQ(borrowed.output.rfind("p,x,field 1\n", 0), 0u) << borrowed.output;
}

}  // namespace
