// The public headers, as a host and an engine author use them.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "api/refdll.h"
#include "engine/refrigerant.h"
#include "support/library.h"

namespace {

static_assert(sizeof(Refrigerant) == sizeof(void*), "one operation table pointer, no data");
static_assert(std::is_polymorphic<Refrigerant>::value && std::is_abstract<Refrigerant>::value);
static_assert(!std::has_virtual_destructor<Refrigerant>::value);

struct Declared {
  const char* name;
  void* address;
};

// Every row of the library's table, taken through the host header's declarations.
#define REFDLL_DECLARED(name) {#name, reinterpret_cast<void*>(&name)},
const Declared kDeclared[] = {
#define REFDLL_QUERY(slot, family, Result, name) REFDLL_DECLARED(name)
#define REFDLL_ONE_INPUT(slot, family, name, ...) REFDLL_DECLARED(name)
#define REFDLL_TWO_INPUTS(slot, family, name, ...) REFDLL_DECLARED(name)
#define REFDLL_FOUR_INPUTS(slot, family, name) REFDLL_DECLARED(name)
#define REFDLL_WITH_STATUS(slot, family, name, ...) REFDLL_DECLARED(name)
#define REFDLL_BUNDLE(slot, family, linkage, name, ...) REFDLL_DECLARED(name)
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, ...) REFDLL_DECLARED(name)
#define REFDLL_BUNDLE_NO_STATUS(slot, family, linkage, name, ...) REFDLL_DECLARED(name)
#include "engine/operations.def"
};

const expected::Export* expected_named(const std::string& name) {
  for (const expected::Export& entry : expected::kExports) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

TEST(PublicHeader, DeclaresEveryExportAsItIsExported) {
  EXPECT_EQ(sizeof kDeclared / sizeof kDeclared[0], 264u);
  for (const Declared& declared : kDeclared) {
    const expected::Export* entry = expected_named(declared.name);
    ASSERT_NE(entry, nullptr) << declared.name << " is no expected export";
    EXPECT_EQ(declared.address, support::refdll_symbol(expected::symbol_of(*entry)))
        << declared.name;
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
    EXPECT_EQ(record.bytes, doubles * sizeof(double)) << record.name;
  }
}

}  // namespace
