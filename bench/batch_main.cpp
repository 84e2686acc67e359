// What the host API's batch call adds to the engine's own cost, over 1e6
// states of a few call shapes, against the engine called directly through the
// Refrigerant pointer in the same loop over the same arrays, and against a C
// host calling the specified export once per state. Ends with a table of
// nanoseconds per state.
//
// The states are independent of each other, as in a host that evaluates a
// column of states: these are costs per state in a stream, not the latency of
// one call.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "api/refdll.h"
#include "api/refdll_host.h"
#include "bench/run_table.h"
#include "loader/handle.h"

namespace {

constexpr std::size_t kStates = 1000000;
refdll_callbacks reporting{nullptr, &std::printf};

// The arrays of one run: inputs and outputs as the batch call lays them out.
struct Arrays {
  explicit Arrays(std::size_t outputs_per_state)
      : inputs(2 * kStates), outputs(outputs_per_state * kStates), statuses(kStates) {
    for (std::size_t state = 0; state < kStates; ++state) {
      inputs[2 * state] = 1.0e5 + static_cast<double>(state % 1000) * 1.0e3;
      inputs[2 * state + 1] = static_cast<double>(state % 11) / 10.0;
    }
  }
  std::vector<double> inputs, outputs;
  std::vector<int> statuses;
};

void finish(benchmark::State& state, const Arrays& arrays) {
  benchmark::DoNotOptimize(arrays.outputs.data());
  benchmark::DoNotOptimize(arrays.statuses.data());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStates));
}

void batch(benchmark::State& state, refdll_handle* handle, const char* name) {
  const int id = refdll_export_id(name);
  Arrays arrays(static_cast<std::size_t>(refdll_export_outputs(id)));
  for (auto _ : state) {
    refdll_call_batch(handle, id, kStates, arrays.inputs.data(), arrays.outputs.data(),
                      arrays.statuses.data(), nullptr, 0);
    benchmark::ClobberMemory();
  }
  finish(state, arrays);
}

// The engine's own cost: its operation on every state, into the same arrays,
// with the record it must be handed, zeroed, in place of the state's outputs.
#define REFDLL_BENCH_DIRECT(name, per_state, call)                     \
  void direct_##name(benchmark::State& state, refdll_handle* handle) { \
    Refrigerant* const engine = handle->engine;                        \
    Arrays arrays(per_state);                                          \
    const double* in = arrays.inputs.data();                           \
    double* out = arrays.outputs.data();                               \
    int* statuses = arrays.statuses.data();                            \
    for (auto _ : state) {                                             \
      for (std::size_t i = 0; i < kStates; ++i) {                      \
        int status = 0;                                                \
        call;                                                          \
        statuses[i] = status;                                          \
      }                                                                \
      benchmark::ClobberMemory();                                      \
    }                                                                  \
    finish(state, arrays);                                             \
  }

using RefrigerantProperties::GenRefPropertiesAll;
using RefrigerantProperties::SatRefProperties;

REFDLL_BENCH_DIRECT(T_px, 1, out[i] = engine->T_px(in[2 * i], in[2 * i + 1]))
REFDLL_BENCH_DIRECT(x_pv, 1, out[i] = engine->x_pv(in[2 * i], in[2 * i + 1], status))
REFDLL_BENCH_DIRECT(computeSatValues_px, 15, double* row = &out[15 * i];
                    for (int f = 0; f < 15; ++f) row[f] = 0.0;
                    engine->computeSatValues_px(in[2 * i], in[2 * i + 1],
                                                *new (row) SatRefProperties, status))
// The engine needs 14 doubles; a host keeps the 8 the export copies.
REFDLL_BENCH_DIRECT(computeGenValues_ph, 8, GenRefPropertiesAll all;
                    engine->computeGenValues_ph(in[2 * i], in[2 * i + 1], all, status);
                    for (int f = 0; f < 8; ++f) out[8 * i + f] = all.field[f])

#undef REFDLL_BENCH_DIRECT

// A C host calling the specified export once per state.
void export_T_px(benchmark::State& state, refdll_handle* handle) {
  Arrays arrays(1);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kStates; ++i) {
      arrays.outputs[i] = T_px(handle, arrays.inputs[2 * i], arrays.inputs[2 * i + 1]);
    }
    benchmark::ClobberMemory();
  }
  finish(state, arrays);
}

void export_computeSatValues_px(benchmark::State& state, refdll_handle* handle) {
  Arrays arrays(15);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kStates; ++i) {
      computeSatValues_px(handle, arrays.inputs[2 * i], arrays.inputs[2 * i + 1],
                          reinterpret_cast<SatRefProperties*>(&arrays.outputs[15 * i]));
    }
    benchmark::ClobberMemory();
  }
  finish(state, arrays);
}

struct Shape {
  const char* name;
  void (*direct)(benchmark::State&, refdll_handle*);
  void (*through_export)(benchmark::State&, refdll_handle*);  // or null
};

const Shape kShapes[] = {
    {"T_px", &direct_T_px, &export_T_px},
    {"x_pv", &direct_x_pv, nullptr},
    {"computeSatValues_px", &direct_computeSatValues_px, &export_computeSatValues_px},
    {"computeGenValues_ph", &direct_computeGenValues_ph, nullptr},
};

const char* const kEngines[] = {"bench_instant", "bench_light"};

// Keeps the nanoseconds per state of every run for the closing table.
class TableReporter : public bench::RunTable {
 public:
  // Nanoseconds per iteration, the default unit, over the states of one.
  TableReporter() : RunTable([](const Run& run) { return run.GetAdjustedRealTime() / kStates; }) {}

  void print_table() const {
    std::printf("\nns per state over %zu states\n%-14s %-22s %9s %9s %9s %9s\n", kStates, "engine",
                "shape", "batch", "direct", "added", "export");
    for (const char* engine : kEngines) {
      for (const Shape& shape : kShapes) {
        const std::string prefix = std::string(shape.name) + "/";
        const double batched = at(prefix + "batch/" + engine);
        const double direct = at(prefix + "direct/" + engine);
        const double exported = at(prefix + "export/" + engine);
        if (batched < 0 || direct < 0) continue;
        std::printf("%-14s %-22s %9.2f %9.2f %9.2f", engine, shape.name, batched, direct,
                    batched - direct);
        if (exported >= 0) std::printf(" %9.2f", exported);
        std::printf("\n");
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (const char* engine_name : kEngines) {
    refdll_handle* handle = refdll_load(engine_name, &reporting);
    for (const Shape& shape : kShapes) {
      const std::string prefix = std::string(shape.name) + "/";
      benchmark::RegisterBenchmark((prefix + "batch/" + engine_name).c_str(), batch, handle,
                                   shape.name);
      benchmark::RegisterBenchmark((prefix + "direct/" + engine_name).c_str(), shape.direct,
                                   handle);
      if (shape.through_export != nullptr) {
        benchmark::RegisterBenchmark((prefix + "export/" + engine_name).c_str(),
                                     shape.through_export, handle);
      }
    }
  }
  return bench::run_with_table<TableReporter>(argc, argv);
}
