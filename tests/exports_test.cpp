// Every export, reached by its exported symbol, against the probe engine: the
// slot its call lands on, its inputs and result bit for bit, one engine call per
// call, and the handle it was given.

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/library.h"

namespace {

using expected::Shape;
using support::bits_of;
using support::from_bits;

// Calls the listed exports on a probe engine that notes what reached it, and compares doubles as
// bit patterns. A test loads a handle, takes its engine from support::fresh_probe, sets the
// engine's control fields, makes its calls and then reads last and the call counts. The same
// library name is loaded in test after test, so the counts hold only if fresh_probe comes before
// the first counted call.
refdll_callbacks reporting{nullptr, &support::report_to_stderr};

// Inputs that any conversion, reordering or rounding would change.
const std::uint64_t kQuietNanWithPayload = 0x7ff8'dead'beef'0001;
// The top fraction bit is clear, which makes this NaN signaling. An arithmetic step on it would
// give 0xfff8'0000'0000'0005, and the bit comparison would show the change.
const std::uint64_t kNegativeSignalingNan = 0xfff0'0000'0000'0005;
const double kInputSets[][4] = {
    {from_bits(kQuietNanWithPayload), -std::numeric_limits<double>::infinity(), -0.0,
     std::numeric_limits<double>::denorm_min()},
    {std::numeric_limits<double>::infinity(), from_bits(kNegativeSignalingNan), -3.5e5, 1.5},
};

// gtest takes only letters, digits and underscores in a test name and wants each name once, so
// export names must keep to that.
std::string name_of(const testing::TestParamInfo<expected::Export>& info) {
  return info.param.name;
}

class EveryExport : public testing::TestWithParam<expected::Export> {};

// Two calls with different inputs and results, so that anything kept from the first call shows in
// the second. The slot's count and the total must rise together, which leaves no room for a call
// to another slot.
TEST_P(EveryExport, ReachesItsSlotOncePerCallWithItsInputsAndResultBitForBit) {
  const expected::Export& entry = GetParam();
  refdll_handle* handle = refdll_load("probe", &reporting);
  probe::Engine& engine = support::fresh_probe(handle);
  const std::uint64_t results[] = {0x7ff4'0000'0000'abcd, bits_of(-0.0)};
  const char* texts[] = {"probe text", ""};

  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE("call " + std::to_string(call + 1));
    engine.control.result_bits = results[call];
    engine.control.text_result = texts[call];
    engine.control.count_result = call == 0 ? -7 : 40;
    double record[41] = {};
    int status = 0;
    const support::Result result =
        support::call_export(entry, handle, kInputSets[call], record, &status);

    EXPECT_EQ(engine.last.slot, entry.slot);
    EXPECT_EQ(engine.calls_at[entry.slot], call + 1);
    EXPECT_EQ(engine.calls, call + 1) << "the export reached other operations too";
    // Stops here on a mismatch, because the count bounds the loop below and an input set has just
    // four values.
    ASSERT_EQ(engine.last.input_count, expected::input_count(entry.shape));
    for (int i = 0; i < engine.last.input_count; ++i) {
      EXPECT_EQ(engine.last.inputs[i], bits_of(kInputSets[call][i])) << "input " << i + 1;
    }
    switch (entry.shape) {
      case Shape::Text: EXPECT_EQ(result.text, texts[call]); break;
      case Shape::Count: EXPECT_EQ(result.count, engine.control.count_result); break;
      case Shape::Bundle:
      case Shape::FourInputBundle:
      case Shape::BundleNoStatus: break;
      // The remaining shapes return a double. It is compared as bits because results[0] is a NaN,
      // which never equals itself, and results[1] is -0.0, which equals 0.0.
      default: EXPECT_EQ(result.bits, results[call]);
    }
  }
}

TEST_P(EveryExport, LetsAnEngineExceptionThrough) {
  const expected::Export& entry = GetParam();
  refdll_handle* handle = refdll_load("probe", &reporting);
  probe::Engine& engine = support::fresh_probe(handle);
  engine.control.throw_error = true;
  double record[41];
  // 7.25 is exact in binary, so the == below holds unless the field was written.
  for (double& field : record) field = 7.25;
  int status = 3;
  EXPECT_THROW(support::call_export(entry, handle, kInputSets[0], record, &status),
               std::runtime_error);
  // The probe must note the slot before it throws, or this could not tell that the call arrived.
  EXPECT_EQ(engine.last.slot, entry.slot);
  for (double field : record) ASSERT_EQ(field, 7.25) << "the host's record was written";
  EXPECT_EQ(status, 3);
}

INSTANTIATE_TEST_SUITE_P(Exports, EveryExport, testing::ValuesIn(expected::kExports), name_of);

TEST(Exports, NamesAndSlotsAreDistinctAndSkipTheUnusedSlots) {
  std::vector<int> owners(expected::kSlots, 0);
  std::vector<std::string> names;
  for (const expected::Export& entry : expected::kExports) {
    ASSERT_GE(entry.slot, 0);
    ASSERT_LT(entry.slot, expected::kSlots);
    ++owners[entry.slot];
    names.push_back(entry.name);
  }
  // adjacent_find sees only neighbours, so equal names must first be sorted together.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  for (int unused : expected::kUnusedSlots) EXPECT_EQ(owners[unused], 0) << unused;
  // Counts slots with exactly one owner. If two of 264 exports shared a slot, it would hold 2 and
  // the count would drop to 262.
  EXPECT_EQ(std::count(owners.begin(), owners.end(), 1), 264);
}

TEST(Exports, EachHandleReachesItsOwnEngine) {
  refdll_handle* first = refdll_load("probe", &reporting);
  // The name differs from the first in case alone, and must still give a handle with an engine of
  // its own.
  refdll_handle* second = refdll_load("Probe", &reporting);
  probe::Engine& first_engine = support::fresh_probe(first);
  probe::Engine& second_engine = support::fresh_probe(second);
  first_engine.control.text_result = "first";
  first_engine.control.result_bits = bits_of(102.03);
  second_engine.control.text_result = "second";
  second_engine.control.result_bits = bits_of(97.6);

  EXPECT_STREQ(getName(first), "first");
  EXPECT_EQ(MolarMass(first), 102.03);
  EXPECT_EQ(first_engine.calls, 2);
  EXPECT_EQ(second_engine.calls, 0);

  EXPECT_STREQ(getName(second), "second");
  EXPECT_EQ(MolarMass(second), 97.6);
  EXPECT_EQ(T_px(second, 1.0, 0.0), 97.6);
  EXPECT_EQ(first_engine.calls, 2);
  EXPECT_EQ(second_engine.calls, 3);
}

// The three inverse functions with a status hand the engine the host's own int.
class StatusExport : public testing::TestWithParam<expected::Export> {};

TEST_P(StatusExport, PassesTheHostsStatusThroughUntouched) {
  const expected::Export& entry = GetParam();
  refdll_handle* handle = refdll_load("probe", &reporting);
  probe::Engine& engine = support::fresh_probe(handle);
  const double inputs[4] = {2.0e5, 0.25, 0, 0};

  int status = 7;
  support::call_export(entry, handle, inputs, nullptr, &status);
  // Compares addresses: a wrapper that passed a local int and copied it back would get the values
  // right and still fail here.
  EXPECT_EQ(engine.last.status, &status);
  EXPECT_EQ(engine.last.status_on_entry, 7);
  EXPECT_EQ(status, 7);

  engine.control.write_status = true;
  engine.control.status_value = -42;
  support::call_export(entry, handle, inputs, nullptr, &status);
  // Still 7, since the first call ran before write_status was set and left the host's int alone.
  EXPECT_EQ(engine.last.status_on_entry, 7);
  EXPECT_EQ(status, -42);
}

std::vector<expected::Export> exports_of(Shape shape) {
  std::vector<expected::Export> found;
  for (const expected::Export& entry : expected::kExports) {
    if (entry.shape == shape) found.push_back(entry);
  }
  return found;
}

INSTANTIATE_TEST_SUITE_P(Exports, StatusExport,
                         testing::ValuesIn(exports_of(Shape::TwoInputsStatus)), name_of);

}  // namespace
