// A refrigerant library built against the installed engine header, as an
// engine author builds one: every operation answers 42.

#include <refdll/refrigerant.h>

namespace {

// Including operations.def inside the class body turns its entries into member functions through
// the macros below; override makes the compiler reject one that matches no virtual function of
// Refrigerant.
class FortyTwo final : public Refrigerant {
 public:
#define REFDLL_UNUSED(slot) \
  void unusedSlot##slot() override {}
// The cast lets one macro serve differing Result types; these answer 0, not 42.
#define REFDLL_QUERY(slot, family, Result, name) \
  Result name() override { return static_cast<Result>(0); }
#define REFDLL_ONE_INPUT(slot, family, name, a) \
  double name(double) override { return 42; }
#define REFDLL_TWO_INPUTS(slot, family, name, a, b) \
  double name(double, double) override { return 42; }
#define REFDLL_FOUR_INPUTS(slot, family, name) \
  double name(double, double, double, double) override { return 42; }
#define REFDLL_WITH_STATUS(slot, family, name, a, b) \
  double name(double, double, int&) override { return 42; }
// The record and the status stay as the caller set them.
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied) \
  void name(double, double, RefrigerantProperties::Record&, int&) override {}
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, Record, copied) \
  void name(double, double, double, double, RefrigerantProperties::Record&, int&) override {}
#define REFDLL_BUNDLE_NO_STATUS(slot, family, linkage, name, a, b, Record, copied) \
  void name(double, double, RefrigerantProperties::Record&) override {}
#include <refdll/operations.def>
};

}  // namespace

extern "C" REFDLL_ENGINE_EXPORT Refrigerant* createRefrigerant() {
  // Built on the first call and shared by later ones; it has static storage, so a caller must not
  // delete it.
  static FortyTwo engine;
  return &engine;
}
