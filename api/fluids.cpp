// The refrigerant libraries of this build, from the list that the build writes
// from its own targets (cmake/FluidList.cmake).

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

}  // namespace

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
