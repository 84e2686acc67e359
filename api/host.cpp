// The host API: every export described and callable by id, from one table
// expanded from engine/operations.def. A call hands the engine a zeroed record
// and status, as the exports do, but keeps the status, and catches whatever the
// engine throws.

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "api/forwarding.h"
#include "api/message.h"
#include "api/reasons.h"
#include "api/refdll_host.h"
#include "loader/platform.h"

namespace {

// The states of one call: state i reads inputs[i * inputs of the export] and
// writes outputs[i * outputs of the export] and statuses[i].
struct States {
  std::size_t count;
  const double* inputs;
  double* outputs;
  int* statuses;
};

// Runs the states from `next` on. Before each state it sets `next` to it, so
// that when an engine throws the caller knows which state did.
using Run = void (*)(Refrigerant* engine, const States& states, std::size_t& next);
using Text = const char* (*)(Refrigerant* engine);

// What an engine operation takes and gives, read from its declaration.
template <typename Operation>
struct Signature;
template <typename Result, typename... Parameters>
struct Signature<Result (Refrigerant::*)(Parameters...)> {
  using ResultType = Result;
  static constexpr std::size_t kInputs = (0 + ... + std::is_same_v<Parameters, double>);
  static constexpr bool kStatus = (false || ... || std::is_same_v<Parameters, int&>);
  // The parameter after the inputs: the record, for bundles.
  using After =
      std::remove_reference_t<std::tuple_element_t<kInputs, std::tuple<Parameters..., void>>>;
  static constexpr bool kRecord = std::is_class_v<After>;
};

template <auto Operation, std::size_t Copied, std::size_t... Input>
int call_once(Refrigerant* engine, const double* in, double* out, std::index_sequence<Input...>) {
  using Call = Signature<decltype(Operation)>;
  int status = 0;
  if constexpr (Call::kRecord) {
    using Record = typename Call::After;
    // A record that is copied whole is the state's outputs themselves: the
    // engine fills them in place, with no copy whose stores would queue behind
    // the engine's result. A record copied in part needs one of its own.
    constexpr bool kInPlace = Copied == refdll::kDoubles<Record>;
    Record own;
    Record& record = kInPlace ? *new (out) Record : own;
    refdll::zero(record);
    if constexpr (Call::kStatus) {
      (engine->*Operation)(in[Input]..., record, status);
    } else {
      (engine->*Operation)(in[Input]..., record);
    }
    if constexpr (!kInPlace) refdll::copy_leading_doubles<Copied>(record, out);
  } else if constexpr (Call::kStatus) {
    out[0] = (engine->*Operation)(in[Input]..., status);
  } else {
    out[0] = static_cast<double>((engine->*Operation)(in[Input]...));
  }
  return status;
}

template <auto Operation, std::size_t Outputs>
void run(Refrigerant* engine, const States& states, std::size_t& next) {
  constexpr std::size_t kInputs = Signature<decltype(Operation)>::kInputs;
  for (std::size_t state = next; state < states.count; ++state) {
    next = state;
    states.statuses[state] = call_once<Operation, Outputs>(engine, states.inputs + state * kInputs,
                                                           states.outputs + state * Outputs,
                                                           std::make_index_sequence<kInputs>{});
  }
  next = states.count;
}

template <auto Operation>
const char* text_of(Refrigerant* engine) {
  return (engine->*Operation)();
}

struct InputNames {
  const char* name[4];
};
constexpr InputNames kFourInputs = {{"in1", "in2", "in3", "in4"}};

struct Export {
  const char* name;
  const char* linkage;  // "plain" or "decorated"
  int slot;
  int shape;
  int input_count;
  InputNames inputs;
  const char* record;  // bundles only
  int outputs;
  int has_status;  // 1 or 0
  Run run;         // every shape but text
  Text text;       // text only
};

// An export's row, with what its engine operation's declaration tells. `copied`
// counts the doubles a bundle copies to the host.
template <auto Operation, int Copied = 0>
constexpr Export describe(const char* name, const char* linkage, int slot, InputNames inputs,
                          const char* record = nullptr) {
  using Call = Signature<decltype(Operation)>;
  using Result = typename Call::ResultType;
  constexpr bool kText = std::is_same_v<Result, const char*>;
  constexpr int kShape = Call::kRecord                 ? REFDLL_SHAPE_RECORD
                         : kText                       ? REFDLL_SHAPE_TEXT
                         : std::is_same_v<Result, int> ? REFDLL_SHAPE_COUNT
                                                       : REFDLL_SHAPE_NUMBER;
  constexpr int kOutputs = Call::kRecord ? Copied : kText ? 0 : 1;
  Run runs = nullptr;
  Text text = nullptr;
  if constexpr (kText) {
    text = &text_of<Operation>;
  } else {
    runs = &run<Operation, kOutputs>;
  }
  return {name,
          linkage,
          slot,
          kShape,
          static_cast<int>(Call::kInputs),
          inputs,
          record,
          kOutputs,
          Call::kStatus ? 1 : 0,
          runs,
          text};
}

constexpr Export kExports[] = {
#define REFDLL_QUERY(slot, family, Result, name) \
  describe<&Refrigerant::name>(#name, "plain", slot, {}),
#define REFDLL_ONE_INPUT(slot, family, name, a) \
  describe<&Refrigerant::name>(#name, "plain", slot, {{#a}}),
#define REFDLL_TWO_INPUTS(slot, family, name, a, b) \
  describe<&Refrigerant::name>(#name, "plain", slot, {{#a, #b}}),
#define REFDLL_FOUR_INPUTS(slot, family, name) \
  describe<&Refrigerant::name>(#name, "plain", slot, kFourInputs),
#define REFDLL_WITH_STATUS(slot, family, name, a, b) \
  describe<&Refrigerant::name>(#name, "decorated", slot, {{#a, #b}}),
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied) \
  describe<&Refrigerant::name, copied>(#name, #linkage, slot, {{#a, #b}}, #Record),
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, Record, copied) \
  describe<&Refrigerant::name, copied>(#name, #linkage, slot, kFourInputs, #Record),
#define REFDLL_BUNDLE_NO_STATUS REFDLL_BUNDLE
#include "engine/operations.def"
};

constexpr int kExportCount = static_cast<int>(sizeof kExports / sizeof kExports[0]);
static_assert(kExportCount == 264, "every row but the unused slots is an export");

struct RecordType {
  const char* name;
  int doubles;
};

constexpr RecordType kRecords[] = {
#define REFDLL_RECORD(name, doubles) {#name, doubles},
#include "records/records.def"
};

const Export* export_of(int id) { return id >= 0 && id < kExportCount ? &kExports[id] : nullptr; }

// A member of the row of export `id`, or `none` for an id that is no export.
template <typename Value>
Value of_export(int id, Value Export::*member, std::common_type_t<Value> none) {
  const Export* entry = export_of(id);
  return entry != nullptr ? entry->*member : none;
}

int doubles_of(const char* record) {
  if (record == nullptr) return -1;
  for (const RecordType& type : kRecords) {
    if (std::strcmp(type.name, record) == 0) return type.doubles;
  }
  return -1;
}

// A state number as text, whatever the C runtime's printf makes of size_t.
struct StateNumber {
  explicit StateNumber(std::size_t state) {
    char* digit = text + sizeof text - 1;
    do {
      *--digit = static_cast<char>('0' + state % 10);
      state /= 10;
    } while (state != 0);
    shown = digit;
  }
  char text[24] = {};
  const char* shown;
};

// Describes what an engine threw, as the message of a call.
void describe_exception(refdll::Message& message, const Export& entry, const char* state) {
  message.add("%s threw%s%s: ", entry.name, state[0] != '\0' ? " at state " : "", state);
  try {
    throw;
  } catch (const std::exception& exception) {
    message.add("%s", exception.what());
  } catch (...) {
    message.add("an exception that is no std::exception");
  }
}

// The checks every call makes before it calls the engine: the export, `handle`
// and the shape. Null when the call may go ahead, or the text of what is wrong.
const char* refused(const Export* entry, refdll_handle* handle, bool wants_text) {
  if (entry == nullptr) return "no export has this id";
  if (handle == nullptr) return "the handle is null";
  if (wants_text && entry->text == nullptr) return "it gives no text: call refdll_call";
  if (!wants_text && entry->run == nullptr) return "it gives text: call refdll_text";
  return nullptr;
}

int refuse(refdll::Message& message, const Export* entry, int id, const char* why) {
  if (entry != nullptr) {
    message.add("%s: %s", entry->name, why);
  } else {
    message.add("export id %d: %s", id, why);
  }
  return REFDLL_STATUS_INVALID;
}

// Runs `states` of an export, state after state, past any state whose engine
// call throws: that state gets the exception's status and NaN outputs.
int run_states(refdll_handle* handle, int id, const States& states, bool numbered, char* message,
               std::size_t message_size) {
  refdll::Message text(message, message_size);
  const Export* const entry = export_of(id);
  if (const char* why = refused(entry, handle, false)) return refuse(text, entry, id, why);
  if (states.count == 0) return REFDLL_STATUS_OK;
  if (states.outputs == nullptr || states.statuses == nullptr ||
      (states.inputs == nullptr && entry->input_count > 0)) {
    return refuse(text, entry, id, "an array is null");
  }
  static constexpr double kNoInputs[1] = {0.0};
  const States safe{states.count, states.inputs != nullptr ? states.inputs : kNoInputs,
                    states.outputs, states.statuses};
  bool told = false;
  for (std::size_t next = 0; next < safe.count;) {
    try {
      entry->run(handle->engine, safe, next);
    } catch (...) {
      if (!told) describe_exception(text, *entry, numbered ? StateNumber(next).shown : "");
      told = true;
      double* const outputs = safe.outputs + next * static_cast<std::size_t>(entry->outputs);
      for (int output = 0; output < entry->outputs; ++output) {
        outputs[output] = std::numeric_limits<double>::quiet_NaN();
      }
      safe.statuses[next++] = REFDLL_STATUS_EXCEPTION;
    }
  }
  // The first state without a value, and why, unless an exception was told or
  // the caller takes no message.
  const std::size_t n_in = static_cast<std::size_t>(entry->input_count);
  const std::size_t n_out = static_cast<std::size_t>(entry->outputs);
  const bool numbers = entry->shape == REFDLL_SHAPE_NUMBER;
  int first_status = REFDLL_STATUS_OK;
  for (std::size_t state = 0; state < safe.count; ++state) {
    const int status = safe.statuses[state];
    if (status == REFDLL_STATUS_OK && !(numbers && std::isnan(safe.outputs[state * n_out]))) {
      continue;
    }
    if (!told && text.taken()) {
      if (numbered) text.add("state %s: ", StateNumber(state).shown);
      const refdll::FailedCall call{entry->name, entry->inputs.name, entry->input_count,
                                    safe.inputs + state * n_in};
      refdll::explain_failure(text, handle->engine, call);
      told = true;
    }
    if (status != REFDLL_STATUS_OK) {
      first_status = status;
      break;
    }
  }
  return first_status;
}

}  // namespace

const char* refdll_version(void) { return REFDLL_VERSION; }

int refdll_export_count(void) { return kExportCount; }

int refdll_export_id(const char* name) {
  if (name == nullptr) return -1;
  for (int id = 0; id < kExportCount; ++id) {
    if (std::strcmp(kExports[id].name, name) == 0) return id;
  }
  return -1;
}

const char* refdll_export_name(int id) { return of_export(id, &Export::name, nullptr); }
int refdll_export_slot(int id) { return of_export(id, &Export::slot, -1); }
const char* refdll_export_linkage(int id) { return of_export(id, &Export::linkage, nullptr); }
int refdll_export_shape(int id) { return of_export(id, &Export::shape, -1); }
int refdll_export_input_count(int id) { return of_export(id, &Export::input_count, -1); }

const char* refdll_export_input_name(int id, int input) {
  const Export* entry = export_of(id);
  if (entry == nullptr || input < 0 || input >= entry->input_count) return nullptr;
  return entry->inputs.name[input];
}

const char* refdll_export_record(int id) { return of_export(id, &Export::record, nullptr); }
int refdll_export_outputs(int id) { return of_export(id, &Export::outputs, -1); }
int refdll_export_has_status(int id) { return of_export(id, &Export::has_status, -1); }

int refdll_record_doubles(const char* record) { return doubles_of(record); }

int refdll_field_name(refdll_handle* handle, const char* record, int field, char* name,
                      size_t name_size) {
  refdll::Message text(name, name_size);
  if (handle == nullptr || field < 0 || field >= doubles_of(record)) return -1;
  // The library's own export only: one it depends on speaks for another fluid.
  refdll::platform::Reason absent;
  const auto names = reinterpret_cast<RecordFieldNamesFunction>(
      refdll::platform::find_own_function(handle->module, kRecordFieldNamesSymbol, absent));
  const char* list = nullptr;
  if (names != nullptr) {
    try {
      list = names(record);
    } catch (...) {
      list = nullptr;
    }
  }
  // Entry `field` of the comma-separated list.
  for (int entry = 0; list != nullptr && entry < field; ++entry) {
    list = std::strchr(list, ',');
    if (list != nullptr) ++list;
  }
  const std::size_t length = list != nullptr ? std::strcspn(list, ",") : 0;
  if (length == 0) {
    text.add("field %d", field + 1);
    return REFDLL_FIELD_NUMBERED;
  }
  text.add("%.*s", static_cast<int>(length), list);
  return REFDLL_FIELD_NAMED;
}

int refdll_call(refdll_handle* handle, int id, const double* inputs, double* outputs, char* message,
                size_t message_size) {
  int status = REFDLL_STATUS_OK;
  return run_states(handle, id, States{1, inputs, outputs, &status}, false, message, message_size);
}

int refdll_call_batch(refdll_handle* handle, int id, size_t count, const double* inputs,
                      double* outputs, int* statuses, char* message, size_t message_size) {
  return run_states(handle, id, States{count, inputs, outputs, statuses}, true, message,
                    message_size);
}

int refdll_text(refdll_handle* handle, int id, const char** text, char* message,
                size_t message_size) {
  refdll::Message said(message, message_size);
  const Export* const entry = export_of(id);
  if (const char* why = refused(entry, handle, true)) return refuse(said, entry, id, why);
  if (text == nullptr) return refuse(said, entry, id, "the text pointer is null");
  *text = nullptr;
  try {
    *text = entry->text(handle->engine);
  } catch (...) {
    describe_exception(said, *entry, "");
    return REFDLL_STATUS_EXCEPTION;
  }
  return REFDLL_STATUS_OK;
}
