// Reaching the built libraries the way a host would, by file and symbol name.
#ifndef REFDLL_TESTS_SUPPORT_LIBRARY_H
#define REFDLL_TESTS_SUPPORT_LIBRARY_H

#include <cstdint>
#include <string>

#include "api/refdll.h"
#include "expected_exports.h"
#include "loader/handle.h"
#include "probe/probe.h"

namespace support {

// A symbol of the refdll library itself, or null.
void* refdll_symbol(const std::string& symbol);

// A symbol of a loaded refrigerant library, by the module its handle holds.
void* module_symbol(void* module, const char* symbol);

inline probe::Engine& probe_of(refdll_handle* handle) {
  return *reinterpret_cast<probe::Engine*>(handle->engine);
}

// A refrigerant of the probe library, with its control and log cleared.
probe::Engine& fresh_probe(refdll_handle* handle);

std::uint64_t bits_of(double value);
double from_bits(std::uint64_t bits);

// What an export handed back.
struct Result {
  std::uint64_t bits = 0;      // double results
  const char* text = nullptr;  // text queries
  int count = 0;               // count queries
};

// Calls an expected export through its exported symbol, with the inputs its
// form takes from `inputs`, the host record for bundles and the status for the
// status functions.
Result call_export(const expected::Export& entry, refdll_handle* handle, const double* inputs,
                   double* record, int* status);

// The host's error reporter of the tests: writes "format|message" to stderr.
int report_to_stderr(const char* format, ...);

}  // namespace support

#endif  // REFDLL_TESTS_SUPPORT_LIBRARY_H
