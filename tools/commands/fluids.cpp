// refdll fluids: the refrigerant libraries of this build, from the host API's
// list, and with --equations what each library says of its equations.

#include <cstdio>
#include <cstring>
#include <string>

#include "api/refdll_host.h"
#include "tools/commands.h"

namespace cli {
namespace {

// What a library's getVersionInfo says of its equations, past its own name and
// version ("refdll reference library 0.1.0; equation of state: ...").
std::string equations_of(const char* version) {
  if (version == nullptr) return "";
  const char* past = std::strchr(version, ';');
  std::string text = past != nullptr ? past + 1 : version;
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : text.substr(start);
}

}  // namespace

int run_fluids(const FluidsRequest& request) {
  const bool equations = request.equations;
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

}  // namespace cli
