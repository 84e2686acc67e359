// Calls each benchmarked export a fixed number of times against the engine that
// returns at once, for an instruction count under callgrind: the exports' own
// instructions divided by the number of calls is what refdll adds to a call.
// count_instructions.sh runs it and prints the table.

#include <cstdio>

#include "bench/shapes.h"

namespace {

constexpr int kCalls = 100000;

refdll_callbacks reporting{nullptr, &std::printf};

}  // namespace

int main() {
  refdll_handle* const handle = refdll_load("bench_instant", &reporting);
  volatile double sink = 0.0;
  bench::Inputs in;
  int status = 0;
#define BENCH_SCALAR(name, export_arguments, engine_arguments) \
  for (int call = 0; call < kCalls; ++call) sink = sink + (name export_arguments);
#define BENCH_BUNDLE(name, Record, export_arguments, engine_arguments) \
  {                                                                    \
    RefrigerantProperties::Record record{};                            \
    for (int call = 0; call < kCalls; ++call) {                        \
      name export_arguments;                                           \
      sink = sink + record.field[0];                                   \
    }                                                                  \
  }
  REFDLL_BENCH_SHAPES(BENCH_SCALAR, BENCH_BUNDLE)
#undef BENCH_SCALAR
#undef BENCH_BUNDLE
  std::printf("%d calls of each shape\n", kCalls);
  return status;
}
