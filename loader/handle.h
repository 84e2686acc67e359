// The per-refrigerant record behind a refdll_handle.
#ifndef REFDLL_LOADER_HANDLE_H
#define REFDLL_LOADER_HANDLE_H

#include "engine/refrigerant.h"

// Filled once by refdll_load and never changed afterwards, so exports may read
// `engine` while another name is being loaded.
struct refdll_handle {
  char file_name[1024];  // "<name>.dll", NUL-terminated, the rest zero
  void* module;          // the loaded refrigerant library
  Refrigerant* engine;   // the only field that exports read
};

#endif  // REFDLL_LOADER_HANDLE_H
