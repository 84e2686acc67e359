// What the export definitions of every family share.
#ifndef REFDLL_API_FORWARDING_H
#define REFDLL_API_FORWARDING_H

#include <cstddef>
#include <cstring>

#include "api/refdll.h"
#include "loader/handle.h"

namespace refdll {

// The host gets the leading `Copied` doubles of the engine's record, and nothing
// else of its record is written.
template <std::size_t Copied, typename Record>
inline void copy_leading_doubles(const Record& from, Record* to) {
  static_assert(Copied * sizeof(double) <= sizeof(Record), "a bundle copies at most its record");
  std::memcpy(to, &from, Copied * sizeof(double));
}

}  // namespace refdll

#endif  // REFDLL_API_FORWARDING_H
