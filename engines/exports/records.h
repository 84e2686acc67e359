// How a bundle fills its record: the record's quantities, in field order
// (record_fields.def), from an evaluation of the state, which gives each
// quantity's value and its derivatives along x at constant p and along p at
// constant x. Any engine's evaluation with value, d_dx, d_dp and exists serves.
#ifndef REFDLL_ENGINES_EXPORTS_RECORDS_H
#define REFDLL_ENGINES_EXPORTS_RECORDS_H

#include <cmath>

#include "engine/refrigerant.h"
#include "engines/exports/quantity.h"

namespace refeng {

// The status of a bundle, or of x_pv, x_pdTsh and x_ps, whose state does not exist.
inline constexpr int kNoSuchState = 2;

// The quantities of each record, in field order.
namespace field_lists {
using namespace quantity;
#define RECORD_FIELDS(Record, ...) inline constexpr Quantity Record[] = {__VA_ARGS__};
#include "engines/exports/record_fields.def"
}  // namespace field_lists

template <class Record>
struct Fields;
#define RECORD_FIELDS(Record, ...)                                                        \
  template <>                                                                             \
  struct Fields<RefrigerantProperties::Record> {                                          \
    static constexpr const Quantity* list = field_lists::Record;                          \
    static constexpr int count = sizeof field_lists::Record / sizeof(Quantity);           \
    static_assert(count == sizeof(RefrigerantProperties::Record::field) / sizeof(double), \
                  "a record's field list covers every double of the record");             \
  };
#include "engines/exports/record_fields.def"

// The records that describe the saturation at the state's pressure: there is
// none at or above the critical pressure.
template <class Record>
inline constexpr bool kDescribesSaturation = false;
template <>
inline constexpr bool kDescribesSaturation<RefrigerantProperties::SatRefProperties> = true;
template <>
inline constexpr bool kDescribesSaturation<RefrigerantProperties::SatThermalPro> = true;
template <>
inline constexpr bool kDescribesSaturation<RefrigerantProperties::SatTransportPro> = true;
template <>
inline constexpr bool kDescribesSaturation<RefrigerantProperties::SatPipeProperties> = true;

// Whether the record has a state to describe: for a saturation record, the
// saturated liquid and vapour at the state's pressure too, which a state near
// the critical point can lack even where its saturation temperature was found.
template <class Record, class Evaluation>
bool has_state(Evaluation& evaluation) {
  if (!evaluation.exists()) return false;
  if (!kDescribesSaturation<Record>) return true;
  return !std::isnan(evaluation.value(Quantity::Ts)) &&
         !std::isnan(evaluation.value(Quantity::hsl)) &&
         !std::isnan(evaluation.value(Quantity::hsv));
}

enum class Fill { values, d_dx, d_dp };

// A bundle: the record's fields at the state, or status 2 and the record left
// as it came (zero) where the state, or for a saturation record the
// saturation, does not exist.
template <class Record, class Evaluation>
void fill(Evaluation evaluation, Record& record, int& status, Fill what = Fill::values) {
  if (!has_state<Record>(evaluation)) {
    status = kNoSuchState;
    return;
  }
  for (int i = 0; i < Fields<Record>::count; ++i) {
    const Quantity q = Fields<Record>::list[i];
    record.field[i] = what == Fill::values ? evaluation.value(q)
                      : what == Fill::d_dx ? evaluation.d_dx(q)
                                           : evaluation.d_dp(q);
  }
}

// The differential of each field along (dp, dx).
template <class Record, class Evaluation>
void fill_differential(Evaluation evaluation, double dp, double dx, Record& record, int& status) {
  if (!has_state<Record>(evaluation)) {
    status = kNoSuchState;
    return;
  }
  for (int i = 0; i < Fields<Record>::count; ++i) {
    const Quantity q = Fields<Record>::list[i];
    record.field[i] = evaluation.d_dp(q) * dp + evaluation.d_dx(q) * dx;
  }
}

// A state's pressure and quality.
template <class Model, class State>
void fill_px(const Model& model, const State& state, RefrigerantProperties::pxProperties& r,
             int& status) {
  if (!state.exists) {
    status = kNoSuchState;
    return;
  }
  r.field[0] = state.p;
  r.field[1] = model.quality(state);
}

inline double with_status(double value, int& status) {
  status = std::isnan(value) ? kNoSuchState : 0;
  return value;
}

// The names of a record's fields with their units, "T [K],p [Pa],...", or null
// for a record type the engines do not fill.
const char* record_field_names(const char* record_type);

}  // namespace refeng

#endif  // REFDLL_ENGINES_EXPORTS_RECORDS_H
