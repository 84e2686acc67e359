// The little of the platform that the loader needs.
#ifndef REFDLL_LOADER_PLATFORM_H
#define REFDLL_LOADER_PLATFORM_H

namespace refdll::platform {

// Loads a library by file name, found by the platform's library search rules;
// null when it cannot be loaded.
void* load_library(const char* file_name);

// The address of an exported function of a loaded library; null when missing.
void* find_function(void* module, const char* name);

}  // namespace refdll::platform

#endif  // REFDLL_LOADER_PLATFORM_H
