// The public headers, as a host and an engine author use them.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "api/refdll.h"
#include "engine/refrigerant.h"
#include "support/library.h"

namespace {

// Pins the headers down in two ways: static_asserts hold the shape of Refrigerant at compile time,
// and tables expanded from the .def lists are checked at run time. Each export is called through
// its declared name on a probe engine and must land on the slot that expected::kExports gives it;
// each record's size is compared with its expected number of doubles.
static_assert(sizeof(Refrigerant) == sizeof(void*), "one operation table pointer, no data");
static_assert(std::is_polymorphic<Refrigerant>::value && std::is_abstract<Refrigerant>::value);
// A virtual destructor would take entries of its own in the operation table, one with MSVC and two
// under the Itanium ABI, and move the operations declared after it.
static_assert(!std::has_virtual_destructor<Refrigerant>::value);

refdll_callbacks reporting{nullptr, &support::report_to_stderr};

// Gives null for a name that is not in the list, so callers must check before they read the slot.
const expected::Export* expected_named(const std::string& name) {
  for (const expected::Export& entry : expected::kExports) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// Every row of the library's table, called through the host header's declaration.
struct Declared {
  const char* name;
  // A lambda without captures converts to this plain pointer. Name and call come from the same
  // macro argument and cannot drift apart.
  void (*call)(refdll_handle* handle);
};

// The macros must be defined before the include, which expands each row to one element. A row
// whose name or parameters the host header does not declare fails to compile.
const Declared kDeclared[] = {
#define REFDLL_QUERY(slot, family, Result, name) {#name, [](refdll_handle* h) { (void)name(h); }},
#define REFDLL_ONE_INPUT(slot, family, name, ...) \
  {#name, [](refdll_handle* h) { (void)name(h, 1.0); }},
#define REFDLL_TWO_INPUTS(slot, family, name, ...) \
  {#name, [](refdll_handle* h) { (void)name(h, 1.0, 2.0); }},
#define REFDLL_FOUR_INPUTS(slot, family, name) \
  {#name, [](refdll_handle* h) { (void)name(h, 1.0, 2.0, 3.0, 4.0); }},
#define REFDLL_WITH_STATUS(slot, family, name, ...) \
  {#name, [](refdll_handle* h) {                    \
     int status = 0;                                \
     (void)name(h, 1.0, 2.0, status);               \
   }},
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied) \
  {#name, [](refdll_handle* h) {                                         \
     RefrigerantProperties::Record record;                               \
     name(h, 1.0, 2.0, &record);                                         \
   }},
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, Record, copied) \
  {#name, [](refdll_handle* h) {                                              \
     RefrigerantProperties::Record record;                                    \
     name(h, 1.0, 2.0, 3.0, 4.0, &record);                                    \
   }},
#define REFDLL_BUNDLE_NO_STATUS REFDLL_BUNDLE
#include "engine/operations.def"
};

TEST(PublicHeader, DeclaresEveryExportAsItIsExported) {
  EXPECT_EQ(sizeof kDeclared / sizeof kDeclared[0], 264u);
  refdll_handle* handle = refdll_load("probe", &reporting);
  for (const Declared& declared : kDeclared) {
    const expected::Export* entry = expected_named(declared.name);
    ASSERT_NE(entry, nullptr) << declared.name << " is no expected export";
    // Taken anew for each row, so that the count expected below is 1 and not a running total.
    probe::Engine& engine = support::fresh_probe(handle);
    declared.call(handle);
    EXPECT_EQ(engine.calls, 1) << declared.name;
    EXPECT_EQ(engine.last.slot, entry->slot) << declared.name;
  }
}

struct RecordSize {
  const char* name;
  std::size_t bytes;
};

TEST(Records, AreExactlyTheirDoubles) {
  const RecordSize sizes[] = {
#define REFDLL_RECORD(name, doubles) {#name, sizeof(RefrigerantProperties::name)},
#include "records/records.def"
  };
  EXPECT_EQ(sizeof sizes / sizeof sizes[0], 13u);
  for (const RecordSize& record : sizes) {
    const int doubles = expected::record_doubles(record.name);
    ASSERT_GT(doubles, 0) << record.name << " is no expected record";
    // Padding or an extra member would show: 15 doubles must take 120 bytes.
    EXPECT_EQ(record.bytes, doubles * sizeof(double)) << record.name;
  }
}

}  // namespace
