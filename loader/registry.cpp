// refdll_load and refdll_unload: one handle per refrigerant name, for the life
// of the process.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "api/refdll.h"
#include "loader/handle.h"
#include "loader/platform.h"

namespace {

constexpr char kNoMemory[] = "Failed to allocate memory when loading refrigerant library";
constexpr char kCannotLoad[] = "Error loading refrigerant library %s";
constexpr char kNoFactory[] =
    "Error getting address of createRefrigerant from refrigerant library %s";

// Names are compared byte for byte as strcmp does: case-sensitive, untrimmed.
// Lookups take the host's string as it is, so a repeated load allocates nothing.
struct NameOrder {
  using is_transparent = void;
  bool operator()(const std::string& a, const std::string& b) const {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
  }
  bool operator()(const std::string& a, const char* b) const {
    return std::strcmp(a.c_str(), b) < 0;
  }
  bool operator()(const char* a, const std::string& b) const {
    return std::strcmp(a, b.c_str()) < 0;
  }
};

// Built when the library is loaded, before any export can run; its teardown frees
// its own copies of the names and leaves handles, engines and libraries alone.
std::map<std::string, refdll_handle*, NameOrder> registry;

// Reports a failed load through the host's reporter, if it has one, and ends the
// process. The name is only ever an argument, never part of the format.
[[noreturn]] void fail(const refdll_callbacks* callbacks, const char* message,
                       const char* name = nullptr) {
  if (callbacks != nullptr && callbacks->error != nullptr) {
    if (name != nullptr) {
      callbacks->error(message, name);
    } else {
      callbacks->error(message);
    }
  }
  std::exit(1);
}

}  // namespace

refdll_handle* refdll_load(const char* name, refdll_callbacks* callbacks) {
  const auto filed = registry.find(name);
  if (filed != registry.end()) return filed->second;

  std::unique_ptr<refdll_handle> handle(new (std::nothrow) refdll_handle());
  if (!handle) fail(callbacks, kNoMemory);

  // A name too long for the file-name field is a library that cannot be loaded.
  const int length = std::snprintf(handle->file_name, sizeof handle->file_name, "%s.dll", name);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof handle->file_name) {
    handle.reset();
    fail(callbacks, kCannotLoad, name);
  }

  handle->module = refdll::platform::load_library(handle->file_name);
  if (handle->module == nullptr) {
    handle.reset();
    fail(callbacks, kCannotLoad, name);
  }

  const auto create = reinterpret_cast<CreateRefrigerantFunction>(
      refdll::platform::find_function(handle->module, "createRefrigerant"));
  if (create == nullptr) fail(callbacks, kNoFactory, name);

  // Without an engine every property call would fault; refuse the library now.
  handle->engine = create();
  if (handle->engine == nullptr) fail(callbacks, kCannotLoad, name);

  try {
    return registry.emplace(name, handle.release()).first->second;
  } catch (const std::bad_alloc&) {
    fail(callbacks, kNoMemory);
  }
}

void refdll_unload(void) {}
