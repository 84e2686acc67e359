// The engine the benchmarks call. Built twice: with REFDLL_BENCH_STEPS 0 every
// operation returns at once, which leaves only what refdll adds; with more steps
// every operation first does a chain of dependent arithmetic, like a light
// property call.

#include "engine/refrigerant.h"

namespace {

// Feeds each step's result into the next, so the steps cannot overlap and their latencies add up.
// The update pulls values towards its fixed point of 1, so a long chain neither overflows nor
// decays to denormals; with 0 steps the argument comes back unchanged.
inline double work(double value) {
  for (int step = 0; step < REFDLL_BENCH_STEPS; ++step) value = value * 0.999999 + 1.0e-6;
  return value;
}

// Each macro below turns one kind of row in operations.def into an override, so a row whose name
// or parameters differ from the base class fails to compile.
class BenchEngine final : public Refrigerant {
 public:
#define REFDLL_UNUSED(slot) \
  void unusedSlot##slot() override {}
// The cast lets one body serve numeric results, as zero, and pointer results, as null.
#define REFDLL_QUERY(slot, family, Result, name) \
  Result name() override { return static_cast<Result>(0); }
#define REFDLL_ONE_INPUT(slot, family, name, a) \
  double name(double a) override { return work(a); }
#define REFDLL_TWO_INPUTS(slot, family, name, a, b) \
  double name(double a, double b) override { return work(a + b); }
#define REFDLL_FOUR_INPUTS(slot, family, name)                           \
  double name(double in1, double in2, double in3, double in4) override { \
    return work(in1 + in2 + in3 + in4);                                  \
  }
#define REFDLL_WITH_STATUS(slot, family, name, a, b)      \
  double name(double a, double b, int& status) override { \
    status = 0;                                           \
    return work(a + b);                                   \
  }
// Writes only the first double and leaves the status alone, so the caller must have set the status
// and the other fields beforehand.
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied)                \
  void name(double a, double b, RefrigerantProperties::Record& record, int&) override { \
    record.field[0] = work(a + b);                                                      \
  }
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, Record, copied)                      \
  void name(double in1, double in2, double in3, double in4, RefrigerantProperties::Record& record, \
            int&) override {                                                                       \
    record.field[0] = work(in1 + in2 + in3 + in4);                                                 \
  }
#define REFDLL_BUNDLE_NO_STATUS(slot, family, linkage, name, a, b, Record, copied) \
  void name(double a, double b, RefrigerantProperties::Record& record) override {  \
    record.field[0] = work(a + b);                                                 \
  }
#include "engine/operations.def"
};

}  // namespace

extern "C" REFDLL_ENGINE_EXPORT Refrigerant* createRefrigerant() {
  // Built on the first call and shared by later ones; callers must not delete it.
  static BenchEngine engine;
  return &engine;
}
