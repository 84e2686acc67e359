/*
 * Runs shell commands through popen, gathering what they print and how they exit, and builds a
 * GoogleTest check for refused input on that.
 */
#include "support/command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

namespace support {

CommandResult run_command(const std::string& command) {
  CommandResult result{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  // The pipe is read to its end first; pclose then waits for the shell and yields its wait status,
  // which still has to be decoded.
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

void expect_bad_input(const std::string& prefix, const std::vector<BadInput>& cases) {
  for (const BadInput& bad : cases) {
    SCOPED_TRACE(bad.arguments);
    const CommandResult result = run_command(prefix + " " + bad.arguments + " 2>&1");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find(bad.message), std::string::npos) << result.output;
  }
}

}  // namespace support
