// The exports that a property engine answers from the state its inputs give,
// the same way for every engine (pure fluid or blend): a quantity of the state,
// its derivatives and differentials, its records. state_exports.inc defines
// them for the engine class that REFDLL_STATE_ENGINE names; the engine puts
// REFDLL_STATE_EXPORT_HELPERS(State) among its private members and provides
//
//   evaluate(state)          an evaluation of a state: exists(), value(q), d_dx(q),
//                            d_dp(q), d_dp_at_h(q), d_dh_at_p(q)
//   model_                   its flashes at_px, at_ph, at_pT, at_ps, at_pv, at_Th, at_Ts,
//                            at_Tv, at_Tx, at_hs, at_hv, at_vs, and quality(state)
//   search_pressure(flash, q, target)
//                            the state flash(p) at the pressure where its q is target
//                            (and, optionally, model_.at_hx, at_sx, at_vx and
//                            at_h_dTsh, at_s_dTsh, at_v_dTsh: the states of those
//                            pairs, solved by the model)
//   at_p_with_superheat(p, dTsh)
//   state_TTs(T, Ts), state_TdTsh(T, dTsh), state_Tsx(Ts, x), state_Tsh(Ts, h),
//   state_Tsv(Ts, v), state_TsdTsh(Ts, dTsh), state_Tss(Ts, s)
//                            the states of the pairs given by a saturation temperature
//
// and defines the rest itself: T_px, Ts_px, dTglide_p, p_Tx, p_Tsx, dh_pT,
// dp_Tx, the constants and queries, and computeConcentration_px.
#ifndef REFDLL_ENGINES_EXPORTS_STATE_EXPORTS_H
#define REFDLL_ENGINES_EXPORTS_STATE_EXPORTS_H

#include <type_traits>
#include <utility>

#include "engines/exports/quantity.h"
#include "engines/exports/records.h"

namespace refeng {

// Whether an engine's model solves the pairs of a quality and h, s or v
// itself (at_hx, at_sx, at_vx); otherwise they are searched along (p, x).
template <class Model, class = void>
inline constexpr bool kSolvesQualityPairs = false;
template <class Model>
inline constexpr bool kSolvesQualityPairs<
    Model, std::void_t<decltype(std::declval<const Model&>().at_hx(0.0, 0.0))>> = true;

// Likewise the pairs of a superheat and h, s or v (at_h_dTsh, at_s_dTsh,
// at_v_dTsh); otherwise searched along (p, dTsh).
template <class Model, class = void>
inline constexpr bool kSolvesSuperheatPairs = false;
template <class Model>
inline constexpr bool kSolvesSuperheatPairs<
    Model, std::void_t<decltype(std::declval<const Model&>().at_h_dTsh(0.0, 0.0))>> = true;

}  // namespace refeng

#define REFDLL_STATE_EXPORT_HELPERS(State)                                            \
  using ExportState = State;                                                          \
  double at_px(double p, double x, Quantity q) const;                                 \
  double at_ph(double p, double h, Quantity q) const;                                 \
  double d_dx(double p, double x, Quantity q) const;                                  \
  double d_dp(double p, double x, Quantity q) const;                                  \
  double differential_px(double p, double x, double dp, double dx, Quantity q) const; \
  double differential_ph(double p, double h, double dp, double dh, Quantity q) const; \
  /* States at a quality (or superheat) and one more quantity, by a search in p. */   \
  State at_qx(Quantity q, double value, double x) const;                              \
  State at_q_dTsh(Quantity q, double value, double dTsh) const;                       \
  /* Defined by the engine: */                                                        \
  template <class Flash>                                                              \
  State search_pressure(Flash&& flash, Quantity q, double target) const;              \
  State at_p_with_superheat(double p, double dTsh) const;                             \
  State state_TTs(double T, double Ts) const;                                         \
  State state_TdTsh(double T, double dTsh) const;                                     \
  State state_Tsx(double Ts, double x) const;                                         \
  State state_Tsh(double Ts, double h) const;                                         \
  State state_Tsv(double Ts, double v) const;                                         \
  State state_TsdTsh(double Ts, double dTsh) const;                                   \
  State state_Tss(double Ts, double s) const;

#endif  // REFDLL_ENGINES_EXPORTS_STATE_EXPORTS_H
