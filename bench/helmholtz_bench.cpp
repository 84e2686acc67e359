// The Helmholtz-energy kernel on its own, per fluid: αʳ with its derivatives to
// second and to third order, α⁰ to second order, and a whole state (α⁰ and αʳ
// to second order and the properties from them), at a liquid and a vapour state
// of each fluid. Each call's input waits for the previous call's result, so the
// times are the latency of one evaluation.

#include <benchmark/benchmark.h>

#include "engines/core/helmholtz.h"
#include "engines/core/state.h"
#include "fluids/fluid_tables.h"

namespace {

struct Point {
  const char* phase;
  double tau, delta;
};
const Point kPoints[] = {{"liquid", 1.35, 2.6}, {"vapour", 1.05, 0.08}};

void residual(benchmark::State& state, const refeng::FluidTable* fluid, Point at, int order) {
  const refeng::HelmholtzEnergy energy(fluid->eos);
  double delta = at.delta;
  for (auto _ : state) {
    const refeng::HelmholtzDerivatives d = energy.residual(at.tau, delta, order);
    delta += d.a_dd * 0.0;
  }
  benchmark::DoNotOptimize(delta);
}

void ideal(benchmark::State& state, const refeng::FluidTable* fluid, Point at) {
  const refeng::HelmholtzEnergy energy(fluid->eos);
  double tau = at.tau;
  for (auto _ : state) {
    const refeng::HelmholtzDerivatives d = energy.ideal(tau, at.delta, 2);
    tau += d.a_tt * 0.0;
  }
  benchmark::DoNotOptimize(tau);
}

void whole_state(benchmark::State& state, const refeng::FluidTable* fluid, Point at) {
  const refeng::HelmholtzEnergy energy(fluid->eos);
  const double T = fluid->eos.T_reducing / at.tau;
  double rho = at.delta * fluid->eos.rho_reducing * fluid->eos.M;
  for (auto _ : state) {
    const refeng::ThermoState s = refeng::evaluate(energy, T, rho, 2);
    rho += s.w * 0.0;
  }
  benchmark::DoNotOptimize(rho);
}

int register_all() {
#define REFDLL_BENCH_FLUID(identifier)                                                            \
  for (const Point& at : kPoints) {                                                               \
    const std::string suffix = std::string(k##identifier.name) + "/" + at.phase;                  \
    benchmark::RegisterBenchmark(("residual_order2/" + suffix).c_str(), residual, &k##identifier, \
                                 at, 2);                                                          \
    benchmark::RegisterBenchmark(("residual_order3/" + suffix).c_str(), residual, &k##identifier, \
                                 at, 3);                                                          \
    benchmark::RegisterBenchmark(("ideal_order2/" + suffix).c_str(), ideal, &k##identifier, at);  \
    benchmark::RegisterBenchmark(("state_order2/" + suffix).c_str(), whole_state, &k##identifier, \
                                 at);                                                             \
  }
  REFDLL_FOR_EACH_FLUID_TABLE(REFDLL_BENCH_FLUID)
#undef REFDLL_BENCH_FLUID
  return 0;
}

const int registered = register_all();

}  // namespace

BENCHMARK_MAIN();
