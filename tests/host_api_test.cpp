// The host API (api/refdll_host.h): loads that report instead of ending the
// process, the description of every export against the tests' own list, and
// calls by id, one state and many, against the probe, the echo library and the
// host-check engine, which throws.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api/refdll.h"
#include "api/refdll_host.h"
#include "support/library.h"

namespace {

using expected::Shape;
using support::bits_of;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// Drives the host API from loading to results and compares it with expected::kExports or with
// fixed values. Handles come from refdll_load or try_load, ids from id_of, and results come back
// through the caller's arrays, a status and a message buffer. Many of these are filled with marker
// values first, so that a missing write or one too many shows. Tests that count engine calls take
// fresh_probe first, because a library name loaded again gives the same handle.
refdll_callbacks reporting{nullptr, &support::report_to_stderr};

// The message is a copy and outlives the buffer it was written to. Nothing in these tests releases
// the handle.
struct Loaded {
  refdll_handle* handle;
  std::string message;
};

// The string ends at the first zero byte. With the buffer full of x, a load that left the message
// unwritten could not pass for one with an empty message.
Loaded try_load(const char* name) {
  char message[2048];
  std::memset(message, 'x', sizeof message);  // a message must be terminated
  refdll_handle* handle = refdll_try_load(name, message, sizeof message);
  return {handle, message};
}

// A helper that returns a value cannot use ASSERT, so an unknown name records a failure and the
// negative id still goes to the caller.
int id_of(const char* name) {
  const int id = refdll_export_id(name);
  EXPECT_GE(id, 0) << name;
  return id;
}

TEST(HostVersion, IsTheProjectsAndTheHeadersVersion) {
  EXPECT_STREQ(refdll_version(), REFDLL_VERSION);
  EXPECT_STREQ(refdll_version(), REFDLL_PROJECT_VERSION);
}

// Tries both orders, try_load before refdll_load and after it; either way the second load must
// give the pointer of the first.
TEST(HostLoad, FilesInTheRegistryOfRefdllLoad) {
  refdll_handle* tried = try_load("loaded_by_try_load").handle;
  ASSERT_NE(tried, nullptr);
  EXPECT_EQ(refdll_load("loaded_by_try_load", &reporting), tried);
  refdll_handle* loaded = refdll_load("R401A", &reporting);
  EXPECT_EQ(try_load("R401A").handle, loaded);
  // A load that succeeds leaves an empty message, also when the library was already there.
  EXPECT_EQ(try_load("R401A").message, "");
}

struct FailedLoad {
  const char* name;
  const char* message;  // refdll_load's message with the name
  const char* reason;   // a part of the reason that follows
  const char* file;     // the file name tried, or "" for none
};

// The file names end in .dll on each platform. On Windows the reason for deponly is an empty
// string, which HasSubstr finds in anything, so there only the start and the file name are
// checked.
const FailedLoad kFailedLoads[] = {
    {"missing", "Error loading refrigerant library missing: ", "missing.dll", "missing.dll"},
    {"nofactory", "Error getting address of createRefrigerant from refrigerant library nofactory: ",
     "createRefrigerant", "nofactory.dll"},
    {"nullengine", "Error loading refrigerant library nullengine: ",
     "its createRefrigerant returned no engine", "nullengine.dll"},
    {"throwingfactory", "Error loading refrigerant library throwingfactory: ",
     "its createRefrigerant threw an exception: createRefrigerant throws on purpose",
     "throwingfactory.dll"},
    {"deponly", "Error getting address of createRefrigerant from refrigerant library deponly: ",
#if defined(_WIN32)
     "",
#else
     "factory_core",
#endif
     "deponly.dll"},
#if defined(_WIN32)
    {"forwarded", "Error getting address of createRefrigerant from refrigerant library forwarded: ",
     "createRefrigerant is forwarded to another library", "forwarded.dll"},
#else
    {"datafactory",
     "Error getting address of createRefrigerant from refrigerant library datafactory: ",
     "createRefrigerant is exported, but not as a function", "datafactory.dll"},
#endif
};

TEST(HostLoad, FailureGivesTheMessageTheReasonAndTheFileAndTheProcessGoesOn) {
  for (const FailedLoad& failure : kFailedLoads) {
    SCOPED_TRACE(failure.name);
    const Loaded loaded = try_load(failure.name);
    EXPECT_EQ(loaded.handle, nullptr);
    EXPECT_THAT(loaded.message, StartsWith(failure.message));
    // Searches only behind the expected start. That start already holds words such as missing or
    // createRefrigerant, so a search of the whole message would succeed without any reason being
    // given.
    EXPECT_THAT(loaded.message.substr(std::strlen(failure.message)), HasSubstr(failure.reason));
    // The message must close with the bare file name, as in " (file missing.dll)".
    EXPECT_THAT(loaded.message, EndsWith(std::string(" (file ") + failure.file + ")"));
    // Nothing was filed: the next attempt fails the same way.
    EXPECT_EQ(try_load(failure.name).message, loaded.message);
  }
  // After the failed loads a good library must still load in the same process.
  EXPECT_NE(try_load("probe").handle, nullptr);
}

TEST(HostLoad, NullAndOverlongNamesFailWithoutAFile) {
  EXPECT_EQ(try_load(nullptr).message,
            "Error loading refrigerant library (null): no name was given");
  // One byte more than the longest name that is accepted, 1019. The message repeats the whole name
  // and still fits try_load's 2048 bytes.
  const std::string overlong(1020, 'R');
  const Loaded loaded = try_load(overlong.c_str());
  EXPECT_EQ(loaded.handle, nullptr);
  EXPECT_EQ(loaded.message, "Error loading refrigerant library " + overlong +
                                ": the name is longer than 1019 bytes");
}

TEST(HostLoad, MessageIsCutToTheBufferAndTerminated) {
  // Room for ten characters and the terminator, which is exactly "Error load".
  char message[11];
  std::memset(message, 'x', sizeof message);
  EXPECT_EQ(refdll_try_load("missing", message, sizeof message), nullptr);
  EXPECT_STREQ(message, "Error load");
  EXPECT_EQ(refdll_try_load("missing", nullptr, 0), nullptr);
  // With size 0 not even a terminator may be written, though the pointer is valid.
  char untouched = 'u';
  EXPECT_EQ(refdll_try_load("missing", &untouched, 0), nullptr);
  EXPECT_EQ(untouched, 'u');
}

// What the host API says of an export, against the tests' list.
int expected_shape(Shape shape) {
  switch (shape) {
    case Shape::Text: return REFDLL_SHAPE_TEXT;
    case Shape::Count: return REFDLL_SHAPE_COUNT;
    // A double with a status counts as a plain number here; expected_status tells the two apart.
    default: return expected::is_bundle(shape) ? REFDLL_SHAPE_RECORD : REFDLL_SHAPE_NUMBER;
  }
}

// For a bundle this is the number of doubles copied out, taken from the list's copied column. A
// count gives 1 because it is handed back as a double, and text gives 0 because it comes back
// through a pointer.
int expected_outputs(const expected::Export& entry) {
  if (expected::is_bundle(entry.shape)) return entry.copied;
  return entry.shape == Shape::Text ? 0 : 1;
}

// BundleNoStatus is a bundle too, but is left out: its calls must return 0 even when the engine is
// set to write a status.
bool expected_status(Shape shape) {
  return shape == Shape::TwoInputsStatus || shape == Shape::Bundle ||
         shape == Shape::FourInputBundle;
}

// The inputs' names spelled together, as the export's name ends: "px" for
// T_px, "Tsh" for px_Tsh; the four-input exports take in1 to in4.
std::string expected_input_names(const expected::Export& entry) {
  // Must come before the cut at the underscore, since these names do not end in their inputs.
  if (expected::input_count(entry.shape) == 4) return "in1in2in3in4";
  if (expected::input_count(entry.shape) == 0) return "";
  const std::string name = entry.name;
  return name.substr(name.rfind('_') + 1);
}

std::string name_of(const testing::TestParamInfo<expected::Export>& info) {
  return info.param.name;
}

class EveryHostExport : public testing::TestWithParam<expected::Export> {};

// Looks the export up by name and compares each property that can be asked by id. The input names
// are joined and compared as one string, so p and x must come in the order that px spells.
TEST_P(EveryHostExport, IsDescribedAsTheInterfaceHasIt) {
  const expected::Export& entry = GetParam();
  const int id = id_of(entry.name);
  ASSERT_GE(id, 0);
  EXPECT_STREQ(refdll_export_name(id), entry.name);
  EXPECT_EQ(refdll_export_slot(id), entry.slot);
  EXPECT_EQ(refdll_export_shape(id), expected_shape(entry.shape));
  EXPECT_EQ(refdll_export_outputs(id), expected_outputs(entry));
  EXPECT_EQ(refdll_export_has_status(id), expected_status(entry.shape) ? 1 : 0);
  const int inputs = refdll_export_input_count(id);
  EXPECT_EQ(inputs, expected::input_count(entry.shape));
  std::string names;
  for (int input = 0; input < inputs; ++input) names += refdll_export_input_name(id, input);
  EXPECT_EQ(names, expected_input_names(entry));
  // Valid input indexes run from 0 to inputs - 1; the index just past them and -1 must both give
  // null.
  EXPECT_EQ(refdll_export_input_name(id, inputs), nullptr);
  EXPECT_EQ(refdll_export_input_name(id, -1), nullptr);
  if (entry.record != nullptr) {
    EXPECT_STREQ(refdll_export_record(id), entry.record);
  } else {
    EXPECT_EQ(refdll_export_record(id), nullptr);
  }
}

// Through refdll_call (refdll_text for text), every export reaches its slot
// once with its inputs bit for bit, and gives back the result or the copied
// doubles and the engine's status.
TEST_P(EveryHostExport, CallReachesItsSlotAndGivesResultRecordAndStatus) {
  const expected::Export& entry = GetParam();
  refdll_handle* handle = refdll_load("probe", &reporting);
  probe::Engine& engine = support::fresh_probe(handle);
  engine.control.result_bits = 0x7ff4'0000'0000'abcd;
  engine.control.count_result = -7;
  // The probe then writes fill_base plus the index into each field, so a copied record reads 1000,
  // 1001, 1002 and so on, and a shifted or swapped field shows.
  engine.control.fill_record = true;
  engine.control.fill_base = 1000.0;
  engine.control.write_status = true;
  engine.control.status_value = 17;
  engine.control.text_result = "probe text";
  const double inputs[4] = {3.0e5, -0.0, 280.0, 1.0e-3};
  // outputs[written] is read below as a guard, so the vector must be longer than the largest
  // output. At 41 it allows for exports of up to 40 doubles.
  std::vector<double> outputs(41, -1.5);
  const char* text = nullptr;

  const int id = id_of(entry.name);
  // Text has an entry point of its own. Both calls pass a null message of size 0, which a host
  // that wants no message may do.
  const int status = entry.shape == Shape::Text
                         ? refdll_text(handle, id, &text, nullptr, 0)
                         : refdll_call(handle, id, inputs, outputs.data(), nullptr, 0);

  EXPECT_EQ(engine.calls, 1);
  EXPECT_EQ(engine.last.slot, entry.slot);
  ASSERT_EQ(engine.last.input_count, expected::input_count(entry.shape));
  for (int i = 0; i < engine.last.input_count; ++i) {
    EXPECT_EQ(engine.last.inputs[i], bits_of(inputs[i])) << "input " << i + 1;
  }
  const int written = expected_outputs(entry);
  if (expected::is_bundle(entry.shape)) {
    // The engine must be given a zeroed record, so that a field it leaves alone does not carry old
    // memory to the host.
    EXPECT_TRUE(engine.last.record_was_zero);
    for (int i = 0; i < written; ++i) EXPECT_EQ(outputs[i], 1000.0 + i) << "field " << i + 1;
  } else if (entry.shape == Shape::Count) {
    EXPECT_EQ(outputs[0], -7.0);
  } else if (entry.shape == Shape::Text) {
    EXPECT_EQ(text, engine.control.text_result);
  } else {
    EXPECT_EQ(bits_of(outputs[0]), 0x7ff4'0000'0000'abcdu);
  }
  // The first double past the outputs must keep its marker: index 1 after a single number, index
  // 15 after 15 copied fields.
  EXPECT_EQ(outputs[written], -1.5) << "a double beyond the outputs was written";
  if (expected_status(entry.shape)) {
    // Here the API supplies the int and starts it at 0. The direct exports instead pass on the
    // host's own int with whatever it holds.
    EXPECT_EQ(engine.last.status_on_entry, 0);
    EXPECT_EQ(status, 17);
  } else {
    // The probe was set to write 17, but an export without a status has nowhere to put it.
    EXPECT_EQ(status, 0);
  }
}

// The same engine exception that the direct exports let through must end here as a status, a
// message that starts with the export's name, and outputs that cannot be taken for results.
TEST_P(EveryHostExport, EngineExceptionBecomesAStatusWithItsMessage) {
  const expected::Export& entry = GetParam();
  refdll_handle* handle = refdll_load("probe", &reporting);
  probe::Engine& engine = support::fresh_probe(handle);
  engine.control.throw_error = true;
  const double inputs[4] = {1.0, 2.0, 3.0, 4.0};
  double outputs[41];
  char message[200];
  // Starts non-null, so the null expected below can only come from the call.
  const char* text = "untouched";
  const int id = id_of(entry.name);
  const int status = entry.shape == Shape::Text
                         ? refdll_text(handle, id, &text, message, sizeof message)
                         : refdll_call(handle, id, inputs, outputs, message, sizeof message);
  EXPECT_EQ(status, REFDLL_STATUS_EXCEPTION);
  EXPECT_EQ(message, std::string(entry.name) + " threw: probe engine failure");
  EXPECT_EQ(engine.last.slot, entry.slot);
  // The array was never initialised, so the NaNs must be written by the call. For text the loop
  // has nothing to do, and the pointer is checked instead.
  for (int i = 0; i < expected_outputs(entry); ++i) EXPECT_TRUE(std::isnan(outputs[i]));
  if (entry.shape == Shape::Text) {
    EXPECT_EQ(text, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Host, EveryHostExport, testing::ValuesIn(expected::kExports), name_of);

TEST(HostExports, IdsNumberTheExportsOnceEachInSlotOrder) {
  // The vector and the loops below are sized by the expected count, so the two must agree before
  // ids are used as indexes.
  ASSERT_EQ(refdll_export_count(), expected::kExportCount);
  std::vector<int> seen(expected::kExportCount, 0);
  for (const expected::Export& entry : expected::kExports) ++seen[id_of(entry.name)];
  for (int id = 0; id < expected::kExportCount; ++id) EXPECT_EQ(seen[id], 1) << "id " << id;
  for (int id = 1; id < expected::kExportCount; ++id) {
    // Strictly rising, so no two ids share a slot. Gaps are allowed, because unused slots have no
    // id.
    EXPECT_LT(refdll_export_slot(id - 1), refdll_export_slot(id));
  }
}

TEST(HostExports, WhatIsNoExportOrRecordIsSaidSo) {
  // Just below the range, just past its end, and far beyond it.
  for (int id : {-1, expected::kExportCount, 1 << 30}) {
    EXPECT_EQ(refdll_export_name(id), nullptr);
    EXPECT_EQ(refdll_export_slot(id), -1);
    EXPECT_EQ(refdll_export_shape(id), -1);
    EXPECT_EQ(refdll_export_input_count(id), -1);
    EXPECT_EQ(refdll_export_input_name(id, 0), nullptr);
    EXPECT_EQ(refdll_export_record(id), nullptr);
    EXPECT_EQ(refdll_export_outputs(id), -1);
    EXPECT_EQ(refdll_export_has_status(id), -1);
  }
  // Lookup is exact: a wrong case, a trailing space and the empty string are refused, and so are a
  // function of the library that is no engine operation and the name of an unused slot.
  for (const char* name : {"t_px", "T_px ", "", "refdll_load", "unusedSlot9"}) {
    EXPECT_EQ(refdll_export_id(name), -1) << name;
  }
  EXPECT_EQ(refdll_export_id(nullptr), -1);
  // Differs from a real record name, SatRefProperties, in its first letter only.
  EXPECT_EQ(refdll_record_doubles("satRefProperties"), -1);
  EXPECT_EQ(refdll_record_doubles(nullptr), -1);
}

TEST(HostExports, RecordsHaveTheirDoubles) {
  for (const expected::Record& record : expected::kRecords) {
    EXPECT_EQ(refdll_record_doubles(record.name), record.doubles) << record.name;
  }
}

// Makes the refused calls first and counts engine calls at the end, so that a refusal that got
// through to the engine would raise the final count.
TEST(HostCall, RefusesWhatDoesNotFitAndCallsNothing) {
  refdll_handle* handle = refdll_load("probe", &reporting);
  probe::Engine& engine = support::fresh_probe(handle);
  const double inputs[4] = {1.0, 2.0, 3.0, 4.0};  // two states of T_px
  double outputs[15];
  int statuses[2];
  const char* text = nullptr;
  char message[100];
  struct Refusal {
    int status;
    std::string message;
    const char* expected;
  };
  // Each refusal with its message as the call left it.
  const auto said = [&](int status, const char* expected) {
    // The call to the API is an argument here, so it has finished and filled the shared buffer
    // before this line copies it.
    return Refusal{status, message, expected};
  };
  const int T_px = id_of("T_px"), getName = id_of("getName");
  // A braced list is evaluated in order, so each element has its copy before the next call
  // overwrites the buffer. The batch case shows that the status array is required even for T_px,
  // which has no status of its own.
  const Refusal refusals[] = {
      said(refdll_call(handle, -1, inputs, outputs, message, sizeof message),
           "export id -1: no export has this id"),
      said(refdll_call(nullptr, T_px, inputs, outputs, message, sizeof message),
           "T_px: the handle is null"),
      said(refdll_call(handle, T_px, nullptr, outputs, message, sizeof message),
           "T_px: an array is null"),
      said(refdll_call(handle, T_px, inputs, nullptr, message, sizeof message),
           "T_px: an array is null"),
      said(refdll_call(handle, getName, nullptr, outputs, message, sizeof message),
           "getName: it gives text: call refdll_text"),
      said(refdll_text(handle, T_px, &text, message, sizeof message),
           "T_px: it gives no text: call refdll_call"),
      said(refdll_text(handle, getName, nullptr, message, sizeof message),
           "getName: the text pointer is null"),
      said(refdll_call_batch(handle, T_px, 2, inputs, outputs, nullptr, message, sizeof message),
           "T_px: an array is null"),
  };
  for (const Refusal& refusal : refusals) {
    EXPECT_EQ(refusal.status, REFDLL_STATUS_INVALID) << refusal.expected;
    EXPECT_EQ(refusal.message, refusal.expected);
  }
  // With zero states there is nothing to read or write, so null arrays are accepted.
  EXPECT_EQ(refdll_call_batch(handle, T_px, 0, nullptr, nullptr, nullptr, nullptr, 0),
            REFDLL_STATUS_OK);
  EXPECT_EQ(refdll_call_batch(handle, T_px, 2, inputs, outputs, statuses, message, 0),
            REFDLL_STATUS_OK);
  // The last batch has two states and makes one engine call for each, hence 2; the refusals and
  // the empty batch add nothing.
  EXPECT_EQ(engine.calls, 2) << "only the last call may reach the engine";
}

TEST(HostCall, ConstantsTakeNoInputs) {
  refdll_handle* handle = refdll_load("hostcheck", &reporting);
  double pc = 0.0;
  // A null input array is refused for T_px but accepted here, because a constant reads no inputs.
  EXPECT_EQ(refdll_call(handle, id_of("pc"), nullptr, &pc, nullptr, 0), REFDLL_STATUS_OK);
  EXPECT_EQ(pc, 4.0e6);
  double count = 0.0;
  EXPECT_EQ(refdll_call(handle, id_of("getRefComNum"), nullptr, &count, nullptr, 0), 0);
  // The engine's integer comes back as a double, like the other numbers.
  EXPECT_EQ(count, 3.0);
}

TEST(HostText, GivesTheEnginesTextOrWhatItThrew) {
  refdll_handle* handle = refdll_load("hostcheck", &reporting);
  const char* text = nullptr;
  char message[100] = "x";
  EXPECT_EQ(refdll_text(handle, id_of("getName"), &text, message, sizeof message), 0);
  EXPECT_STREQ(text, "host check");
  // The x put in beforehand must be gone: success clears the message.
  EXPECT_STREQ(message, "");
  EXPECT_EQ(refdll_text(handle, id_of("getVersionInfo"), &text, message, sizeof message),
            REFDLL_STATUS_EXCEPTION);
  // The text of the earlier call must not stay in the pointer after a failure.
  EXPECT_EQ(text, nullptr);
  EXPECT_STREQ(message, "getVersionInfo threw: no version to give");
}

// Covers an exception with a what() text, one of a type outside std::exception, whose message is a
// fixed phrase, and then a normal call on the same handle, which must work as if nothing had
// happened.
TEST(HostCall, ExceptionsOfEveryKindAreCaught) {
  refdll_handle* handle = refdll_load("hostcheck", &reporting);
  const int T_px = id_of("T_px");
  char message[100];
  double T = 0.0;
  const double negative[2] = {-1.0, 0.5};
  EXPECT_EQ(refdll_call(handle, T_px, negative, &T, message, sizeof message),
            REFDLL_STATUS_EXCEPTION);
  EXPECT_STREQ(message, "T_px threw: negative pressure");
  EXPECT_TRUE(std::isnan(T));
  const double nan[2] = {std::nan(""), 0.5};
  EXPECT_EQ(refdll_call(handle, T_px, nan, &T, message, sizeof message), REFDLL_STATUS_EXCEPTION);
  EXPECT_STREQ(message, "T_px threw: an exception that is no std::exception");
  const double fine[2] = {3.0, 0.5};
  EXPECT_EQ(refdll_call(handle, T_px, fine, &T, message, sizeof message), REFDLL_STATUS_OK);
  EXPECT_EQ(T, 8.0);
  // The message of the failure before must not survive a call that succeeds.
  EXPECT_STREQ(message, "");
}

TEST(HostBatch, StatesThatThrowOrFailLeaveTheOthersAlone) {
  refdll_handle* handle = refdll_load("hostcheck", &reporting);
  const int sat = id_of("computeSatValues_px");
  // p, x per state: fine, no such state (x > 1), throws, fine.
  const double inputs[] = {1.0, 0.5, 2.0, 1.5, -3.0, 0.5, 4.0, 0.0};
  // Four states of 15 fields and one spare double at index 60 as a guard.
  std::vector<double> outputs(4 * 15 + 1, -1.5);
  int statuses[4] = {-9, -9, -9, -9};
  char message[200];
  // The return value and the message can tell of different states. The 2 is the status of state 1,
  // the first that failed, while the message is about state 2, the one that threw. States are
  // counted from 0.
  EXPECT_EQ(
      refdll_call_batch(handle, sat, 4, inputs, outputs.data(), statuses, message, sizeof message),
      2);
  EXPECT_STREQ(message, "computeSatValues_px threw at state 2: no saturation below zero pressure");
  EXPECT_EQ(statuses[0], 0);
  EXPECT_EQ(statuses[1], 2);
  EXPECT_EQ(statuses[2], REFDLL_STATUS_EXCEPTION);
  EXPECT_EQ(statuses[3], 0);
  // Each field is the state's first value plus its index, so state 0 holds 1 to 15. State 1 keeps
  // its record, 2 to 16, despite its status 2. The NaN only fills the place of state 2, whose
  // fields are checked with isnan.
  const double first_fields[] = {1.0, 2.0, std::nan(""), 4.0};
  for (int state = 0; state < 4; ++state) {
    for (int field = 0; field < 15; ++field) {
      // Records lie one after the other without gaps: state 3, field 14 is at 3 * 15 + 14 = 59.
      const double value = outputs[state * 15 + field];
      if (state == 2) {
        EXPECT_TRUE(std::isnan(value));
      } else {
        EXPECT_EQ(value, first_fields[state] + field) << "state " << state << " field " << field;
      }
    }
  }
  EXPECT_EQ(outputs[60], -1.5);
}

TEST(HostBatch, StatusOfTheFirstFailingStateIsReturned) {
  refdll_handle* handle = refdll_load("hostcheck", &reporting);
  // Pairs of p and v. States 1 and 3 give status 5, and state 1 comes first, so its status is
  // returned.
  const double inputs[] = {2.0, 1.0, 2.0, -1.0, -1.0, 1.0, 3.0, 0.0};
  double outputs[4];
  int statuses[4];
  EXPECT_EQ(refdll_call_batch(handle, id_of("x_pv"), 4, inputs, outputs, statuses, nullptr, 0), 5);
  const int expected_statuses[] = {0, 5, 0, 5};
  const double expected_outputs[] = {2.0, -2.0, -1.0, 0.0};
  for (int state = 0; state < 4; ++state) {
    EXPECT_EQ(statuses[state], expected_statuses[state]);
    // A failing status does not blank the output: state 1 keeps -2.0. Only an exception replaces
    // what the engine gave with NaN.
    EXPECT_EQ(outputs[state], expected_outputs[state]);
  }
  // State 0 succeeds and states 1 and 2 both throw. The message must stay with state 1, while
  // state 2 still gets its own exception status.
  const double throwing[] = {1.0, 0.0, -1.0, 0.0, std::nan(""), 0.0};
  char message[200];
  EXPECT_EQ(refdll_call_batch(handle, id_of("T_px"), 3, throwing, outputs, statuses, message,
                              sizeof message),
            REFDLL_STATUS_EXCEPTION);
  EXPECT_STREQ(message, "T_px threw at state 1: negative pressure");
  EXPECT_EQ(statuses[2], REFDLL_STATUS_EXCEPTION);
}

// The batch gives, state for state, what the specified exports give.
TEST(HostBatch, AgreesWithTheExportsValueForValue) {
  refdll_handle* handle = refdll_load("echo", &reporting);
  // 257 states let state / 256.0 run from 0 to 1 with both ends included, each step exact in
  // binary.
  constexpr int kStates = 257;
  std::vector<double> inputs;
  for (int state = 0; state < kStates; ++state) {
    // Inputs are interleaved, one pair per state: the first input at 2 * state, the second right
    // after it.
    inputs.push_back(1.0e5 + 137.0 * state);
    inputs.push_back(state / 256.0);
  }
  std::vector<double> T(kStates), sat(kStates * 15), gen(kStates * 8);
  std::vector<int> statuses(kStates);
  ASSERT_GE(refdll_call_batch(handle, id_of("T_px"), kStates, inputs.data(), T.data(),
                              statuses.data(), nullptr, 0),
            0);
  // Overwrites the statuses of the T_px batch; the loop below checks these. The echo engine
  // returns its number as status, so success need not be 0 and only a negative result stops the
  // test.
  ASSERT_GE(refdll_call_batch(handle, id_of("computeSatValues_px"), kStates, inputs.data(),
                              sat.data(), statuses.data(), nullptr, 0),
            0);
  // A separate array, because statuses must keep the results of the batch above until the loop
  // reads them.
  std::vector<int> gen_statuses(kStates);
  ASSERT_GE(refdll_call_batch(handle, id_of("computeGenValues_ph"), kStates, inputs.data(),
                              gen.data(), gen_statuses.data(), nullptr, 0),
            0);
  // The echo engine gives its number as its molar mass too, which saves the test from fixing the
  // value.
  const int number = static_cast<int>(MolarMass(handle));
  for (int state = 0; state < kStates; ++state) {
    const double p = inputs[2 * state], x = inputs[2 * state + 1];
    // Compares bits, so that even a change of zero's sign or of a NaN's payload counts as a
    // difference.
    EXPECT_EQ(bits_of(T[state]), bits_of(T_px(handle, p, x))) << state;
    RefrigerantProperties::SatRefProperties record;
    computeSatValues_px(handle, p, x, &record);
    for (int field = 0; field < 15; ++field)
      EXPECT_EQ(sat[state * 15 + field], record.field[field]);
    RefrigerantProperties::GenRefPropertiesAll all;
    computeGenValues_ph(handle, p, x, &all);
    for (int field = 0; field < 8; ++field) EXPECT_EQ(gen[state * 8 + field], all.field[field]);
    EXPECT_EQ(statuses[state], number);  // the echo engine's status is its number
    EXPECT_EQ(gen_statuses[state], number);
  }
}

// One lookup and its answer. The index counts from 0, while a fallback name counts from 1, so
// index 2 without a name reads "field 3".
struct FieldName {
  const char* library;
  const char* record;
  int field;
  // The expected return value: REFDLL_FIELD_NAMED, REFDLL_FIELD_NUMBERED, or -1 where the record
  // or the field does not exist.
  int named;
  const char* name;
};

TEST(HostFieldNames, ComeFromTheLibrarysOwnExportOrAreNumbered) {
  const FieldName cases[] = {
      {"hostcheck", "SatRefProperties", 0, REFDLL_FIELD_NAMED, "T [K]"},
      {"hostcheck", "SatRefProperties", 1, REFDLL_FIELD_NAMED, "p [Pa]"},
      {"hostcheck", "SatRefProperties", 2, REFDLL_FIELD_NUMBERED, "field 3"},  // left empty
      {"hostcheck", "SatRefProperties", 3, REFDLL_FIELD_NAMED, "hv [J/kg]"},
      {"hostcheck", "SatRefProperties", 4, REFDLL_FIELD_NUMBERED, "field 5"},  // past the list
      {"hostcheck", "SatRefProperties", 14, REFDLL_FIELD_NUMBERED, "field 15"},
      {"hostcheck", "pxProperties", 1, REFDLL_FIELD_NAMED, "x [-]"},
      {"hostcheck", "GenRefProperties", 0, REFDLL_FIELD_NUMBERED, "field 1"},  // null list
      {"probe", "SatRefProperties", 0, REFDLL_FIELD_NUMBERED, "field 1"},      // no export
      // A library it depends on names fields, for another fluid.
      {"coreuser", "SatRefProperties", 0, REFDLL_FIELD_NUMBERED, "field 1"},
      {"hostcheck", "SatRefProperties", 15, -1, ""},
      {"hostcheck", "SatRefProperties", -1, -1, ""},
      {"hostcheck", "NoSuchRecord", 0, -1, ""},
  };
  for (const FieldName& expected_name : cases) {
    SCOPED_TRACE(std::string(expected_name.library) + " " + expected_name.record + " " +
                 std::to_string(expected_name.field));
    refdll_handle* handle = refdll_load(expected_name.library, &reporting);
    char name[64];
    // A refused lookup must still write an empty string, or the x's would be read as the name.
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(
        refdll_field_name(handle, expected_name.record, expected_name.field, name, sizeof name),
        expected_name.named);
    EXPECT_STREQ(name, expected_name.name);
  }
  char name[4];
  EXPECT_EQ(refdll_field_name(nullptr, "SatRefProperties", 0, name, sizeof name), -1);
  EXPECT_EQ(refdll_field_name(refdll_load("hostcheck", &reporting), "SatRefProperties", 3, name,
                              sizeof name),
            REFDLL_FIELD_NAMED);
  // Three characters and the terminator are left of "hv [J/kg]". The name is cut, yet the call
  // still reports it as named.
  EXPECT_STREQ(name, "hv ");
}

#ifndef _WIN32
// The libraries in the build's folder of refrigerant libraries: a file is an
// alias where it is a link to another.
struct Folder {
  std::set<std::string> libraries;
  std::map<std::string, std::string> aliases;  // alias -> library
};

Folder refrigerant_folder() {
  Folder folder;
  for (const auto& entry : std::filesystem::directory_iterator(REFDLL_REFRIGERANT_DIR)) {
    const std::string file = entry.path().filename().string();
    // Fewer than five characters cannot hold a name in front of .dll; the check also keeps the
    // subtraction from wrapping around.
    if (file.size() < 5 || file.compare(file.size() - 4, 4, ".dll") != 0) continue;
    const std::string name = file.substr(0, file.size() - 4);
    if (entry.is_symlink()) {
      const std::string target = std::filesystem::read_symlink(entry.path()).filename().string();
      // A link propane.dll to R290.dll is stored as aliases["propane"] = "R290". Any directory in
      // the target is dropped, and the target must end in .dll as well.
      folder.aliases[name] = target.substr(0, target.size() - 4);
    } else {
      folder.libraries.insert(name);
    }
  }
  return folder;
}

// Collects the fluid list through the API and compares it with the folder as whole sets, so a
// library missing from either side fails the test.
TEST(HostFluids, ListTheLibrariesThatTheBuildMakesWithTheirAliasesAndKind) {
  const Folder folder = refrigerant_folder();
  std::set<std::string> listed;
  std::map<std::string, std::string> aliases;
  const int count = refdll_fluid_count();
  for (int index = 0; index < count; ++index) {
    const char* name = refdll_fluid_name(index);
    ASSERT_NE(name, nullptr) << index;
    EXPECT_TRUE(listed.insert(name).second) << name << " is listed twice";
    std::string others = refdll_fluid_aliases(index);
    // Splits at commas. For "a,b" it takes a, sets start to 2, takes b up to the end and leaves
    // with start at 4. An empty string must skip the loop, or it would add an alias without a
    // name.
    for (std::size_t start = 0; !others.empty() && start <= others.size();) {
      // Without another comma find gives npos, and min turns that into the end of the string.
      const std::size_t comma = std::min(others.find(',', start), others.size());
      aliases[others.substr(start, comma - start)] = name;
      start = comma + 1;
    }
    // Each loads by its name, and says by its number of components what it is.
    const Loaded loaded = try_load((std::string(REFDLL_REFRIGERANT_DIR) + "/" + name).c_str());
    ASSERT_NE(loaded.handle, nullptr) << loaded.message;
    const int components = getRefComNum(loaded.handle);
    // Holds the listed kind against the engine's own answer: more than one component makes a
    // blend.
    EXPECT_EQ(refdll_fluid_kind(index), components > 1 ? REFDLL_FLUID_BLEND : REFDLL_FLUID_PURE)
        << name;
  }
  EXPECT_EQ(listed, folder.libraries);
  EXPECT_EQ(aliases, folder.aliases);
  EXPECT_EQ(refdll_fluid_name(count), nullptr);
  EXPECT_EQ(refdll_fluid_name(-1), nullptr);
  EXPECT_EQ(refdll_fluid_kind(count), -1);
  EXPECT_EQ(refdll_fluid_aliases(-1), nullptr);
}
#endif

TEST(HostFluids, NameTheReferenceLibrariesAndBlendsAsTheyAreLoaded) {
  // A few of every kind, as the README names them.
  const struct {
    const char* name;
    int kind;
    const char* aliases;
  } known[] = {
      {"R134a", REFDLL_FLUID_PURE, ""},       {"R1234ze(E)", REFDLL_FLUID_PURE, ""},
      {"R290", REFDLL_FLUID_PURE, "propane"}, {"R744", REFDLL_FLUID_PURE, "CO2"},
      {"R410A", REFDLL_FLUID_BLEND, ""},      {"R454B", REFDLL_FLUID_BLEND, ""},
  };
  for (const auto& fluid : known) {
    SCOPED_TRACE(fluid.name);
    // Stays -1 if no listed name matches; the assertion after the search then stops before it is
    // used as an index.
    int found = -1;
    for (int index = 0; index < refdll_fluid_count(); ++index) {
      if (std::strcmp(refdll_fluid_name(index), fluid.name) == 0) found = index;
    }
    ASSERT_GE(found, 0);
    EXPECT_EQ(refdll_fluid_kind(found), fluid.kind);
    EXPECT_STREQ(refdll_fluid_aliases(found), fluid.aliases);
  }
  // Pure fluids come first, in natural order: R32 before R125 before R134a.
  std::vector<std::string> names;
  for (int index = 0; index < refdll_fluid_count(); ++index) {
    names.emplace_back(refdll_fluid_name(index));
    if (index > 0) {
      // Comparing neighbours is enough to show that no pure fluid follows a blend. It relies on
      // REFDLL_FLUID_PURE being the smaller constant.
      EXPECT_LE(refdll_fluid_kind(index - 1), refdll_fluid_kind(index));
    }
  }
  // A missing name gets the position past the end, so R32 or R125 would fail its check as the
  // smaller side. R134a was already found above.
  const auto position = [&](const char* name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  // Plain text order would put R125 before R32, since 1 sorts before 3; the list must compare the
  // digits as numbers.
  EXPECT_LT(position("R32"), position("R125"));
  EXPECT_LT(position("R125"), position("R134a"));
}

}  // namespace

namespace {

// The reference libraries, loaded by their path in the build (on Windows they
// lie beside the tests, where the search looks first).
refdll_handle* reference(const char* name) {
#ifdef _WIN32
  const Loaded loaded = try_load(name);
#else
  const Loaded loaded = try_load((std::string(REFDLL_REFRIGERANT_DIR) + "/" + name).c_str());
#endif
  EXPECT_NE(loaded.handle, nullptr) << loaded.message;
  // Null if the load failed; the callers stop with ASSERT_NE before they use it.
  return loaded.handle;
}

TEST(HostReasons, SayWhyAStateHasNoValue) {
  struct Case {
    const char* fluid;
    const char* export_name;
    double inputs[2];
    // 0 for exports without a status, even where the result is NaN, so there the message is what
    // explains the failure. The 2 is the engine's own status.
    int status;
    // Only the start of the message is compared. The text "pc = 4.0" stops inside the number on
    // purpose of the match, so its further digits are left open.
    const char* reason;
  };
  // The messages scale pressure for reading: 3e5 appears as 300 kPa, 8e6 as 8 MPa and -1 as Pa.
  // Temperatures stay in K, as do the limits they are compared with.
  const Case cases[] = {
      // °C typed for K: below the equation's lower limit (Tillner-Roth and
      // Baehr's 169.85 K).
      {"R134a", "h_pT", {3e5, 20.0}, 0, "T = 20 K is below Tlow = 169.85 K of R134a"},
      {"R134a", "h_pT", {3e5, 500.0}, 0, "T = 500 K is above Thigh = 455 K of R134a"},
      {"R134a",
       "computeSatValues_px",
       {8e6, 0.0},
       2,
       "p = 8 MPa is at or above the critical pressure pc = 4.0"},
      {"R134a", "T_px", {8e6, 0.5}, 0, "p = 8 MPa is at or above the critical pressure"},
      {"R134a", "p_Tx", {400.0, 0.5}, 0, "T = 400 K is at or above the critical temperature Tc"},
      {"R134a", "h_px", {-1.0, 0.5}, 0, "p = -1 Pa is not above zero"},
      {"R134a", "T_px", {NAN, 0.5}, 0, "p is NaN"},
      {"R134a", "T_ph", {3e5, 1e9}, 0, "R134a has no state at p = 300 kPa, h = 1e+09 J/kg"},
      {"R134a",
       "computeGenValues_hs",
       {1e9, 1e9},
       2,
       "R134a has no state at h = 1e+09 J/kg, s = 1e+09 J/(kg K) (status 2)"},
      {"R410A", "mu_px", {1e6, 0.5}, 0, "R410A: viscosity is not modelled for blends"},
      {"R410A",
       "lambdasl_px",
       {1e6, 0.5},
       0,
       "R410A: thermal conductivity is not modelled for blends"},
      // R32's conductivity has no conformal state in its cold vapour.
      {"R32", "lambda_px", {1e5, 1.0}, 0, "R32 has no thermal conductivity at p = 100 kPa, x = 1"},
  };
  for (const Case& failed : cases) {
    SCOPED_TRACE(std::string(failed.fluid) + " " + failed.export_name);
    refdll_handle* handle = reference(failed.fluid);
    ASSERT_NE(handle, nullptr);
    const int id = id_of(failed.export_name);
    double outputs[64];
    char message[512];
    EXPECT_EQ(refdll_call(handle, id, failed.inputs, outputs, message, sizeof message),
              failed.status);
    // Only a single number is required to be NaN. For records the status already says that the
    // state has no value.
    if (refdll_export_shape(id) == REFDLL_SHAPE_NUMBER) {
      EXPECT_TRUE(std::isnan(outputs[0]));
    }
    EXPECT_THAT(message, StartsWith(failed.reason));
  }
}

TEST(HostReasons, BatchesTellOfTheFirstStateWithoutAValueAndSuccessSaysNothing) {
  refdll_handle* r134a = reference("R134a");
  ASSERT_NE(r134a, nullptr);
  // Three pairs of p and T: 300 K has a value, 20 K and 10 K lie below the limit. The message must
  // name state 1, counted from 0, and not the later state 2.
  const double inputs[] = {3e5, 300.0, 3e5, 20.0, 3e5, 10.0};
  double outputs[3];
  int statuses[3];
  char message[512];
  // Returns 0 although two states have no value, because h_pT has no status and nothing was
  // thrown.
  EXPECT_EQ(refdll_call_batch(r134a, id_of("h_pT"), 3, inputs, outputs, statuses, message,
                              sizeof message),
            0);
  EXPECT_STREQ(message, "state 1: T = 20 K is below Tlow = 169.85 K of R134a");
  EXPECT_TRUE(std::isfinite(outputs[0]));
  // A single call reads just the first pair, 3e5 and 300, which has a value, so the reason left by
  // the batch must be cleared.
  EXPECT_EQ(refdll_call(r134a, id_of("h_pT"), inputs, outputs, message, sizeof message), 0);
  EXPECT_STREQ(message, "");
}

}  // namespace
