// Every bundle against the probe engine: the engine gets a zeroed record of its
// own and a zeroed status, and the host gets exactly the copied doubles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/library.h"

namespace {

using expected::Shape;
using support::bits_of;

refdll_callbacks reporting{nullptr, &support::report_to_stderr};

const double kInputs[4] = {3.0e5, 0.5, 280.0, 1.0e-3};
// A sixteenth fraction is exact in binary, so untouched doubles can be compared for equality.
const double kHostValue = -123.0625;  // what the host's record holds before a call

struct Bundle {
  expected::Export entry;
  int record_doubles;
};

// googletest finds this by argument type; without it a failure would show the parameter as raw
// bytes.
void PrintTo(const Bundle& bundle, std::ostream* out) { *out << bundle.entry.name; }

std::vector<Bundle> bundles() {
  std::vector<Bundle> found;
  for (const expected::Export& entry : expected::kExports) {
    if (expected::is_bundle(entry.shape)) {
      found.push_back({entry, expected::record_doubles(entry.record)});
    }
  }
  return found;
}

class EveryBundle : public testing::TestWithParam<Bundle> {
 protected:
  void SetUp() override {
    // The registry keeps one handle per name, so these tests share one engine; fresh_probe runs
    // before each test sets its own control.
    handle = refdll_load("probe", &reporting);
    engine = &support::fresh_probe(handle);
    // One double longer than the record, to see that nothing beyond it is written.
    host.assign(static_cast<std::size_t>(GetParam().record_doubles) + 1, kHostValue);
  }

  // Control must be set before this, and `last` and `host` read after it.
  void call() {
    int unused_status = 0;
    support::call_export(GetParam().entry, handle, kInputs, host.data(), &unused_status);
  }

  refdll_handle* handle = nullptr;
  probe::Engine* engine = nullptr;
  std::vector<double> host;
};

TEST_P(EveryBundle, EngineGetsAZeroedRecordOfItsOwnAndAZeroedStatus) {
  call();
  EXPECT_NE(engine->last.record, nullptr);
  // The engine's pointers are only compared, not followed, since what they point to may be gone
  // once the export has returned.
  EXPECT_NE(engine->last.record, host.data()) << "the engine was handed the host's record";
  EXPECT_TRUE(engine->last.record_was_zero);
  if (GetParam().entry.shape == Shape::BundleNoStatus) {
    EXPECT_EQ(engine->last.status, nullptr);
  } else {
    ASSERT_NE(engine->last.status, nullptr);
    EXPECT_EQ(engine->last.status_on_entry, 0);
  }
}

// If 3 doubles were copied, host[0] to host[2] would read 1000, 1001 and 1002, and host[3] onwards
// would keep kHostValue.
TEST_P(EveryBundle, HostGetsExactlyTheCopiedDoubles) {
  engine->control.fill_record = true;
  engine->control.fill_base = 1000.0;
  call();
  const int copied = GetParam().entry.copied;
  for (int i = 0; i < static_cast<int>(host.size()); ++i) {
    EXPECT_EQ(host[i], i < copied ? 1000.0 + i : kHostValue) << "field " << i + 1;
  }
}

TEST_P(EveryBundle, FieldsTheEngineLeavesReachTheHostAsZeros) {
  call();
  const int copied = GetParam().entry.copied;
  for (int i = 0; i < static_cast<int>(host.size()); ++i) {
    // Bits are compared because -0.0 equals 0.0 as a double and would pass unnoticed.
    EXPECT_EQ(bits_of(host[i]), bits_of(i < copied ? 0.0 : kHostValue)) << "field " << i + 1;
  }
}

// A nonzero status must neither stop the copy nor alter it. With 15 copied doubles, the first is 5
// and the last 5 + 15 - 1 = 19.
TEST_P(EveryBundle, StatusFromTheEngineChangesNothing) {
  engine->control.fill_record = true;
  engine->control.fill_base = 5.0;
  engine->control.write_status = true;
  engine->control.status_value = 13;
  call();
  EXPECT_EQ(host[0], 5.0);
  EXPECT_EQ(host[static_cast<std::size_t>(GetParam().entry.copied) - 1],
            5.0 + GetParam().entry.copied - 1);
}

// googletest takes only letters, digits and underscores in these names and needs them unique, so
// the export names must be both.
INSTANTIATE_TEST_SUITE_P(Bundles, EveryBundle, testing::ValuesIn(bundles()),
                         [](const testing::TestParamInfo<Bundle>& info) {
                           return std::string(info.param.entry.name);
                         });

}  // namespace
