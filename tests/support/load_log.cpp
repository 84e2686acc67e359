// Stands in front of the platform's dlopen for the whole process, the refdll
// library included, and counts the loads it passes on. It allocates nothing, so
// it keeps working while a test makes allocations fail.

#include "support/load_log.h"

#include <dlfcn.h>

#include <cstring>

namespace support {
namespace {

struct Loads {
  char file_name[1100];
  int count;
};

Loads log[64];
int logged = 0;

Loads* entry_of(const char* file_name) {
  for (int i = 0; i < logged; ++i) {
    if (std::strcmp(log[i].file_name, file_name) == 0) return &log[i];
  }
  return nullptr;
}

void count_load(const char* file_name) {
  if (std::strlen(file_name) >= sizeof log[0].file_name) return;
  Loads* entry = entry_of(file_name);
  if (entry == nullptr && logged < static_cast<int>(sizeof log / sizeof log[0])) {
    entry = &log[logged++];
    std::strcpy(entry->file_name, file_name);
  }
  if (entry != nullptr) ++entry->count;
}

}  // namespace

int loads_of(const std::string& file_name) {
  const Loads* entry = entry_of(file_name.c_str());
  return entry != nullptr ? entry->count : 0;
}

}  // namespace support

extern "C" void* dlopen(const char* file_name, int mode) {
  using Dlopen = void* (*)(const char*, int);
  static const Dlopen platform_dlopen = reinterpret_cast<Dlopen>(dlsym(RTLD_NEXT, "dlopen"));
  if (file_name != nullptr && (mode & RTLD_NOLOAD) == 0) support::count_load(file_name);
  return platform_dlopen(file_name, mode);
}
