/* The records through which bundle exports hand properties to the host.
 *
 * C++ sees them as RefrigerantProperties::GenRefProperties and so on, the names
 * that the decorated exports encode; C sees the same layouts as
 * RefrigerantProperties_GenRefProperties and so on. Every record is an array of
 * doubles named `field`, in the engine's field order. */
#ifndef REFDLL_RECORDS_RECORDS_H
#define REFDLL_RECORDS_RECORDS_H

/* Doubles in each of the two blocks of a ConcentrationProperties. */
#define REFDLL_CONCENTRATION_BLOCK 20

#ifdef __cplusplus

namespace RefrigerantProperties {
#define REFDLL_RECORD(name, doubles) \
  struct name {                      \
    double field[doubles];           \
  };
#include "records.def"
}  // namespace RefrigerantProperties

#define REFDLL_RECORD_TYPE(name) RefrigerantProperties::name

#define REFDLL_RECORD(name, doubles)                                                \
  static_assert(sizeof(RefrigerantProperties::name) == (doubles) * sizeof(double),  \
                #name " must be exactly its doubles");                              \
  static_assert(alignof(RefrigerantProperties::name) == alignof(double),            \
                #name " must align as a double");                                   \
  /* Compiler built-ins, so that engines built without a C++ library can use it. */ \
  static_assert(__is_standard_layout(RefrigerantProperties::name) &&                \
                    __is_trivially_copyable(RefrigerantProperties::name),           \
                #name " must be plain data");
#include "records.def"

#else /* C */

#define REFDLL_RECORD(name, doubles)            \
  typedef struct RefrigerantProperties_##name { \
    double field[doubles];                      \
  } RefrigerantProperties_##name;
#include "records.def"

#define REFDLL_RECORD_TYPE(name) RefrigerantProperties_##name

#endif

#endif /* REFDLL_RECORDS_RECORDS_H */
