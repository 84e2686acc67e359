// The exports that every engine answers the same way from the states its
// inputs give, pure fluid or blend: a quantity of the state, its derivatives
// and differentials, its records. StateExports<Engine, State> defines them for
// the engine class that derives from it,
//
//   class ReferenceEngine final : public StateExports<ReferenceEngine, State> {...};
//
// and the engine defines the others (T_px, Ts_px, dTglide_p, p_Tx, p_Tsx,
// dh_pT, dp_Tx, the constants and queries, computeConcentration_px), which
// depend on how it finds saturation. What the shared exports need of the
// engine, its public members below, is the contract that StateEngineContract
// states and the constructor checks:
//
//   model()                  the model of the fluid, whose flashes at_px, at_ph,
//                            at_pT, at_ps, at_pv, at_Th, at_Ts, at_Tv, at_Tx,
//                            at_hs, at_hv, at_vs give a State, and quality(state)
//                            (and, optionally, at_hx, at_sx, at_vx and at_h_dTsh,
//                            at_s_dTsh, at_v_dTsh: the states of those pairs,
//                            solved by the model; otherwise they are searched)
//   evaluate(state)          an evaluation of a state: exists(), value(q), d_dx(q),
//                            d_dp(q), d_dp_at_h(q), d_dh_at_p(q)
//   search_pressure(flash, q, target)
//                            the state flash(p) at the pressure where its q is target
//   at_p_with_superheat(p, dTsh)
//   state_TTs(T, Ts), state_TdTsh(T, dTsh), state_Tsx(Ts, x), state_Tsh(Ts, h),
//   state_Tsv(Ts, v), state_TsdTsh(Ts, dTsh), state_Tss(Ts, s)
//                            the states of the pairs given by a saturation temperature
//
// The shared exports are final: an engine that overrides one, or leaves one of
// its own undefined, does not compile. The template adds no virtual function
// and no data to the interface.
#ifndef REFDLL_ENGINES_EXPORTS_STATE_EXPORTS_H
#define REFDLL_ENGINES_EXPORTS_STATE_EXPORTS_H

#include <type_traits>
#include <utility>

#include "engine/refrigerant.h"
#include "engines/core/root_finding.h"
#include "engines/exports/quantity.h"
#include "engines/exports/records.h"

namespace refeng {

// Whether an engine's model solves the pairs of a quality and h, s or v
// itself (at_hx, at_sx, at_vx); otherwise they are searched along (p, x).
template <class Model, class = void>
inline constexpr bool kSolvesQualityPairs = false;
// Chosen when at_hx(0.0, 0.0) compiles on a const model: void_t then yields void, which matches
// the default argument of the primary template. Only at_hx is probed, so a model that has it must
// also have at_sx and at_vx, which at_qx calls under the same condition.
template <class Model>
inline constexpr bool kSolvesQualityPairs<
    Model, std::void_t<decltype(std::declval<const Model&>().at_hx(0.0, 0.0))>> = true;

// Likewise the pairs of a superheat and h, s or v (at_h_dTsh, at_s_dTsh,
// at_v_dTsh); otherwise searched along (p, dTsh).
template <class Model, class = void>
inline constexpr bool kSolvesSuperheatPairs = false;
// Probes at_h_dTsh alone, as above, and stands for at_s_dTsh and at_v_dTsh too. It is independent
// of kSolvesQualityPairs: a model may solve one family of pairs itself and leave the other to the
// search.
template <class Model>
inline constexpr bool kSolvesSuperheatPairs<
    Model, std::void_t<decltype(std::declval<const Model&>().at_h_dTsh(0.0, 0.0))>> = true;

// What StateExports<Engine, State> needs of its engine: each requirement is an
// expression that is well formed, and of the type named, exactly when the
// engine meets it.
namespace state_engine_contract {

// The answer when Requirement<Types...> cannot be formed. The leading Void parameter exists so
// that the specialisation below has a place to try the requirement.
template <class Void, template <class...> class Requirement, class... Types>
inline constexpr bool kMet = false;
// Substituting the types into Requirement happens in the void_t argument. An expression that does
// not compile, or an enable_if_t whose condition is false, merely removes this specialisation, so
// the result is false instead of a compile error.
template <template <class...> class Requirement, class... Types>
inline constexpr bool kMet<std::void_t<Requirement<Types...>>, Requirement, Types...> = true;
// Supplies the void that the specialisation must match. A caller passing another type there would
// get false even for a requirement that is met.
template <template <class...> class Requirement, class... Types>
inline constexpr bool kMeets = kMet<void, Requirement, Types...>;

// The decay removes reference and const, so model() may return the model by value or by const
// reference. The requirements then add their own const&, which is why the flashes have to be const
// members.
template <class Engine>
using ModelOf = std::decay_t<decltype(std::declval<const Engine&>().model())>;

// The model's flashes, each from two inputs to a State, and its quality.
template <class Model, class State>
using Flashes = std::enable_if_t<std::conjunction_v<
    std::is_same<decltype(std::declval<const Model&>().at_px(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Model&>().at_ph(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Model&>().at_pT(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Model&>().at_ps(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Model&>().at_pv(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Model&>().at_Th(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Model&>().at_Ts(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Model&>().at_Tv(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Model&>().at_Tx(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Model&>().at_hs(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Model&>().at_hv(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Model&>().at_vs(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Model&>().quality(std::declval<const State&>())),
                 double>>>;

// An evaluation of a state, which answers each quantity and its derivatives.
template <class Engine, class State>
using EvaluationOf = decltype(std::declval<const Engine&>().evaluate(std::declval<const State&>()));
// The evaluation is probed as a non-const lvalue, so its members need not be const and may keep
// intermediate results. Quantity::h is only a sample argument. The return types must match
// exactly: a value(q) returning float would fail even though it converts to double.
template <class Evaluation>
using Answers = std::enable_if_t<std::conjunction_v<
    std::is_same<decltype(std::declval<Evaluation&>().exists()), bool>,
    std::is_same<decltype(std::declval<Evaluation&>().value(Quantity::h)), double>,
    std::is_same<decltype(std::declval<Evaluation&>().d_dx(Quantity::h)), double>,
    std::is_same<decltype(std::declval<Evaluation&>().d_dp(Quantity::h)), double>,
    std::is_same<decltype(std::declval<Evaluation&>().d_dp_at_h(Quantity::h)), double>,
    std::is_same<decltype(std::declval<Evaluation&>().d_dh_at_p(Quantity::h)), double>>>;

// The states the engine finds its own way: by a search in pressure, at a
// superheat, and at a saturation temperature.
template <class Engine, class State>
using SaturationStates = std::enable_if_t<std::conjunction_v<
    std::is_same<decltype(std::declval<const Engine&>().search_pressure(
                     std::declval<State (&)(double)>(), Quantity::h, 0.0)),
                 State>,
    std::is_same<decltype(std::declval<const Engine&>().at_p_with_superheat(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Engine&>().state_TTs(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Engine&>().state_TdTsh(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Engine&>().state_Tsx(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Engine&>().state_Tsh(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Engine&>().state_Tsv(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Engine&>().state_TsdTsh(0.0, 0.0)), State>,
    std::is_same<decltype(std::declval<const Engine&>().state_Tss(0.0, 0.0)), State>>>;

}  // namespace state_engine_contract

// An export here usually takes three steps: a flash turns the input pair into a State, evaluate()
// wraps that State, and the result is one value, one derivative or a filled record. The px_
// bundles skip the evaluation and read pressure and quality from the State itself. The base
// reaches the engine by a static_cast, so the calls to model(), evaluate() and the state_
// functions are bound at compile time, while callers come in through the virtual interface of
// Refrigerant.
template <class Engine, class State>
class StateExports : public Refrigerant {
  using GenRefProperties = RefrigerantProperties::GenRefProperties;
  using GenRefPropertiesAll = RefrigerantProperties::GenRefPropertiesAll;
  using SatRefProperties = RefrigerantProperties::SatRefProperties;
  using pxProperties = RefrigerantProperties::pxProperties;
  using GenThermalPro = RefrigerantProperties::GenThermalPro;
  using GenTransportPro = RefrigerantProperties::GenTransportPro;
  using SatThermalPro = RefrigerantProperties::SatThermalPro;
  using SatTransportPro = RefrigerantProperties::SatTransportPro;
  using GenPipePHProperties = RefrigerantProperties::GenPipePHProperties;
  using GenPipePXProperties = RefrigerantProperties::GenPipePXProperties;
  using GenPipev2Properties = RefrigerantProperties::GenPipev2Properties;
  using SatPipeProperties = RefrigerantProperties::SatPipeProperties;

 public:
  // ---------------------------------------------------------------- unused slots

#define REFDLL_UNUSED(slot) \
  void unusedSlot##slot() final {}
#include "engine/operations.def"

  // ---------------------------------------------------------------- at (p, x)

  double dTsh_px(double p, double x) final { return at_px(p, x, Quantity::dTsh); }
  // A getter of this group differs from its neighbours only in the Quantity it names. Every call
  // does its own flash and evaluation, since the template stores nothing between calls; for
  // several quantities at one state a bundle does that work once.
  double h_px(double p, double x) final { return at_px(p, x, Quantity::h); }
  double rho_px(double p, double x) final { return at_px(p, x, Quantity::rho); }
  double s_px(double p, double x) final { return at_px(p, x, Quantity::s); }
  double Cp_px(double p, double x) final { return at_px(p, x, Quantity::Cp); }
  double lambda_px(double p, double x) final { return at_px(p, x, Quantity::lambda); }
  double mu_px(double p, double x) final { return at_px(p, x, Quantity::mu); }
  double CpCv_px(double p, double x) final { return at_px(p, x, Quantity::CpCv); }
  double n_is_px(double p, double x) final { return at_px(p, x, Quantity::n_is); }
  double c_px(double p, double x) final { return at_px(p, x, Quantity::c); }
  double v_px(double p, double x) final { return at_px(p, x, Quantity::v); }
  // The saturated-phase quantities belong to the saturation at the state's pressure, yet x is
  // still needed, because the state is found from (p, x) before they are read from it.
  double hsl_px(double p, double x) final { return at_px(p, x, Quantity::hsl); }
  double hsv_px(double p, double x) final { return at_px(p, x, Quantity::hsv); }
  double rhosl_px(double p, double x) final { return at_px(p, x, Quantity::rhosl); }
  double rhosv_px(double p, double x) final { return at_px(p, x, Quantity::rhosv); }
  double ssl_px(double p, double x) final { return at_px(p, x, Quantity::ssl); }
  double ssv_px(double p, double x) final { return at_px(p, x, Quantity::ssv); }
  double Cpsl_px(double p, double x) final { return at_px(p, x, Quantity::Cpsl); }
  double Cpsv_px(double p, double x) final { return at_px(p, x, Quantity::Cpsv); }
  // saturated_phase_quantity in quantity.h has no case for musl and musv, nor for lambdasl,
  // lambdasv and sigma below. An engine's evaluation has to answer these by another route.
  double musl_px(double p, double x) final { return at_px(p, x, Quantity::musl); }
  double musv_px(double p, double x) final { return at_px(p, x, Quantity::musv); }
  double csl_px(double p, double x) final { return at_px(p, x, Quantity::csl); }
  double csv_px(double p, double x) final { return at_px(p, x, Quantity::csv); }
  double lambdasl_px(double p, double x) final { return at_px(p, x, Quantity::lambdasl); }
  double lambdasv_px(double p, double x) final { return at_px(p, x, Quantity::lambdasv); }
  double sigma_px(double p, double x) final { return at_px(p, x, Quantity::sigma); }
  // hp, hx, vp and vx are read with value(), as quantities in their own right, not through d_dp or
  // d_dx. This is what lets dhpdx_px and its neighbours differentiate them once more.
  double hp_px(double p, double x) final { return at_px(p, x, Quantity::hp); }
  double hx_px(double p, double x) final { return at_px(p, x, Quantity::hx); }
  double vp_px(double p, double x) final { return at_px(p, x, Quantity::vp); }
  double vx_px(double p, double x) final { return at_px(p, x, Quantity::vx); }
  double cliq_px(double p, double x) final { return at_px(p, x, Quantity::cliq); }

  // ---------------------------------------------------------------- derivatives at (p, x)

  double dTdx_px(double p, double x) final { return d_dx(p, x, Quantity::T); }
  // The exports of this section come in pairs: the name ending in dx_px differentiates along x at
  // constant p, the one ending in dp_px along p at constant x. Both start from the same state (p,
  // x).
  double dTdp_px(double p, double x) final { return d_dp(p, x, Quantity::T); }
  double dTsdx_px(double p, double x) final { return d_dx(p, x, Quantity::Ts); }
  double dTsdp_px(double p, double x) final { return d_dp(p, x, Quantity::Ts); }
  double dCpdx_px(double p, double x) final { return d_dx(p, x, Quantity::Cp); }
  double dCpdp_px(double p, double x) final { return d_dp(p, x, Quantity::Cp); }
  // The 2 in the name does not mean a second derivative: this is the first derivative of rho along
  // x at constant p.
  double drhodx2_px(double p, double x) final { return d_dx(p, x, Quantity::rho); }
  // This one holds x constant. drhodp_px further down holds h constant, so the two are different
  // numbers at the same state and cannot stand in for each other.
  double drhodp2_px(double p, double x) final { return d_dp(p, x, Quantity::rho); }
  double dhdx_px(double p, double x) final { return d_dx(p, x, Quantity::h); }
  double dhdp_px(double p, double x) final { return d_dp(p, x, Quantity::h); }
  double dsdx_px(double p, double x) final { return d_dx(p, x, Quantity::s); }
  double dsdp_px(double p, double x) final { return d_dp(p, x, Quantity::s); }
  double dmudx_px(double p, double x) final { return d_dx(p, x, Quantity::mu); }
  double dmudp_px(double p, double x) final { return d_dp(p, x, Quantity::mu); }
  double dlambdadx_px(double p, double x) final { return d_dx(p, x, Quantity::lambda); }
  double dlambdadp_px(double p, double x) final { return d_dp(p, x, Quantity::lambda); }
  double dCpCvdx_px(double p, double x) final { return d_dx(p, x, Quantity::CpCv); }
  double dCpCvdp_px(double p, double x) final { return d_dp(p, x, Quantity::CpCv); }
  double dcdx_px(double p, double x) final { return d_dx(p, x, Quantity::c); }
  double dcdp_px(double p, double x) final { return d_dp(p, x, Quantity::c); }
  double dn_isdx_px(double p, double x) final { return d_dx(p, x, Quantity::n_is); }
  double dn_isdp_px(double p, double x) final { return d_dp(p, x, Quantity::n_is); }
  // The quantity is itself called dTglide, so the doubled d marks a first derivative of it, not a
  // second derivative.
  double ddTglidedx_px(double p, double x) final { return d_dx(p, x, Quantity::dTglide); }
  double ddTglidedp_px(double p, double x) final { return d_dp(p, x, Quantity::dTglide); }
  double dsigmadx_px(double p, double x) final { return d_dx(p, x, Quantity::sigma); }
  double dsigmadp_px(double p, double x) final { return d_dp(p, x, Quantity::sigma); }
  double drhosldx_px(double p, double x) final { return d_dx(p, x, Quantity::rhosl); }
  double drhosldp_px(double p, double x) final { return d_dp(p, x, Quantity::rhosl); }
  double drhosvdx_px(double p, double x) final { return d_dx(p, x, Quantity::rhosv); }
  double drhosvdp_px(double p, double x) final { return d_dp(p, x, Quantity::rhosv); }
  double dhsldx_px(double p, double x) final { return d_dx(p, x, Quantity::hsl); }
  double dhsldp_px(double p, double x) final { return d_dp(p, x, Quantity::hsl); }
  double dhsvdx_px(double p, double x) final { return d_dx(p, x, Quantity::hsv); }
  double dhsvdp_px(double p, double x) final { return d_dp(p, x, Quantity::hsv); }
  double dssldx_px(double p, double x) final { return d_dx(p, x, Quantity::ssl); }
  double dssldp_px(double p, double x) final { return d_dp(p, x, Quantity::ssl); }
  double dssvdx_px(double p, double x) final { return d_dx(p, x, Quantity::ssv); }
  double dssvdp_px(double p, double x) final { return d_dp(p, x, Quantity::ssv); }
  double dCpsldx_px(double p, double x) final { return d_dx(p, x, Quantity::Cpsl); }
  double dCpsldp_px(double p, double x) final { return d_dp(p, x, Quantity::Cpsl); }
  double dCpsvdx_px(double p, double x) final { return d_dx(p, x, Quantity::Cpsv); }
  double dCpsvdp_px(double p, double x) final { return d_dp(p, x, Quantity::Cpsv); }
  double dmusldx_px(double p, double x) final { return d_dx(p, x, Quantity::musl); }
  double dmusldp_px(double p, double x) final { return d_dp(p, x, Quantity::musl); }
  double dmusvdx_px(double p, double x) final { return d_dx(p, x, Quantity::musv); }
  double dmusvdp_px(double p, double x) final { return d_dp(p, x, Quantity::musv); }
  double dlambdasldx_px(double p, double x) final { return d_dx(p, x, Quantity::lambdasl); }
  double dlambdasldp_px(double p, double x) final { return d_dp(p, x, Quantity::lambdasl); }
  double dlambdasvdx_px(double p, double x) final { return d_dx(p, x, Quantity::lambdasv); }
  double dlambdasvdp_px(double p, double x) final { return d_dp(p, x, Quantity::lambdasv); }
  double dcsldx_px(double p, double x) final { return d_dx(p, x, Quantity::csl); }
  double dcsldp_px(double p, double x) final { return d_dp(p, x, Quantity::csl); }
  double dcsvdx_px(double p, double x) final { return d_dx(p, x, Quantity::csv); }
  double dcsvdp_px(double p, double x) final { return d_dp(p, x, Quantity::csv); }
  // A derivative of the quantity vp, which vp_px returns as a value. The same holds for vx, hp and
  // hx in the lines that follow.
  double dvpdx_px(double p, double x) final { return d_dx(p, x, Quantity::vp); }
  double dvpdp_px(double p, double x) final { return d_dp(p, x, Quantity::vp); }
  double dvxdx_px(double p, double x) final { return d_dx(p, x, Quantity::vx); }
  double dvxdp_px(double p, double x) final { return d_dp(p, x, Quantity::vx); }
  double dhpdx_px(double p, double x) final { return d_dx(p, x, Quantity::hp); }
  double dhpdp_px(double p, double x) final { return d_dp(p, x, Quantity::hp); }
  double dhxdx_px(double p, double x) final { return d_dx(p, x, Quantity::hx); }
  double dhxdp_px(double p, double x) final { return d_dp(p, x, Quantity::hx); }

  // ∂ρ/∂h at constant p and ∂ρ/∂p at constant h, at the state (p, x).
  double drhodh_px(double p, double x) final { return at_px(p, x, Quantity::rhoh_p); }
  // Read as the value of rhop_h, not as a derivative of rho, because d_dp would hold x constant
  // instead of h.
  double drhodp_px(double p, double x) final { return at_px(p, x, Quantity::rhop_h); }

  // ---------------------------------------------------------------- at (p, h) and other pairs

  double x_ph(double p, double h) final { return at_ph(p, h, Quantity::x); }
  // The getters at (p, h) repeat the pattern of those at (p, x) with another flash. The quantity
  // asked for is independent of the pair that located the state.
  double T_ph(double p, double h) final { return at_ph(p, h, Quantity::T); }
  double Ts_ph(double p, double h) final { return at_ph(p, h, Quantity::Ts); }
  double dTsh_ph(double p, double h) final { return at_ph(p, h, Quantity::dTsh); }
  double rho_ph(double p, double h) final { return at_ph(p, h, Quantity::rho); }
  double s_ph(double p, double h) final { return at_ph(p, h, Quantity::s); }
  double Cp_ph(double p, double h) final { return at_ph(p, h, Quantity::Cp); }
  double lambda_ph(double p, double h) final { return at_ph(p, h, Quantity::lambda); }
  double mu_ph(double p, double h) final { return at_ph(p, h, Quantity::mu); }
  double CpCv_ph(double p, double h) final { return at_ph(p, h, Quantity::CpCv); }
  double n_is_ph(double p, double h) final { return at_ph(p, h, Quantity::n_is); }
  double c_ph(double p, double h) final { return at_ph(p, h, Quantity::c); }
  // Reads the same quantity as drhodp_px, so the two describe the same slope when (p, x) and (p,
  // h) name the same state. drhodh_ph and drhodh_px correspond in the same way.
  double drhodp_ph(double p, double h) final { return at_ph(p, h, Quantity::rhop_h); }
  double drhodh_ph(double p, double h) final { return at_ph(p, h, Quantity::rhoh_p); }
  // The derivative has to be taken at constant h: along p at constant x, the change of x is zero
  // by definition.
  double dxdp_ph(double p, double h) final {
    return evaluate(model().at_ph(p, h)).d_dp_at_h(Quantity::x);
  }
  // The companion of dxdp_ph: along h at constant p. Together they are the two partial derivatives
  // that dx_ph combines into a differential.
  double dxdh_ph(double p, double h) final {
    return evaluate(model().at_ph(p, h)).d_dh_at_p(Quantity::x);
  }
  // The pairs (p, T) and (p, s) have no helper like at_px or at_ph, so the flash and the
  // evaluation are written out here.
  double h_pT(double p, double T) final { return evaluate(model().at_pT(p, T)).value(Quantity::h); }
  double h_ps(double p, double s) final { return evaluate(model().at_ps(p, s)).value(Quantity::h); }
  // For a pure fluid, p and T do not determine the quality on the saturation line, where liquid,
  // vapour and their mixtures share both. There the answer depends on the state that the model's
  // at_pT chooses.
  double x_pT(double p, double T) final { return evaluate(model().at_pT(p, T)).value(Quantity::x); }
  // The pressure is read straight from the State, without an evaluation and without asking whether
  // the state exists. For a state that does not, the result is whatever p the engine or model put
  // into it.
  double p_hx(double h, double x) final { return at_qx(Quantity::h, h, x).p; }
  double p_vx(double v, double x) final { return at_qx(Quantity::v, v, x).p; }
  // at_qx has no model flash for dTsh, so this goes to the engine's search in p whatever the model
  // offers.
  double p_dTshx(double dTsh, double x) final { return at_qx(Quantity::dTsh, dTsh, x).p; }
  double p_sx(double s, double x) final { return at_qx(Quantity::s, s, x).p; }
  // with_status writes status on both outcomes: kNoSuchState if the quality is NaN, 0 otherwise.
  // The bundles differ, since fill touches status only when it fails.
  double x_pv(double p, double v, int& status) final {
    return with_status(evaluate(model().at_pv(p, v)).value(Quantity::x), status);
  }
  // A superheat is turned into a state by the engine rather than the model, as in the pdTsh
  // bundles below.
  double x_pdTsh(double p, double dTsh, int& status) final {
    return with_status(evaluate(engine().at_p_with_superheat(p, dTsh)).value(Quantity::x), status);
  }
  double x_ps(double p, double s, int& status) final {
    return with_status(evaluate(model().at_ps(p, s)).value(Quantity::x), status);
  }

  // ---------------------------------------------------------------- bundles at (p, x)

  // Each record of the state at (p, x): its values, or their derivatives along x
  // at constant p or along p at constant x.
  void computeGenValuesPipePH_px(double p, double x, GenPipePHProperties& r, int& status) final {
    // The bodies of this section look alike because the type of r does the choosing: fill deduces
    // Record from it, and Fields<Record> gives the quantities and their order. Changing the
    // parameter type of an export therefore changes what is written.
    fill(evaluate(model().at_px(p, x)), r, status, Fill::values);
  }
  void computeGenValuesPipePX_px(double p, double x, GenPipePXProperties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::values);
  }
  void computeGenValuesPipev2_px(double p, double x, GenPipev2Properties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::values);
  }
  // A saturation record: has_state also requires Ts, hsl and hsv not to be NaN. At a pressure with
  // no saturation this reports kNoSuchState and leaves r as it came, even where a general bundle
  // at the same (p, x) succeeds.
  void computeSatValuesPipe_px(double p, double x, SatPipeProperties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::values);
  }
  void computeGenValues_px(double p, double x, GenRefProperties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::values);
  }
  // Gives the same result as computeGenValues_px: the flash, the record type and the kind of fill
  // are identical.
  void computeGenValues2_px(double p, double x, GenRefProperties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::values);
  }
  void computeSatValues_px(double p, double x, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::values);
  }
  // The record keeps its layout, but a field now holds a derivative: where computeGenValues_px
  // writes Cp, this writes the change of Cp along x at constant p. Units change accordingly, so
  // the names from record_field_names describe only the values.
  void computeGenDxValues_px(double p, double x, GenRefProperties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::d_dx);
  }
  // Whether there is a saturation is judged from the values of Ts, hsl and hsv, not from the
  // derivatives. A derivative that comes out NaN is stored as it is and does not set status.
  void computeSatDxValues_px(double p, double x, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::d_dx);
  }
  // The counterpart along p at constant x. For derivatives at constant h, use the single exports
  // such as drhodp_ph instead.
  void computeGenDpValues_px(double p, double x, GenRefProperties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::d_dp);
  }
  void computeSatDpValues_px(double p, double x, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::d_dp);
  }
  // fill loops over this record's own list only, so the evaluation is asked for no quantity
  // outside it. That is the use of the thermal and transport records beside the general one.
  void computeGenThermalValues_px(double p, double x, GenThermalPro& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::values);
  }
  void computeGenTransportValues_px(double p, double x, GenTransportPro& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::values);
  }
  // SatThermalPro and SatTransportPro are marked in kDescribesSaturation as well, so both of these
  // bundles need a saturation at the state's pressure.
  void computeSatThermalValues_px(double p, double x, SatThermalPro& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::values);
  }
  void computeSatTransportValues_px(double p, double x, SatTransportPro& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::values);
  }
  // The order of words in the name differs from computeGenDpValues_px, but the operation is the
  // same: derivatives along p at constant x.
  void computeDpGenValuesPipev2_px(double p, double x, GenPipev2Properties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::d_dp);
  }
  void computeDxGenValuesPipev2_px(double p, double x, GenPipev2Properties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::d_dx);
  }
  void computeDpSatValuesPipe_px(double p, double x, SatPipeProperties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::d_dp);
  }
  void computeDxSatValuesPipe_px(double p, double x, SatPipeProperties& r, int& status) final {
    fill(evaluate(model().at_px(p, x)), r, status, Fill::d_dx);
  }
  // Combines both partial derivatives with the given steps, field by field. With dp = 1000 and dx
  // = 0.01, a field whose derivatives are 0.002 along p and 200000 along x receives 0.002 · 1000 +
  // 200000 · 0.01 = 2002.
  void ComputeDFGenValuesPipev2_px(double p, double x, double dp, double dx, GenPipev2Properties& r,
                                   int& status) final {
    fill_differential(evaluate(model().at_px(p, x)), dp, dx, r, status);
  }
  // One evaluation supplies both derivatives of every field. As for the values, a missing
  // saturation gives kNoSuchState and leaves r untouched.
  void ComputeDFSatValuesPipe_px(double p, double x, double dp, double dx, SatPipeProperties& r,
                                 int& status) final {
    fill_differential(evaluate(model().at_px(p, x)), dp, dx, r, status);
  }

  // ---------------------------------------------------------------- state bundles at other pairs

  // Each pair's state; its GenValues, SatValues and px bundles read it.
  void computeGenValues_ph(double p, double h, GenRefPropertiesAll& r, int& status) final {
    // No Fill argument is passed, so the default, values, applies here and in the rest of this
    // section. GenRefPropertiesAll is a record type of its own, with its own field list, so it is
    // not interchangeable with the GenRefProperties of the (p, x) bundles.
    fill(evaluate(model().at_ph(p, h)), r, status);
  }
  // Uses the same flash as computeGenValues_ph, but its record needs a saturation. With the same
  // inputs the general bundle can succeed while this one reports kNoSuchState.
  void computeSatValues_ph(double p, double h, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_ph(p, h)), r, status);
  }
  void computeGenValues_pT(double p, double T, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(model().at_pT(p, T)), r, status);
  }
  void computeSatValues_pT(double p, double T, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_pT(p, T)), r, status);
  }
  // With a saturation temperature among the inputs, the state comes from the engine, not from a
  // model flash, because engines find saturation in different ways.
  void computeGenValues_TTs(double T, double Ts, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(engine().state_TTs(T, Ts)), r, status);
  }
  void computeSatValues_TTs(double T, double Ts, SatRefProperties& r, int& status) final {
    fill(evaluate(engine().state_TTs(T, Ts)), r, status);
  }
  // fill_px writes p to field 0 and the model's quality to field 1. On a state that does not exist
  // it sets kNoSuchState and leaves r alone; on success it does not write status, so the caller
  // has to set it beforehand.
  void px_TTs(double T, double Ts, pxProperties& r, int& status) final {
    fill_px(model(), engine().state_TTs(T, Ts), r, status);
  }
  // T and h go directly to a flash of the model. For this pair, neither p nor x is known in
  // advance, which is why px_Th below returns both.
  void computeGenValues_Th(double T, double h, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(model().at_Th(T, h)), r, status);
  }
  void computeSatValues_Th(double T, double h, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_Th(T, h)), r, status);
  }
  void px_Th(double T, double h, pxProperties& r, int& status) final {
    fill_px(model(), model().at_Th(T, h), r, status);
  }
  // This section has no px_ bundle for (T, x): the quality is already an input, and the pressure
  // comes from p_Tx, which the engine defines itself.
  void computeGenValues_Tx(double T, double x, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(model().at_Tx(T, x)), r, status);
  }
  void computeSatValues_Tx(double T, double x, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_Tx(T, x)), r, status);
  }
  // Ts is the saturation temperature, not the temperature of the state. The two differ for a state
  // away from saturation, so this is not the same as computeGenValues_Tx.
  void computeGenValues_Tsx(double Ts, double x, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(engine().state_Tsx(Ts, x)), r, status);
  }
  void computeSatValues_Tsx(double Ts, double x, SatRefProperties& r, int& status) final {
    fill(evaluate(engine().state_Tsx(Ts, x)), r, status);
  }
  // at_qx hides how the state is found: by the model's at_hx if it has one, otherwise by the
  // engine's search for the pressure at which h is reached at this x.
  void computeGenValues_hx(double h, double x, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(at_qx(Quantity::h, h, x)), r, status);
  }
  void computeSatValues_hx(double h, double x, SatRefProperties& r, int& status) final {
    fill(evaluate(at_qx(Quantity::h, h, x)), r, status);
  }
  // The known quantity comes first and the quality second, while at_qx takes the Quantity, then
  // its value, then x. The compiler cannot catch two doubles that are swapped.
  void computeGenValues_vx(double v, double x, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(at_qx(Quantity::v, v, x)), r, status);
  }
  void computeSatValues_vx(double v, double x, SatRefProperties& r, int& status) final {
    fill(evaluate(at_qx(Quantity::v, v, x)), r, status);
  }
  // For dTsh the state is searched in p even with a model that solves the h, s and v pairs, since
  // at_qx has no case for it.
  void computeGenValues_dTshx(double dTsh, double x, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(at_qx(Quantity::dTsh, dTsh, x)), r, status);
  }
  void computeSatValues_dTshx(double dTsh, double x, SatRefProperties& r, int& status) final {
    fill(evaluate(at_qx(Quantity::dTsh, dTsh, x)), r, status);
  }
  // Entropy at a given quality follows the same route as enthalpy: at_sx where the model has it,
  // otherwise the search.
  void computeGenValues_sx(double s, double x, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(at_qx(Quantity::s, s, x)), r, status);
  }
  void computeSatValues_sx(double s, double x, SatRefProperties& r, int& status) final {
    fill(evaluate(at_qx(Quantity::s, s, x)), r, status);
  }
  // Neither input is a pressure or a saturation temperature, so the engine has to find the
  // saturation that fits both. Compare state_TsdTsh, which is given Ts directly.
  void computeGenValues_TdTsh(double T, double dTsh, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(engine().state_TdTsh(T, dTsh)), r, status);
  }
  void computeSatValues_TdTsh(double T, double dTsh, SatRefProperties& r, int& status) final {
    fill(evaluate(engine().state_TdTsh(T, dTsh)), r, status);
  }
  void px_TdTsh(double T, double dTsh, pxProperties& r, int& status) final {
    fill_px(model(), engine().state_TdTsh(T, dTsh), r, status);
  }
  // Here Ts in the name is the pair temperature and entropy, as the parameters show, not the
  // saturation temperature that Quantity::Ts, state_Tsx and the TTs bundles mean. Reading it as
  // the latter would send the wrong inputs to the flash.
  void computeGenValues_Ts(double T, double s, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(model().at_Ts(T, s)), r, status);
  }
  void computeSatValues_Ts(double T, double s, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_Ts(T, s)), r, status);
  }
  // The same reading applies: T and s in, pressure and quality out.
  void px_Ts(double T, double s, pxProperties& r, int& status) final {
    fill_px(model(), model().at_Ts(T, s), r, status);
  }
  // Neither p nor T is given, so the model's flash has to find both from h and s.
  void computeGenValues_hs(double h, double s, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(model().at_hs(h, s)), r, status);
  }
  void computeSatValues_hs(double h, double s, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_hs(h, s)), r, status);
  }
  // Gives the p and x that the bundles and getters at (p, x) take, so a caller can move from (h,
  // s) to those exports.
  void px_hs(double h, double s, pxProperties& r, int& status) final {
    fill_px(model(), model().at_hs(h, s), r, status);
  }
  // Through at_q_dTsh, the counterpart of at_qx with a superheat in place of the quality: solved
  // by the model if it can, otherwise searched in p.
  void computeGenValues_hdTsh(double h, double dTsh, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(at_q_dTsh(Quantity::h, h, dTsh)), r, status);
  }
  void computeSatValues_hdTsh(double h, double dTsh, SatRefProperties& r, int& status) final {
    fill(evaluate(at_q_dTsh(Quantity::h, h, dTsh)), r, status);
  }
  // The State returned by at_q_dTsh is used directly. No evaluation is needed, since fill_px asks
  // only for its existence, its pressure and the model's quality.
  void px_hdTsh(double h, double dTsh, pxProperties& r, int& status) final {
    fill_px(model(), at_q_dTsh(Quantity::h, h, dTsh), r, status);
  }
  // As for (h, dTsh), with s as the quantity to be matched.
  void computeGenValues_sdTsh(double s, double dTsh, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(at_q_dTsh(Quantity::s, s, dTsh)), r, status);
  }
  void computeSatValues_sdTsh(double s, double dTsh, SatRefProperties& r, int& status) final {
    fill(evaluate(at_q_dTsh(Quantity::s, s, dTsh)), r, status);
  }
  void px_sdTsh(double s, double dTsh, pxProperties& r, int& status) final {
    fill_px(model(), at_q_dTsh(Quantity::s, s, dTsh), r, status);
  }
  // v is the specific volume, the reciprocal of the density. A caller holding a density has to
  // invert it first.
  void computeGenValues_Tv(double T, double v, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(model().at_Tv(T, v)), r, status);
  }
  void computeSatValues_Tv(double T, double v, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_Tv(T, v)), r, status);
  }
  void px_Tv(double T, double v, pxProperties& r, int& status) final {
    fill_px(model(), model().at_Tv(T, v), r, status);
  }
  // x_pv uses the same flash when only the quality is wanted; it also clears status on success,
  // which this bundle does not.
  void computeGenValues_pv(double p, double v, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(model().at_pv(p, v)), r, status);
  }
  void computeSatValues_pv(double p, double v, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_pv(p, v)), r, status);
  }
  // The pressure is an input here, so the engine needs no search: at_p_with_superheat gives the
  // state directly. The same function serves at_q_dTsh as the trial state when the pressure is
  // unknown.
  void computeGenValues_pdTsh(double p, double dTsh, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(engine().at_p_with_superheat(p, dTsh)), r, status);
  }
  void computeSatValues_pdTsh(double p, double dTsh, SatRefProperties& r, int& status) final {
    fill(evaluate(engine().at_p_with_superheat(p, dTsh)), r, status);
  }
  // There is no px_ bundle for (p, s), since p is known and x_ps gives the quality.
  void computeGenValues_ps(double p, double s, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(model().at_ps(p, s)), r, status);
  }
  void computeSatValues_ps(double p, double s, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_ps(p, s)), r, status);
  }
  // The name reads as Ts and h, not as T and a superheat, for which the files write dTsh.
  void computeGenValues_Tsh(double Ts, double h, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(engine().state_Tsh(Ts, h)), r, status);
  }
  void computeSatValues_Tsh(double Ts, double h, SatRefProperties& r, int& status) final {
    fill(evaluate(engine().state_Tsh(Ts, h)), r, status);
  }
  // Returns p as well as x, because only the saturation temperature was given and the pressure
  // that belongs to it is the engine's to find.
  void px_Tsh(double Ts, double h, pxProperties& r, int& status) final {
    fill_px(model(), engine().state_Tsh(Ts, h), r, status);
  }
  // Likewise Ts and v: a saturation temperature and a specific volume.
  void computeGenValues_Tsv(double Ts, double v, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(engine().state_Tsv(Ts, v)), r, status);
  }
  void computeSatValues_Tsv(double Ts, double v, SatRefProperties& r, int& status) final {
    fill(evaluate(engine().state_Tsv(Ts, v)), r, status);
  }
  void px_Tsv(double Ts, double v, pxProperties& r, int& status) final {
    fill_px(model(), engine().state_Tsv(Ts, v), r, status);
  }
  // Both inputs relate to saturation, so the pressure and the superheated state at it are left to
  // the engine.
  void computeGenValues_TsdTsh(double Ts, double dTsh, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(engine().state_TsdTsh(Ts, dTsh)), r, status);
  }
  void computeSatValues_TsdTsh(double Ts, double dTsh, SatRefProperties& r, int& status) final {
    fill(evaluate(engine().state_TsdTsh(Ts, dTsh)), r, status);
  }
  // The name splits into Ts and s: a saturation temperature with an entropy. computeGenValues_Ts,
  // one letter shorter, takes the state's own temperature.
  void computeGenValues_Tss(double Ts, double s, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(engine().state_Tss(Ts, s)), r, status);
  }
  void computeSatValues_Tss(double Ts, double s, SatRefProperties& r, int& status) final {
    fill(evaluate(engine().state_Tss(Ts, s)), r, status);
  }
  void px_Tss(double Ts, double s, pxProperties& r, int& status) final {
    fill_px(model(), engine().state_Tss(Ts, s), r, status);
  }
  // Completes the superheat pairs; h, s and v are the quantities for which at_q_dTsh can use a
  // model flash.
  void computeGenValues_vdTsh(double v, double dTsh, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(at_q_dTsh(Quantity::v, v, dTsh)), r, status);
  }
  void computeSatValues_vdTsh(double v, double dTsh, SatRefProperties& r, int& status) final {
    fill(evaluate(at_q_dTsh(Quantity::v, v, dTsh)), r, status);
  }
  void px_vdTsh(double v, double dTsh, pxProperties& r, int& status) final {
    fill_px(model(), at_q_dTsh(Quantity::v, v, dTsh), r, status);
  }
  // The arguments keep the order of the name, v before s, and at_vs expects them in that order.
  void computeGenValues_vs(double v, double s, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(model().at_vs(v, s)), r, status);
  }
  void computeSatValues_vs(double v, double s, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_vs(v, s)), r, status);
  }
  void px_vs(double v, double s, pxProperties& r, int& status) final {
    fill_px(model(), model().at_vs(v, s), r, status);
  }
  // Here h comes before v, as in at_hv.
  void computeGenValues_hv(double h, double v, GenRefPropertiesAll& r, int& status) final {
    fill(evaluate(model().at_hv(h, v)), r, status);
  }
  void computeSatValues_hv(double h, double v, SatRefProperties& r, int& status) final {
    fill(evaluate(model().at_hv(h, v)), r, status);
  }
  void px_hv(double h, double v, pxProperties& r, int& status) final {
    fill_px(model(), model().at_hv(h, v), r, status);
  }

  // ---------------------------------------------------------------- four inputs: differentials

  // d<q>_<ab>(a, b, da, db): the change of q for a change (da, db) of the inputs.
  double dT_px(double p, double x, double dp, double dx) final {
    // A linear estimate, the partial derivatives times the steps, and not the difference between
    // two states. It is exact only in the limit of small dp and dx.
    return differential_px(p, x, dp, dx, Quantity::T);
  }
  double dTs_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::Ts);
  }
  double dh_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::h);
  }
  double ds_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::s);
  }
  double drho_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::rho);
  }
  double dv_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::v);
  }
  // The differentials of saturated-phase quantities take dx as well, because the sum is formed the
  // same way for every quantity.
  double dhsl_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::hsl);
  }
  double dhsv_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::hsv);
  }
  double drhosl_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::rhosl);
  }
  double drhosv_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::rhosv);
  }
  double dmu_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::mu);
  }
  // The change of the quantity vp for steps in p and x. The v and p in the name are not an input
  // pair; the inputs are those after the underscore.
  double dvp_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::vp);
  }
  double dvx_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::vx);
  }
  // Likewise the differential of the quantity hx at (p, x), unrelated to the bundles at the pair
  // (h, x).
  double dhx_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::hx);
  }
  double dhp_px(double p, double x, double dp, double dx) final {
    return differential_px(p, x, dp, dx, Quantity::hp);
  }
  // From here the inputs are p and h, so the derivatives used are those at constant h and at
  // constant p. Passing a step in x as dh would multiply it by the wrong derivative.
  double dx_ph(double p, double h, double dp, double dh) final {
    return differential_ph(p, h, dp, dh, Quantity::x);
  }
  double dc_ph(double p, double h, double dp, double dh) final {
    return differential_ph(p, h, dp, dh, Quantity::c);
  }
  double dmu_ph(double p, double h, double dp, double dh) final {
    return differential_ph(p, h, dp, dh, Quantity::mu);
  }
  double dCpCv_ph(double p, double h, double dp, double dh) final {
    return differential_ph(p, h, dp, dh, Quantity::CpCv);
  }
  double drho_ph(double p, double h, double dp, double dh) final {
    return differential_ph(p, h, dp, dh, Quantity::rho);
  }
  double dlambda_ph(double p, double h, double dp, double dh) final {
    return differential_ph(p, h, dp, dh, Quantity::lambda);
  }
  double dCp_ph(double p, double h, double dp, double dh) final {
    return differential_ph(p, h, dp, dh, Quantity::Cp);
  }

  // dh = v dp + T ds, at fixed composition in one phase or two.
  double dh_ps(double p, double s, double dp, double ds) final {
    // This identity needs only values: v is the slope of h along p at constant s, and T its slope
    // along s at constant p. With v = 0.001, dp = 100000, T = 300 and ds = 2, the result is 100 +
    // 600 = 700 J/kg.
    auto e = evaluate(model().at_ps(p, s));
    // Existence is tested explicitly here. The helpers differential_px and differential_ph make no
    // such test and pass on what the evaluation's derivatives give.
    return e.exists() ? e.value(Quantity::v) * dp + e.value(Quantity::T) * ds : kNaN;
  }

 protected:
  // The contract is checked in the constructor body because Engine is still incomplete while this
  // base class is being instantiated. The body is instantiated only when the engine's own
  // constructor needs it, and by then the engine's members can be looked up. Being protected, the
  // constructor can serve only as part of a derived object.
  StateExports() {
    using namespace state_engine_contract;
    // engine() casts this object to Engine without a run-time check, so the cast has a meaning
    // only if Engine derives from this very instantiation.
    static_assert(std::is_base_of_v<StateExports, Engine>,
                  "StateExports<Engine, State> is the base of Engine");
    // Comes before the check of the flashes, which takes ModelOf<Engine> as an argument and so
    // presupposes a usable model().
    static_assert(kMeets<ModelOf, Engine>, "the engine's model() gives its model");
    // One assertion covers all the flashes, so a failure does not say which one is missing or
    // returns another type. A result merely convertible to State does not pass.
    static_assert(kMeets<Flashes, ModelOf<Engine>, State>,
                  "the engine's model has the flashes at_px, at_ph, at_pT, at_ps, at_pv, at_Th, "
                  "at_Ts, at_Tv, at_Tx, at_hs, at_hv and at_vs, each giving a State, and "
                  "quality(state)");
    // Checks only that evaluate(state) can be called; what it returns is examined by the next
    // assertion.
    static_assert(kMeets<EvaluationOf, Engine, State>, "the engine's evaluate(state) evaluates");
    static_assert(kMeets<Answers, EvaluationOf<Engine, State>>,
                  "an evaluation answers exists(), value(q), d_dx(q), d_dp(q), d_dp_at_h(q) "
                  "and d_dh_at_p(q)");
    // The probe passes search_pressure a plain function, while at_qx and at_q_dTsh pass lambdas.
    // An engine's search_pressure therefore has to accept any callable from a pressure to a State,
    // not just a function pointer.
    static_assert(kMeets<SaturationStates, Engine, State>,
                  "the engine's search_pressure(flash, q, target), at_p_with_superheat(p, dTsh) "
                  "and state_TTs, state_TdTsh, state_Tsx, state_Tsh, state_Tsv, state_TsdTsh "
                  "and state_Tss each give a State");
  }
  // Protected, so outside code cannot delete an engine through a pointer to this base.
  ~StateExports() = default;

  // The state's quantity q at (p, x) or (p, h), or its derivatives there.
  double at_px(double p, double x, Quantity q) const {
    // The common path of the single-value exports at (p, x). Nothing is checked here, so the
    // answer for a state that does not exist is the one the evaluation's value(q) gives.
    return evaluate(model().at_px(p, x)).value(q);
  }
  // The same path from (p, h); only the flash differs.
  double at_ph(double p, double h, Quantity q) const {
    return evaluate(model().at_ph(p, h)).value(q);
  }
  // Takes a derivative from the evaluation of this one state; no second state at a shifted x is
  // computed here.
  double d_dx(double p, double x, Quantity q) const {
    return evaluate(model().at_px(p, x)).d_dx(q);
  }
  double d_dp(double p, double x, Quantity q) const {
    return evaluate(model().at_px(p, x)).d_dp(q);
  }
  double differential_px(double p, double x, double dp, double dx, Quantity q) const {
    // One flash and one evaluation serve both derivatives. The evaluation is held in a non-const
    // variable because the contract allows its members to be non-const.
    auto e = evaluate(model().at_px(p, x));
    return e.d_dp(q) * dp + e.d_dx(q) * dx;
  }
  double differential_ph(double p, double h, double dp, double dh, Quantity q) const {
    auto e = evaluate(model().at_ph(p, h));
    // The first step goes with the derivative at constant h, the second with the one at constant
    // p. Both partials must refer to the same pair of variables, or their sum is not the
    // differential.
    return e.d_dp_at_h(q) * dp + e.d_dh_at_p(q) * dh;
  }

  // The state at a quality (or superheat) and one more quantity: solved by the
  // model where it can, otherwise by a search in p.
  State at_qx(Quantity q, double value, double x) const {
    // Generic, so that a model without those flashes never names them.
    auto solved_by = [&](const auto& model, State& found) {
      // The decay removes the const& that decltype reports for the parameter, so the trait is
      // asked about the plain model type.
      if constexpr (kSolvesQualityPairs<std::decay_t<decltype(model)>>) {
        // Only h, s and v have a model flash at a given quality. Another quantity, such as the
        // dTsh of p_dTshx, leaves the switch and is searched.
        switch (q) {
          case Quantity::h: found = model.at_hx(value, x); return true;
          case Quantity::s: found = model.at_sx(value, x); return true;
          case Quantity::v: found = model.at_vx(value, x); return true;
          default: break;
        }
      }
      // Reached by a model without these flashes and by a quantity with no case above. False tells
      // the caller to search and that found has not been set.
      return false;
    };
    // State must be default-constructible for this. The empty state is returned only after
    // solved_by has assigned it.
    State found;
    if (solved_by(model(), found)) return found;
    // Keeps x fixed and lets the search vary p until q equals value: for h = 250000 and x = 0.3 it
    // tries states at_px(p, 0.3) until their enthalpy is 250000 J/kg. The lambda captures x by
    // reference, so search_pressure may use it only during the call and must not store it.
    return engine().search_pressure([&](double p) { return model().at_px(p, x); }, q, value);
  }
  // Has the same shape as at_qx: the model's answer if there is one, else the search. Both end in
  // a State, so callers need not know which route was taken.
  State at_q_dTsh(Quantity q, double value, double dTsh) const {
    auto solved_by = [&](const auto& model, State& found) {
      // A trait separate from that of the quality pairs, so a model that has at_hx but not
      // at_h_dTsh compiles and takes the search here.
      if constexpr (kSolvesSuperheatPairs<std::decay_t<decltype(model)>>) {
        switch (q) {
          case Quantity::h: found = model.at_h_dTsh(value, dTsh); return true;
          case Quantity::s: found = model.at_s_dTsh(value, dTsh); return true;
          case Quantity::v: found = model.at_v_dTsh(value, dTsh); return true;
          default: break;
        }
      }
      // As in at_qx, false means that found is still unset and the search must run.
      return false;
    };
    State found;
    if (solved_by(model(), found)) return found;
    // The trial states come from the engine, since at a given p the state with this superheat
    // depends on how the engine finds saturation. The superheat stays fixed while p varies.
    return engine().search_pressure([&](double p) { return engine().at_p_with_superheat(p, dTsh); },
                                    q, value);
  }

 private:
  // The engine, and its model and evaluation, which the exports above read.
  const Engine& engine() const { return static_cast<const Engine&>(*this); }
  // decltype(auto) keeps the return type of the engine's model(). If that is a reference, plain
  // auto would copy the model on every call.
  decltype(auto) model() const { return engine().model(); }
  // Callers often pass a temporary State, and dh_ps and the differential helpers keep the
  // evaluation after that temporary is gone. The engine's evaluation must therefore hold its own
  // copy of what it needs, not a reference to the State.
  auto evaluate(const State& state) const { return engine().evaluate(state); }
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_EXPORTS_STATE_EXPORTS_H
