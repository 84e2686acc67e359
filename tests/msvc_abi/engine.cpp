// A refrigerant library built for the Microsoft ABI (clang for the MSVC target,
// lld-link, no C runtime), as a vendor's MSVC-built library would be. Every
// answer encodes the slot that was called: scalars give 1000 slot + the sum of
// the inputs, bundles set field i to 1000 slot + i and the status to the slot.

#include "engine/refrigerant.h"

extern "C" int _fltused = 0;  // floating point without the C runtime

namespace {

class MicrosoftAbiEngine final : public Refrigerant {
 public:
  constexpr MicrosoftAbiEngine() = default;

#define REFDLL_UNUSED(slot) \
  void unusedSlot##slot() override {}
#define REFDLL_QUERY(slot, family, Result, name) \
  Result name() override { return answer(static_cast<Result*>(nullptr), slot); }
#define REFDLL_ONE_INPUT(slot, family, name, a) \
  double name(double a) override { return 1000.0 * slot + a; }
#define REFDLL_TWO_INPUTS(slot, family, name, a, b) \
  double name(double a, double b) override { return 1000.0 * slot + a + b; }
#define REFDLL_FOUR_INPUTS(slot, family, name)                           \
  double name(double in1, double in2, double in3, double in4) override { \
    return 1000.0 * slot + in1 + in2 + in3 + in4;                        \
  }
#define REFDLL_WITH_STATUS(slot, family, name, a, b)      \
  double name(double a, double b, int& status) override { \
    status = slot;                                        \
    return 1000.0 * slot + a + b;                         \
  }
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied)                   \
  void name(double, double, RefrigerantProperties::Record& record, int& status) override { \
    fill(record, slot);                                                                    \
    status = slot;                                                                         \
  }
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, Record, copied)                   \
  void name(double, double, double, double, RefrigerantProperties::Record& record, int& status) \
      override {                                                                                \
    fill(record, slot);                                                                         \
    status = slot;                                                                              \
  }
#define REFDLL_BUNDLE_NO_STATUS(slot, family, linkage, name, a, b, Record, copied) \
  void name(double, double, RefrigerantProperties::Record& record) override { fill(record, slot); }
#include "engine/operations.def"

 private:
  static double answer(double*, int slot) { return 1000.0 * slot; }
  static int answer(int*, int slot) { return slot; }
  static const char* answer(const char**, int) { return "Microsoft ABI engine"; }

  template <typename Record>
  static void fill(Record& record, int slot) {
    for (unsigned i = 0; i < sizeof record / sizeof(double); ++i)
      record.field[i] = 1000.0 * slot + i;
  }
};

// Constant-initialised: without a C runtime no constructor would run.
MicrosoftAbiEngine engine;

}  // namespace

extern "C" __declspec(dllexport) Refrigerant* createRefrigerant() { return &engine; }
