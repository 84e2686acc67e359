// A starting point for engines: every operation answers "not modelled".
//
// Scalars return NaN, counts 0 and texts "", and bundles leave their record as
// refdll handed it (all zeros) and set the status to 1. An engine derives from
// this class and overrides what it models.
#ifndef REFDLL_EXAMPLES_UNMODELLED_ENGINE_H
#define REFDLL_EXAMPLES_UNMODELLED_ENGINE_H

#include <limits>
#include <type_traits>

#include "engine/refrigerant.h"

// Builds its overrides from the operation list in engine/operations.def: each macro below turns
// one kind of list entry into a member function, and the include expands them inside the class
// body. Scalar and query answers come from not_modelled, while bundles report through their status
// where they have one. Because each generated function is marked override, an entry whose
// signature differs from the virtual in Refrigerant fails to compile.
class UnmodelledEngine : public Refrigerant {
 public:
  // Engines that report other failures need a different value: the R134a engine uses 2 for a state
  // that does not exist.
  static constexpr int kNotModelled = 1;

// The slot is pasted into the name, so slot 7 would give unusedSlot7.
#define REFDLL_UNUSED(slot) \
  void unusedSlot##slot() override {}
#define REFDLL_QUERY(slot, family, Result, name) \
  Result name() override { return not_modelled<Result>(); }
#define REFDLL_ONE_INPUT(slot, family, name, a) \
  double name(double) override { return not_modelled<double>(); }
#define REFDLL_TWO_INPUTS(slot, family, name, a, b) \
  double name(double, double) override { return not_modelled<double>(); }
#define REFDLL_FOUR_INPUTS(slot, family, name) \
  double name(double, double, double, double) override { return not_modelled<double>(); }
// Sets the status as well as returning NaN, so a caller can test either one.
#define REFDLL_WITH_STATUS(slot, family, name, a, b)  \
  double name(double, double, int& status) override { \
    status = kNotModelled;                            \
    return not_modelled<double>();                    \
  }
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied)            \
  void name(double, double, RefrigerantProperties::Record&, int& status) override { \
    status = kNotModelled;                                                          \
  }
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, Record, copied)            \
  void name(double, double, double, double, RefrigerantProperties::Record&, int& status) \
      override {                                                                         \
    status = kNotModelled;                                                               \
  }
// With no status to set, the untouched record is all the caller gets back.
#define REFDLL_BUNDLE_NO_STATUS(slot, family, linkage, name, a, b, Record, copied) \
  void name(double, double, RefrigerantProperties::Record&) override {}
#include "engine/operations.def"

 protected:
  template <typename Result>
  static Result not_modelled() {
    // The branches must be if constexpr: with a plain if, returning "" would not compile for a
    // double Result.
    if constexpr (std::is_same_v<Result, double>) {
      return std::numeric_limits<double>::quiet_NaN();
    } else if constexpr (std::is_same_v<Result, const char*>) {
      return "";
    } else {
      // Value-initialisation gives zero for an integer count.
      return Result{};
    }
  }
};

#endif  // REFDLL_EXAMPLES_UNMODELLED_ENGINE_H
