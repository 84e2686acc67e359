// The little of the platform that the loader needs.
#ifndef REFDLL_LOADER_PLATFORM_H
#define REFDLL_LOADER_PLATFORM_H

#include <cstddef>

namespace refdll::platform {

// Why a call below failed, in the platform's words where it has some. Fixed
// storage, so that a failure can be described without allocating.
struct Reason {
  char text[512] = {};
};

// Loads a library by file name, found by the platform's library search rules;
// null, with the reason, when it cannot be loaded.
void* load_library(const char* file_name, Reason& reason);

// Unloads a library that load_library loaded and that nothing uses.
void unload_library(void* module);

// The address of a function that the loaded library itself exports; null, with
// the reason, when it has none: the name is missing, or where the platform can
// tell, it belongs to a library that this one depends on, or it is no function.
void* find_own_function(void* module, const char* name, Reason& reason);

}  // namespace refdll::platform

#endif  // REFDLL_LOADER_PLATFORM_H
