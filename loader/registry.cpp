// refdll_load, refdll_try_load and refdll_unload: one handle per refrigerant
// name, for the life of the process.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "api/message.h"
#include "api/refdll.h"
#include "api/refdll_host.h"
#include "loader/handle.h"
#include "loader/platform.h"

namespace {

using refdll::platform::Reason;

constexpr char kNoMemory[] = "Failed to allocate memory when loading refrigerant library";
constexpr char kCannotLoad[] = "Error loading refrigerant library %s";
constexpr char kNoFactory[] =
    "Error getting address of createRefrigerant from refrigerant library %s";
// What the messages show for a null name.
constexpr char kNullName[] = "(null)";

enum class Failure { kNoMemory, kCannotLoad, kNoFactory };

// A load that failed: which of the three failures, the platform's or refdll's
// reason, and the file name tried (empty when no file was tried).
struct FailedLoad {
  Failure failure = Failure::kCannotLoad;
  Reason reason;
  char file_name[sizeof refdll_handle::file_name] = {};
};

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

refdll_handle* refuse(FailedLoad& failed, Failure failure, const char* reason) {
  failed.failure = failure;
  std::snprintf(failed.reason.text, sizeof failed.reason.text, "%s", reason);
  return nullptr;
}

// The filed handle of `name`, or a new one, loaded and filed; null with the
// failure otherwise. A library that fails after it was loaded is unloaded again,
// so that a later attempt finds the file as it is then.
refdll_handle* find_or_load(const char* name, FailedLoad& failed) {
  if (name == nullptr) return refuse(failed, Failure::kCannotLoad, "no name was given");
  const auto filed = registry.find(name);
  if (filed != registry.end()) return filed->second;

  std::unique_ptr<refdll_handle> handle(new (std::nothrow) refdll_handle());
  if (!handle) return refuse(failed, Failure::kNoMemory, "no memory for a handle");

  // A name too long for the file-name field is a library that cannot be loaded.
  const int length = std::snprintf(handle->file_name, sizeof handle->file_name, "%s.dll", name);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof handle->file_name) {
    return refuse(failed, Failure::kCannotLoad, "the name is longer than 1019 bytes");
  }
  std::memcpy(failed.file_name, handle->file_name, sizeof failed.file_name);

  handle->module = refdll::platform::load_library(handle->file_name, failed.reason);
  if (handle->module == nullptr) return nullptr;

  const auto create = reinterpret_cast<CreateRefrigerantFunction>(
      refdll::platform::find_own_function(handle->module, "createRefrigerant", failed.reason));
  if (create == nullptr) {
    refdll::platform::unload_library(handle->module);
    failed.failure = Failure::kNoFactory;
    return nullptr;
  }

  // What the factory throws stays here: the host learns of it as a failed load.
  // The text is copied out before the library (which may own the exception's
  // code) is unloaded.
  bool threw = true;
  try {
    handle->engine = create();
    threw = false;
  } catch (const std::exception& error) {
    std::snprintf(failed.reason.text, sizeof failed.reason.text,
                  "its createRefrigerant threw an exception: %s", error.what());
  } catch (...) {
    std::snprintf(failed.reason.text, sizeof failed.reason.text, "%s",
                  "its createRefrigerant threw an exception of an unknown type");
  }
  if (threw) {
    refdll::platform::unload_library(handle->module);
    failed.failure = Failure::kCannotLoad;
    return nullptr;
  }
  // Without an engine every property call would fault; refuse the library now.
  if (handle->engine == nullptr) {
    refdll::platform::unload_library(handle->module);
    return refuse(failed, Failure::kCannotLoad, "its createRefrigerant returned no engine");
  }

  try {
    return registry.emplace(name, handle.release()).first->second;
  } catch (const std::bad_alloc&) {
    return refuse(failed, Failure::kNoMemory, "no memory to file the name");
  }
}

// Reports a failed load through the host's reporter, if it has one, and ends the
// process. Each message goes with exactly the arguments its format takes, and the
// name is only ever an argument, never part of the format.
[[noreturn]] void fail(const refdll_callbacks* callbacks, Failure failure, const char* name) {
  if (callbacks != nullptr && callbacks->error != nullptr) {
    switch (failure) {
      case Failure::kNoMemory: callbacks->error(kNoMemory); break;
      case Failure::kCannotLoad: callbacks->error(kCannotLoad, name); break;
      case Failure::kNoFactory: callbacks->error(kNoFactory, name); break;
    }
  }
  std::exit(1);
}

}  // namespace

refdll_handle* refdll_load(const char* name, refdll_callbacks* callbacks) {
  FailedLoad failed;
  refdll_handle* const handle = find_or_load(name, failed);
  if (handle == nullptr) fail(callbacks, failed.failure, name != nullptr ? name : kNullName);
  return handle;
}

void refdll_unload(void) {}

refdll_handle* refdll_try_load(const char* name, char* message, size_t message_size) {
  FailedLoad failed;
  refdll_handle* const handle = find_or_load(name, failed);
  refdll::Message text(message, message_size);
  if (handle != nullptr) return handle;
  const char* const shown = name != nullptr ? name : kNullName;
  switch (failed.failure) {
    case Failure::kNoMemory: text.add("%s", kNoMemory); break;
    case Failure::kCannotLoad: text.add(kCannotLoad, shown); break;
    case Failure::kNoFactory: text.add(kNoFactory, shown); break;
  }
  text.add(": %s", failed.reason.text);
  if (failed.file_name[0] != '\0') text.add(" (file %s)", failed.file_name);
  return nullptr;
}
