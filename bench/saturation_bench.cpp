// Saturation per fluid: building the curve (critical point, anchors and the
// Chebyshev expansions), and p_sat, ρ′, ρ″ from the expansions at T and at p,
// each input waiting for the previous result. For scale, one full phase
// equilibrium solve.

#include <benchmark/benchmark.h>

#include <string>

#include "engines/core/saturation.h"
#include "fluids/fluid_tables.h"

namespace {

void build(benchmark::State& state, const refeng::FluidTable* fluid) {
  const refeng::HelmholtzEnergy energy(fluid->eos);
  for (auto _ : state) {
    refeng::SaturationCurve curve(energy, *fluid);
    benchmark::DoNotOptimize(curve);
  }
}

// Temperatures over the curve, visited in an order that jumps between pieces.
struct Sweep {
  double T[64];
  explicit Sweep(const refeng::SaturationCurve& curve) {
    const double low = curve.T_min(), high = curve.critical().T - 0.1;
    for (int i = 0; i < 64; ++i) T[i] = low + (high - low) * ((i * 37) % 64) / 63.0;
  }
};

// A query at T (at_T, or the full solve).
template <bool (refeng::SaturationCurve::*kQuery)(double, refeng::SaturationPoint&) const>
void at_temperature(benchmark::State& state, const refeng::FluidTable* fluid) {
  const refeng::HelmholtzEnergy energy(fluid->eos);
  const refeng::SaturationCurve curve(energy, *fluid);
  const Sweep sweep(curve);
  refeng::SaturationPoint at{};
  int i = 0;
  for (auto _ : state) {
    (curve.*kQuery)(sweep.T[i] + at.p * 0.0, at);
    i = (i + 1) & 63;
  }
  benchmark::DoNotOptimize(at);
}

void at_p(benchmark::State& state, const refeng::FluidTable* fluid) {
  const refeng::HelmholtzEnergy energy(fluid->eos);
  const refeng::SaturationCurve curve(energy, *fluid);
  const Sweep sweep(curve);
  double p[64];
  for (int i = 0; i < 64; ++i) {
    refeng::SaturationPoint at;
    curve.at_T(sweep.T[i], at);
    p[i] = at.p;
  }
  refeng::SaturationPoint at{};
  int i = 0;
  for (auto _ : state) {
    curve.at_p(p[i] + at.T * 0.0, at);
    i = (i + 1) & 63;
  }
  benchmark::DoNotOptimize(at);
}

int register_all() {
#define REFDLL_BENCH_FLUID(identifier)                                                            \
  {                                                                                               \
    const std::string name = k##identifier.name;                                                  \
    benchmark::RegisterBenchmark(("saturation_build/" + name).c_str(), build, &k##identifier)     \
        ->Unit(benchmark::kMillisecond);                                                          \
    benchmark::RegisterBenchmark(("saturation_at_T/" + name).c_str(),                             \
                                 at_temperature<&refeng::SaturationCurve::at_T>, &k##identifier); \
    benchmark::RegisterBenchmark(("saturation_at_p/" + name).c_str(), at_p, &k##identifier);      \
    benchmark::RegisterBenchmark(("saturation_solve/" + name).c_str(),                            \
                                 at_temperature<&refeng::SaturationCurve::solve>, &k##identifier) \
        ->Unit(benchmark::kMicrosecond);                                                          \
  }
  REFDLL_FOR_EACH_FLUID_TABLE(REFDLL_BENCH_FLUID)
#undef REFDLL_BENCH_FLUID
  return 0;
}

const int registered = register_all();

}  // namespace
