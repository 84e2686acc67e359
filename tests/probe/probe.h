// The probe: a refrigerant library for the tests that records every call it gets.
//
// Its engine is not built from the library's Refrigerant class. It lays out its
// operation table itself, slot by slot, from the expected exports, so an
// operation knows its slot by its place in that table and nothing else; a test
// that reads which slot a call reached checks the library's compiled table.
#ifndef REFDLL_TESTS_PROBE_PROBE_H
#define REFDLL_TESTS_PROBE_PROBE_H

#include <cstdint>

#include "../expected_exports.h"

namespace probe {

// What the test asks the engine to do on its next calls.
struct Control {
  std::uint64_t result_bits = 0;      // scalar result, as the bits of a double
  int count_result = 0;               // getRefComNum
  const char* text_result = nullptr;  // text queries
  bool fill_record = false;           // bundle: field i = fill_base + i
  double fill_base = 0.0;
  bool write_status = false;  // bundle and x_pv-like: store status_value
  int status_value = 0;
  bool throw_error = false;  // throw std::runtime_error instead
};

// What the engine saw on its last call.
struct Call {
  int slot = -1;
  int input_count = 0;
  std::uint64_t inputs[4] = {};  // bits, in the order received
  const void* record = nullptr;  // the record the engine was handed
  bool record_was_zero = false;  // every double of it was +0.0 on entry
  const int* status = nullptr;
  int status_on_entry = 0;
};

// Layout shared by the probe library and the tests; the operation table must
// stay the first member, where a C++ object keeps its virtual table pointer.
struct Engine {
  const void* const* operations;
  int id;
  int calls;
  int calls_at[expected::kSlots];
  Call last;
  Control control;
};

// Exported by the probe library, beside createRefrigerant.
using EnginesCreatedFunction = int (*)();
inline constexpr char kEnginesCreated[] = "probe_engines_created";

}  // namespace probe

#endif  // REFDLL_TESTS_PROBE_PROBE_H
