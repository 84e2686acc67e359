// The command-line host, run as a newcomer runs it: what it prints and the exit
// status it ends with.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Outcome {
  int status;
  std::string output;  // stdout and stderr together
};

Outcome run(const std::string& arguments) {
  const std::string command = std::string(REFDLL_CLI) + " " + arguments + " 2>&1";
  Outcome result{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

int lines_of(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(Cli, ListsEveryExportWithItsSlot) {
  const Outcome list = run("list");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(lines_of(list.output), 1 + 264);
  EXPECT_NE(list.output.find("   0  T_px "), std::string::npos);
  EXPECT_NE(list.output.find(" 269  dpc "), std::string::npos);
  EXPECT_NE(list.output.find("GenRefPropertiesAll (8 of 14 doubles copied)"), std::string::npos);
}

TEST(Cli, CallsPrintExactValuesRecordsAndStatus) {
  const Outcome scalar = run("call example_r134a p_Tx 273.15 0");
  EXPECT_EQ(scalar.status, 0);
  EXPECT_EQ(scalar.output.rfind("p_Tx = 29", 0), 0u) << scalar.output;

  const Outcome record = run("call example_r134a computeSatValues_px 3e5 0");
  EXPECT_EQ(record.status, 0);
  EXPECT_NE(record.output.find("field 2 = 300000\n"), std::string::npos) << record.output;
  EXPECT_NE(record.output.find("field 15 = 0\n"), std::string::npos);

  const Outcome status = run("call example_r134a x_ps 3e5 1100");
  EXPECT_EQ(status.status, 0);
  EXPECT_NE(status.output.find("status = 0\n"), std::string::npos) << status.output;
}

TEST(Cli, SweepsOneInputAsCsv) {
  const Outcome sweep = run("sweep example_r134a h_px x=0:1:4 p=3e5");
  EXPECT_EQ(sweep.status, 0) << sweep.output;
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
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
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
      {"sweep example_r134a px_Th T=250:300:2 h=2e5 --fields 3", "\"3\" is not a field of px_Th"},
      {"sweep example_r134a pc p=1:2:3", "there is nothing to sweep"},
      {"check example_r134a --at 3e5", "is not p,x"},
      {"check example_r134a --at 3e5,oops", "\"oops\" is not a number"},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.arguments);
    const Outcome result = run(bad.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find(bad.message), std::string::npos) << result.output;
  }
}

TEST(Cli, HelpForEveryCommand) {
  for (const char* command :
       {"--help", "list --help", "call --help", "sweep --help", "check --help"}) {
    SCOPED_TRACE(command);
    const Outcome help = run(command);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("usage: refdll", 0), 0u) << help.output;
  }
}

TEST(Cli, UnloadableLibraryEndsWithTheLibrarysMessage) {
  const Outcome missing = run("call no_such_refrigerant T_px 1 2");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "Error loading refrigerant library no_such_refrigerant\n");
  const Outcome no_factory = run("check nofactory");
  EXPECT_EQ(no_factory.status, 1);
  EXPECT_EQ(no_factory.output,
            "Error getting address of createRefrigerant from refrigerant library nofactory\n");
}

}  // namespace
