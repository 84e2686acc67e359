// The transport correlations of every fluid that has them, at its saturated
// liquid and vapour at 273.15 K, beside one evaluation of the Helmholtz energy
// and its derivatives (α⁰ and αʳ to second order), the unit their cost is
// measured in: each viscosity and conductivity evaluates α itself, as often
// as its model needs.
//
// Each call's inputs wait for the previous call's result, as in a host that
// uses what it asks for.

#include <benchmark/benchmark.h>

#include <string>

#include "engines/core/helmholtz.h"
#include "engines/transport/transport.h"
#include "fluids/fluid_tables.h"

namespace {

using refeng::Dual;

// Saturated at 273.15 K (molar densities from the fluid data's documentation).
struct Fluid {
  const refeng::FluidTable& table;
  double liquid, vapour;  // mol/m³
};
const Fluid kFluids[] = {
    {kR134a, 12689.911211, 141.408591},   {kR32, 20284.058866, 424.630323},
    {kR1234yf, 10313.055458, 154.629514}, {kR1234zeE, 10874.303841, 102.720025},
    {kR290, 11987.444629, 234.729184},    {kR600a, 9988.886011, 73.241419},
    {kR744, 21073.305307, 2218.763476},   {kR717, 37499.630362, 202.930438},
    {kR125, 10996.524935, 350.520962},    {kR1233zdE, 10125.303469, 21.890614},
};
constexpr double kT = 273.15;

struct Setup {
  explicit Setup(const refeng::FluidTable& table) : eos(table.eos), model(table, eos) {}
  refeng::HelmholtzEnergy eos;
  refeng::TransportModel model;
};

void alpha(benchmark::State& state, const Fluid* f) {
  const refeng::HelmholtzEnergy eos(f->table.eos);
  double tau = f->table.eos.T_reducing / kT, delta = f->liquid / f->table.eos.rho_reducing;
  for (auto _ : state) {
    const refeng::HelmholtzDerivatives r = eos.residual(tau, delta, 2);
    const refeng::HelmholtzDerivatives i = eos.ideal(tau, delta, 2);
    tau += (r.a + r.a_d + r.a_t + r.a_dd + r.a_dt + r.a_tt + i.a + i.a_t + i.a_tt) * 0.0;
  }
}

enum class Property {
  viscosity,
  conductivity,
  viscosity_with_derivatives,
  conductivity_with_derivatives
};

double evaluate(const refeng::TransportModel& m, Property p, double T, double rho) {
  const Dual<2> T_d = Dual<2>::variable(T, 0), rho_d = Dual<2>::variable(rho, 1);
  switch (p) {
    case Property::viscosity: return m.viscosity(T, rho);
    case Property::conductivity: return m.conductivity(T, rho);
    case Property::viscosity_with_derivatives: return m.viscosity(T_d, rho_d).d[1];
    case Property::conductivity_with_derivatives: return m.conductivity(T_d, rho_d).d[1];
  }
  return 0.0;
}

template <Property p>
void property(benchmark::State& state, const Fluid* f, double rho_molar) {
  const Setup s(f->table);
  double rho = rho_molar * f->table.eos.M;
  for (auto _ : state) rho += evaluate(s.model, p, kT, rho) * 0.0;
}

int register_all() {
  for (const Fluid& f : kFluids) {
    const std::string name = f.table.name;
    const Setup s(f.table);
    benchmark::RegisterBenchmark((name + "/alpha").c_str(), alpha, &f);
    for (const auto& [phase, rho] :
         {std::pair{"liquid", f.liquid}, std::pair{"vapour", f.vapour}}) {
      const std::string at = std::string(" ") + phase;
      if (s.model.has_viscosity()) {
        benchmark::RegisterBenchmark((name + "/viscosity" + at).c_str(),
                                     property<Property::viscosity>, &f, rho);
        benchmark::RegisterBenchmark((name + "/viscosity and derivatives" + at).c_str(),
                                     property<Property::viscosity_with_derivatives>, &f, rho);
      }
      if (s.model.has_conductivity()) {
        benchmark::RegisterBenchmark((name + "/conductivity" + at).c_str(),
                                     property<Property::conductivity>, &f, rho);
        benchmark::RegisterBenchmark((name + "/conductivity and derivatives" + at).c_str(),
                                     property<Property::conductivity_with_derivatives>, &f, rho);
      }
    }
  }
  return 0;
}
const int registered = register_all();

}  // namespace

BENCHMARK_MAIN();
