// The transport of blends by extended corresponding states: a blend of one
// component is that component's corresponding-states model (for the reference
// fluid, its own correlations), a blend of two identical components is either,
// the values the model's documentation gives for components and for published
// blend data, continuity across the bubble and dew lines, positive values over
// every blend's domain, and derivatives that agree with the slopes of the values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engines/core/helmholtz.h"
#include "engines/mixture/blend.h"
#include "engines/mixture/blend_transport.h"
#include "engines/reference_library.h"
#include "engines/transport/transport.h"
#include "fluids/fluid_tables.h"
#include "fluids/mixture_tables.h"
#include "fluids/mixture_transport_table.h"

namespace {

using engines_test::library;
using refeng::Blend;
using refeng::BlendTransport;
using refeng::FluidTable;

Refrigerant& blend(const std::string& name) { return *library(name).engine; }

// Every blend library the build makes.
std::vector<std::string> built_blends() {
  std::vector<std::string> names;
  std::string list = REFDLL_BLEND_NAMES;
  for (size_t start = 0; start < list.size();) {
    const size_t end = std::min(list.find(',', start), list.size());
    names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// A blend of one component at its saturated liquid at T [K]: (T, ρ [mol/m³]).
double saturated_liquid_density(const Blend& b, double T) {
  refeng::TwoPhaseUnknowns X;
  if (!b.saturation_at_T(refeng::Curve::bubble, T, X)) return std::nan("");
  return b.equilibrium().state(X).rho_liquid;
}

// The reference fluid alone is its own correlations: its viscosity, and its
// conductivity without the critical enhancement, which blends do not have.
TEST(BlendTransport, OfTheReferenceFluidAloneIsItsOwnCorrelations) {
  const FluidTable* components[] = {&kR134a};
  const double one[] = {1.0};
  const Blend b(components, one, 1);
  ASSERT_TRUE(b.valid());
  const BlendTransport model(b.model(), kMixtureTransport);
  const refeng::HelmholtzEnergy eos(kR134a.eos);
  const refeng::TransportModel pure(kR134a, eos);
  struct State {
    double T, rho;  // K, mol/m³
  } states[] = {{250.0, 13500.0}, {320.0, 400.0}, {400.0, 5000.0}, {200.0, 15000.0}};
  for (const State& s : states) {
    SCOPED_TRACE(std::to_string(s.T) + " K, " + std::to_string(s.rho) + " mol/m3");
    const double rho_mass = s.rho * kR134a.eos.M;
    EXPECT_NEAR(model.viscosity(s.T, s.rho, one) / pure.viscosity(s.T, rho_mass), 1.0, 1e-13);
    EXPECT_NEAR(
        model.conductivity(s.T, s.rho, one) / pure.conductivity_parts(s.T, rho_mass).background,
        1.0, 1e-13);
  }
  EXPECT_NEAR(model.surface_tension(273.15, one) / pure.surface_tension(273.15), 1.0, 1e-15);
  EXPECT_TRUE(model.defaults_used().empty());
}

// A component alone is its corresponding-states model relative to R134a with
// the blend parameters. Where the component's own table has that model with
// the same parameters (R143a's default, the R1234ze(E) and R1233zd(E) ECS
// viscosities), both are the same number; and the saturated liquids at
// 243.15 K are those of the model's documentation (mixtures README, 11.8 and
// 11.10, in µPa s). The documentation's densities are not given: its values of
// the components' own correlations there lie 1e-4 to 4e-4 from this library's
// at its saturated densities, so the comparison allows 4e-4.
TEST(BlendTransport, OfOneComponentIsItsCorrespondingStatesModel) {
  struct Case {
    const FluidTable* fluid;
    double eta;                         // the documentation's; NaN: none
    const refeng::ViscosityModel* ecs;  // the table's own, with the same parameters
  } cases[] = {
      {&kR125, 307.44, nullptr},
      {&kR32, 221.98, nullptr},
      {&kR1234zeE, 456.3, &kR1234zeE.transport.viscosity_alternatives[0]},
      {&kR143a, 185.8, kR143a.transport.viscosity},
      {&kR1233zdE, std::nan(""), kR1233zdE.transport.viscosity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fluid->name);
    const FluidTable* components[] = {c.fluid};
    const double one[] = {1.0};
    const Blend b(components, one, 1);
    ASSERT_TRUE(b.valid());
    const BlendTransport model(b.model(), kMixtureTransport);
    const double T = 243.15, rho = saturated_liquid_density(b, T);
    const double eta = model.viscosity(T, rho, one);
    if (!std::isnan(c.eta)) {
      EXPECT_NEAR(1e6 * eta / c.eta, 1.0, 4e-4);
    }
    if (c.ecs) {
      const refeng::HelmholtzEnergy eos(c.fluid->eos);
      const refeng::TransportModel own(*c.fluid, eos, c.ecs);
      ASSERT_EQ(own.viscosity_model()->model,
                refeng::ViscosityModelType::kExtendedCorrespondingStates);
      EXPECT_NEAR(eta / own.viscosity(T, rho * c.fluid->eos.M), 1.0, 1e-12);
    }
  }
}

// Two components with the same equation of state, the second mapped onto the
// first by the conformal search, are the first alone at every composition.
TEST(BlendTransport, OfTwoIdenticalComponentsIsEitherAlone) {
  FluidTable copy = kR134a;
  copy.name = "R134a, a copy";
  const refeng::BinaryPairTable pair{
      "R134a", "R134a, a copy",          1.0, 1.0, 1.0, 1.0, 0.0, nullptr, "",
      "",      refeng::PairFit::kFitted, ""};
  const refeng::BinaryPairList pairs{1, &pair};
  const FluidTable* both[] = {&kR134a, &copy};
  const refeng::MixtureModel mixture(both, 2, pairs, kR134a.eos.R);
  ASSERT_TRUE(mixture.valid());
  const BlendTransport model(mixture, kMixtureTransport);
  const FluidTable* alone[] = {&kR134a};
  const refeng::MixtureModel pure(alone, 1, pairs, kR134a.eos.R);
  const BlendTransport reference(pure, kMixtureTransport);
  const double one[] = {1.0};
  for (double x1 : {0.5, 0.2, 0.9}) {
    const double x[] = {x1, 1.0 - x1};
    for (const auto& [T, rho] : {std::pair{250.0, 13500.0}, {320.0, 400.0}, {400.0, 5000.0}}) {
      SCOPED_TRACE(std::to_string(x1) + " at " + std::to_string(T) + " K");
      EXPECT_NEAR(model.viscosity(T, rho, x) / reference.viscosity(T, rho, one), 1.0, 1e-9);
      EXPECT_NEAR(model.conductivity(T, rho, x) / reference.conductivity(T, rho, one), 1.0, 1e-9);
    }
    EXPECT_NEAR(model.surface_tension(250.0, x), reference.surface_tension(250.0, one), 1e-15);
  }
  // The copy has no blend parameters of its own: the defaults, said so.
  EXPECT_NE(model.defaults_used().find("R134a, a copy: psi_eta = 1, psi_lambda = 1"),
            std::string::npos)
      << model.defaults_used();
}

// A component the parameters do not list takes every default: ψ = 1, the
// f_int of fluids without conductivity data, 1.32e-3, and σ, ε/k by the
// estimate of Chung et al. from its reducing state where its η₀ is by kinetic
// theory (R32's default viscosity is not a sum of contributions), and says so.
// Its dilute gas is then Chapman–Enskog with those σ, ε/k.
TEST(BlendTransport, AComponentWithoutParametersTakesTheDefaults) {
  FluidTable unlisted = kR32;
  unlisted.name = "R32, unlisted";
  const FluidTable* components[] = {&unlisted};
  const refeng::BinaryPairList no_pairs{0, nullptr};
  const refeng::MixtureModel alone(components, 1, no_pairs, kR32.eos.R);
  const BlendTransport model(alone, kMixtureTransport);
  EXPECT_EQ(model.defaults_used(),
            "R32, unlisted: psi_eta = 1, psi_lambda = 1, f_int = 0.00132, sigma and epsilon/k "
            "estimated (Chung)");
  const double one[] = {1.0};
  const double T = 300.0;
  const double sigma_nm = 0.809 / std::cbrt(kR32.eos.rho_reducing / 1000.0);
  const double T_star = T / (kR32.eos.T_reducing / 1.2593);
  const double omega = 1.16145 * std::pow(T_star, -0.14874) +
                       0.52487 * std::exp(-0.77320 * T_star) +
                       2.16178 * std::exp(-2.43787 * T_star);
  const double eta0 =
      26.692e-9 * std::sqrt(1000.0 * kR32.eos.M * T) / (sigma_nm * sigma_nm * omega);
  EXPECT_NEAR(model.viscosity(T, 1e-3, one) / eta0, 1.0, 1e-6);
  const double liquid = model.viscosity(250.0, 22000.0, one);
  EXPECT_GT(liquid, 1e-4);
  EXPECT_LT(liquid, 5e-4);
  EXPECT_GT(model.conductivity(250.0, 22000.0, one), 0.1);
}

// The published values the model's documentation compares with (mixtures
// README, 11.5 and 11.10): R410A's vapour near its critical point, 332.09 K and
// 3.69 MPa, 22.76 mW/(m K) measured, which the model (without a critical
// enhancement) gives 7.4 % low; R404A's at 0.101 MPa, 253.03 K, 9.91 mW/(m K),
// within the +3.6 % to +10.1 % of the blends there.
TEST(BlendTransport, DeviatesFromPublishedConductivitiesAsDocumented) {
  Refrigerant& r410a = blend("R410A");
  const double near_critical = r410a.lambda_ph(3.69e6, r410a.h_pT(3.69e6, 332.09));
  EXPECT_NEAR(near_critical / 22.76e-3 - 1.0, -0.074, 0.0005);
  Refrigerant& r404a = blend("R404A");
  const double dilute = r404a.lambda_ph(0.101e6, r404a.h_pT(0.101e6, 253.03));
  EXPECT_GT(dilute / 9.91e-3 - 1.0, 0.0355);
  EXPECT_LT(dilute / 9.91e-3 - 1.0, 0.1015);
}

const char* const kBlendsChecked[] = {"R410A", "R407C", "R404A", "R507A", "R454B", "R448A"};

// The state exports run into the saturated ones at the bubble and dew lines,
// from both sides, and the two-phase values lie between them.
TEST(BlendTransport, ContinuousAcrossTheBubbleAndDewLines) {
  for (const char* name : kBlendsChecked) {
    Refrigerant& e = blend(name);
    for (double p : {1e5, 5e5, 1.5e6, 0.8 * e.pc()}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(p) + " Pa");
      const double mu_l = e.musl_px(p, 0.0), mu_v = e.musv_px(p, 1.0);
      const double lambda_l = e.lambdasl_px(p, 0.0), lambda_v = e.lambdasv_px(p, 1.0);
      ASSERT_GT(mu_l, mu_v);
      ASSERT_GT(lambda_l, lambda_v);
      for (double dx : {1e-7, 0.0}) {
        EXPECT_NEAR(e.mu_px(p, -dx), mu_l, 1e-5 * mu_l);
        EXPECT_NEAR(e.mu_px(p, 1.0 + dx), mu_v, 1e-5 * mu_v);
        EXPECT_NEAR(e.lambda_px(p, -dx), lambda_l, 1e-5 * lambda_l);
        EXPECT_NEAR(e.lambda_px(p, 1.0 + dx), lambda_v, 1e-5 * lambda_v);
      }
      for (double x : {0.1, 0.5, 0.9}) {
        EXPECT_GT(e.mu_px(p, x), mu_v);
        EXPECT_LT(e.mu_px(p, x), mu_l);
        EXPECT_GT(e.lambda_px(p, x), lambda_v);
        EXPECT_LT(e.lambda_px(p, x), lambda_l);
      }
      // The bundles: Pr of one phase only; the saturated phases' Pr from their
      // own μ, Cp and λ; a liquid just below the bubble line has about its Pr.
      RefrigerantProperties::GenTransportPro state{}, liquid{};
      RefrigerantProperties::SatTransportPro saturated{};
      int status = 0;
      e.computeGenTransportValues_px(p, 0.5, state, status);
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(std::isnan(state.field[4]));
      EXPECT_EQ(state.field[2], e.mu_px(p, 0.5));
      e.computeSatTransportValues_px(p, 0.5, saturated, status);
      EXPECT_EQ(status, 0);
      const double Pr_l = saturated.field[4];
      EXPECT_NEAR(Pr_l, mu_l * saturated.field[6] / lambda_l, 1e-12 * Pr_l);
      EXPECT_NEAR(saturated.field[5], mu_v * saturated.field[7] / lambda_v, 1e-12 * Pr_l);
      e.computeGenTransportValues_px(p, -1e-6, liquid, status);
      EXPECT_NEAR(liquid.field[4], Pr_l, 1e-3 * Pr_l);
      // The surface tension of the bubble-point liquid, the same on both sides.
      const double sigma = e.sigma_px(p, 0.5);
      EXPECT_GT(sigma, 0.0);
      EXPECT_NEAR(e.sigma_px(p, -0.2), sigma, 1e-10 * sigma);
      EXPECT_NEAR(e.sigma_px(p, 1.2), sigma, 1e-10 * sigma);
    }
  }
}

// Viscosity and conductivity are positive wherever a state exists, over each
// blend's (p, T) domain, on a grid of REFDLL_TRANSPORT_GRID points per axis
// (default 10).
TEST(BlendTransport, PositiveOverEveryBlendsDomain) {
  const char* size = std::getenv("REFDLL_TRANSPORT_GRID");
  const int n = size ? std::max(2, std::atoi(size)) : 10;
  int blends = 0;
  for (const std::string& name : built_blends()) {
    Refrigerant& e = blend(name);
    const double Tlow = e.Tlow(), Thigh = e.Thigh();
    int finite = 0;
    auto expect_positive = [&](double value, const char* what, double a, double b) {
      if (std::isnan(value)) return;
      ++finite;
      EXPECT_GT(value, 0.0) << name << " " << what << " at " << a << ", " << b;
      EXPECT_TRUE(std::isfinite(value)) << name << " " << what << " at " << a << ", " << b;
    };
    for (int i = 0; i < n; ++i) {
      const double p = 1e3 * std::pow(1e5, static_cast<double>(i) / (n - 1));  // 1 kPa to 100 MPa
      for (int j = 0; j < n; ++j) {
        const double T = Tlow + (Thigh - Tlow) * std::pow(static_cast<double>(j) / (n - 1), 2.0);
        const double h = e.h_pT(p, T);
        expect_positive(e.mu_ph(p, h), "mu_ph", p, T);
        expect_positive(e.lambda_ph(p, h), "lambda_ph", p, T);
      }
      for (double x : {0.0, 0.5, 1.0}) {
        expect_positive(e.mu_px(p, x), "mu_px", p, x);
        expect_positive(e.lambda_px(p, x), "lambda_px", p, x);
      }
    }
    EXPECT_GT(finite, n * n / 2) << name;
    ++blends;
  }
  EXPECT_GE(blends, 48);  // the build's list was read
}

double slope(const std::function<double(double)>& f, double at, double step) {
  return (f(at + step) - f(at - step)) / (2.0 * step);
}

// The exact derivatives of the transport exports against the slopes of their
// values, in one phase, in two phases and on the saturation curves.
TEST(BlendTransport, DerivativesAgreeWithTheSlopesOfTheValues) {
  using Value = double (Refrigerant::*)(double, double);
  struct Case {
    const char* name;
    Value value, by_x, by_p;
  };
  const Case cases[] = {
      {"mu", &Refrigerant::mu_px, &Refrigerant::dmudx_px, &Refrigerant::dmudp_px},
      {"lambda", &Refrigerant::lambda_px, &Refrigerant::dlambdadx_px, &Refrigerant::dlambdadp_px},
      {"musl", &Refrigerant::musl_px, &Refrigerant::dmusldx_px, &Refrigerant::dmusldp_px},
      {"musv", &Refrigerant::musv_px, &Refrigerant::dmusvdx_px, &Refrigerant::dmusvdp_px},
      {"lambdasl", &Refrigerant::lambdasl_px, &Refrigerant::dlambdasldx_px,
       &Refrigerant::dlambdasldp_px},
      {"lambdasv", &Refrigerant::lambdasv_px, &Refrigerant::dlambdasvdx_px,
       &Refrigerant::dlambdasvdp_px},
      {"sigma", &Refrigerant::sigma_px, &Refrigerant::dsigmadx_px, &Refrigerant::dsigmadp_px},
  };
  for (const char* name : {"R407C", "R410A"}) {
    Refrigerant& e = blend(name);
    for (double x : {-0.3, 0.3, 0.8, 1.3}) {
      const double p = 8e5;
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name) + " " + c.name + " at x " + std::to_string(x));
        const double along_x = slope([&](double t) { return (e.*c.value)(p, t); }, x, 1e-4);
        const double along_p = slope([&](double t) { return (e.*c.value)(t, x); }, p, 1e1);
        const double value = (e.*c.value)(p, x);
        ASSERT_TRUE(std::isfinite(value));
        EXPECT_NEAR((e.*c.by_x)(p, x), along_x,
                    1e-6 * std::fmax(std::fabs(along_x), std::fabs(value)));
        EXPECT_NEAR((e.*c.by_p)(p, x), along_p,
                    1e-6 * std::fmax(std::fabs(along_p), std::fabs(value) / p));
      }
    }
    for (double h : {1.8e5, 3.0e5, 4.5e5}) {
      const double p = 8e5;
      SCOPED_TRACE(std::string(name) + " h " + std::to_string(h));
      const double dmu_dh = slope([&](double t) { return e.mu_ph(p, t); }, h, 10.0);
      const double dmu_dp = slope([&](double t) { return e.mu_ph(t, h); }, p, 10.0);
      const double dlambda_dh = slope([&](double t) { return e.lambda_ph(p, t); }, h, 10.0);
      EXPECT_NEAR(e.dmu_ph(p, h, 0.0, 1.0), dmu_dh, 1e-6 * std::fabs(dmu_dh));
      EXPECT_NEAR(e.dmu_ph(p, h, 1.0, 0.0), dmu_dp, 1e-6 * std::fabs(dmu_dp));
      EXPECT_NEAR(e.dlambda_ph(p, h, 0.0, 1.0), dlambda_dh, 1e-6 * std::fabs(dlambda_dh));
    }
  }
}

// A blend whose component lacks a parameter says which default it uses.
TEST(BlendTransport, TheDefaultsAComponentUsesAreStated) {
  const std::string r454b = blend("R454B").getVersionInfo();
  EXPECT_NE(r454b.find("defaults used: R1234yf: psi_lambda = 1"), std::string::npos) << r454b;
  const std::string r410a = blend("R410A").getVersionInfo();
  EXPECT_EQ(r410a.find("defaults"), std::string::npos) << r410a;
  EXPECT_NE(r410a.find("Klein"), std::string::npos) << r410a;
}

}  // namespace
