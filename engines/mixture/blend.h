// A refrigerant blend of fixed composition: its mixture model, phase envelope
// and saturation curves, built once, and the flashes that find its state from
// any pair of inputs.
//
// Where the inputs admit two phases (between the bubble and the dew curve),
// the state is the phase equilibrium of the overall composition; elsewhere it
// is one phase of the overall composition: outside the curves by more than
// their accuracy, above the cricondentherm or the cricondenbar, the curves
// decide that; elsewhere a tangent-plane stability test has found no split. x is the vapour mass
// fraction of a two-phase state, and beyond the dome the quality (h − h′)/(h″ − h′) at the state's
// pressure, with h′ the bubble-point liquid's and h″ the dew-point vapour's enthalpy there. Every
// search is bracketed and capped; a state that does not exist, or does not converge, has `exists`
// false and NaN numbers.
//
// The gas constant of the blend is R = Σ zᵢRᵢ at the overall composition,
// held for every phase composition (so that the model stays a Helmholtz
// energy of one R, and a blend of one component is that fluid exactly).
#ifndef REFDLL_ENGINES_MIXTURE_BLEND_H
#define REFDLL_ENGINES_MIXTURE_BLEND_H

#include <limits>
#include <memory>
#include <optional>

#include "engines/core/phase_values.h"
#include "engines/mixture/saturation_curves.h"
#include "fluids/mixture_table.h"

namespace refeng {

// The most flashes one search in pressure makes: it bounds the cost of a
// call; a search that needs more reports no state.
inline constexpr int kSearchBudget = 96;

struct BlendState {
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  bool exists = false;
  bool two_phase = false;
  double T = kNone, p = kNone;  // K, Pa
  double rho = kNone;           // single phase: molar density [mol/m³]
  PhaseValues<double> phase{};  // single phase: its properties, found with it
  TwoPhaseUnknowns X{};         // two phases: the equilibrium
  double quality = kNone;       // two phases: vapour mass fraction
};

class Blend {
 public:
  // components/mole_fractions: count of them (a blend table's, or any other
  // composition of fluid tables that the pair table covers); its range starts
  // at the components' lowest temperature or at T_lowest, if higher.
  Blend(const FluidTable* const* components, const double* mole_fractions, int count,
        double T_lowest = 0.0);
  explicit Blend(const BlendTable& table);
  Blend(const Blend&) = delete;
  Blend& operator=(const Blend&) = delete;

  bool valid() const { return valid_; }
  int size() const { return model_->size(); }
  const Composition<double>& composition() const { return equilibrium_->overall(); }
  double molar_mass() const { return equilibrium_->molar_mass(); }  // kg/mol
  double gas_constant() const { return model_->gas_constant(); }    // J/(mol K)
  const MixtureModel& model() const { return *model_; }
  const PhaseEquilibrium& equilibrium() const { return *equilibrium_; }
  const SaturationCurves& curves() const { return *curves_; }
  const MixtureCriticalPoint& critical() const { return curves_->critical(); }
  // The range of the blend: where every component's equation is valid.
  double T_min() const { return T_min_; }
  double T_max() const { return T_max_; }
  double p_max() const { return p_max_; }

  // Mass-based properties of a phase at T, molar density rho, mole fractions
  // x; on numbers that carry derivatives, with order 3 for those of cp and w.
  PhaseValues<double> phase(double T, double rho, const double* x) const {
    return phase(T, rho, x, 2);
  }
  template <class Num>
  PhaseValues<Num> phase(const Num& T, const Num& rho, const Num* x, int order) const {
    const MixturePhase<Num> m = model_->phase(T, rho, x, order);
    return phase_values(T, rho * m.M, m.reduced, m.alpha, gas_constant() / m.M);
  }
  // The two phases of an equilibrium.
  PhaseValues<double> liquid(const TwoPhaseUnknowns& X) const;
  PhaseValues<double> vapour(const TwoPhaseUnknowns& X) const;
  double vapour_mass_fraction(const TwoPhaseUnknowns& X) const;

  // The bubble (x = 0) or dew point (x = 1) at p or T; false where none.
  // Exact: the expansions' point refined by Newton's method (unless `exact`
  // is false, when the expansions' point itself, to about 1e-10, will do).
  bool saturation_at_p(Curve curve, double p, TwoPhaseUnknowns& X, bool exact = true) const;
  bool saturation_at_T(Curve curve, double T, TwoPhaseUnknowns& X, bool exact = true) const;

  // Whether the curves alone make the phase of molar density rho at (T, p)
  // the stable one phase, without a stability test: outside the bubble and
  // dew curves by more than their expansions' accuracy and the first root on
  // its own side's branch (lighter than the dew-point vapour; denser than the
  // bubble-point liquid and below the Newton step from it, unless
  // `branch_root` says that rho is the root the liquid branch's search
  // found), or hotter than the cricondentherm, or hotter than the critical
  // point and above the cricondenbar. False where they cannot tell (about the
  // critical point, beyond the expansions, a liquid of a blend whose liquid
  // splits into two liquids).
  bool one_phase_by_curves(double T, double p, double rho, bool branch_root = false) const;

  // Flashes. x: vapour mass fraction in the two-phase region, quality beyond.
  BlendState at_pT(double p, double T) const;
  BlendState at_ph(double p, double h) const;
  BlendState at_ps(double p, double s) const;
  BlendState at_pv(double p, double v) const;
  BlendState at_px(double p, double x) const;
  BlendState at_Th(double T, double h) const;
  BlendState at_Ts(double T, double s) const;
  BlendState at_Tv(double T, double v) const;
  BlendState at_Tx(double T, double x) const;
  BlendState at_hs(double h, double s) const;
  BlendState at_hv(double h, double v) const;
  BlendState at_vs(double v, double s) const;

  // The quality of a state at its pressure: its vapour mass fraction in two
  // phases, (h − h′)/(h″ − h′) beyond; NaN where p has no bubble and dew point.
  double quality(const BlendState& state) const;
  // Mass-based properties of a single-phase state (those found with it).
  const PhaseValues<double>& phase_of(const BlendState& state) const { return state.phase; }
  // The state's h, s or v, of the whole in two phases.
  double value_of(const BlendState& state, Constraint::Kind kind) const;
  // Whether the state holds the constraint (T, p, quality, h, s or v) to
  // the solvers' accuracy.
  bool reproduces(const BlendState& state, const Constraint& constraint) const;

 private:
  enum class Side { liquid, vapour };
  // The state at p (or T) and one more quantity (h, s or v, as a
  // constraint), from the saturated phases on either side of the dome.
  BlendState at_curve_and(bool by_temperature, double value, const Constraint& second) const;
  BlendState curve_and(bool by_temperature, double value, const Constraint& second) const;
  BlendState two_phase(TwoPhaseUnknowns X, const Constraint& first, const Constraint& second) const;
  // The two-phase state X at p and x (from a curve or a solve).
  BlendState on_curve(const TwoPhaseUnknowns& X, double p, double x) const;
  // From the two-phase state X where the quantity `kind` (quality, h, s or
  // v) is `from`, the one where it is `to` with the same `fixed` (T or p), in
  // steps each predicted from the sensitivities of the last.
  BlendState along(TwoPhaseUnknowns X, const Constraint& fixed, Constraint::Kind kind, double from,
                   double to) const;
  // The two-phase state at p (or T) and the second constraint, followed
  // from the bubble or the dew point there.
  BlendState from_a_curve(bool by_temperature, double value, const Constraint& second,
                          bool bubble_first) const;
  // One phase of the overall composition from (T, ρ) near it, by Newton's
  // method in (ln T, ln ρ) on two constraints, where it is one phase (single;
  // with `decided_only`, only where the curves decide it).
  BlendState single_phase(double T, double rho, const Constraint& first, const Constraint& second,
                          bool decided_only = false) const;
  bool within_range(double T) const;
  // Whether (T, p) lies between the bubble and the dew curve where the
  // expansions reach p.
  bool within_dome(double T, double p) const;
  // The factor by which x's accuracy exceeds 1e-9 at pressure p: 1e5 J/kg
  // over h″ − h′ where that exceeds 1.
  double quality_scale(double p) const;
  // Whether the split X's vapour fraction is determined by the equations
  // (with the two constraints) to the library's accuracy.
  bool well_determined(const TwoPhaseUnknowns& X, const Constraint& first,
                       const Constraint& second) const;
  // Whether (T, p), p below the critical pressure, lies strictly between the
  // bubble and the dew temperature at p.
  bool inside_dome(double T, double p) const;
  // The one-phase state at (T, ρ), where it is one phase: where the curves
  // decide it (one_phase_by_curves; `branch_root` as there), else, unless
  // `decided_only`, by the stability test.
  BlendState single(double T, double rho, bool branch_root = false,
                    bool decided_only = false) const;
  // Upper bounds of the cricondentherm and cricondenbar from the traced
  // envelope, and whether the blend's liquid splits into two liquids.
  void bound_the_envelope();
  // The temperature in [a, b] at which the one-phase state at p (on the
  // liquid side 1, the vapour side 0, either −1) has the target h, s or v.
  double along_isobar(double p, const Constraint& target, int side, double a, double b) const;
  // The one-phase state at T of quality x at a pressure in (lo, hi).
  BlendState at_T_with_quality(double T, double x, double lo, double hi) const;
  // Whether a two-phase state has less Gibbs energy than the overall
  // composition as one phase at its T and p.
  bool gibbs_below_single_phase(const BlendState& split) const;
  // A two-phase state found at (p, T) where (p, T) determine its vapour
  // fraction to the library's accuracy; else no state.
  BlendState determined_by_pT(const BlendState& state) const;
  // A two-phase state whose vapour fraction its inputs fix to `uncertainty`:
  // within that of a curve, the curve's point at its T (or p); where v or h
  // moves with it by more than the library's accuracy, no state.
  BlendState settled(const BlendState& state, bool by_temperature, double uncertainty) const;
  // The curve's point that a split within `uncertainty` of a curve in β
  // cannot be told from, at the split's T (or p), or none where the curve has
  // no point there; nullopt where the split lies farther from both curves.
  std::optional<BlendState> curve_point_within(const BlendState& state, bool by_temperature,
                                               double uncertainty) const;
  // A state found at p, with p as its pressure where it holds p.
  BlendState at_pressure(double p, BlendState state) const;
  // The two phases at (T, p) into which the phase of density rho splits.
  BlendState split(double T, double p, double rho) const;
  // The density at (T, p) of the overall composition on one side, or the one
  // of lower Gibbs energy where both exist.
  double density(double T, double p) const;
  double density(double T, double p, Side side) const;
  // The same on one side, started from a density near it: on the liquid side
  // one below the root (a liquid of the overall composition at T at a lower
  // pressure, or hotter at p); on the vapour side the saturated vapour at T,
  // of density rho_dew at p_dew.
  double liquid_density_from_below(double T, double p, double rho_below) const;
  // Above the liquid root at (T, p) from such a density below it: one Newton step.
  double liquid_start(double T, double p, double rho_below) const;
  double vapour_density_from(double T, double p, double rho_dew, double p_dew) const;

  template <class Flash>
  BlendState search_pressure(Flash&& flash, const Constraint& target) const;

  std::unique_ptr<MixtureModel> model_;
  std::unique_ptr<PhaseEquilibrium> equilibrium_;
  std::unique_ptr<PhaseEnvelope> envelope_;
  std::unique_ptr<SaturationCurves> curves_;
  double T_min_ = 0.0, T_max_ = 0.0, p_max_ = 0.0;
  double T_cricondentherm_ = std::numeric_limits<double>::infinity();  // upper bounds
  double p_cricondenbar_ = std::numeric_limits<double>::infinity();
  bool liquid_splits_ = true;
  bool valid_ = false;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_BLEND_H
