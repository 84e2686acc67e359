// Vapour–liquid equilibrium of a pure fluid from its equation of state: the
// EOS's own critical point, the phase equilibrium solved to full precision, and
// piecewise Chebyshev expansions of p_sat, ρ′ and ρ″ fitted to it, which answer
// at a fraction of the cost of one Helmholtz evaluation.
#ifndef REFDLL_ENGINES_CORE_SATURATION_H
#define REFDLL_ENGINES_CORE_SATURATION_H

#include <cmath>
#include <vector>

#include "engines/core/helmholtz.h"
#include "engines/core/piecewise_chebyshev.h"
#include "fluids/fluid_table.h"

namespace refeng {

struct SaturationPoint {
  double T, p, rho_liquid, rho_vapour;  // K, Pa, kg/m³
};

struct CriticalPoint {
  double T, p, rho;  // the EOS's own, solved: K, Pa, kg/m³
};

// Immutable after construction; keeps a reference to `eos`, which must outlive it.
class SaturationCurve {
 public:
  SaturationCurve(const HelmholtzEnergy& eos, const FluidTable& fluid);  // builds the expansions

  double T_min() const { return T_min_; }  // EOS T_min (triple point)
  // Where (∂p/∂ρ)_T = (∂²p/∂ρ²)_T = 0.
  const CriticalPoint& critical() const { return critical_; }

  // From the expansions; false if T is outside [T_min, T_c] or NaN (out is then NaN).
  bool at_T(double T, SaturationPoint& out) const;
  // At s = √(1 − T/T_c) in [0, s(T_min)], with the slopes of T, p, ρ′ and ρ″
  // along s, which stay finite up to the critical point (s = 0).
  bool at_s(double s, SaturationPoint& out, SaturationPoint& slope) const;
  // s at T_min.
  double s_max() const { return expansions_.empty() ? 0.0 : expansions_.upper(); }
  // Inverts p_sat(T); false if p is outside [p(T_min), p_c] or NaN.
  bool at_p(double p, SaturationPoint& out) const;
  // The full phase equilibrium (equal p and g) at T, for fitting and tests;
  // false where it does not converge or T is out of range.
  bool solve(double T, SaturationPoint& out) const;

  // The pieces of the expansions, in s = √(1 − T/T_c) (s rising, T falling).
  int interval_count() const { return expansions_.pieces(); }

  static constexpr int kDegree = 12;  // of every Chebyshev series

 private:
  // ln p, ln ρ′, ln ρ″ in s, and s as a function of ln p.
  using Expansions = PiecewiseChebyshev<kDegree, ChebyshevNodes::extrema>;
  enum Function { kLnP, kLnRhoLiquid, kLnRhoVapour, kFunctions };
  // Reduced densities at saturation, δ′ and δ″.
  struct Densities {
    double liquid, vapour;
  };
  // A solved state near the critical point, from which starts are interpolated.
  struct Anchor {
    double ln_s, ln_liquid_excess, ln_vapour_deficit;  // ln s, ln(δ′ − δ_c), ln(δ_c − δ″)
  };

  // A solved equilibrium: δ′, δ″, p [Pa] and the relative precision of the densities.
  struct Equilibrium {
    double liquid, vapour, p, precision;
  };
  // s = √(1 − T/T_c), from T_c − T, which is exact close to T_c.
  double s_of(double T) const { return std::sqrt((critical_.T - T) * inverse_T_c_); }
  bool solve_reduced(double T, Densities start, Equilibrium& out) const;
  bool solve_node(double T, Equilibrium& out) const;
  Densities power_law(const Anchor& a, const Anchor& b, double ln_s) const;
  Densities start_at(double T) const;
  void find_critical_point();
  void place_anchors();
  void build_expansions();
  bool fit_piece(double s_low, double s_high, double* coefficients, bool& converged) const;
  bool fit_last_piece(double s_high, double* coefficients) const;

  const HelmholtzEnergy* eos_;
  const FluidTable* fluid_;
  double T_min_;
  CriticalPoint critical_{};
  double delta_c_ = 1.0;  // ρ_c/ρ_r
  double inverse_T_c_ = 0.0;
  double p_min_ = 0.0;           // p_sat(T_min)
  double ln_p_top_ = 0.0;        // ln p_sat at s = 0, as the expansion has it
  std::vector<Anchor> anchors_;  // s falling
  Expansions expansions_;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_SATURATION_H
