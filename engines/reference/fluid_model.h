// One pure fluid's thermodynamics: its equation of state, its saturation curve
// and the flashes that find a state from any pair of inputs.
//
// States are found by Newton's method in (T, ρ) with the analytic Jacobian,
// started from the saturation curve, and in the two-phase region by the lever
// rule on the saturated phases. Every search is bracketed and capped; a state
// that does not exist, or inputs outside the equation's range, give a State
// whose `exists` is false. Nothing here throws or keeps mutable state.
#ifndef REFDLL_ENGINES_REFERENCE_FLUID_MODEL_H
#define REFDLL_ENGINES_REFERENCE_FLUID_MODEL_H

#include <cmath>
#include <limits>
#include <vector>

#include "engines/core/helmholtz.h"
#include "engines/core/phase_values.h"
#include "engines/core/saturation.h"
#include "engines/reference/saturated_phases.h"
#include "fluids/fluid_table.h"

namespace refeng {

using Phase = PhaseValues<double>;

// Both phases at one saturation temperature. Their T, ρ, p, h, s, u, cp and w
// are there; cv and the pressure derivatives may be NaN (the saturated phases'
// series do not hold them): FluidModel::phase(T, ρ) gives every value.
struct Saturation {
  double T = 0.0, p = 0.0;
  Phase liquid, vapour;
};

// The derivatives of h and s with respect to T and ρ, from a phase's values.
inline double dh_dT(const Phase& f) { return f.cv + f.dp_dT / f.rho; }
inline double dh_drho(const Phase& f) {
  return (f.rho * f.dp_drho - f.T * f.dp_dT) / (f.rho * f.rho);
}
inline double ds_dT(const Phase& f) { return f.cv / f.T; }
inline double ds_drho(const Phase& f) { return -f.dp_dT / (f.rho * f.rho); }

// Which side of the saturation curve a single-phase search keeps to.
enum class Side { any, liquid, vapour };

// A state found by a flash. Where none exists, `exists` is false and the
// numbers are NaN.
struct State {
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  bool exists = false;
  bool two_phase = false;
  double T = kNone, p = kNone, rho = kNone, h = kNone, s = kNone;
  double quality = 0.0;  // vapour mass fraction; two-phase states only
  // Set only for the states they describe (left unset, not zeroed, since
  // every flash makes many States): phase for existing single-phase states,
  // saturation for two-phase states.
  Phase phase;
  Saturation saturation;
};

class FluidModel {
 public:
  explicit FluidModel(const FluidTable& fluid);

  const FluidTable& fluid() const { return fluid_; }
  const HelmholtzEnergy& eos() const { return eos_; }
  const SaturationCurve& saturation_curve() const { return saturation_; }

  double gas_constant() const { return gas_constant_; }  // J/(kg K)
  double T_min() const { return T_min_; }
  double T_max() const { return T_max_; }
  double p_max() const { return p_max_; }
  double T_critical() const { return saturation_.critical().T; }
  double p_critical() const { return saturation_.critical().p; }
  double rho_critical() const { return saturation_.critical().rho; }
  double p_triple() const { return p_triple_; }

  // One phase at (T, ρ); the derivative form carries the derivatives of T and ρ.
  Phase phase(double T, double rho) const;
  template <int N>
  PhaseValues<Dual<N>> phase(const Dual<N>& T, const Dual<N>& rho) const;

  // The saturation at T or p: false at and above the critical point, where
  // the two phases are one, and outside the curve.
  bool saturation_point_at_T(double T, SaturationPoint& out) const;
  bool saturation_point_at_p(double p, SaturationPoint& out) const;
  bool saturation_at_T(double T, Saturation& out) const;
  bool saturation_at_p(double p, Saturation& out) const;
  // The saturation at the pressure of a state found: one at the triple point
  // may lie a rounding below the curve's lowest pressure.
  bool saturation_at_state_pressure(double p, Saturation& out) const;

  // The density at (p, T) on the given side; NaN where there is none.
  double density(double p, double T, Side side) const;

  // Flashes: the state at each pair of inputs.
  State at_pT(double p, double T, Side side = Side::any) const;
  State at_ph(double p, double h) const;
  State at_ps(double p, double s) const;
  State at_pv(double p, double v) const;
  State at_Th(double T, double h) const;
  State at_Ts(double T, double s) const;
  State at_Tv(double T, double v) const;
  State at_hs(double h, double s) const;
  State at_hv(double h, double v) const;
  State at_vs(double v, double s) const;
  // x is the thermodynamic quality (h − h′)/(h″ − h′) at p: below 0 in the
  // subcooled liquid, above 1 in the superheated vapour.
  State at_px(double p, double x) const;
  State at_Tx(double T, double x) const;
  // The state at quality x with the given h (any x), or s or v (two-phase
  // x; beyond the dome by a search along the state's path in pressure). Where
  // two states share the inputs, the one at the lower pressure.
  State at_hx(double h, double x) const;
  State at_sx(double s, double x) const;
  State at_vx(double v, double x) const;
  // The state at p with the superheat dTsh = T − Ts(p); dTsh ≥ 0 is the
  // vapour side (0 the saturated vapour), dTsh < 0 a subcooled liquid.
  State at_p_superheat(double p, double dTsh) const;
  // The state at superheat dTsh with the given h, s or v, where two share
  // them the one at the lower pressure.
  State at_h_dTsh(double h, double dTsh) const;
  State at_s_dTsh(double s, double dTsh) const;
  State at_v_dTsh(double v, double dTsh) const;

  // The temperature at which the saturated phase of density rho lies on the
  // saturation curve (T_min where no saturated phase has that density).
  double dome_temperature(double rho) const;

  // The thermodynamic quality of a state at its pressure; NaN at or above pc.
  double quality(const State& state) const;

  bool in_range_T(double T) const { return T >= T_min_ && T <= T_max_; }
  bool in_range_p(double p) const { return p > 0.0 && p <= p_max_; }
  // Whether some state of the equation's range (T in [T_min, T_max], p from
  // the searches' lowest, 1e-4 of the triple point's, to p_max) may have the
  // h, s or v: bounds with a margin, so that inputs beyond them are refused
  // before any search.
  bool in_range_h(double h) const {
    return std::isfinite(h) && h >= h_bounds_[0] && h <= h_bounds_[1];
  }
  bool in_range_s(double s) const {
    return std::isfinite(s) && s >= s_bounds_[0] && s <= s_bounds_[1];
  }
  bool in_range_v(double v) const {
    return std::isfinite(v) && v > 0.0 && v >= v_bounds_[0] && v <= v_bounds_[1];
  }
  // The lowest pressure of the searches in pressure: vapours lie below the
  // triple point's too.
  double p_lowest() const { return 1e-4 * p_triple_; }

 private:
  enum class Target { enthalpy, entropy };
  State at_p_and(double p, double value, Target target) const;
  // The single-phase state at p with h (or s) = value on the given side of
  // the saturation temperature, with the saturated phase's density there
  // (NaN where p has no saturation), from a first guess of T.
  State single_phase_at_p(double p, double value, Target target, Side side, double T_saturation,
                          double rho_saturated, double T_start) const;
  State two_phase(const Saturation& sat, double quality) const;
  void fill_saturation(const SaturationPoint& point, Saturation& out) const;
  // A single-phase state; p, where given, is the pressure it was found at.
  State single(const Phase& phase, double p = kNoPressure) const;
  static constexpr double kNoPressure = std::numeric_limits<double>::quiet_NaN();
  template <class Residual>
  State at_isotherm(double T, double value, Residual residual) const;

  // q′ + x (q″ − q′) along the saturation curve, for q = h, s, v (the
  // quantities of quality_search.cpp).
  enum class Lever { enthalpy, entropy, volume };
  static constexpr int kLevers = 3;
  // q′ and q″ at the saturation at s = √(1 − T/Tc), with their slopes along
  // the curve, d/ds, which stay finite up to the critical point.
  struct LeverTerms {
    double liquid, vapour, liquid_s, vapour_s;
  };
  bool lever_terms(double s, Lever q, Saturation& sat, LeverTerms& out) const;
  State at_lever(Lever q, double value, double x) const;
  State at_superheat_and(Lever q, double value, double dTsh) const;
  void find_lever_turns();
  void find_bounds();

  const FluidTable& fluid_;
  HelmholtzEnergy eos_;
  SaturationCurve saturation_;
  double gas_constant_;
  double molar_density_to_delta_;  // δ per kg/m³
  double T_min_, T_max_, p_max_, p_triple_, rho_cap_;
  // Infinite until found, so that nothing is refused by them before then.
  double h_bounds_[2] = {-kInfinity, kInfinity}, s_bounds_[2] = {-kInfinity, kInfinity},
         v_bounds_[2] = {0.0, kInfinity};
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  SaturatedPhases saturated_;
  // For each lever quantity, the values of s (falling, so pressure rising)
  // that split the curve into pieces on which the direction of (q′_s, q″_s)
  // turns one way and by less than π: on each, q′ + x (q″ − q′) has at most one
  // extremum.
  std::vector<double> lever_turns_[kLevers];
};

template <int N>
PhaseValues<Dual<N>> FluidModel::phase(const Dual<N>& T, const Dual<N>& rho) const {
  ReducedState<Dual<N>> reduced{eos_.table().T_reducing / T, rho * molar_density_to_delta_};
  const HelmholtzDerivatives ideal = eos_.ideal(reduced.tau.v, reduced.delta.v, 3);
  const HelmholtzDerivatives residual = eos_.residual(reduced.tau.v, reduced.delta.v, 3);
  return phase_values(T, rho, reduced, with_derivatives(ideal, residual, reduced), gas_constant_);
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_REFERENCE_FLUID_MODEL_H
