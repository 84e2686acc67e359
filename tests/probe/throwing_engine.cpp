// Refrigerant libraries that throw, for hosts that must report it: built as
// throwing.dll, every operation but pbegin and pend throws
// std::runtime_error("<operation> throws on purpose"); built with
// THROWING_FACTORY as throwingfactory.dll, createRefrigerant itself throws.

#include <stdexcept>
#include <string>

#include "engine/refrigerant.h"

namespace {

[[noreturn]] void fail(const char* operation) {
  throw std::runtime_error(std::string(operation) + " throws on purpose");
}

class ThrowingEngine : public Refrigerant {
 public:
#define REFDLL_UNUSED(slot) \
  void unusedSlot##slot() override {}
#define REFDLL_QUERY(slot, family, Result, name) \
  Result name() override { fail(#name); }
#define REFDLL_ONE_INPUT(slot, family, name, a) \
  double name(double) override { fail(#name); }
#define REFDLL_TWO_INPUTS(slot, family, name, a, b) \
  double name(double, double) override { fail(#name); }
#define REFDLL_FOUR_INPUTS(slot, family, name) \
  double name(double, double, double, double) override { fail(#name); }
#define REFDLL_WITH_STATUS(slot, family, name, a, b) \
  double name(double, double, int&) override { fail(#name); }
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied) \
  void name(double, double, RefrigerantProperties::Record&, int&) override { fail(#name); }
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, Record, copied)                \
  void name(double, double, double, double, RefrigerantProperties::Record&, int&) override { \
    fail(#name);                                                                             \
  }
#define REFDLL_BUNDLE_NO_STATUS(slot, family, linkage, name, a, b, Record, copied) \
  void name(double, double, RefrigerantProperties::Record&) override { fail(#name); }
#include "engine/operations.def"
};

// A range to start `check` from, so that it reaches every other operation.
class RangedThrowingEngine final : public ThrowingEngine {
 public:
  double pbegin() override { return 1e5; }
  double pend() override { return 3e5; }
};

}  // namespace

extern "C" REFDLL_ENGINE_EXPORT Refrigerant* createRefrigerant() {
#if defined(THROWING_FACTORY)
  throw std::runtime_error("createRefrigerant throws on purpose");
#else
  static RangedThrowingEngine engine;
  return &engine;
#endif
}
