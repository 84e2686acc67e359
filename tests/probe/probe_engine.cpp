// The probe refrigerant library (see probe.h).

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "probe.h"

#if defined(_WIN32)
#define PROBE_EXPORT extern "C" __declspec(dllexport)
#else
#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace probe {
namespace {

using expected::Shape;

// Copies the bits instead of converting the number, so a NaN payload or the sign of a zero
// survives: 0x3FF0000000000000 becomes 1.0.
double as_double(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Compares bits because -0.0 == 0.0 holds for doubles; a record containing -0.0 fails here.
bool all_zero_bits(const double* record, int doubles) {
  for (int i = 0; i < doubles; ++i) {
    if (bits_of(record[i]) != 0) return false;
  }
  return true;
}

// Every operation starts here: it logs what arrived, then throws if asked to.
void enter(Engine* engine, int slot, std::initializer_list<double> inputs,
           const double* record = nullptr, int record_doubles = 0, const int* status = nullptr) {
  ++engine->calls;
  ++engine->calls_at[slot];
  Call& call = engine->last;
  // Clears the previous call first: after a four-input call, a one-input call would otherwise keep
  // three stale inputs and append past them.
  call = Call{};
  call.slot = slot;
  for (double input : inputs) call.inputs[call.input_count++] = bits_of(input);
  call.record = record;
  call.record_was_zero = record != nullptr && all_zero_bits(record, record_doubles);
  call.status = status;
  call.status_on_entry = status != nullptr ? *status : 0;
  // Comes last, so a call that throws is still counted and fully logged.
  if (engine->control.throw_error) throw std::runtime_error("probe engine failure");
}

// Without write_status the caller's value stays as it arrived.
void leave_status(Engine* engine, int* status) {
  if (engine->control.write_status) *status = engine->control.status_value;
}

// With fill_base 10, the doubles become 10, 11, 12 and so on; without fill_record the record is
// left untouched.
void fill(Engine* engine, double* record, int doubles) {
  if (!engine->control.fill_record) return;
  for (int i = 0; i < doubles; ++i) record[i] = engine->control.fill_base + i;
}

// Negative for a slot that no expected export uses.
template <int Slot>
constexpr int kIndex = expected::export_index_at(Slot);

// The index test comes first, so kExports is never read at a negative index; slots without a
// bundle get 0.
template <int Slot>
constexpr int kRecordDoubles =
    kIndex<Slot> >= 0 && expected::is_bundle(expected::kExports[kIndex<Slot>].shape)
        ? expected::record_doubles(expected::kExports[kIndex<Slot>].record)
        : 0;

// Still logs under its own slot, so a call that lands on an unused slot shows up in calls_at.
template <int Slot>
void unused(Engine* engine) {
  enter(engine, Slot, {});
}

template <int Slot>
double constant(Engine* engine) {
  enter(engine, Slot, {});
  return as_double(engine->control.result_bits);
}

template <int Slot>
const char* text(Engine* engine) {
  enter(engine, Slot, {});
  return engine->control.text_result;
}

template <int Slot>
int count(Engine* engine) {
  enter(engine, Slot, {});
  return engine->control.count_result;
}

template <int Slot>
double one_input(Engine* engine, double a) {
  enter(engine, Slot, {a});
  return as_double(engine->control.result_bits);
}

template <int Slot>
double two_inputs(Engine* engine, double a, double b) {
  enter(engine, Slot, {a, b});
  return as_double(engine->control.result_bits);
}

template <int Slot>
double four_inputs(Engine* engine, double a, double b, double c, double d) {
  enter(engine, Slot, {a, b, c, d});
  return as_double(engine->control.result_bits);
}

// The engine comes first, where a virtual call passes its object, and the status is a pointer,
// which is how a C++ reference arrives.
template <int Slot>
double two_inputs_status(Engine* engine, double a, double b, int* status) {
  enter(engine, Slot, {a, b}, nullptr, 0, status);
  leave_status(engine, status);
  return as_double(engine->control.result_bits);
}

// enter must run before fill and leave_status: it records whether the record was zero and what the
// status held on arrival, and both may be overwritten afterwards.
template <int Slot>
void bundle(Engine* engine, double a, double b, double* record, int* status) {
  enter(engine, Slot, {a, b}, record, kRecordDoubles<Slot>, status);
  fill(engine, record, kRecordDoubles<Slot>);
  leave_status(engine, status);
}

template <int Slot>
void four_input_bundle(Engine* engine, double a, double b, double c, double d, double* record,
                       int* status) {
  enter(engine, Slot, {a, b, c, d}, record, kRecordDoubles<Slot>, status);
  fill(engine, record, kRecordDoubles<Slot>);
  leave_status(engine, status);
}

// With no status parameter, the log shows a null status and 0 on entry.
template <int Slot>
void bundle_no_status(Engine* engine, double a, double b, double* record) {
  enter(engine, Slot, {a, b}, record, kRecordDoubles<Slot>);
  fill(engine, record, kRecordDoubles<Slot>);
}

// Gives functions of different signatures one type, so that they fit in a single table.
template <typename Function>
const void* address(Function function) {
  return reinterpret_cast<const void*>(function);
}

// The operation at `Slot`, of the form that the expected export of that slot has.
template <int Slot>
const void* operation_at() {
  // Must be `if constexpr`: the other branch would index kExports with a negative number.
  if constexpr (kIndex<Slot> < 0) {
    return address(&unused<Slot>);
  } else {
    constexpr Shape shape = expected::kExports[kIndex<Slot>].shape;
    // A bundle of zero doubles would make the zero check pass trivially and fill write nothing, so
    // it stops the build.
    static_assert(!expected::is_bundle(shape) || kRecordDoubles<Slot> > 0);
    switch (shape) {
      case Shape::Constant: return address(&constant<Slot>);
      case Shape::Text: return address(&text<Slot>);
      case Shape::Count: return address(&count<Slot>);
      case Shape::OneInput: return address(&one_input<Slot>);
      case Shape::TwoInputs: return address(&two_inputs<Slot>);
      case Shape::FourInputs: return address(&four_inputs<Slot>);
      case Shape::TwoInputsStatus: return address(&two_inputs_status<Slot>);
      case Shape::Bundle: return address(&bundle<Slot>);
      case Shape::FourInputBundle: return address(&four_input_bundle<Slot>);
      case Shape::BundleNoStatus: return address(&bundle_no_status<Slot>);
    }
    return nullptr;
  }
}

// The pack expands in order, so entry n is operation_at<n>. The table is static because engines
// keep a pointer to it; they all share this one.
template <int... Slots>
const void* const* operation_table(std::integer_sequence<int, Slots...>) {
  static const void* const table[] = {operation_at<Slots>()...};
  return table;
}

// Engines come from a fixed pool, so a test that makes every allocation fail
// still gets an engine.
constexpr int kPoolSize = 64;
Engine pool[kPoolSize];
int created = 0;

}  // namespace
}  // namespace probe

// Hands out pool entries in order: the first call returns pool[0] with id 0, and the 65th aborts.
// Entries are never returned to the pool. The operation table is set before the engine is handed
// over, since the host's virtual calls go through it.
PROBE_EXPORT probe::Engine* createRefrigerant() {
  if (probe::created == probe::kPoolSize) std::abort();
  probe::Engine* engine = &probe::pool[probe::created];
  engine->operations = probe::operation_table(std::make_integer_sequence<int, expected::kSlots>{});
  engine->id = probe::created++;
  return engine;
}

// Also the id that the next engine will get.
PROBE_EXPORT int probe_engines_created() { return probe::created; }
