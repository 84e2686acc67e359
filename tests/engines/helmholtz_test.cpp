// The Helmholtz-energy kernel: every term type's derivatives against complex-step
// derivatives of the kernel itself, run on std::complex<double>. A complex step
// ih in δ gives ∂X/∂δ = Im X(τ, δ + ih)/h to full precision for any X the kernel
// computes (no difference is taken), so each derivative is checked against the
// complex-step derivative of the one below it, down to the value α.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engines/core/helmholtz.h"
#include "engines/core/helmholtz_kernel.h"
#include "fluid_data.h"
#include "fluids/mixture_tables.h"

namespace {

using refeng::EquationOfStateTable;
using refeng::HelmholtzDerivatives;
using refeng::HelmholtzEnergy;
using refeng::IdealTermBlock;
using refeng::IdealTermType;
using refeng::ResidualTermBlock;
using refeng::ResidualTermType;
using refeng::kernel::Jet;
using Complex = std::complex<double>;

constexpr double kStep = 1e-30;

struct Point {
  double tau, delta;
};

// Points across the fluid region: dilute gas, liquid, supercritical.
const std::vector<Point> kPoints{{0.6, 0.2}, {0.9, 1.1}, {1.3, 2.4}, {2.2, 0.05}, {0.75, 3.0}};
// And close to τ = δ = 1, where the non-analytic terms are nearly singular.
const std::vector<Point> kNearCritical{
    {1.0 + 1e-4, 1.0 - 3e-4}, {1.0 - 1e-6, 1.0 + 2e-6}, {0.999, 1.0005}, {1.0 + 1e-3, 1.0}};

// A synthetic c_p⁰ polynomial term with every form of the integral (t = 0, −1, other).
const double kCp0C[] = {3.1, 0.02, -4.0e-6, 2.5};
const double kCp0T[] = {0.0, 1.0, 2.0, -1.0};
const IdealTermBlock kCp0Block{IdealTermType::kCp0PolyT,
                               0.0,
                               0.0,
                               0.0,
                               4,
                               nullptr,
                               kCp0T,
                               nullptr,
                               kCp0C,
                               273.15,
                               350.0,
                               nullptr,
                               nullptr};

// Planck-Einstein terms of the generalized form n ln(c + d exp(θτ)): one with
// θ < 0 (its exponential falls with τ) and c = 1, d = −1, which is the ordinary
// term n ln(1 − exp(−θ'τ)) of θ' = −θ, and one of another c and d.
const double kGeneralizedN[] = {0.8, -0.3};
const double kGeneralizedTheta[] = {-2.7, 1.9};
const double kGeneralizedC[] = {1.0, 0.4};
const double kGeneralizedD[] = {-1.0, 2.5};
const IdealTermBlock kGeneralizedBlock{IdealTermType::kPlanckEinsteinGeneralized,
                                       0.0,
                                       0.0,
                                       0.0,
                                       2,
                                       kGeneralizedN,
                                       nullptr,
                                       kGeneralizedTheta,
                                       kGeneralizedC,
                                       0.0,
                                       0.0,
                                       nullptr,
                                       kGeneralizedD};

struct TermCase {
  std::string name;
  bool residual;
  ResidualTermType residual_type;
  IdealTermType ideal_type;
};

void PrintTo(const TermCase& term, std::ostream* out) { *out << term.name; }

// The first block of a type in any table, a fluid's or a mixture's departure function.
const ResidualTermBlock* find_block(ResidualTermType type) {
  for (const refeng::FluidTable* fluid : engines_test::all_fluids()) {
    for (int b = 0; b < fluid->eos.residual_count; ++b) {
      if (fluid->eos.residual[b].type == type) return &fluid->eos.residual[b];
    }
  }
  for (int k = 0; k < kBinaryPairs.count; ++k) {
    const refeng::DepartureFunctionTable* f = kBinaryPairs.pairs[k].departure;
    for (int b = 0; f != nullptr && b < f->block_count; ++b) {
      if (f->blocks[b].type == type) return &f->blocks[b];
    }
  }
  return nullptr;
}

const IdealTermBlock* find_block(IdealTermType type) {
  if (type == IdealTermType::kCp0PolyT) return &kCp0Block;
  for (const refeng::FluidTable* fluid : engines_test::all_fluids()) {
    for (int b = 0; b < fluid->eos.ideal_count; ++b) {
      if (fluid->eos.ideal[b].type == type) return &fluid->eos.ideal[b];
    }
  }
  return nullptr;
}

// An equation of state of one term block, with the reducing state of R134a.
EquationOfStateTable single_block(const TermCase& term) {
  EquationOfStateTable eos = kR134a.eos;
  eos.ideal_count = eos.residual_count = 0;
  if (term.residual) {
    eos.residual_count = 1;
    eos.residual = find_block(term.residual_type);
  } else {
    eos.ideal_count = 1;
    eos.ideal = find_block(term.ideal_type);
  }
  return eos;
}

Jet<Complex> complex_jet(const HelmholtzEnergy& energy, bool residual, Complex tau, Complex delta) {
  const refeng::kernel::Layout& layout = energy.layout();
  return residual ? refeng::kernel::residual<3>(layout.residual, tau, delta)
                  : refeng::kernel::ideal<3>(layout.ideal, tau, delta);
}

void expect_derivatives_match_complex_steps(const HelmholtzEnergy& energy, bool residual,
                                            Point at) {
  const Jet<Complex> here = complex_jet(energy, residual, at.tau, at.delta);
  const Jet<Complex> step_d = complex_jet(energy, residual, at.tau, Complex(at.delta, kStep));
  const Jet<Complex> step_t = complex_jet(energy, residual, Complex(at.tau, kStep), at.delta);
  auto slope = [](Complex x) { return x.imag() / kStep; };
  // A derivative ∂X/∂v, compared to 1e-12 of its size or, where it is nearly 0, of
  // |X|/v: the rounding of the sums the kernel forms reaches that size.
  struct Check {
    const char* what;
    Complex analytic;
    double numeric;
    Complex below;
    double variable;
  };
  const double d = at.delta, t = at.tau;
  const Check checks[] = {
      {"a_d", here.a_d, slope(step_d.a), here.a, d},
      {"a_t", here.a_t, slope(step_t.a), here.a, t},
      {"a_dd", here.a_dd, slope(step_d.a_d), here.a_d, d},
      {"a_dt from a_t", here.a_dt, slope(step_d.a_t), here.a_t, d},
      {"a_dt from a_d", here.a_dt, slope(step_t.a_d), here.a_d, t},
      {"a_tt", here.a_tt, slope(step_t.a_t), here.a_t, t},
      {"a_ddd", here.a_ddd, slope(step_d.a_dd), here.a_dd, d},
      {"a_ddt from a_dd", here.a_ddt, slope(step_t.a_dd), here.a_dd, t},
      {"a_ddt from a_dt", here.a_ddt, slope(step_d.a_dt), here.a_dt, d},
      {"a_dtt from a_tt", here.a_dtt, slope(step_d.a_tt), here.a_tt, d},
      {"a_dtt from a_dt", here.a_dtt, slope(step_t.a_dt), here.a_dt, t},
      {"a_ttt", here.a_ttt, slope(step_t.a_tt), here.a_tt, t},
  };
  for (const Check& check : checks) {
    const double scale = std::max(std::abs(check.numeric), std::abs(check.below) / check.variable);
    EXPECT_NEAR(check.analytic.real(), check.numeric, 1e-12 * scale)
        << check.what << " at tau = " << at.tau << ", delta = " << at.delta;
  }
  // The library's double evaluation is the same computation (complex products
  // and quotients round their real parts a little differently).
  const HelmholtzDerivatives plain =
      residual ? energy.residual(at.tau, at.delta, 3) : energy.ideal(at.tau, at.delta, 3);
  const std::pair<double, Complex> same[] = {{plain.a, here.a},
                                             {plain.a_dt, here.a_dt},
                                             {plain.a_ddd, here.a_ddd},
                                             {plain.a_ttt, here.a_ttt}};
  for (const auto& [value, complex] : same) {
    EXPECT_NEAR(value, complex.real(), 1e-12 * std::abs(complex.real()) + 1e-300);
  }
}

class TermDerivatives : public testing::TestWithParam<TermCase> {};

TEST_P(TermDerivatives, MatchComplexStepsOfTheValue) {
  const TermCase& term = GetParam();
  const EquationOfStateTable eos = single_block(term);
  ASSERT_TRUE(term.residual ? eos.residual != nullptr : eos.ideal != nullptr)
      << "no table has a " << term.name << " block";
  const HelmholtzEnergy energy(eos);
  std::vector<Point> points = kPoints;
  if (term.residual && term.residual_type == ResidualTermType::kNonAnalytic) {
    points.insert(points.end(), kNearCritical.begin(), kNearCritical.end());
  }
  for (const Point& at : points) expect_derivatives_match_complex_steps(energy, term.residual, at);
}

TermCase residual_case(const char* name, ResidualTermType type) {
  return {name, true, type, IdealTermType::kLead};
}
TermCase ideal_case(const char* name, IdealTermType type) {
  return {name, false, ResidualTermType::kPower, type};
}

INSTANTIATE_TEST_SUITE_P(
    EveryTermType, TermDerivatives,
    testing::Values(residual_case("Power", ResidualTermType::kPower),
                    residual_case("Gaussian", ResidualTermType::kGaussian),
                    residual_case("Lemmon2005", ResidualTermType::kLemmon2005),
                    residual_case("GaoB", ResidualTermType::kGaoB),
                    residual_case("NonAnalytic", ResidualTermType::kNonAnalytic),
                    residual_case("Gerg2008", ResidualTermType::kGerg2008),
                    residual_case("Exponential", ResidualTermType::kExponential),
                    ideal_case("Lead", IdealTermType::kLead),
                    ideal_case("LogTau", IdealTermType::kLogTau),
                    ideal_case("IdealPower", IdealTermType::kPower),
                    ideal_case("PlanckEinstein", IdealTermType::kPlanckEinstein),
                    ideal_case("EnthalpyEntropyOffset", IdealTermType::kEnthalpyEntropyOffset),
                    ideal_case("Cp0PolyT", IdealTermType::kCp0PolyT),
                    ideal_case("Cp0Constant", IdealTermType::kCp0Constant),
                    ideal_case("PlanckEinsteinGeneralized",
                               IdealTermType::kPlanckEinsteinGeneralized)),
    [](const testing::TestParamInfo<TermCase>& info) { return info.param.name; });

// The generalized Planck-Einstein form on both sides of θ: its derivatives, and
// its values against the formula (and, for c = 1, d = −1, the ordinary term).
TEST(HelmholtzEnergy, GeneralizedPlanckEinsteinOfEitherSign) {
  EquationOfStateTable eos = kR134a.eos;
  eos.residual_count = 0;
  eos.ideal_count = 1;
  eos.ideal = &kGeneralizedBlock;
  const HelmholtzEnergy energy(eos);
  for (const Point& at : kPoints) expect_derivatives_match_complex_steps(energy, false, at);
  for (const Point& at : kPoints) {
    long double expected = std::log(static_cast<long double>(at.delta));
    for (int i = 0; i < 2; ++i) {
      expected += kGeneralizedN[i] *
                  std::log(kGeneralizedC[i] +
                           kGeneralizedD[i] *
                               std::exp(static_cast<long double>(kGeneralizedTheta[i]) * at.tau));
    }
    const double ordinary =
        kGeneralizedN[0] * std::log(1.0 - std::exp(kGeneralizedTheta[0] * at.tau));
    const HelmholtzDerivatives a0 = energy.ideal(at.tau, at.delta, 3);
    EXPECT_NEAR(a0.a, static_cast<double>(expected), 1e-14 * std::fabs(a0.a) + 1e-15);
    // The first term alone against the ordinary Planck-Einstein term's value.
    EXPECT_NEAR(
        static_cast<double>(expected) - std::log(at.delta) -
            kGeneralizedN[1] * std::log(kGeneralizedC[1] +
                                        kGeneralizedD[1] * std::exp(kGeneralizedTheta[1] * at.tau)),
        ordinary, 1e-14 * std::fabs(expected) + 1e-15);
  }
}

// The exponential form with g = 1 is the power term of the same l, and with
// another g its value is n δ^d τ^t exp(−g δ^l) (Platzer et al. 1990).
TEST(HelmholtzEnergy, ExponentialTermsAreTheirFormula) {
  const double n[] = {0.7, -1.3}, d[] = {2.0, 3.0}, t[] = {1.5, 0.25}, l[] = {2.0, 3.0};
  const double g_one[] = {1.0, 1.0}, g_other[] = {1.21104, 0.33};
  auto block = [&](ResidualTermType type, const double* g) {
    return ResidualTermBlock{type,    2,       n,       d,       t,       l,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, g};
  };
  auto energy_of = [](const ResidualTermBlock& b) {
    EquationOfStateTable eos = kR134a.eos;
    eos.ideal_count = 0;
    eos.residual_count = 1;
    eos.residual = &b;
    return HelmholtzEnergy(eos);
  };
  const ResidualTermBlock power = block(ResidualTermType::kPower, nullptr);
  const ResidualTermBlock unit = block(ResidualTermType::kExponential, g_one);
  const ResidualTermBlock other = block(ResidualTermType::kExponential, g_other);
  const HelmholtzEnergy e_power = energy_of(power), e_unit = energy_of(unit),
                        e_other = energy_of(other);
  for (const Point& at : kPoints) {
    const HelmholtzDerivatives a = e_power.residual(at.tau, at.delta, 3),
                               b = e_unit.residual(at.tau, at.delta, 3);
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.a_ddt, b.a_ddt);
    long double expected = 0.0L;
    for (int i = 0; i < 2; ++i) {
      const long double D = at.delta, T = at.tau;
      expected += n[i] * std::pow(D, static_cast<long double>(d[i])) *
                  std::pow(T, static_cast<long double>(t[i])) *
                  std::exp(-g_other[i] * std::pow(D, static_cast<long double>(l[i])));
    }
    EXPECT_NEAR(e_other.residual(at.tau, at.delta, 1).a, static_cast<double>(expected),
                1e-14 * std::fabs(static_cast<double>(expected)));
    expect_derivatives_match_complex_steps(e_other, true, at);
  }
}

// The constant c_p⁰ term is the c_p⁰ polynomial's term of t = 0, also where its
// Tc is not the equation's reducing temperature (R123).
TEST(HelmholtzEnergy, Cp0ConstantIsThePolynomialTermOfTZero) {
  const IdealTermBlock* constant = nullptr;
  for (int b = 0; b < kR123.eos.ideal_count; ++b) {
    if (kR123.eos.ideal[b].type == IdealTermType::kCp0Constant) constant = &kR123.eos.ideal[b];
  }
  ASSERT_NE(constant, nullptr);
  EXPECT_NE(constant->Tc, kR123.eos.T_reducing);
  EquationOfStateTable eos = kR123.eos;
  eos.residual_count = 0;
  eos.ideal_count = 1;
  eos.ideal = constant;
  const HelmholtzEnergy energy(eos);
  const double c = constant->c[0], tau0 = constant->Tc / constant->T0;
  for (double T : {180.0, 300.0, 450.0, 600.0}) {
    const double tau = kR123.eos.T_reducing / T, delta = 0.4;
    const double expected = std::log(delta) + c - c * tau / tau0 + c * std::log(tau / tau0);
    const HelmholtzDerivatives a0 = energy.ideal(tau, delta, 2);
    EXPECT_NEAR(a0.a, expected, 1e-14 * std::fabs(expected)) << T;
    EXPECT_NEAR(-tau * tau * a0.a_tt, c, 1e-14 * c) << T;
  }
}

// Every fluid's whole equation of state, at points of its own fluid region.
TEST(HelmholtzEnergy, EveryEquationOfStateMatchesComplexSteps) {
  for (const refeng::FluidTable* fluid : engines_test::all_fluids()) {
    SCOPED_TRACE(fluid->name);
    const HelmholtzEnergy energy(fluid->eos);
    for (const Point& at : kPoints) {
      expect_derivatives_match_complex_steps(energy, true, at);
      expect_derivatives_match_complex_steps(energy, false, at);
    }
  }
}

// The c_p⁰ polynomial term against its integral as written in the mixture sheets'
// definition, and c_p⁰/R = Σ cᵢ T^tᵢ.
TEST(HelmholtzEnergy, Cp0PolynomialIsItsIntegral) {
  const EquationOfStateTable eos = single_block(ideal_case("Cp0PolyT", IdealTermType::kCp0PolyT));
  const HelmholtzEnergy energy(eos);
  const double Tc = kCp0Block.Tc, T0 = kCp0Block.T0, tau0 = Tc / T0;
  for (double T : {150.0, 273.15, 400.0, 900.0}) {
    const double tau = Tc / T, delta = 0.7;
    double expected = std::log(delta), cp0 = 0.0;
    for (int i = 0; i < kCp0Block.count; ++i) {
      const double c = kCp0C[i], t = kCp0T[i];
      cp0 += c * std::pow(T, t);
      if (t == 0.0) {
        expected += c - c * tau / tau0 + c * std::log(tau / tau0);
      } else if (t == -1.0) {
        expected += c * (tau / Tc) * std::log(tau0 / tau) + c * (tau - tau0) / Tc;
      } else {
        expected += -c * std::pow(Tc, t) * std::pow(tau, -t) / (t * (t + 1.0)) -
                    c * std::pow(T0, t + 1.0) * tau / (Tc * (t + 1.0)) + c * std::pow(T0, t) / t;
      }
    }
    const HelmholtzDerivatives a0 = energy.ideal(tau, delta, 2);
    EXPECT_NEAR(a0.a, expected, 1e-13 * std::abs(expected)) << T;
    EXPECT_NEAR(-tau * tau * a0.a_tt, cp0, 1e-13 * std::abs(cp0)) << T;
  }
}

// At τ = δ = 1 the non-analytic terms' second derivatives are singular: the
// kernel moves the point by 10 ε and answers finite numbers.
TEST(HelmholtzEnergy, NonAnalyticTermsAreFiniteAtTheCriticalPoint) {
  const HelmholtzEnergy energy(kR744.eos);
  const HelmholtzDerivatives at = energy.residual(1.0, 1.0, 3);
  for (double value :
       {at.a, at.a_d, at.a_t, at.a_dd, at.a_dt, at.a_tt, at.a_ddd, at.a_ddt, at.a_dtt, at.a_ttt}) {
    EXPECT_TRUE(std::isfinite(value)) << value;
  }
  const HelmholtzDerivatives near = energy.residual(1.0 + 1e-9, 1.0 - 1e-9, 3);
  EXPECT_NEAR(at.a, near.a, 1e-8 * std::abs(near.a));
  EXPECT_NEAR(at.a_d, near.a_d, 1e-8 * std::abs(near.a_d));
}

TEST(HelmholtzEnergy, OrderLeavesHigherDerivativesZero) {
  const HelmholtzEnergy energy(kR744.eos);
  for (bool residual : {true, false}) {
    auto at = [&](int order) {
      return residual ? energy.residual(0.95, 1.3, order) : energy.ideal(0.95, 1.3, order);
    };
    const HelmholtzDerivatives full = at(3), second = at(2), first = at(1);
    EXPECT_EQ(first.a, full.a);
    EXPECT_EQ(first.a_d, full.a_d);
    EXPECT_EQ(first.a_t, full.a_t);
    EXPECT_EQ(second.a_dd, full.a_dd);
    EXPECT_EQ(second.a_dt, full.a_dt);
    EXPECT_EQ(second.a_tt, full.a_tt);
    for (double zero : {first.a_dd, first.a_dt, first.a_tt, first.a_ddd, second.a_ddd, second.a_ddt,
                        second.a_dtt, second.a_ttt}) {
      EXPECT_EQ(zero, 0.0);
    }
    EXPECT_NE(full.a_ttt, 0.0);
  }
}

// The δ-derivatives alone, which the density solves use, are those of the
// whole evaluation, for every equation (plain, exponential, Gaussian, Gao and
// non-analytic terms among them); the τ-derivatives are left 0.
TEST(HelmholtzEnergy, DeltaDerivativesAloneAreThoseOfTheWhole) {
  for (const refeng::FluidTable* fluid : engines_test::all_fluids()) {
    SCOPED_TRACE(fluid->name);
    const HelmholtzEnergy energy(fluid->eos);
    for (const Point& at : kPoints) {
      const HelmholtzDerivatives full = energy.residual(at.tau, at.delta, 2);
      const HelmholtzDerivatives alone = energy.residual_in_delta(at.tau, at.delta);
      for (const auto& [a, b] : {std::pair{alone.a, full.a}, std::pair{alone.a_d, full.a_d},
                                 std::pair{alone.a_dd, full.a_dd}}) {
        EXPECT_NEAR(a, b, 1e-14 * std::fabs(b) + 1e-300);
      }
      for (double zero : {alone.a_t, alone.a_dt, alone.a_tt, alone.a_ddd, alone.a_ddt, alone.a_dtt,
                          alone.a_ttt}) {
        EXPECT_EQ(zero, 0.0);
      }
    }
  }
}

TEST(HelmholtzEnergy, BadInputIsNotANumber) {
  const HelmholtzEnergy energy(kR134a.eos);
  const double nan = std::nan(""), inf = INFINITY;
  const Point bad[] = {{0.0, 1.0}, {-1.0, 1.0}, {1.0, 0.0}, {1.0, -2.0},
                       {nan, 1.0}, {1.0, nan},  {inf, 1.0}, {1.0, inf}};
  for (const Point& at : bad) {
    for (const HelmholtzDerivatives& d :
         {energy.residual(at.tau, at.delta, 3), energy.ideal(at.tau, at.delta, 3)}) {
      EXPECT_TRUE(std::isnan(d.a) && std::isnan(d.a_d) && std::isnan(d.a_ttt))
          << at.tau << ", " << at.delta;
    }
  }
}

}  // namespace
