// Every export of the library as data the command-line host can search and
// call: a view of engine/operations.def, so it is never out of date.
#ifndef REFDLL_TOOLS_CATALOG_H
#define REFDLL_TOOLS_CATALOG_H

#include <string>
#include <vector>

#include "api/refdll.h"

namespace cli {

enum class Result { Number, Count, Text, Bundle };

// What one call handed back.
struct Outcome {
  double number = 0.0;
  int count = 0;
  const char* text = nullptr;
};

struct Export {
  const char* name;
  int slot;
  const char* linkage;  // "plain" or "decorated"
  Result result;
  bool has_status;  // x_pv, x_pdTsh, x_ps: the host's own status
  std::vector<const char*> inputs;
  const char* record;  // bundles: the record type
  int record_doubles;
  int copied;  // bundles: doubles copied to the host
  // Calls the export through its declaration in refdll.h. `record` holds at
  // least record_doubles doubles.
  Outcome (*call)(refdll_handle* handle, const double* inputs, double* record, int& status);
};

// In slot order.
const std::vector<Export>& exports();

const Export* find_export(const std::string& name);

// Names of exports close to `name` (letter case, a few edits), best first.
std::vector<std::string> close_names(const std::string& name);

}  // namespace cli

#endif  // REFDLL_TOOLS_CATALOG_H
