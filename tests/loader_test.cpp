// refdll_load and refdll_unload against real refrigerant libraries: the probe
// (under several file names), one without a factory, one whose factory returns
// no engine, one whose factory throws, and names with no library at all.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/library.h"
#if !defined(_WIN32)
#include "support/allocation.h"
#include "support/load_log.h"
#endif

namespace {

using testing::ExitedWithCode;
using testing::StrEq;

refdll_callbacks reporting{nullptr, &support::report_to_stderr};
refdll_callbacks silent{nullptr, nullptr};

// How many engines the probe library behind a handle has made.
int engines_created(refdll_handle* handle) {
  const auto created = reinterpret_cast<probe::EnginesCreatedFunction>(
      support::module_symbol(handle->module, probe::kEnginesCreated));
  return created != nullptr ? created() : -1;
}

// What the tests' reporter writes for a message: its format, then the text.
std::string reported(const std::string& format, const std::string& text) {
  return format + "|" + text;
}

std::string cannot_load(const std::string& name) {
  return reported("Error loading refrigerant library %s",
                  "Error loading refrigerant library " + name);
}

std::string no_factory(const std::string& name) {
  return reported("Error getting address of createRefrigerant from refrigerant library %s",
                  "Error getting address of createRefrigerant from refrigerant library " + name);
}

// A path of exactly `length` bytes to the probe library in the folder the tests
// run in, padded with "./" steps; the loader adds ".dll".
std::string probe_path_of_length(std::size_t length) {
  const std::size_t tail = std::strlen("probe");
  std::string path = "./";
  if ((length - path.size() - tail) % 2 != 0) path += "/";
  while (path.size() + tail < length) path += "./";
  return path + "probe";
}

TEST(Load, SameNameGivesSameHandleFromOneLoadAndOneEngine) {
  refdll_handle* first = refdll_load("loaded_once", &reporting);
  const int created = engines_created(first);
  refdll_handle* second = refdll_load("loaded_once", &reporting);
  EXPECT_EQ(first, second);
  EXPECT_EQ(engines_created(first), created);
#if !defined(_WIN32)
  EXPECT_EQ(support::loads_of("loaded_once.dll"), 1);
#endif
}

TEST(Load, SameTextInAnotherBufferGivesSameHandle) {
  char copy[] = "probe";
  EXPECT_EQ(refdll_load(copy, &reporting), refdll_load("probe", &reporting));
}

TEST(Load, NamesDifferingInCaseAreTwoRefrigerants) {
  refdll_handle* lower = refdll_load("probe", &reporting);
  const int created_before = engines_created(lower);
  refdll_handle* mixed = refdll_load("pRobe", &reporting);  // no other test loads this name
  // Both files are one library to the platform loader, yet each name gets its own engine.
  EXPECT_NE(lower, mixed);
  EXPECT_EQ(engines_created(lower), created_before + 1);
  EXPECT_NE(lower->engine, mixed->engine);
  EXPECT_EQ(lower->module, mixed->module);
}

TEST(Load, FileNameIsTheNameWithDotDllAndZerosAfter) {
  struct Case {
    const char* name;
    const char* file_name;
  };
  for (const Case& named : {Case{"R401A", "R401A.dll"}, Case{"", ".dll"}}) {
    SCOPED_TRACE(named.file_name);
    refdll_handle* handle = refdll_load(named.name, &reporting);
    EXPECT_STREQ(handle->file_name, named.file_name);
    const std::size_t used = std::strlen(named.file_name);
    for (std::size_t i = used; i < sizeof handle->file_name; ++i) {
      ASSERT_EQ(handle->file_name[i], '\0') << "byte " << i;
    }
    EXPECT_NE(handle->module, nullptr);
    EXPECT_NE(handle->engine, nullptr);
#if !defined(_WIN32)
    EXPECT_EQ(support::loads_of(named.file_name), 1);
#endif
  }
}

TEST(Load, PrefixOfANameIsAKeyOfItsOwn) {
  EXPECT_NE(refdll_load("", &reporting), refdll_load("probe", &reporting));
  EXPECT_NE(refdll_load("Probe", &reporting), refdll_load("probe", &reporting));
}

TEST(Load, RepeatedNameNeverReadsTheCallbacks) {
  refdll_handle* handle = refdll_load("probe", &reporting);
  EXPECT_EQ(refdll_load("probe", nullptr), handle);
}

TEST(Load, HandlesOutliveUnload) {
  refdll_handle* handle = refdll_load("probe", &reporting);
  probe::Engine& engine = support::fresh_probe(handle);
  refdll_unload();
  EXPECT_EQ(refdll_load("probe", &reporting), handle);
  T_px(handle, 1.0, 0.5);
  EXPECT_EQ(engine.last.slot, 0);
}

#if !defined(_WIN32)  // Windows loads no path longer than MAX_PATH
TEST(Load, LongestNameThatFitsLoads) {
  const std::string name = probe_path_of_length(1019);
  ASSERT_EQ(name.size(), 1019u);
  refdll_handle* handle = refdll_load(name.c_str(), &reporting);
  EXPECT_EQ(std::strlen(handle->file_name), 1023u);
  EXPECT_EQ(std::string(handle->file_name), name + ".dll");
}
#endif

using LoadDeathTest = testing::Test;

TEST(LoadDeathTest, MissingLibraryIsReportedWithTheName) {
  EXPECT_EXIT(refdll_load("missing", &reporting), ExitedWithCode(1), StrEq(cannot_load("missing")));
}

TEST(LoadDeathTest, LibraryWithoutFactoryIsReportedWithTheName) {
  EXPECT_EXIT(
      refdll_load("nofactory", &reporting), ExitedWithCode(1),
      StrEq(reported("Error getting address of createRefrigerant from refrigerant library %s",
                     "Error getting address of createRefrigerant from refrigerant library "
                     "nofactory")));
}

// dlsym also searches the libraries a library depends on; the factory must be
// the library's own, as on Windows.
TEST(LoadDeathTest, FactoryOfALibraryDependedOnIsNotBorrowed) {
  EXPECT_EXIT(refdll_load("deponly", &reporting), ExitedWithCode(1), StrEq(no_factory("deponly")));
}

#if defined(_WIN32)
TEST(LoadDeathTest, FactoryForwardedToAnotherLibraryIsNotBorrowed) {
  EXPECT_EXIT(refdll_load("forwarded", &reporting), ExitedWithCode(1),
              StrEq(no_factory("forwarded")));
}
#else  // a Windows export does not say whether it is code
TEST(LoadDeathTest, FactoryExportedAsDataIsRefused) {
  EXPECT_EXIT(refdll_load("datafactory", &reporting), ExitedWithCode(1),
              StrEq(no_factory("datafactory")));
}
#endif

TEST(LoadDeathTest, NullNameIsALibraryThatCannotBeLoaded) {
  // A process of its own for each case, so that nothing is filed in the first.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(refdll_load(nullptr, &reporting), ExitedWithCode(1), StrEq(cannot_load("(null)")));
  EXPECT_EXIT(
      {
        refdll_load("probe", &reporting);
        refdll_load(nullptr, &reporting);
      },
      ExitedWithCode(1), StrEq(cannot_load("(null)")));
}

TEST(LoadDeathTest, FactoryWithoutEngineIsReportedAsALoadFailure) {
  EXPECT_EXIT(refdll_load("nullengine", &reporting), ExitedWithCode(1),
              StrEq(cannot_load("nullengine")));
}

TEST(LoadDeathTest, FactoryThatThrowsIsReportedAsALoadFailure) {
  EXPECT_EXIT(refdll_load("throwingfactory", &reporting), ExitedWithCode(1),
              StrEq(cannot_load("throwingfactory")));
}

TEST(LoadDeathTest, NameIsAnArgumentNeverTheFormat) {
  EXPECT_EXIT(refdll_load("R%s%n%%x", &reporting), ExitedWithCode(1),
              StrEq(cannot_load("R%s%n%%x")));
}

TEST(LoadDeathTest, NameTooLongForTheFileNameIsALoadFailure) {
  const std::string name = probe_path_of_length(1020);
  EXPECT_EXIT(refdll_load(name.c_str(), &reporting), ExitedWithCode(1), StrEq(cannot_load(name)));
  const std::string huge(100000, 'R');
  EXPECT_EXIT(refdll_load(huge.c_str(), &reporting), ExitedWithCode(1), StrEq(cannot_load(huge)));
}

TEST(LoadDeathTest, WithoutAReporterFailuresEndTheProcessSilently) {
  for (const char* name : {"missing", "nofactory", "nullengine", "throwingfactory"}) {
    SCOPED_TRACE(name);
    EXPECT_EXIT(refdll_load(name, &silent), ExitedWithCode(1), StrEq(""));
    EXPECT_EXIT(refdll_load(name, nullptr), ExitedWithCode(1), StrEq(""));
  }
}

#if !defined(_WIN32)  // a Windows DLL does not allocate through the program's operator new
TEST(LoadDeathTest, NoMemoryForAHandleIsReported) {
  EXPECT_EXIT(
      {
        support::fail_nothrow_new = true;
        support::fail_throwing_new = true;
        refdll_load("no_memory_for_handle", &reporting);
      },
      ExitedWithCode(1),
      StrEq(reported("Failed to allocate memory when loading refrigerant library",
                     "Failed to allocate memory when loading refrigerant library")));
}

TEST(LoadDeathTest, NoMemoryForTheRegistryEntryIsReported) {
  EXPECT_EXIT(
      {
        support::fail_throwing_new = true;
        refdll_load("loaded_once_more", &reporting);
      },
      ExitedWithCode(1),
      StrEq(reported("Failed to allocate memory when loading refrigerant library",
                     "Failed to allocate memory when loading refrigerant library")));
}

#endif

}  // namespace
