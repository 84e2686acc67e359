#include <windows.h>

#include <cstdio>

#include "loader/platform.h"

namespace refdll::platform {
namespace {

// The system's text for the last error, with its code, after what it is about.
void take_last_error(Reason& reason, const char* about) {
  const DWORD code = GetLastError();
  char text[400] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof text, nullptr);
  // The system's texts end in a line break.
  for (DWORD end = length; end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r'); --end) {
    text[end - 1] = '\0';
  }
  std::snprintf(reason.text, sizeof reason.text, "%s: %s (error %lu)", about,
                length != 0 ? text : "unknown error", static_cast<unsigned long>(code));
}

}  // namespace

void* load_library(const char* file_name, Reason& reason) {
  HMODULE module = LoadLibraryA(file_name);
  if (module == nullptr) take_last_error(reason, file_name);
  return module;
}

void unload_library(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

// GetProcAddress searches the library's own exports only. A forwarded export
// still resolves into another library, which the owner of the address shows.
void* find_own_function(void* module, const char* name, Reason& reason) {
  void* const address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
  if (address == nullptr) {
    take_last_error(reason, name);
    return nullptr;
  }
  HMODULE owner = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<const char*>(address), &owner) ||
      owner != static_cast<HMODULE>(module)) {
    std::snprintf(reason.text, sizeof reason.text,
                  "%s is forwarded to another library, not defined in this one", name);
    return nullptr;
  }
  return address;
}

}  // namespace refdll::platform

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// refdll keeps no per-thread state, so it asks not to hear of threads at all.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
