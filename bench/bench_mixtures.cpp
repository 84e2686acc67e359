// The blend libraries through refdll, and the blend itself: building it (the
// phase envelope and the Chebyshev expansions of its curves), bubble- and
// dew-point lookups, and flashes in the two-phase region, for a blend of two,
// three and five components; and the flashes of one phase (liquid, vapour,
// supercritical) beside one evaluation of the mixture's Helmholtz energy, for
// the blends a cycle simulation uses most, with a table of them at the end.
//
// Each call's inputs wait for the previous call's result, as in a host that
// uses what it asks for.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

#include "api/refdll.h"
#include "engines/mixture/blend.h"
#include "engines/mixture/blend_transport.h"
#include "fluids/mixture_tables.h"
#include "fluids/mixture_transport_table.h"
#include "run_table.h"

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

// ---------------------------------------------------------------- one phase

const BlendCase kOnePhaseBlends[] = {{"R410A", kBlendR410A},
                                     {"R407C", kBlendR407C},
                                     {"R454B", kBlendR454B},
                                     {"R448A", kBlendR448A},
                                     {"R513A", kBlendR513A}};

// The liquid 20 K below its bubble point and the vapour 20 K above its dew
// point at 1 MPa, and the supercritical fluid at 1.5 pc and 1.1 Tc.
enum class OnePhase { liquid, vapour, supercritical };
const std::pair<const char*, OnePhase> kOnePhases[] = {{"liquid", OnePhase::liquid},
                                                       {"vapour", OnePhase::vapour},
                                                       {"supercritical", OnePhase::supercritical}};
struct OnePhaseState {
  double p, T, h;
};
OnePhaseState one_phase_state(refdll_handle* h, OnePhase phase) {
  OnePhaseState s{1e6, 0.0, 0.0};
  switch (phase) {
    case OnePhase::liquid: s.T = Ts_px(h, s.p, 0.0) - 20.0; break;
    case OnePhase::vapour: s.T = Ts_px(h, s.p, 1.0) + 20.0; break;
    case OnePhase::supercritical:
      s.p = 1.5 * pc(h);
      s.T = 1.1 * Tc(h);
      break;
  }
  s.h = h_pT(h, s.p, s.T);
  return s;
}

using OnePhaseCall = double (*)(refdll_handle*, const OnePhaseState&);
const std::pair<const char*, OnePhaseCall> kOnePhaseCalls[] = {
    {"h_pT", [](refdll_handle* h, const OnePhaseState& s) { return h_pT(h, s.p, s.T); }},
    {"T_ph", [](refdll_handle* h, const OnePhaseState& s) { return T_ph(h, s.p, s.h); }},
    {"s_ph", [](refdll_handle* h, const OnePhaseState& s) { return s_ph(h, s.p, s.h); }},
    {"computeGenValues_ph",
     [](refdll_handle* h, const OnePhaseState& s) {
       RefrigerantProperties::GenRefPropertiesAll r{};
       computeGenValues_ph(h, s.p, s.h, &r);
       return r.field[0];
     }},
};

void one_phase_call(benchmark::State& state, const char* library, OnePhase phase,
                    OnePhaseCall call) {
  refdll_handle* h = refdll_load(library, &reporting);
  OnePhaseState s = one_phase_state(h, phase);
  if (!std::isfinite(call(h, s))) state.SkipWithError("no state");
  for (auto _ : state) s.p += call(h, s) * 0.0;
}

// One evaluation of the mixture's Helmholtz energy at the state: α⁰ and αʳ
// with their first and second derivatives, p and the fugacities.
void one_phase_alpha(benchmark::State& state, const refeng::BlendTable* table, OnePhase phase) {
  const refeng::Blend blend(*table);
  refdll_handle* h = refdll_load(table->name, &reporting);
  const OnePhaseState s = one_phase_state(h, phase);
  RefrigerantProperties::GenRefPropertiesAll r{};
  computeGenValues_pT(h, s.p, s.T, &r);
  const double rho = r.field[5] / blend.molar_mass();  // mol/m³
  const double* z = blend.composition().data();
  double T = s.T;
  for (auto _ : state) {
    const refeng::MixturePhase<double> m = blend.model().phase(T, rho, z, 2);
    T += m.p * 0.0;
  }
}

class TableReporter : public bench::RunTable {
 public:
  TableReporter() : RunTable([](const Run& run) { return run.GetAdjustedCPUTime(); }) {}

  void print_table() const {
    std::printf("\n%-6s %-14s %10s", "blend", "state", "alpha ns");
    for (const auto& [call, unused] : kOnePhaseCalls)
      std::printf(" %20s", (call + std::string(" ns")).c_str());
    std::printf(" %10s\n", "target ns");
    for (const BlendCase& c : kOnePhaseBlends) {
      for (const auto& [phase, unused] : kOnePhases) {
        const std::string tail = std::string("/") + c.library + "/" + phase;
        std::printf("%-6s %-14s %10.0f", c.library, phase, at("one_phase_alpha" + tail));
        for (const auto& [call, unused_call] : kOnePhaseCalls) {
          std::printf(" %20.0f", at(std::string("one_phase_") + call + tail));
        }
        std::printf(" %10.0f\n", 1000.0 * (1 + c.table.component_count));
      }
    }
  }
};

void register_all() {
  for (const BlendCase& c : kOnePhaseBlends) {
    for (const auto& [phase_name, phase] : kOnePhases) {
      const std::string tail = std::string("/") + c.library + "/" + phase_name;
      benchmark::RegisterBenchmark(("one_phase_alpha" + tail).c_str(), one_phase_alpha, &c.table,
                                   phase);
      for (const auto& [call_name, call] : kOnePhaseCalls) {
        benchmark::RegisterBenchmark((std::string("one_phase_") + call_name + tail).c_str(),
                                     one_phase_call, c.library, phase, call);
      }
    }
  }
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
  return bench::run_with_table<TableReporter>(argc, argv);
}
