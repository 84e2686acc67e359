#include <dlfcn.h>

#include "loader/platform.h"

namespace refdll::platform {

void* load_library(const char* file_name) { return dlopen(file_name, RTLD_NOW | RTLD_LOCAL); }

void* find_function(void* module, const char* name) { return dlsym(module, name); }

}  // namespace refdll::platform
