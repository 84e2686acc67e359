#include "tools/catalog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <type_traits>

namespace cli {
namespace {

Outcome outcome_of(double value) {
  Outcome outcome;
  outcome.number = value;
  return outcome;
}
Outcome outcome_of(int value) {
  Outcome outcome;
  outcome.count = value;
  return outcome;
}
Outcome outcome_of(const char* value) {
  Outcome outcome;
  outcome.text = value;
  return outcome;
}

template <typename Value>
constexpr Result result_of() {
  if (std::is_same_v<Value, int>) return Result::Count;
  if (std::is_same_v<Value, const char*>) return Result::Text;
  return Result::Number;
}

template <typename Record>
void copy_out(const Record& from, double* to) {
  std::memcpy(to, &from, sizeof from);
}

constexpr int doubles_of(std::size_t bytes) { return static_cast<int>(bytes / sizeof(double)); }

#define REFDLL_QUERY(slot, family, ResultType, name) \
  {#name,                                            \
   slot,                                             \
   "plain",                                          \
   result_of<ResultType>(),                          \
   false,                                            \
   {},                                               \
   nullptr,                                          \
   0,                                                \
   0,                                                \
   [](refdll_handle* handle, const double*, double*, int&) { return outcome_of(name(handle)); }},
#define REFDLL_ONE_INPUT(slot, family, name, a)                 \
  {#name,                                                       \
   slot,                                                        \
   "plain",                                                     \
   Result::Number,                                              \
   false,                                                       \
   {#a},                                                        \
   nullptr,                                                     \
   0,                                                           \
   0,                                                           \
   [](refdll_handle* handle, const double* in, double*, int&) { \
     return outcome_of(name(handle, in[0]));                    \
   }},
#define REFDLL_TWO_INPUTS(slot, family, name, a, b)             \
  {#name,                                                       \
   slot,                                                        \
   "plain",                                                     \
   Result::Number,                                              \
   false,                                                       \
   {#a, #b},                                                    \
   nullptr,                                                     \
   0,                                                           \
   0,                                                           \
   [](refdll_handle* handle, const double* in, double*, int&) { \
     return outcome_of(name(handle, in[0], in[1]));             \
   }},
#define REFDLL_FOUR_INPUTS(slot, family, name)                    \
  {#name,                                                         \
   slot,                                                          \
   "plain",                                                       \
   Result::Number,                                                \
   false,                                                         \
   {"in1", "in2", "in3", "in4"},                                  \
   nullptr,                                                       \
   0,                                                             \
   0,                                                             \
   [](refdll_handle* handle, const double* in, double*, int&) {   \
     return outcome_of(name(handle, in[0], in[1], in[2], in[3])); \
   }},
#define REFDLL_WITH_STATUS(slot, family, name, a, b)                   \
  {#name,                                                              \
   slot,                                                               \
   "decorated",                                                        \
   Result::Number,                                                     \
   true,                                                               \
   {#a, #b},                                                           \
   nullptr,                                                            \
   0,                                                                  \
   0,                                                                  \
   [](refdll_handle* handle, const double* in, double*, int& status) { \
     return outcome_of(name(handle, in[0], in[1], status));            \
   }},
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied) \
  {#name,                                                                \
   slot,                                                                 \
   #linkage,                                                             \
   Result::Bundle,                                                       \
   false,                                                                \
   {#a, #b},                                                             \
   #Record,                                                              \
   doubles_of(sizeof(RefrigerantProperties::Record)),                    \
   copied,                                                               \
   [](refdll_handle* handle, const double* in, double* record, int&) {   \
     RefrigerantProperties::Record host{};                               \
     name(handle, in[0], in[1], &host);                                  \
     copy_out(host, record);                                             \
     return Outcome{};                                                   \
   }},
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, Record, copied) \
  {#name,                                                                     \
   slot,                                                                      \
   #linkage,                                                                  \
   Result::Bundle,                                                            \
   false,                                                                     \
   {"in1", "in2", "in3", "in4"},                                              \
   #Record,                                                                   \
   doubles_of(sizeof(RefrigerantProperties::Record)),                         \
   copied,                                                                    \
   [](refdll_handle* handle, const double* in, double* record, int&) {        \
     RefrigerantProperties::Record host{};                                    \
     name(handle, in[0], in[1], in[2], in[3], &host);                         \
     copy_out(host, record);                                                  \
     return Outcome{};                                                        \
   }},
#define REFDLL_BUNDLE_NO_STATUS REFDLL_BUNDLE

const std::vector<Export> kExports = {
#include "engine/operations.def"
};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int edit_distance(const std::string& a, const std::string& b) {
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

const std::vector<Export>& exports() { return kExports; }

const Export* find_export(const std::string& name) {
  for (const Export& entry : kExports) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

std::vector<std::string> close_names(const std::string& name) {
  std::vector<std::pair<int, std::string>> ranked;
  for (const Export& entry : kExports) {
    const int distance = edit_distance(lower(name), lower(entry.name));
    if (distance <= 2) ranked.emplace_back(distance, entry.name);
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (const auto& [distance, close] : ranked) {
    if (names.size() == 6) break;
    names.push_back(close);
  }
  return names;
}

}  // namespace cli
