// A refrigerant library that keeps no state, for calls from many threads: every
// engine answers from its inputs and its own number alone. MolarMass gives the
// number, scalars give number + 2a + b (+ c + d) and the status functions
// status number, and bundles set field i to number + i and status number - 1
// (0 for the first engine made: a host that reads its status takes its
// records for states). It names the fields of one record (getRecordFieldNames) with a
// gap and fewer names than doubles, and of no other; built with
// ECHO_WITHOUT_FIELD_NAMES it names none.

#include <cstring>
#include <type_traits>

#include "engine/refrigerant.h"

namespace {

class EchoEngine : public Refrigerant {
 public:
  explicit EchoEngine(int number) : number_(number) {}

#define REFDLL_UNUSED(slot) \
  void unusedSlot##slot() override {}
#define REFDLL_QUERY(slot, family, Result, name) \
  Result name() override { return static_cast<Result>(0); }
#define REFDLL_ONE_INPUT(slot, family, name, a) \
  double name(double a) override { return number_ + 2 * a; }
#define REFDLL_TWO_INPUTS(slot, family, name, a, b) \
  double name(double a, double b) override { return number_ + 2 * a + b; }
#define REFDLL_FOUR_INPUTS(slot, family, name)                           \
  double name(double in1, double in2, double in3, double in4) override { \
    return number_ + 2 * in1 + in2 + in3 + in4;                          \
  }
#define REFDLL_WITH_STATUS(slot, family, name, a, b)      \
  double name(double a, double b, int& status) override { \
    status = number_;                                     \
    return number_ + 2 * a + b;                           \
  }
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied)                   \
  void name(double, double, RefrigerantProperties::Record& record, int& status) override { \
    fill(record);                                                                          \
    status = number_ - 1;                                                                  \
  }
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, Record, copied)                   \
  void name(double, double, double, double, RefrigerantProperties::Record& record, int& status) \
      override {                                                                                \
    fill(record);                                                                               \
    status = number_ - 1;                                                                       \
  }
#define REFDLL_BUNDLE_NO_STATUS(slot, family, linkage, name, a, b, Record, copied) \
  void name(double, double, RefrigerantProperties::Record& record) override { fill(record); }
#include "engine/operations.def"

 protected:
  template <typename Record>
  void fill(Record& record) const {
    for (int i = 0; i < static_cast<int>(sizeof record / sizeof(double)); ++i) {
      record.field[i] = number_ + i;
    }
  }

  const int number_;
};

class NumberedEngine final : public EchoEngine {
 public:
  using EchoEngine::EchoEngine;
  double MolarMass() override { return number_; }
};

int engines = 0;

}  // namespace

extern "C" REFDLL_ENGINE_EXPORT Refrigerant* createRefrigerant() {
  return new NumberedEngine(++engines);
}

#if !defined(ECHO_WITHOUT_FIELD_NAMES)
extern "C" REFDLL_ENGINE_EXPORT const char* getRecordFieldNames(const char* record_type) {
  if (std::strcmp(record_type, "SatRefProperties") == 0) return "T [K],p [Pa],,hv [J/kg]";
  if (std::strcmp(record_type, "pxProperties") == 0) return "";
  return nullptr;
}
static_assert(std::is_same_v<decltype(&getRecordFieldNames), RecordFieldNamesFunction>);
#endif
