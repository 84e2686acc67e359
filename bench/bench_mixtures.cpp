// The blend libraries through refdll, and the blend itself: building it (the
// phase envelope and the Chebyshev expansions of its curves), bubble- and
// dew-point lookups, and flashes in the two-phase region, for a blend of two,
// three and five components.
//
// Each call's inputs wait for the previous call's result, as in a host that
// uses what it asks for.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <type_traits>
#include <utility>

#include "api/refdll.h"
#include "engines/mixture/blend.h"
#include "engines/mixture/blend_transport.h"
#include "fluids/mixture_tables.h"
#include "fluids/mixture_transport_table.h"

namespace {

refdll_callbacks reporting{nullptr, &std::printf};

struct BlendCase {
  const char* library;
  const refeng::BlendTable& table;
};
const BlendCase kBlends[] = {
    {"R410A", kBlendR410A}, {"R407C", kBlendR407C}, {"R448A", kBlendR448A}};

// A pressure at 30 % of the way (in ln p) up the expanded curves, its bubble
// and dew temperatures, and the enthalpy of the two-phase state at x = 0.4.
struct States {
  double p, T_bubble, T_dew, T_inside, h_inside, s_inside, v_inside;
};
States states_of(refdll_handle* h) {
  States s;
  s.p = pbegin(h) * std::pow(pend(h) / pbegin(h), 0.3);
  s.T_bubble = Ts_px(h, s.p, 0.0);
  s.T_dew = Ts_px(h, s.p, 1.0);
  s.T_inside = T_px(h, s.p, 0.4);
  s.h_inside = h_px(h, s.p, 0.4);
  s.s_inside = s_px(h, s.p, 0.4);
  s.v_inside = v_px(h, s.p, 0.4);
  return s;
}

void build(benchmark::State& state, const refeng::BlendTable* table) {
  for (auto _ : state) {
    const refeng::Blend blend(*table);
    benchmark::DoNotOptimize(blend.valid());
  }
  state.SetLabel("envelope and expansions");
}

// One export called on the library, its inputs from States.
using Call = double (*)(refdll_handle*, const States&);
void library_call(benchmark::State& state, const char* library, Call call) {
  refdll_handle* h = refdll_load(library, &reporting);
  States s = states_of(h);
  for (auto _ : state) s.p += call(h, s) * 0.0;
}
const std::pair<const char*, Call> kCalls[] = {
    {"bubble_temperature", [](refdll_handle* h, const States& s) { return Ts_px(h, s.p, 0.0); }},
    {"dew_temperature", [](refdll_handle* h, const States& s) { return Ts_px(h, s.p, 1.0); }},
    {"bubble_pressure", [](refdll_handle* h, const States& s) { return p_Tx(h, s.T_bubble, 0.0); }},
    {"dew_pressure", [](refdll_handle* h, const States& s) { return p_Tx(h, s.T_dew, 1.0); }},
    {"glide", [](refdll_handle* h, const States& s) { return dTglide_p(h, s.p); }},
    {"T_ph_two_phase", [](refdll_handle* h, const States& s) { return T_ph(h, s.p, s.h_inside); }},
    {"x_ph_two_phase", [](refdll_handle* h, const States& s) { return x_ph(h, s.p, s.h_inside); }},
    {"T_px_two_phase", [](refdll_handle* h, const States& s) { return T_px(h, s.p, 0.4); }},
    {"h_pT_vapour", [](refdll_handle* h, const States& s) { return h_pT(h, s.p, s.T_dew + 20.0); }},
    {"h_pT_liquid",
     [](refdll_handle* h, const States& s) { return h_pT(h, 4.0 * s.p, 0.9 * s.T_bubble); }},
    // The searches in pressure.
    {"p_hx", [](refdll_handle* h, const States& s) { return p_hx(h, s.h_inside, 0.4); }},
    {"hs_two_phase",
     [](refdll_handle* h, const States& s) {
       RefrigerantProperties::GenRefPropertiesAll r{};
       computeGenValues_hs(h, s.h_inside, s.s_inside, &r);
       return r.field[0];
     }},
    {"vs_two_phase",
     [](refdll_handle* h, const States& s) {
       RefrigerantProperties::pxProperties r{};
       px_vs(h, s.v_inside, s.s_inside, &r);
       return r.field[0];
     }},
    // Refused before any search: a saturation temperature below absolute zero.
    {"refused_Tsh",
     [](refdll_handle* h, const States& s) {
       RefrigerantProperties::pxProperties r{};
       px_Tsh(h, -1.0, s.h_inside, &r);
       return r.field[0];
     }},
};

// The flash alone, on the blend in this process.
void flash_ph(benchmark::State& state, const refeng::BlendTable* table) {
  static const refeng::Blend* built[3] = {};
  const refeng::Blend*& blend = built[table == &kBlendR410A ? 0 : table == &kBlendR407C ? 1 : 2];
  if (blend == nullptr) blend = new refeng::Blend(*table);  // kept for the process
  const refeng::SaturationCurves& curves = blend->curves();
  const double p =
      curves.p_low(refeng::Curve::bubble) *
      std::pow(curves.p_high(refeng::Curve::bubble) / curves.p_low(refeng::Curve::bubble), 0.3);
  const refeng::BlendState at = blend->at_px(p, 0.4);
  const double h = 0.6 * blend->liquid(at.X).h + 0.4 * blend->vapour(at.X).h;
  double offset = 0.0;
  for (auto _ : state) {
    const refeng::BlendState found = blend->at_ph(p, h + offset);
    offset = (found.T - at.T) * 0.0;
  }
}

// One phase of the blend's composition: values (order 2), and the same with
// exact derivatives along the unknowns of a two-phase state (Dual, order 2).
void phase_values(benchmark::State& state, const refeng::BlendTable* table) {
  const refeng::Blend blend(*table);
  const refeng::MixtureModel& model = blend.model();
  const double* z = blend.composition().data();
  double T = 280.0;
  for (auto _ : state) {
    const refeng::MixturePhase<double> m = model.phase(T, 12000.0, z, 2);
    T += m.p * 0.0;
  }
}
template <int N>
void phase_derivatives(benchmark::State& state, const refeng::BlendTable* table) {
  const refeng::Blend blend(*table);
  const refeng::MixtureModel& model = blend.model();
  using D = refeng::Dual<N + 4>;
  D x[refeng::kMaxComponents];
  for (int i = 0; i < N; ++i) x[i] = D::variable(blend.composition()[i], 4 + i);
  double T = 280.0;
  for (auto _ : state) {
    const refeng::MixturePhase<D> m = model.phase(D::variable(T, 0), D::variable(12000.0, 1), x, 2);
    T += m.p.v * 0.0;
  }
}

// The transport model alone at the blend's saturated liquid and vapour at
// 273.15 K: viscosity and conductivity from one conformal state, values or
// with derivatives along T and ρ (the two calls are the same work).
enum class TransportCall { viscosity, conductivity };
template <class Num>
void blend_transport(benchmark::State& state, const refeng::BlendTable* table, TransportCall call,
                     bool vapour) {
  const refeng::Blend blend(*table);
  const refeng::BlendTransport transport(blend.model(), kMixtureTransport);
  refeng::TwoPhaseUnknowns X;
  blend.saturation_at_T(vapour ? refeng::Curve::dew : refeng::Curve::bubble, 273.15, X);
  const refeng::TwoPhaseState at = blend.equilibrium().state(X);
  Num x[refeng::kMaxComponents];
  for (int i = 0; i < blend.size(); ++i) x[i] = Num(blend.composition()[i]);
  Num T(273.15), rho(vapour ? at.rho_vapour : at.rho_liquid);
  if constexpr (!std::is_same_v<Num, double>) {
    T = Num::variable(273.15, 0);
    rho = Num::variable(refeng::value_of(rho), 1);
  }
  for (auto _ : state) {
    const refeng::BlendTransport::Properties<Num> both = transport.properties(T, rho, x);
    const Num& value = call == TransportCall::viscosity ? both.viscosity : both.conductivity;
    T = T + refeng::value_of(value) * 0.0;
  }
}

void register_all() {
  for (const BlendCase& c : kBlends) {
    const std::string name = c.library;
    benchmark::RegisterBenchmark(("build/" + name).c_str(), build, &c.table)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("flash_ph/" + name).c_str(), flash_ph, &c.table)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("phase_values/" + name).c_str(), phase_values, &c.table);
    auto derivatives = c.table.component_count == 2   ? &phase_derivatives<2>
                       : c.table.component_count == 3 ? &phase_derivatives<3>
                                                      : &phase_derivatives<5>;
    benchmark::RegisterBenchmark(("phase_derivatives/" + name).c_str(), derivatives, &c.table);
    for (const auto& [label, call] : {std::pair{"viscosity", TransportCall::viscosity},
                                      {"conductivity", TransportCall::conductivity}}) {
      for (const bool vapour : {false, true}) {
        const std::string where = std::string(label) + (vapour ? "_vapour/" : "_liquid/") + name;
        benchmark::RegisterBenchmark(where.c_str(), blend_transport<double>, &c.table, call,
                                     vapour);
        benchmark::RegisterBenchmark((where + "/derivatives").c_str(),
                                     blend_transport<refeng::Dual<2>>, &c.table, call, vapour);
      }
    }
    for (const auto& [label, call] : kCalls) {
      benchmark::RegisterBenchmark((std::string(label) + "/" + name).c_str(), library_call,
                                   c.library, call);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
