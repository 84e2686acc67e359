/*
 * Loads, unloads and searches refrigerant libraries through the dynamic linker of an ELF system. A
 * module from load_library goes to find_own_function, which resolves a name and then asks the
 * linker which object and symbol-table entry the address came from. A failed load or lookup gives
 * null and leaves its text in the caller's Reason.
 */
#include <dlfcn.h>
#include <link.h>

#include <cstdio>

#include "loader/platform.h"

namespace refdll::platform {
namespace {

void take_dlerror(Reason& reason, const char* otherwise) {
  const char* text = dlerror();
  std::snprintf(reason.text, sizeof reason.text, "%s", text != nullptr ? text : otherwise);
}

}  // namespace

void* load_library(const char* file_name, Reason& reason) {
  // RTLD_NOW makes an unresolved function fail here rather than at its first call. RTLD_LOCAL
  // keeps this library's symbols from resolving references in libraries loaded later.
  void* module = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) take_dlerror(reason, "the library cannot be loaded");
  return module;
}

void unload_library(void* module) { dlclose(module); }

// dlsym on a library's handle also searches the libraries it depends on, and
// answers data as readily as code: a symbol counts only when it is the library's
// own and a function.
void* find_own_function(void* module, const char* name, Reason& reason) {
  // Clears any older error, so that a null address without a new error is reported as a null
  // symbol.
  dlerror();
  void* const address = dlsym(module, name);
  if (address == nullptr) {
    take_dlerror(reason, "the symbol is null");
    return nullptr;
  }
  link_map* own = nullptr;
  link_map* owner = nullptr;
  ElfW(Sym)* symbol = nullptr;
  Dl_info info{};
  if (dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 ||
      dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
      dladdr1(address, &info, reinterpret_cast<void**>(&symbol), RTLD_DL_SYMENT) == 0) {
    std::snprintf(reason.text, sizeof reason.text, "%s lies in no loaded library", name);
    return nullptr;
  }
  if (owner != own) {
    std::snprintf(reason.text, sizeof reason.text,
                  "%s belongs to %s, a library that this one depends on, not to this library", name,
                  info.dli_fname != nullptr ? info.dli_fname : "another library");
    return nullptr;
  }
  // An address that no symbol covers counts as no function.
  const int type = symbol != nullptr ? ELF64_ST_TYPE(symbol->st_info) : STT_NOTYPE;
  if (type != STT_FUNC && type != STT_GNU_IFUNC) {
    std::snprintf(reason.text, sizeof reason.text, "%s is exported, but not as a function", name);
    return nullptr;
  }
  return address;
}

}  // namespace refdll::platform
