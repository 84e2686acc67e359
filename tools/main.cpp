// refdll: call and check refrigerant libraries from the command line, through
// the refdll library, as any host would. Each command's arguments are read
// into a request (tools/requests.h), which its command runs
// (tools/commands.h); the chart has its own (tools/chart/).

#include <cstdio>
#include <string>
#include <vector>

#include "api/refdll_host.h"
#include "tools/arguments.h"
#include "tools/chart/chart.h"
#include "tools/commands.h"
#include "tools/host.h"
#include "tools/requests.h"

namespace {

int run(const std::string& command, const std::vector<std::string>& arguments) {
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(cli::help_of(""), stdout);
    return 0;
  }
  if (command == "--version") {
    if (!arguments.empty()) cli::bad_input("--version takes no arguments");
    std::printf("refdll %s\n", refdll_version());
    return 0;
  }
  if (command == "chart") return cli::chart(arguments);
  const char* help = command.empty() ? nullptr : cli::help_of(command);
  if (help == nullptr) {
    cli::bad_input("no command \"" + command +
                   "\" (list, fluids, call, sweep, state, check, chart; 'refdll --help')");
  }
  if (cli::wants_help(arguments)) return std::fputs(help, stdout), 0;
  if (command == "list") return cli::parse_list(arguments), cli::run_list();
  if (command == "fluids") return cli::run_fluids(cli::parse_fluids(arguments));
  if (command == "call") return cli::run_call(cli::parse_call(arguments));
  if (command == "sweep") return cli::run_sweep(cli::parse_sweep(arguments));
  if (command == "state") return cli::run_state(cli::parse_state(arguments));
  return cli::run_check(cli::parse_check(arguments));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  if (all.empty()) {
    std::fputs(cli::help_of(""), stderr);
    return cli::kBadInput;
  }
  const int status = run(all[0], std::vector<std::string>(all.begin() + 1, all.end()));
  return cli::finish_output(status);
}
