// The reference refrigerant libraries through refdll, beside one evaluation of
// the Helmholtz energy and its derivatives, for every fluid: the calls a cycle
// simulation makes most, at a saturated and at a superheated state; and the
// first refdll_load of each library (its createRefrigerant builds the
// saturation curve and the saturated phases' series).
//
// Each call's inputs wait for the previous call's result, as in a host that
// uses what it asks for.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "api/refdll.h"
#include "engines/core/helmholtz.h"
#include "fluids/fluid_tables.h"

namespace {

refdll_callbacks reporting{nullptr, &std::printf};

// Every fluid table has its library, under the table's name.
#define REFDLL_BENCH_TABLE(identifier) &k##identifier,
const refeng::FluidTable* const kFluids[] = {REFDLL_FOR_EACH_FLUID_TABLE(REFDLL_BENCH_TABLE)};
#undef REFDLL_BENCH_TABLE

// The first load of a library, once: the time a host waits for its first call.
void load(benchmark::State& state, const char* library) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    refdll_handle* h = refdll_load(library, &reporting);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(h);
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
  }
}

// A saturated state at 60 % of the way from the triple point to the critical
// point, and the vapour 20 K above it.
struct States {
  double T_sat, p, T_vapour, h_vapour, T_liquid;
};
States states_of(refdll_handle* h) {
  States s;
  s.T_sat = Tlow(h) + 0.6 * (Tc(h) - Tlow(h));
  s.p = p_Tx(h, s.T_sat, 0.0);
  s.T_vapour = s.T_sat + 20.0;
  s.h_vapour = h_pT(h, s.p, s.T_vapour);
  s.T_liquid = s.T_sat - 20.0;
  return s;
}

void alpha(benchmark::State& state, const refeng::FluidTable* table) {
  const refeng::HelmholtzEnergy eos(table->eos);
  double tau = 1.2, delta = 0.8;
  for (auto _ : state) {
    const refeng::HelmholtzDerivatives r = eos.residual(tau, delta, 2);
    const refeng::HelmholtzDerivatives i = eos.ideal(tau, delta, 2);
    tau += (r.a + r.a_d + r.a_t + r.a_dd + r.a_dt + r.a_tt + i.a + i.a_t + i.a_tt) * 0.0;
  }
}

#define BENCH_CALL(name, expression)                        \
  void name(benchmark::State& state, const char* library) { \
    refdll_handle* h = refdll_load(library, &reporting);    \
    States s = states_of(h);                                \
    for (auto _ : state) {                                  \
      s.p += (expression)*0.0;                              \
    }                                                       \
  }
BENCH_CALL(T_px_saturated, T_px(h, s.p, 0.5))
BENCH_CALL(p_Tx_saturated, p_Tx(h, s.T_sat, 0.5))
BENCH_CALL(hsl_px_saturated, hsl_px(h, s.p, 0.5))
BENCH_CALL(h_pT_vapour, h_pT(h, s.p, s.T_vapour))
BENCH_CALL(h_pT_liquid, h_pT(h, s.p, s.T_liquid))
BENCH_CALL(T_ph_vapour, T_ph(h, s.p, s.h_vapour))
BENCH_CALL(s_ph_vapour, s_ph(h, s.p, s.h_vapour))
BENCH_CALL(mu_ph_vapour, mu_ph(h, s.p, s.h_vapour))
BENCH_CALL(lambda_ph_vapour, lambda_ph(h, s.p, s.h_vapour))
#undef BENCH_CALL

// A bundle at one of the states, its record's first field feeding the next call.
template <class Record, class Call>
void bundle(benchmark::State& state, const char* library, Call call) {
  refdll_handle* h = refdll_load(library, &reporting);
  States s = states_of(h);
  Record record{};
  for (auto _ : state) {
    call(h, s, &record);
    s.p += record.field[0] * 0.0;
  }
}

void computeSatValues_Tx_saturated(benchmark::State& state, const char* library) {
  bundle<RefrigerantProperties::SatRefProperties>(
      state, library,
      [](refdll_handle* h, const States& s, auto* r) { computeSatValues_Tx(h, s.T_sat, 0.5, r); });
}

void computeSatTransportValues_px_saturated(benchmark::State& state, const char* library) {
  bundle<RefrigerantProperties::SatTransportPro>(state, library,
                                                 [](refdll_handle* h, const States& s, auto* r) {
                                                   computeSatTransportValues_px(h, s.p, 0.5, r);
                                                 });
}

void computeGenValues_ph_vapour(benchmark::State& state, const char* library) {
  bundle<RefrigerantProperties::GenRefPropertiesAll>(
      state, library, [](refdll_handle* h, const States& s, auto* r) {
        computeGenValues_ph(h, s.p, s.h_vapour, r);
      });
}

int register_all() {
  for (const refeng::FluidTable* table : kFluids) {
    const char* library = table->name;
    const std::string name = library;
    benchmark::RegisterBenchmark((name + "/load").c_str(), load, library)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/alpha").c_str(), alpha, table);
    benchmark::RegisterBenchmark((name + "/T_px").c_str(), T_px_saturated, library);
    benchmark::RegisterBenchmark((name + "/p_Tx").c_str(), p_Tx_saturated, library);
    benchmark::RegisterBenchmark((name + "/hsl_px").c_str(), hsl_px_saturated, library);
    benchmark::RegisterBenchmark((name + "/computeSatValues_Tx").c_str(),
                                 computeSatValues_Tx_saturated, library);
    benchmark::RegisterBenchmark((name + "/h_pT vapour").c_str(), h_pT_vapour, library);
    benchmark::RegisterBenchmark((name + "/h_pT liquid").c_str(), h_pT_liquid, library);
    benchmark::RegisterBenchmark((name + "/T_ph vapour").c_str(), T_ph_vapour, library);
    benchmark::RegisterBenchmark((name + "/s_ph vapour").c_str(), s_ph_vapour, library);
    benchmark::RegisterBenchmark((name + "/computeGenValues_ph").c_str(),
                                 computeGenValues_ph_vapour, library);
    benchmark::RegisterBenchmark((name + "/mu_ph vapour").c_str(), mu_ph_vapour, library);
    benchmark::RegisterBenchmark((name + "/lambda_ph vapour").c_str(), lambda_ph_vapour, library);
    benchmark::RegisterBenchmark((name + "/computeSatTransportValues_px").c_str(),
                                 computeSatTransportValues_px_saturated, library);
  }
  return 0;
}
const int registered = register_all();

}  // namespace

BENCHMARK_MAIN();
