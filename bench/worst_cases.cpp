// The slowest calls the trial has found, one benchmark each, through refdll's
// host API as a host calls them: the searches in pressure of the pure fluids'
// (h, s), (h, v), (v, s) and superheat pairs, and of the blends' (h, s),
// (h, v), (v, s) and quality pairs. The table at the end gives the worst time
// per call of each kind of library, the figure the README reports.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "api/refdll_host.h"
#include "run_table.h"

namespace {

struct WorstCase {
  const char* library;
  const char* export_name;
  double a, b;
  bool blend;
};

// Inputs as the trial printed them (seed 1, 100 states per library), before
// and after the search in ln p of (h, s), (h, v), (v, s).
const WorstCase kCases[] = {
    {"R134a", "computeGenValues_vs", 25.799404660200114, 1540.1327828138269, false},
    {"R134a", "computeGenValues_hv", 154070.35202230164, 11.13002766714636, false},
    {"R32", "px_vs", 5860.5640457314175, 3782.7556787517588, false},
    {"R170", "computeGenValues_hs", 379214.23496993212, 6325.3672040217034, false},
    {"R744", "computeSatValues_vs", 2.2929032457786653, 3495.0331587823666, false},
    {"R1150", "computeGenValues_hv", -149852.94412589478, 3.6662146532802447, false},
    {"R728", "computeSatValues_hv", 1565170.2578789031, 87.492916407503017, false},
    {"R236ea", "computeSatValues_vdTsh", 0.001754961626981432, 0.0, false},
    {"R704", "computeGenValues_vs", 31.747350114390805, 26700.665207053025, false},
    {"R116", "px_vs", 0.035336150612875851, 595.69108176023565, false},
    {"R1132a", "computeGenValues_sx", 770.8842436739352, -0.70520692188398448, false},
    {"R729", "computeSatValues_hv", 137037.61132176325, 3.2398381135877341, false},
    {"R407C", "computeGenValues_hv", 352030.49787256424, 16.634994675359462, true},
    {"R410A", "p_vx", 2.4332287411641693, 0.42140937339514789, true},
    {"R448A", "computeSatValues_hx", 300154.40424502478, 0.81663329095769011, true},
    {"R441A", "px_vs", 0.0044980735076963225, 2345.3834586418698, true},
    {"R463A", "computeGenValues_vx", 0.28786802311811266, 0.78870005657008535, true},
    {"R465A", "computeGenValues_hx", 211455.00124668193, -0.59482342466436322, true},
    {"R500", "px_Tsh", 371.19515950779686, 113400.82306482049, true},
    {"R470A", "p_hx", 293855.36702213611, 0.64773870343912998, true},
    {"R470B", "p_sx", 1615.6158614379974, 0.64616967342855602, true},
    {"R470A", "computeSatValues_hx", 306211.41089046129, 0.70253938026379381, true},
    {"R463A", "computeGenValues_sx", 1846.1970073107232, 0.78870005657008535, true},
    {"R448A", "p_dTshx", 9.9998777614018763e-07, 1.0000024395914413, true},
};

void call(benchmark::State& state, const WorstCase* c) {
  char message[256] = "";
  refdll_handle* handle = refdll_try_load(c->library, message, sizeof message);
  if (handle == nullptr) {
    state.SkipWithError(message);
    return;
  }
  const int id = refdll_export_id(c->export_name);
  double outputs[64];
  const double inputs[2] = {c->a, c->b};
  for (auto _ : state) {
    benchmark::DoNotOptimize(refdll_call(handle, id, inputs, outputs, nullptr, 0));
  }
}

// The worst time per call among the pure fluids and among the blends.
class WorstTable : public bench::RunTable {
 public:
  WorstTable() : RunTable([](const Run& run) { return run.GetAdjustedRealTime(); }) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const bool blend : {false, true}) {
      double worst = 0.0;
      std::string which;
      for (const WorstCase& c : kCases) {
        if (c.blend != blend) continue;
        const double t = at(name_of(c));
        if (t > worst) worst = t, which = name_of(c);
      }
      std::printf("worst call, %s: %.3g us (%s)\n", blend ? "blends" : "pure fluids", worst,
                  which.c_str());
    }
  }
  static std::string name_of(const WorstCase& c) {
    return std::string("worst/") + c.library + "/" + c.export_name;
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (const WorstCase& c : kCases) {
    benchmark::RegisterBenchmark(WorstTable::name_of(c).c_str(), call, &c)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  WorstTable table;
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  return 0;
}
