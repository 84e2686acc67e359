// Running the command-line host as a user runs it, from a shell.
#ifndef REFDLL_TESTS_SUPPORT_COMMAND_H
#define REFDLL_TESTS_SUPPORT_COMMAND_H

#include <string>
#include <vector>

namespace support {

struct CommandResult {
  int status;          // the exit status, or -1 if the command did not exit
  std::string output;  // what it printed where the command line sends it
};

// Runs `command` with /bin/sh and reads its standard output; the caller's
// redirections decide what else it holds.
CommandResult run_command(const std::string& command);

// A command that must be refused as bad input: status 2, and a message that
// holds `message`.
struct BadInput {
  const char* arguments;
  const char* message;
};

// Runs `prefix arguments` for each case, stderr with stdout, and checks it.
void expect_bad_input(const std::string& prefix, const std::vector<BadInput>& cases);

}  // namespace support

#endif  // REFDLL_TESTS_SUPPORT_COMMAND_H
