// Phase equilibria of a mixture of fixed overall composition z: a liquid of
// mole fractions x and a vapour of mole fractions y at one temperature and
// pressure, with a vapour mole fraction β of the whole,
//
//   xᵢ = zᵢ / (1 + β(Kᵢ − 1)),   yᵢ = Kᵢ xᵢ,
//
// solved by Newton's method on the unknowns (ln T, ln ρ′, ln ρ″, β, ln K₁..ln K_N)
// and the equations
//
//   ln fᵢ(T, ρ′, x) = ln fᵢ(T, ρ″, y),  p(T, ρ′, x) = p(T, ρ″, y),  Σ(yᵢ − xᵢ) = 0,
//
// completed by two constraints (T or p, β, the vapour mass fraction, h, s
// or v of the whole, or one unknown). The Jacobian is exact: the mixture
// model's formulas evaluated on numbers that carry their derivatives. A bubble
// point is β = 0 (x = z, y the incipient vapour), a dew point β = 1.
//
// Starting values come from Wilson's K-factors refined by successive
// substitution; a stability test by the tangent plane (Michelsen 1982) tells a
// single phase from one that splits. Every search is capped; a state that does
// not converge is reported as such, never as a number.
#ifndef REFDLL_ENGINES_MIXTURE_PHASE_EQUILIBRIUM_H
#define REFDLL_ENGINES_MIXTURE_PHASE_EQUILIBRIUM_H

#include <array>
#include <limits>

#include "engines/core/root_finding.h"
#include "engines/mixture/mixture_model.h"

namespace refeng {

inline constexpr int kMaxUnknowns = kMaxComponents + 4;

// The unknowns, by index.
struct TwoPhaseUnknowns {
  static constexpr int kLnT = 0, kLnRhoLiquid = 1, kLnRhoVapour = 2, kBeta = 3, kLnK = 4;
  std::array<double, kMaxUnknowns> v{};
  double& operator[](int i) { return v[i]; }
  double operator[](int i) const { return v[i]; }
};

// A solved two-phase state: T [K], p [Pa], densities [mol/m³], β the vapour
// mole fraction of the whole.
struct TwoPhaseState {
  double T, p, beta;
  double rho_liquid, rho_vapour;
  Composition<double> x, y;
};

// One equation that completes the system: its quantity equals `value`.
struct Constraint {
  enum class Kind {
    unknown,               // the unknown of index `index`
    ln_pressure,           // ln(p/Pa)
    vapour_mass_fraction,  // β M″/M of the whole
    enthalpy,              // of the whole [J/kg]
    entropy,               // [J/(kg K)]
    volume,                // [m³/kg]
    density_split,         // ln ρ′ − ln ρ″
  };
  Kind kind;
  double value;
  int index = 0;

  static Constraint temperature(double T);  // as ln T
  static Constraint pressure(double p);     // as ln p
  static Constraint vapour_fraction(double beta);
  static Constraint quality(double x);  // the vapour mass fraction
  static Constraint enthalpy_of(double h);
  static Constraint entropy_of(double s);
  static Constraint volume_of(double v);
};

enum class Branch { liquid, vapour };

class PhaseEquilibrium {
 public:
  // z: the overall mole fractions, model.size() of them, all > 0.
  PhaseEquilibrium(const MixtureModel& model, const double* z);

  const MixtureModel& model() const { return model_; }
  int size() const { return model_.size(); }
  const Composition<double>& overall() const { return z_; }
  double molar_mass() const { return M_; }  // of the overall composition [kg/mol]

  // The density [mol/m³] at (T, p) of the phase of composition x on the given
  // branch of its isotherm; NaN where that branch has no such pressure. A
  // start on that branch near the root (a density found before) saves steps.
  double density(double T, double p, const double* x, Branch branch,
                 double start = std::numeric_limits<double>::quiet_NaN()) const;

  // Newton's method from X, in at most max_iterations steps; true (converged)
  // when it converged to a state with two distinct phases, and X is that
  // state. Otherwise why it ended: left_domain where the equations could not
  // be evaluated or a step was not finite, singular where the Jacobian (also
  // the one the sensitivities need) had no inverse, iteration_cap, or trivial
  // where it converged to phases that coincide or are not both mechanically
  // stable. `sensitivities`, where given, gets the derivatives of the
  // unknowns with respect to first.value and second.value there (from the
  // exact Jacobian).
  static constexpr int kMaxNewtonIterations = 60;
  SolveOutcome solve(TwoPhaseUnknowns& X, const Constraint& first, const Constraint& second,
                     TwoPhaseUnknowns (*sensitivities)[2] = nullptr,
                     int max_iterations = kMaxNewtonIterations) const;
  // Those derivatives at a solved state X, without iterating.
  bool sensitivities(const TwoPhaseUnknowns& X, const Constraint& first, const Constraint& second,
                     TwoPhaseUnknowns (&out)[2]) const;

  // How far the rounding of the phase equilibrium's own equations leaves β,
  // and the specific volume of the whole (relative), uncertain at a solved
  // state X: √Σ (∂q/∂Eᵣ εᵣ)² over the fugacity and pressure rows, each
  // row's rounding εᵣ what remains of it at the solution (the larger of its
  // residual there and kEquationRounding), the rows rounding independently.
  // Where the phases nearly coincide, or the glide is tiny, ∂q/∂Eᵣ grows
  // without bound; where the terms of a dense liquid's fugacities sum large,
  // so does their rounding. NaN where the Jacobian is singular.
  static constexpr double kEquationRounding = 2e-15;
  struct Uncertainty {
    double beta, volume;
  };
  Uncertainty uncertainty(const TwoPhaseUnknowns& X, const Constraint& first,
                          const Constraint& second) const;

  // A bubble (beta = 0) or dew point (beta = 1) at temperature T or pressure p
  // (`at_temperature`), from Wilson's K-factors and successive substitution:
  // a starting point for solve(). False where the substitution fails.
  bool saturation_start(double value, bool at_temperature, double beta, TwoPhaseUnknowns& X) const;

  // The state of the unknowns X; its pressure (from the vapour) only where asked for.
  TwoPhaseState state(const TwoPhaseUnknowns& X, bool with_pressure = true) const;

  // Michelsen's tangent-plane test of the overall composition at (T, p) in
  // the phase of density rho: true where a trial phase of lower Gibbs energy
  // exists (the state splits). On true, K holds the trial phase's
  // K-factors (trial/overall). A test that does not converge counts as stable
  // only where no trial phase came below the tangent plane.
  bool unstable(double T, double p, double rho, Composition<double>& K) const;

  // The equations' Jacobian, by rows, and their values.
  struct Matrix {
    double a[kMaxUnknowns][kMaxUnknowns];
    double* operator[](int row) { return a[row]; }
    const double* operator[](int row) const { return a[row]; }
  };
  struct Vector {
    double v[kMaxUnknowns];
    double& operator[](int k) { return v[k]; }
  };

 private:
  // The equations at X, with the constraints' rows as scale·(quantity −
  // value); `distinct`: both phases mechanically stable.
  template <int N>
  bool equations(const TwoPhaseUnknowns& X, const Constraint& first, const Constraint& second,
                 Matrix& J, Vector& E, double (&scales)[2], bool& distinct) const;
  template <int N>
  SolveOutcome solve_for(TwoPhaseUnknowns& X, const Constraint& first, const Constraint& second,
                         TwoPhaseUnknowns (*sensitivities)[2], int max_iterations) const;
  template <int N>
  Uncertainty uncertainty_for(const TwoPhaseUnknowns& X, const Constraint& first,
                              const Constraint& second) const;
  template <int N>
  bool sensitivities_for(const TwoPhaseUnknowns& X, const Constraint& first,
                         const Constraint& second, TwoPhaseUnknowns (&out)[2]) const;

  const MixtureModel& model_;
  Composition<double> z_{};
  double M_;
};

}  // namespace refeng

#endif  // REFDLL_ENGINES_MIXTURE_PHASE_EQUILIBRIUM_H
