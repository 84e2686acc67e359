// Every export of the library as the command-line host searches, describes
// and calls it: read from the host API's own description of its exports, and
// called through refdll_call and refdll_text.
#ifndef REFDLL_TOOLS_CATALOG_H
#define REFDLL_TOOLS_CATALOG_H

#include <string>
#include <vector>

#include "api/refdll.h"

namespace cli {

enum class Result { Number, Count, Text, Bundle };

struct Export {
  int id;
  const char* name;
  int slot;
  const char* linkage;  // "plain" or "decorated"
  Result result;
  bool has_status;   // the engine reports a status
  bool host_status;  // x_pv, x_pdTsh, x_ps: the host's own status, which `call` prints
  std::vector<const char*> inputs;
  const char* record;  // bundles: the record type
  int record_doubles;
  int copied;           // doubles a call gives: 1, or a bundle's copied doubles
  const char* meaning;  // what it gives, in words
  const char* unit;     // its SI unit; null for text and records
};

// What one call handed back: the status (0, the engine's, or the host API's
// REFDLL_STATUS_EXCEPTION), a text for text exports, and the host API's
// message: why there is no state, or what the engine threw.
struct Outcome {
  int status = 0;
  const char* text = nullptr;
  std::string message;

  bool threw() const;
  // What the engine threw, as its what() said it.
  std::string thrown() const;
};

// In slot order.
const std::vector<Export>& exports();

const Export* find_export(const std::string& name);

// Names of exports close to `name` (letter case, a few edits), best first.
std::vector<std::string> close_names(const std::string& name);

// Calls `entry` at `inputs` (as many as it takes) and writes its `copied`
// doubles to `outputs`: a number, a count as a double, or the record.
Outcome call(const Export& entry, refdll_handle* handle, const double* inputs, double* outputs);

// Whether a call gave its state: status 0 and, for a number, not NaN.
bool has_state(const Export& entry, const Outcome& outcome, const double* outputs);

// The edit distance of two names, letter case ignored.
int distance(const std::string& a, const std::string& b);

}  // namespace cli

#endif  // REFDLL_TOOLS_CATALOG_H
