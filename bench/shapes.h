// The call shapes that the benchmarks measure, each as the export and as the
// same engine operation called directly through the Refrigerant pointer.
#ifndef REFDLL_BENCH_SHAPES_H
#define REFDLL_BENCH_SHAPES_H

#include "api/refdll.h"
#include "loader/handle.h"

namespace bench {

// Inputs the compiler cannot see through.
struct Inputs {
  double a = 3.0e5, b = 0.5, c = 280.0, d = 1.0e-3;
};

// Every shape is BENCH_SCALAR(name, export arguments, engine arguments) or
// BENCH_BUNDLE(name, record type, export arguments, engine arguments), where
// `in` holds the inputs, `record` the host's record and `status` an int.
#define REFDLL_BENCH_SHAPES(BENCH_SCALAR, BENCH_BUNDLE)                                          \
  BENCH_SCALAR(T_px, (handle, in.a, in.b), (in.a, in.b))                                         \
  BENCH_SCALAR(dTglide_p, (handle, in.a), (in.a))                                                \
  BENCH_SCALAR(dT_px, (handle, in.a, in.b, in.c, in.d), (in.a, in.b, in.c, in.d))                \
  BENCH_SCALAR(pc, (handle), ())                                                                 \
  BENCH_SCALAR(x_pv, (handle, in.a, in.b, status), (in.a, in.b, status))                         \
  BENCH_BUNDLE(px_Th, pxProperties, (handle, in.a, in.b, &record), (in.a, in.b, record, status)) \
  BENCH_BUNDLE(computeSatValues_px, SatRefProperties, (handle, in.a, in.b, &record),             \
               (in.a, in.b, record, status))                                                     \
  BENCH_BUNDLE(computeGenValues_ph, GenRefPropertiesAll, (handle, in.a, in.b, &record),          \
               (in.a, in.b, record, status))                                                     \
  BENCH_BUNDLE(computeConcentration_px, ConcentrationProperties, (handle, in.a, in.b, &record),  \
               (in.a, in.b, record))

}  // namespace bench

#endif  // REFDLL_BENCH_SHAPES_H
