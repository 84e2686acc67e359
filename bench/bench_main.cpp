// What refdll adds to a property call: each call shape through its export and
// through the Refrigerant pointer directly, against an engine that returns at
// once and one that does light work; then the cost of a repeated refdll_load as
// the registry grows. Ends with one table of nanoseconds per call.
//
// Each call's inputs wait for the previous call's result, as in a host that uses
// what it asks for: the table shows the cost of a call, not how many independent
// calls the processor can overlap.

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/run_table.h"
#include "bench/shapes.h"

namespace {

refdll_callbacks reporting{nullptr, &std::printf};

#define BENCH_SCALAR(name, export_arguments, engine_arguments)         \
  void export_##name(benchmark::State& state, refdll_handle* handle) { \
    bench::Inputs in;                                                  \
    int status = 0;                                                    \
    for (auto _ : state) {                                             \
      benchmark::DoNotOptimize(in);                                    \
      in.a += (name export_arguments)*0.0;                             \
    }                                                                  \
    benchmark::DoNotOptimize(status);                                  \
  }                                                                    \
  void direct_##name(benchmark::State& state, refdll_handle* handle) { \
    Refrigerant* const engine = handle->engine;                        \
    bench::Inputs in;                                                  \
    int status = 0;                                                    \
    for (auto _ : state) {                                             \
      benchmark::DoNotOptimize(in);                                    \
      in.a += (engine->name engine_arguments) * 0.0;                   \
    }                                                                  \
    benchmark::DoNotOptimize(status);                                  \
  }

// The direct call hands the engine the host's record as it is: no zeroing, no copy.
#define BENCH_BUNDLE(name, Record, export_arguments, engine_arguments) \
  void export_##name(benchmark::State& state, refdll_handle* handle) { \
    bench::Inputs in;                                                  \
    RefrigerantProperties::Record record{};                            \
    for (auto _ : state) {                                             \
      benchmark::DoNotOptimize(in);                                    \
      name export_arguments;                                           \
      in.a += record.field[0] * 0.0;                                   \
    }                                                                  \
    benchmark::DoNotOptimize(record);                                  \
  }                                                                    \
  void direct_##name(benchmark::State& state, refdll_handle* handle) { \
    Refrigerant* const engine = handle->engine;                        \
    bench::Inputs in;                                                  \
    RefrigerantProperties::Record record{};                            \
    int status = 0;                                                    \
    for (auto _ : state) {                                             \
      benchmark::DoNotOptimize(in);                                    \
      engine->name engine_arguments;                                   \
      in.a += record.field[0] * 0.0;                                   \
    }                                                                  \
    benchmark::DoNotOptimize(record);                                  \
    benchmark::DoNotOptimize(status);                                  \
  }

REFDLL_BENCH_SHAPES(BENCH_SCALAR, BENCH_BUNDLE)

#undef BENCH_SCALAR
#undef BENCH_BUNDLE

struct Shape {
  const char* name;
  void (*through_export)(benchmark::State&, refdll_handle*);
  void (*direct)(benchmark::State&, refdll_handle*);
};

#define BENCH_SCALAR(name, ...) {#name, &export_##name, &direct_##name},
#define BENCH_BUNDLE(name, ...) {#name, &export_##name, &direct_##name},
const Shape kShapes[] = {REFDLL_BENCH_SHAPES(BENCH_SCALAR, BENCH_BUNDLE)};
#undef BENCH_SCALAR
#undef BENCH_BUNDLE

const char* const kEngines[] = {"bench_instant", "bench_light"};

// Names for the registry benchmark: "filed_0", "filed_1", ... They reach the
// real refdll_load, but the platform loader's answer for them is stood in below.
std::string name_number(int number) { return "filed_" + std::to_string(number); }

void repeated_load(benchmark::State& state) {
  const int filed = static_cast<int>(state.range(0));
  static int loaded = 0;
  for (; loaded < filed; ++loaded) refdll_load(name_number(loaded).c_str(), &reporting);
  const std::string name = name_number(filed / 2);
  for (auto _ : state) benchmark::DoNotOptimize(refdll_load(name.c_str(), &reporting));
  state.counters["names"] = filed;
}

// Keeps the nanoseconds per call of every run for the closing table.
class TableReporter : public bench::RunTable {
 public:
  TableReporter() : RunTable([](const Run& run) { return run.GetAdjustedCPUTime(); }) {}

  void print_table() const {
    std::printf("\n%-14s %-24s %10s %10s %7s %9s\n", "engine", "shape", "export ns", "direct ns",
                "ratio", "added ns");
    for (const char* engine : kEngines) {
      for (const Shape& shape : kShapes) {
        const double exported = at(std::string(shape.name) + "/export/" + engine);
        const double direct = at(std::string(shape.name) + "/direct/" + engine);
        if (exported < 0 || direct < 0) continue;
        std::printf("%-14s %-24s %10.2f %10.2f %7.3f %9.2f\n", engine, shape.name, exported, direct,
                    exported / direct, exported - direct);
      }
    }
    std::printf("\n%-39s %10s\n", "refdll_load of a filed name", "ns");
    for (const auto& [name, ns] : measured()) {
      if (name.rfind("refdll_load/", 0) == 0) std::printf("%-39s %10.2f\n", name.c_str(), ns);
    }
  }
};

}  // namespace

// glibc's loader keeps every file name it was asked for and searches them all on
// each dlopen, so 100,000 names of one file would measure glibc. The names of
// the registry benchmark are answered with the engine file loaded once instead;
// everything else goes to the platform's dlopen.
extern "C" void* dlopen(const char* file_name, int mode) {
  using Dlopen = void* (*)(const char*, int);
  static const Dlopen platform_dlopen = reinterpret_cast<Dlopen>(dlsym(RTLD_NEXT, "dlopen"));
  if (file_name != nullptr && std::strncmp(file_name, "filed_", 6) == 0) {
    static void* const engine = platform_dlopen("bench_instant.dll", RTLD_NOW | RTLD_LOCAL);
    return engine;
  }
  return platform_dlopen(file_name, mode);
}

int main(int argc, char** argv) {
  for (const char* engine_name : kEngines) {
    refdll_handle* handle = refdll_load(engine_name, &reporting);
    for (const Shape& shape : kShapes) {
      benchmark::RegisterBenchmark((std::string(shape.name) + "/export/" + engine_name).c_str(),
                                   shape.through_export, handle);
      benchmark::RegisterBenchmark((std::string(shape.name) + "/direct/" + engine_name).c_str(),
                                   shape.direct, handle);
    }
  }
  benchmark::RegisterBenchmark("refdll_load/filed_names", repeated_load)
      ->Arg(1)
      ->Arg(100)
      ->Arg(10000)
      ->Arg(100000);

  return bench::run_with_table<TableReporter>(argc, argv);
}
