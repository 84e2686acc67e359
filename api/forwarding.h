// What the export definitions of every family share.
#ifndef REFDLL_API_FORWARDING_H
#define REFDLL_API_FORWARDING_H

#include <cstddef>
#include <utility>

#include "api/refdll.h"
#include "loader/handle.h"

namespace refdll {

template <typename Record>
constexpr std::size_t kDoubles = sizeof(Record) / sizeof(double);

// Sets every double of a record to 0.0 in straight-line stores, which the
// compiler merges into wide ones; plain value-initialisation becomes `rep stos`
// here, whose start-up alone costs more than zeroing a whole record.
template <typename Record, std::size_t... Field>
inline void zero_fields(Record& record, std::index_sequence<Field...>) {
  ((record.field[Field] = 0.0), ...);
}

template <typename Record>
inline void zero(Record& record) {
  zero_fields(record, std::make_index_sequence<kDoubles<Record>>{});
}

// A double loaded on its own. The engine has just written the record one double
// at a time, and a wider load that spans two of those stores cannot be forwarded
// from the store buffer: it waits for both to retire, longer than the copy takes.
inline double loaded_alone(double value) {
#if defined(__GNUC__) && defined(__x86_64__)
  __asm__("" : "+x"(value));
#endif
  return value;
}

template <typename Record, std::size_t... Field>
inline void copy_fields(const Record& from, double* to, std::index_sequence<Field...>) {
  ((to[Field] = loaded_alone(from.field[Field])), ...);
}

// The host gets the leading `Copied` doubles of the engine's record, and nothing
// else of its record (or of the doubles at `to`) is written.
template <std::size_t Copied, typename Record>
inline void copy_leading_doubles(const Record& from, double* to) {
  static_assert(Copied <= kDoubles<Record>, "a bundle copies at most its record");
  copy_fields(from, to, std::make_index_sequence<Copied>{});
}

template <std::size_t Copied, typename Record>
inline void copy_leading_doubles(const Record& from, Record* to) {
  copy_leading_doubles<Copied>(from, to->field);
}

}  // namespace refdll

#endif  // REFDLL_API_FORWARDING_H
