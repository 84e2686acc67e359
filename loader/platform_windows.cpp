#include <windows.h>

#include "loader/platform.h"

namespace refdll::platform {

void* load_library(const char* file_name) { return LoadLibraryA(file_name); }

void* find_function(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

}  // namespace refdll::platform

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// refdll keeps no per-thread state, so it asks not to hear of threads at all.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
