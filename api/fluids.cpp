// The refrigerant libraries of this build, from the list that the build writes
// from its own targets (cmake/FluidList.cmake).

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "api/message.h"
#include "api/refdll_host.h"

namespace {

struct Fluid {
  const char* name;
  int kind;
  const char* aliases;
};

constexpr Fluid kFluids[] = {
#define REFDLL_FLUID(name, kind, aliases) {name, kind, aliases},
#include "api/fluid_list.inc"
#undef REFDLL_FLUID
    {nullptr, -1, nullptr},  // keeps the table valid in a build that makes none
};

constexpr int kFluidCount = static_cast<int>(sizeof kFluids / sizeof kFluids[0]) - 1;

const Fluid* fluid_of(int index) {
  return index >= 0 && index < kFluidCount ? &kFluids[index] : nullptr;
}

std::string lower(const char* text) {
  std::string lowered;
  for (; *text != '\0'; ++text) {
    lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
  }
  return lowered;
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

// How close a listed name is to one typed: 0 the same but for letter case, 1
// the same but for an isomer's (E) or (Z), 2 the same but for the R, then 2
// plus the edits between them; -1 for too far.
int closeness(const std::string& typed, const std::string& listed) {
  if (typed == listed) return 0;
  std::string bare = listed;
  for (const char* isomer : {"(e)", "(z)"}) {
    const std::size_t at = bare.find(isomer);
    if (at != std::string::npos) bare.erase(at, 3);
  }
  if (typed == bare) return 1;
  if ("r" + typed == listed) return 2;
  const int edits = edit_distance(typed, listed);
  return edits <= 2 ? 2 + edits : -1;
}

}  // namespace

int refdll_fluid_suggestions(const char* name, char* names, size_t names_size) {
  refdll::Message text(names, names_size);
  if (name == nullptr) return 0;
  const std::string typed = lower(name);
  struct Close {
    int closeness;
    std::string name;
  };
  std::vector<Close> close;
  const auto consider = [&](const std::string& listed) {
    const int how = closeness(typed, lower(listed.c_str()));
    if (how >= 0 && listed != name) close.push_back({how, listed});
  };
  for (int index = 0; index < kFluidCount; ++index) {
    consider(kFluids[index].name);
    const std::string aliases = kFluids[index].aliases;
    for (std::size_t start = 0; start < aliases.size();) {
      const std::size_t comma = std::min(aliases.find(',', start), aliases.size());
      consider(aliases.substr(start, comma - start));
      start = comma + 1;
    }
  }
  std::stable_sort(close.begin(), close.end(),
                   [](const Close& a, const Close& b) { return a.closeness < b.closeness; });
  // A name that differs only in letter case, isomer or R stands alone.
  if (!close.empty() && close.front().closeness <= 2) {
    const int best = close.front().closeness;
    close.erase(std::remove_if(close.begin(), close.end(),
                               [best](const Close& other) { return other.closeness != best; }),
                close.end());
  }
  const std::size_t told = std::min<std::size_t>(close.size(), 3);
  for (std::size_t i = 0; i < told; ++i)
    text.add("%s%s", i == 0 ? "" : ", ", close[i].name.c_str());
  return static_cast<int>(told);
}

int refdll_fluid_count(void) { return kFluidCount; }

const char* refdll_fluid_name(int index) {
  const Fluid* fluid = fluid_of(index);
  return fluid != nullptr ? fluid->name : nullptr;
}

int refdll_fluid_kind(int index) {
  const Fluid* fluid = fluid_of(index);
  return fluid != nullptr ? fluid->kind : -1;
}

const char* refdll_fluid_aliases(int index) {
  const Fluid* fluid = fluid_of(index);
  return fluid != nullptr ? fluid->aliases : nullptr;
}
