// The reference libraries answer as an engineer expects: the check states of
// each fluid's equation of state through the exports, every flash back to its
// inputs, bad input as NaN or status 2, and derivatives that agree with the
// slopes of the values themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engines/reference_library.h"
#include "fluid_data.h"
#include "published_values.h"

namespace {

using namespace engines_test;
using RefrigerantProperties::GenRefPropertiesAll;
using RefrigerantProperties::SatRefProperties;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// GenRefPropertiesAll fields, numbered from 0.
enum GenField { kT, kP, kX, kH, kS, kRho, kV, kTs, kDTsh, kCp, kCpCv, kC, kNis, kU };
// SatRefProperties fields.
enum SatField { kTsat, kPsat, kHl, kHv, kSl, kSv, kRhol, kRhov };

double relative(double value, double reference, double scale) {
  return std::fabs(value - reference) / std::fmax(std::fabs(reference), scale);
}

class ReferenceFluid : public ::testing::TestWithParam<std::string> {
 protected:
  Refrigerant& engine() { return *library(GetParam()).engine; }
  std::vector<CheckState> singles() {
    std::vector<CheckState> out;
    for (const CheckState& c : check_states(GetParam())) {
      if (!c.saturation) out.push_back(c);
    }
    return out;
  }
  std::vector<CheckState> saturations() {
    std::vector<CheckState> out;
    for (const CheckState& c : check_states(GetParam())) {
      if (c.saturation) out.push_back(c);
    }
    return out;
  }
};

// h and s have arbitrary zeros: compare them on the scale of 10 kJ/kg and
// 10 J/(kg K), the size of a small change of state.
constexpr double kEnthalpyScale = 1e4, kEntropyScale = 10.0;

TEST_P(ReferenceFluid, SinglePhaseCheckStatesAtTheirTemperatureAndDensity) {
  for (const CheckState& c : singles()) {
    GenRefPropertiesAll r{};
    int status = 0;
    engine().computeGenValues_Tv(c.T, 1.0 / c.rho, r, status);
    ASSERT_EQ(status, 0) << "T = " << c.T << ", rho = " << c.rho;
    // In a dense liquid p is ρRT times a difference of terms of order 1: its
    // rounding is relative to ρRT.
    const refeng::EquationOfStateTable& eos = engines_test::fluid_named(GetParam()).eos;
    const double rho_RT = c.rho * eos.R / eos.M * c.T;
    EXPECT_LT(relative(r.field[kP], c.p, rho_RT), 1e-12) << c.T << " " << c.rho;
    EXPECT_LT(relative(r.field[kH], c.h, kEnthalpyScale), 1e-12) << c.T << " " << c.rho;
    EXPECT_LT(relative(r.field[kS], c.s, kEntropyScale), 1e-12) << c.T << " " << c.rho;
    EXPECT_LT(relative(r.field[kCp], c.cp, 0.0), 1e-12) << c.T << " " << c.rho;
    EXPECT_LT(relative(r.field[kCp] / r.field[kCpCv], c.cv, 0.0), 1e-12) << c.T << " " << c.rho;
    EXPECT_LT(relative(r.field[kC], c.w, 0.0), 1e-12) << c.T << " " << c.rho;
  }
}

// From each check state's p and h (or p and T, p and s, ...) the flashes find
// its temperature and density again.
TEST_P(ReferenceFluid, FlashesFindTheCheckStatesAgain) {
  Refrigerant& e = engine();
  for (const CheckState& c : singles()) {
    SCOPED_TRACE("T = " + std::to_string(c.T) + " K, rho = " + std::to_string(c.rho));
    EXPECT_LT(relative(e.T_ph(c.p, c.h), c.T, 0.0), 1e-10);
    EXPECT_LT(relative(e.rho_ph(c.p, c.h), c.rho, 0.0), 1e-9);
    EXPECT_LT(relative(e.s_ph(c.p, c.h), c.s, kEntropyScale), 1e-10);
    EXPECT_LT(relative(e.h_pT(c.p, c.T), c.h, kEnthalpyScale), 1e-10);
    EXPECT_LT(relative(e.h_ps(c.p, c.s), c.h, kEnthalpyScale), 1e-10);
    struct Pair {
      const char* name;
      std::function<void(GenRefPropertiesAll&, int&)> call;
    };
    const Pair pairs[] = {
        {"pT", [&](auto& r, int& st) { e.computeGenValues_pT(c.p, c.T, r, st); }},
        {"ph", [&](auto& r, int& st) { e.computeGenValues_ph(c.p, c.h, r, st); }},
        {"ps", [&](auto& r, int& st) { e.computeGenValues_ps(c.p, c.s, r, st); }},
        {"pv", [&](auto& r, int& st) { e.computeGenValues_pv(c.p, 1 / c.rho, r, st); }},
        {"Ts", [&](auto& r, int& st) { e.computeGenValues_Ts(c.T, c.s, r, st); }},
        {"Tv", [&](auto& r, int& st) { e.computeGenValues_Tv(c.T, 1 / c.rho, r, st); }},
        {"hs", [&](auto& r, int& st) { e.computeGenValues_hs(c.h, c.s, r, st); }},
        {"hv", [&](auto& r, int& st) { e.computeGenValues_hv(c.h, 1 / c.rho, r, st); }},
        {"vs", [&](auto& r, int& st) { e.computeGenValues_vs(1 / c.rho, c.s, r, st); }},
    };
    for (const Pair& pair : pairs) {
      GenRefPropertiesAll r{};
      int status = 0;
      pair.call(r, status);
      ASSERT_EQ(status, 0) << pair.name;
      EXPECT_LT(relative(r.field[kT], c.T, 0.0), 1e-9) << pair.name;
      EXPECT_LT(relative(r.field[kRho], c.rho, 0.0), 1e-8) << pair.name;
      EXPECT_LT(relative(r.field[kH], c.h, kEnthalpyScale), 1e-9) << pair.name;
    }
  }
}

TEST_P(ReferenceFluid, SaturationCheckStates) {
  Refrigerant& e = engine();
  const double Tc = e.Tc();
  for (const CheckState& c : saturations()) {
    SCOPED_TRACE("T = " + std::to_string(c.T) + " K");
    const double tolerance = Tc - c.T < 0.5 ? 1e-8 : 1e-10;
    EXPECT_LT(relative(e.p_Tx(c.T, 0.0), c.p, 0.0), tolerance);
    SatRefProperties r{};
    int status = 0;
    e.computeSatValues_Tx(c.T, 0.5, r, status);
    ASSERT_EQ(status, 0);
    EXPECT_LT(relative(r.field[kTsat], c.T, 0.0), 1e-12);
    EXPECT_LT(relative(r.field[kRhol], c.rho, 0.0), tolerance);
    EXPECT_LT(relative(r.field[kRhov], c.rhoV, 0.0), tolerance);
    EXPECT_LT(relative(r.field[kHl], c.h, kEnthalpyScale), tolerance);
    EXPECT_LT(relative(r.field[kHv], c.hV, kEnthalpyScale), tolerance);
    EXPECT_LT(relative(r.field[kSl], c.s, kEntropyScale), tolerance);
    EXPECT_LT(relative(r.field[kSv], c.sV, kEntropyScale), tolerance);
    // The same saturation from its pressure.
    EXPECT_LT(relative(e.T_px(c.p, 0.3), c.T, 0.0), 1e-11);
    EXPECT_LT(relative(e.rhosl_px(c.p, 0.3), c.rho, 0.0), 1e2 * tolerance);
    EXPECT_LT(relative(e.Cpsl_px(c.p, 0.3), c.cp, 0.0), 1e3 * tolerance);
    EXPECT_LT(relative(e.csl_px(c.p, 0.3), c.w, 0.0), 1e3 * tolerance);
  }
}

// States across the phase diagram: from the two inputs of each pair, the
// state's own values of those inputs come back.
TEST_P(ReferenceFluid, EveryPairRoundTripsAcrossThePhaseDiagram) {
  Refrigerant& e = engine();
  const double Tc = e.Tc(), pc = e.pc(), Tlow = e.Tlow(), Thigh = e.Thigh();
  struct Seed {
    const char* region;
    double p, T, x;  // x set: a two-phase state at p
  };
  const double p_low = e.p_Tx(Tlow + 0.3 * (Tc - Tlow), 0.0);
  const double p_mid = e.p_Tx(Tlow + 0.8 * (Tc - Tlow), 0.0);
  // Above pc within the equation's range (some end below 1.5 pc; R161's below pc).
  const double p_above =
      std::fmin(1.5 * pc, 0.5 * (pc + engines_test::fluid_named(GetParam()).eos.p_max));
  std::vector<Seed> seeds = {
      {"subcooled liquid", p_mid, Tlow + 0.5 * (Tc - Tlow), kNaN},
      {"superheated vapour", p_low, Tlow + 0.5 * (Tc - Tlow), kNaN},
      {"two-phase, wet", p_low, kNaN, 0.2},
      {"two-phase, dry", p_mid, kNaN, 0.9},
  };
  // Above Tc where the equation reaches there (R236ea's ends 0.4 K below Tc).
  if (Thigh > Tc) {
    seeds.push_back({"gas above Tc", 0.5 * pc, 0.5 * (Tc + Thigh), kNaN});
    if (p_above > pc) seeds.push_back({"supercritical", p_above, 0.5 * (Tc + Thigh), kNaN});
  }
  for (const Seed& seed : seeds) {
    SCOPED_TRACE(seed.region);
    GenRefPropertiesAll s{};
    int status = 0;
    if (std::isnan(seed.x)) {
      e.computeGenValues_pT(seed.p, seed.T, s, status);
    } else {
      e.computeGenValues_Tx(e.T_px(seed.p, seed.x), seed.x, s, status);
    }
    ASSERT_EQ(status, 0);
    const double T = s.field[kT], p = s.field[kP], h = s.field[kH], st = s.field[kS],
                 v = s.field[kV], x = s.field[kX], Ts = s.field[kTs], dTsh = s.field[kDTsh];
    const bool two_phase = !std::isnan(seed.x);
    // Each pair's inputs as fields of the record, whether the pair fixes a
    // state here, and whether that state is the only one with those inputs:
    // searches along a path in pressure ((h, x), (s, dTsh), ...) may meet
    // several, and (T, h) meets a two-phase state before a compressed liquid.
    struct Pair {
      const char* name;
      GenField first, second;
      std::function<void(GenRefPropertiesAll&, int&)> call;
      bool defined, unique;
    };
    const bool below_pc = p < pc;
    const bool single_below_pc = below_pc && !two_phase;
    const bool liquid = !two_phase && x < 0.0;
    const Pair pairs[] = {
        {"ph", kP, kH, [&](auto& r, int& c) { e.computeGenValues_ph(p, h, r, c); }, true, true},
        {"ps", kP, kS, [&](auto& r, int& c) { e.computeGenValues_ps(p, st, r, c); }, true, true},
        {"pv", kP, kV, [&](auto& r, int& c) { e.computeGenValues_pv(p, v, r, c); }, true, true},
        {"pT", kP, kT, [&](auto& r, int& c) { e.computeGenValues_pT(p, T, r, c); }, !two_phase,
         true},
        {"Th", kT, kH, [&](auto& r, int& c) { e.computeGenValues_Th(T, h, r, c); }, true, !liquid},
        {"Ts", kT, kS, [&](auto& r, int& c) { e.computeGenValues_Ts(T, st, r, c); }, true, true},
        {"Tv", kT, kV, [&](auto& r, int& c) { e.computeGenValues_Tv(T, v, r, c); }, true, true},
        {"Tx", kT, kX, [&](auto& r, int& c) { e.computeGenValues_Tx(T, x, r, c); },
         below_pc && T < Tc, true},
        {"hs", kH, kS, [&](auto& r, int& c) { e.computeGenValues_hs(h, st, r, c); }, true, true},
        {"hv", kH, kV, [&](auto& r, int& c) { e.computeGenValues_hv(h, v, r, c); }, true, true},
        {"vs", kV, kS, [&](auto& r, int& c) { e.computeGenValues_vs(v, st, r, c); }, true, true},
        {"Tsx", kTs, kX, [&](auto& r, int& c) { e.computeGenValues_Tsx(Ts, x, r, c); }, below_pc,
         true},
        {"Tsh", kTs, kH, [&](auto& r, int& c) { e.computeGenValues_Tsh(Ts, h, r, c); }, below_pc,
         true},
        {"Tsv", kTs, kV, [&](auto& r, int& c) { e.computeGenValues_Tsv(Ts, v, r, c); }, below_pc,
         true},
        {"Tss", kTs, kS, [&](auto& r, int& c) { e.computeGenValues_Tss(Ts, st, r, c); }, below_pc,
         true},
        {"pdTsh", kP, kDTsh, [&](auto& r, int& c) { e.computeGenValues_pdTsh(p, dTsh, r, c); },
         single_below_pc, true},
        {"TdTsh", kT, kDTsh, [&](auto& r, int& c) { e.computeGenValues_TdTsh(T, dTsh, r, c); },
         single_below_pc, true},
        {"TsdTsh", kTs, kDTsh, [&](auto& r, int& c) { e.computeGenValues_TsdTsh(Ts, dTsh, r, c); },
         single_below_pc, true},
        {"TTs", kT, kTs, [&](auto& r, int& c) { e.computeGenValues_TTs(T, Ts, r, c); },
         single_below_pc, true},
        {"hx", kH, kX, [&](auto& r, int& c) { e.computeGenValues_hx(h, x, r, c); }, below_pc,
         false},
        {"sx", kS, kX, [&](auto& r, int& c) { e.computeGenValues_sx(st, x, r, c); }, below_pc,
         false},
        {"vx", kV, kX, [&](auto& r, int& c) { e.computeGenValues_vx(v, x, r, c); }, below_pc,
         false},
        {"dTshx", kDTsh, kX, [&](auto& r, int& c) { e.computeGenValues_dTshx(dTsh, x, r, c); },
         single_below_pc, false},
        {"hdTsh", kH, kDTsh, [&](auto& r, int& c) { e.computeGenValues_hdTsh(h, dTsh, r, c); },
         single_below_pc, false},
        {"sdTsh", kS, kDTsh, [&](auto& r, int& c) { e.computeGenValues_sdTsh(st, dTsh, r, c); },
         single_below_pc, false},
        {"vdTsh", kV, kDTsh, [&](auto& r, int& c) { e.computeGenValues_vdTsh(v, dTsh, r, c); },
         single_below_pc, false},
    };
    auto scale_of = [](GenField f) {
      return f == kH ? kEnthalpyScale : f == kS ? kEntropyScale : f == kX || f == kDTsh ? 1.0 : 0.0;
    };
    for (const Pair& pair : pairs) {
      if (!pair.defined) continue;
      GenRefPropertiesAll r{};
      int status = 0;
      pair.call(r, status);
      ASSERT_EQ(status, 0) << pair.name;
      // The found state has the inputs' values...
      for (GenField f : {pair.first, pair.second}) {
        EXPECT_LT(relative(r.field[f], s.field[f], scale_of(f)), 1e-10)
            << pair.name << ", field " << f;
      }
      if (!pair.unique) continue;
      // ... and is the seed state.
      EXPECT_LT(relative(r.field[kH], h, kEnthalpyScale), 1e-9) << pair.name;
      EXPECT_LT(relative(r.field[kT], T, 0.0), 1e-9) << pair.name;
      EXPECT_LT(relative(r.field[kP], p, 0.0), 1e-6) << pair.name;
    }
  }
}

// (T, h) where the saturated phases admit h is the two-phase state, although
// a compressed liquid colder than its boiling point may share T and h.
// The density at (p, T) is a root of p(ρ) − p: at the range's highest
// pressure, where the liquid is denser than any bound taken from the triple
// point's (nitrogen's at 2.2 GPa), and on hot isotherms whose equation turns
// back far beyond the range (R152a's at Tc and 2.26 pc), the state found
// has the pressure asked for, by the equation itself at (T, v).
TEST_P(ReferenceFluid, DensitiesHaveThePressureAskedFor) {
  Refrigerant& e = engine();
  const double p_max = engines_test::fluid_named(GetParam()).eos.p_max;
  const double pc = e.pc(), Tc = e.Tc();
  // Within the range (R161's ends below pc, R236ea's below Tc).
  for (double T : {e.Tlow(), 0.5 * (e.Tlow() + Tc), std::fmin(Tc, e.Thigh()), e.Thigh()}) {
    for (double p : {p_max, std::fmin(0.5 * (pc + p_max), p_max), std::fmin(2.26 * pc, p_max)}) {
      SCOPED_TRACE(testing::Message() << "T = " << T << ", p = " << p);
      GenRefPropertiesAll at{}, back{};
      int status = 0;
      e.computeGenValues_pT(p, T, at, status);
      if (status != 0) {
        ADD_FAILURE() << "no state";
        continue;
      }
      e.computeGenValues_Tv(T, at.field[kV], back, status);
      ASSERT_EQ(status, 0);
      EXPECT_LT(relative(back.field[kP], p, 0.0), 1e-9);
    }
  }
}

TEST_P(ReferenceFluid, TemperatureAndEnthalpyPreferTheTwoPhaseState) {
  Refrigerant& e = engine();
  const double T = e.Tlow() + 0.5 * (e.Tc() - e.Tlow());
  const double h = e.h_pT(e.p_Tx(T, 0.0) * 1.5, T);
  GenRefPropertiesAll r{};
  int status = 0;
  e.computeGenValues_Th(T, h, r, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(r.field[kT], T);
  if (h > e.hsl_px(e.p_Tx(T, 0.0), 0.0)) {
    EXPECT_GT(r.field[kX], 0.0);
    EXPECT_LT(relative(r.field[kP], e.p_Tx(T, 0.0), 0.0), 1e-12);
  }
}

// Every derivative export agrees with the slope of its quantity, taken here by
// central differences of the exported values.
TEST_P(ReferenceFluid, DerivativesMatchTheSlopesOfTheValues) {
  Refrigerant& e = engine();
  const double Tc = e.Tc(), Tlow = e.Tlow();
  const double p = e.p_Tx(Tlow + 0.7 * (Tc - Tlow), 0.0);
  using Scalar = double (Refrigerant::*)(double, double);
  struct Case {
    const char* name;
    Scalar value, by_x, by_p;
  };
  const Case cases[] = {
      {"T", &Refrigerant::T_px, &Refrigerant::dTdx_px, &Refrigerant::dTdp_px},
      {"Ts", &Refrigerant::Ts_px, &Refrigerant::dTsdx_px, &Refrigerant::dTsdp_px},
      {"h", &Refrigerant::h_px, &Refrigerant::dhdx_px, &Refrigerant::dhdp_px},
      {"s", &Refrigerant::s_px, &Refrigerant::dsdx_px, &Refrigerant::dsdp_px},
      {"rho", &Refrigerant::rho_px, &Refrigerant::drhodx2_px, &Refrigerant::drhodp2_px},
      {"hsl", &Refrigerant::hsl_px, &Refrigerant::dhsldx_px, &Refrigerant::dhsldp_px},
      {"hsv", &Refrigerant::hsv_px, &Refrigerant::dhsvdx_px, &Refrigerant::dhsvdp_px},
      {"rhosl", &Refrigerant::rhosl_px, &Refrigerant::drhosldx_px, &Refrigerant::drhosldp_px},
      {"rhosv", &Refrigerant::rhosv_px, &Refrigerant::drhosvdx_px, &Refrigerant::drhosvdp_px},
      {"ssl", &Refrigerant::ssl_px, &Refrigerant::dssldx_px, &Refrigerant::dssldp_px},
      {"ssv", &Refrigerant::ssv_px, &Refrigerant::dssvdx_px, &Refrigerant::dssvdp_px},
      {"Cpsl", &Refrigerant::Cpsl_px, &Refrigerant::dCpsldx_px, &Refrigerant::dCpsldp_px},
      {"Cpsv", &Refrigerant::Cpsv_px, &Refrigerant::dCpsvdx_px, &Refrigerant::dCpsvdp_px},
      {"csl", &Refrigerant::csl_px, &Refrigerant::dcsldx_px, &Refrigerant::dcsldp_px},
      {"csv", &Refrigerant::csv_px, &Refrigerant::dcsvdx_px, &Refrigerant::dcsvdp_px},
      {"hx", &Refrigerant::hx_px, &Refrigerant::dhxdx_px, &Refrigerant::dhxdp_px},
      {"hp", &Refrigerant::hp_px, &Refrigerant::dhpdx_px, nullptr},
  };
  // Subcooled, two-phase and superheated states at p (x is the thermodynamic quality).
  for (double x : {-0.15, 0.3, 1.2}) {
    for (const Case& c : cases) {
      const double dx = 1e-5, dp = 1e-5 * p;
      const double slope_x = ((e.*c.value)(p, x + dx) - (e.*c.value)(p, x - dx)) / (2 * dx);
      const double slope_p = ((e.*c.value)(p + dp, x) - (e.*c.value)(p - dp, x)) / (2 * dp);
      const double scale_x = std::fabs((e.*c.value)(p, x)) * 1e-3;
      const double scale_p = scale_x / p;
      EXPECT_NEAR((e.*c.by_x)(p, x), slope_x, 1e-5 * std::fmax(std::fabs(slope_x), scale_x))
          << c.name << " at x = " << x;
      if (c.by_p == nullptr) continue;
      EXPECT_NEAR((e.*c.by_p)(p, x), slope_p, 1e-5 * std::fmax(std::fabs(slope_p), scale_p))
          << c.name << " at x = " << x;
    }
    if (x > 0.0 && x < 1.0) {
      // Two-phase only: the derivatives of vx = v″ − v′ and of vp along x.
      const double dx = 1e-5, dp = 1e-5 * p;
      const double vx_by_p = (e.vx_px(p + dp, x) - e.vx_px(p - dp, x)) / (2 * dp);
      const double vp_by_x = (e.vp_px(p, x + dx) - e.vp_px(p, x - dx)) / (2 * dx);
      EXPECT_NEAR(e.dvxdp_px(p, x), vx_by_p, 1e-5 * std::fabs(vx_by_p));
      EXPECT_NEAR(e.dvpdx_px(p, x), vp_by_x, 1e-5 * std::fabs(vp_by_x));
      EXPECT_EQ(e.dvxdx_px(p, x), 0.0);
      // The homogeneous speed of sound and isentropic exponent along x.
      const double c_by_x = (e.c_px(p, x + dx) - e.c_px(p, x - dx)) / (2 * dx);
      const double n_by_x = (e.n_is_px(p, x + dx) - e.n_is_px(p, x - dx)) / (2 * dx);
      EXPECT_NEAR(e.dcdx_px(p, x), c_by_x, 1e-5 * std::fabs(c_by_x));
      EXPECT_NEAR(e.dn_isdx_px(p, x), n_by_x, 1e-5 * std::fabs(n_by_x));
      continue;
    }
    // Single phase only: Cp, CpCv, c and n_is.
    const Case single_phase[] = {
        {"Cp", &Refrigerant::Cp_px, &Refrigerant::dCpdx_px, &Refrigerant::dCpdp_px},
        {"CpCv", &Refrigerant::CpCv_px, &Refrigerant::dCpCvdx_px, &Refrigerant::dCpCvdp_px},
        {"c", &Refrigerant::c_px, &Refrigerant::dcdx_px, &Refrigerant::dcdp_px},
        {"n_is", &Refrigerant::n_is_px, &Refrigerant::dn_isdx_px, &Refrigerant::dn_isdp_px},
    };
    for (const Case& c : single_phase) {
      const double dx = 1e-5, dp = 1e-5 * p;
      const double slope_x = ((e.*c.value)(p, x + dx) - (e.*c.value)(p, x - dx)) / (2 * dx);
      const double slope_p = ((e.*c.value)(p + dp, x) - (e.*c.value)(p - dp, x)) / (2 * dp);
      EXPECT_NEAR((e.*c.by_x)(p, x), slope_x, 1e-5 * std::fabs(slope_x)) << c.name << " " << x;
      EXPECT_NEAR((e.*c.by_p)(p, x), slope_p, 1e-5 * std::fabs(slope_p)) << c.name << " " << x;
    }
  }
}

// Bad inputs and states that do not exist: NaN from every scalar, status 2
// from every bundle, never a hang or an exception.
TEST_P(ReferenceFluid, BadInputGivesNaNOrStatusTwo) {
  Refrigerant& e = engine();
  const double inf = std::numeric_limits<double>::infinity();
  const double Tlow = e.Tlow(), Thigh = e.Thigh(), Tc = e.Tc();
  const double p_max = 1e10;  // above every equation's range
  // Per input name, values that no state has, and one plausible value.
  struct Input {
    std::vector<double> bad;
    double good;
  };
  auto input = [&](const std::string& name) -> Input {
    if (name == "p") return {{kNaN, inf, -inf, 0.0, -1e5, p_max}, e.p_Tx(0.5 * (Tlow + Tc), 0.0)};
    if (name == "T") return {{kNaN, inf, -inf, 0.0, Tlow - 1.0, Thigh + 1.0}, 0.5 * (Tlow + Tc)};
    if (name == "Ts") return {{kNaN, inf, Tlow - 1.0, Tc + 1.0}, 0.5 * (Tlow + Tc)};
    if (name == "v") return {{kNaN, inf, 0.0, -0.01}, 0.05};
    return {{kNaN, inf, -inf}, name == "x" ? 0.5 : name == "dTsh" ? 5.0 : 1e3};
  };
  int checked = 0;
  auto two_input_case = [&](const char* op, const char* a, const char* b, auto&& call) {
    const Input ia = input(a), ib = input(b);
    for (double bad : ia.bad) {
      const bool failed = call(bad, ib.good);
      EXPECT_TRUE(failed) << op << "(" << a << " = " << bad << ", " << b << " = " << ib.good << ")";
      ++checked;
    }
    for (double bad : ib.bad) {
      const bool failed = call(ia.good, bad);
      EXPECT_TRUE(failed) << op << "(" << a << " = " << ia.good << ", " << b << " = " << bad << ")";
      ++checked;
    }
  };
#define REFDLL_TWO_INPUTS(slot, family, name, a, b) \
  two_input_case(#name, #a, #b, [&](double u, double w) { return std::isnan(e.name(u, w)); });
#define REFDLL_WITH_STATUS(slot, family, name, a, b)      \
  two_input_case(#name, #a, #b, [&](double u, double w) { \
    int status = 0;                                       \
    const bool nan = std::isnan(e.name(u, w, status));    \
    return nan && status == 2;                            \
  });
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied) \
  two_input_case(#name, #a, #b, [&](double u, double w) {                \
    RefrigerantProperties::Record record{};                              \
    int status = 0;                                                      \
    e.name(u, w, record, status);                                        \
    return status == 2;                                                  \
  });
#include "engine/operations.def"
  EXPECT_GT(checked, 1000);
  for (double p : {kNaN, -1.0, 0.0, p_max}) EXPECT_TRUE(std::isnan(e.dTglide_p(p))) << p;
}

// Viscosity and conductivity are positive wherever they are given, on a grid
// over the whole (p, T) domain: from 1 Pa to the equation's pressure limit and
// from its lowest to its highest temperature, with the saturated phases and
// the vapour at the lowest pressures. The grid's size is REFDLL_TRANSPORT_GRID
// points on each axis (default 40).
// Whether a sheet gives a viscosity model with its parts: none in a sheet
// without one, and R170's dilute and higher-order parts are in the source's
// program only (engines' README).
bool viscosity_in_table(const refeng::FluidTable& fluid) {
  auto given = [](const refeng::ViscosityModel& m) {
    return m.dilute.type != refeng::DiluteViscosityType::kNotReproduced &&
           m.higher_order.type != refeng::HigherOrderViscosityType::kNotReproduced;
  };
  if (fluid.transport.viscosity && given(*fluid.transport.viscosity)) return true;
  for (int i = 0; i < fluid.transport.viscosity_alternative_count; ++i) {
    if (given(fluid.transport.viscosity_alternatives[i])) return true;
  }
  return false;
}

TEST_P(ReferenceFluid, TransportPositiveOverTheWholeDomain) {
  Refrigerant& e = engine();
  const char* size = std::getenv("REFDLL_TRANSPORT_GRID");
  const int n = size ? std::max(2, std::atoi(size)) : 40;
  const double p_max = engines_test::fluid_named(GetParam()).eos.p_max;
  const double Tlow = e.Tlow(), Thigh = e.Thigh();
  int finite = 0;
  auto expect_positive = [&finite](double value, const char* what, double a, double b) {
    if (std::isnan(value)) return;
    ++finite;
    EXPECT_GT(value, 0.0) << what << " at " << a << ", " << b;
    EXPECT_TRUE(std::isfinite(value)) << what << " at " << a << ", " << b;
  };
  for (int i = 0; i < n; ++i) {
    const double p = std::exp(std::log(p_max) * i / (n - 1));  // 1 Pa to p_max
    for (int j = 0; j < n; ++j) {
      const double T = Tlow + (Thigh - Tlow) * std::pow(static_cast<double>(j) / (n - 1), 2.0);
      const double h = e.h_pT(p, T);
      expect_positive(e.mu_ph(p, h), "mu_ph", p, h);
      expect_positive(e.lambda_ph(p, h), "lambda_ph", p, h);
    }
    for (const double x : {0.0, 1.0}) {
      expect_positive(e.musl_px(p, x), "musl_px", p, x);
      expect_positive(e.musv_px(p, x), "musv_px", p, x);
      expect_positive(e.lambdasl_px(p, x), "lambdasl_px", p, x);
      expect_positive(e.lambdasv_px(p, x), "lambdasv_px", p, x);
    }
  }
  for (const double p : {0.1, 0.5, 1.0, 1.5}) {
    expect_positive(e.musv_px(p, 1.0), "musv_px", p, 1.0);
    expect_positive(e.lambdasv_px(p, 1.0), "lambdasv_px", p, 1.0);
  }
  // Most of the grid has an answer where the sheet gives a viscosity in full
  // (the conductivities' critical terms need one); none where it gives none.
  if (viscosity_in_table(engines_test::fluid_named(GetParam()))) {
    EXPECT_GT(finite, n * n);
  } else {
    EXPECT_EQ(finite, 0);
  }
}

// The states where a correlation turned negative, outside its physical range:
// there the answer is NaN.
TEST(Transport, NotANumberWhereACorrelationIsNotPhysical) {
  EXPECT_TRUE(std::isnan(library("R134a").engine->mu_ph(63691271.634066544, 101706.19925708935)));
  EXPECT_TRUE(std::isnan(library("R1234yf").engine->lambdasv_px(0.5, 0.0)));
  // R290's cold liquid beyond its free-volume density: at 300 MPa and 86 K,
  // and at 1000 MPa from 148 K down; at 150 K it still has a value.
  Refrigerant& r290 = *library("R290").engine;
  EXPECT_TRUE(std::isnan(r290.mu_ph(3e8, r290.h_pT(3e8, 86.0))));
  EXPECT_TRUE(std::isnan(r290.mu_ph(1e9, r290.h_pT(1e9, 148.0))));
  EXPECT_GT(r290.mu_ph(1e9, r290.h_pT(1e9, 150.0)), 0.0);
  EXPECT_GT(r290.mu_ph(3e8, r290.h_pT(3e8, 100.0)), 0.0);
}

// A record with status 0 holds the whole state: every field finite (Cp and
// CpCv may be +∞, their limit in two phases), T within [Tlow, Thigh], and x,
// Ts and dTsh between the triple and the critical pressure, where the state
// has them.
void expect_whole_state(Refrigerant& e, const GenRefPropertiesAll& r) {
  for (int f : {kT, kP, kH, kS, kRho, kV, kC, kNis, kU}) {
    EXPECT_TRUE(std::isfinite(r.field[f])) << "field " << f;
  }
  for (int f : {kCp, kCpCv}) EXPECT_GT(r.field[f], 0.0) << "field " << f;
  EXPECT_GE(r.field[kT], e.Tlow());
  EXPECT_LE(r.field[kT], e.Thigh());
  if (r.field[kP] >= e.pbegin() && r.field[kP] < e.pc()) {
    for (int f : {kX, kTs, kDTsh}) EXPECT_TRUE(std::isfinite(r.field[f])) << "field " << f;
  }
}

template <class Record>
bool all_zero(const Record& r) {
  for (double f : r.field) {
    if (f != 0.0) return false;
  }
  return true;
}

// At and above the critical pressure there is no saturation: every saturation
// record says so, with status 2 and the record left zero, whichever pair of
// inputs gives the state; and there is none at the critical point itself.
TEST_P(ReferenceFluid, NoSaturationRecordAtOrAboveTheCriticalPoint) {
  Refrigerant& e = engine();
  const double pc = e.pc(), Tc = e.Tc();
  struct Seed {
    const char* region;
    double p, T;
    bool searched;  // whether pairs without p apply: at pc a search may
                    // find the state a rounding below it, where it has a saturation
  };
  const double Thigh = e.Thigh(), p_end = engines_test::fluid_named(GetParam()).eos.p_max;
  // Within the equation's range: some end below 1.5 pc (R161's below pc) or
  // below Tc (R236ea's).
  std::vector<Seed> seeds;
  if (p_end > pc) {
    seeds.push_back({"liquid above pc", std::fmin(1.5 * pc, 0.5 * (pc + p_end)), 0.9 * Tc, true});
    if (Thigh > Tc) {
      seeds.push_back(
          {"supercritical", std::fmin(1.2 * pc, 0.5 * (pc + p_end)), 0.5 * (Tc + Thigh), true});
    }
  }
  if (Thigh > Tc && p_end >= pc) seeds.push_back({"at pc", pc, Tc + 0.3 * (Thigh - Tc), false});
  for (const Seed& seed : seeds) {
    SCOPED_TRACE(seed.region);
    GenRefPropertiesAll g{};
    int status = 0;
    e.computeGenValues_pT(seed.p, seed.T, g, status);
    ASSERT_EQ(status, 0);
    const double p = g.field[kP], T = g.field[kT], h = g.field[kH], s = g.field[kS],
                 v = g.field[kV];
    struct Call {
      const char* name;
      std::function<void(SatRefProperties&, int&)> call;
      bool searched = false;
    };
    const Call calls[] = {
        {"pT", [&](auto& r, int& c) { e.computeSatValues_pT(p, T, r, c); }},
        {"ph", [&](auto& r, int& c) { e.computeSatValues_ph(p, h, r, c); }},
        {"ps", [&](auto& r, int& c) { e.computeSatValues_ps(p, s, r, c); }},
        {"pv", [&](auto& r, int& c) { e.computeSatValues_pv(p, v, r, c); }},
        {"pdTsh", [&](auto& r, int& c) { e.computeSatValues_pdTsh(p, 5.0, r, c); }},
        {"Th", [&](auto& r, int& c) { e.computeSatValues_Th(T, h, r, c); }, true},
        {"Ts", [&](auto& r, int& c) { e.computeSatValues_Ts(T, s, r, c); }, true},
        {"Tv", [&](auto& r, int& c) { e.computeSatValues_Tv(T, v, r, c); }, true},
        {"hs", [&](auto& r, int& c) { e.computeSatValues_hs(h, s, r, c); }, true},
        {"hv", [&](auto& r, int& c) { e.computeSatValues_hv(h, v, r, c); }, true},
        {"vs", [&](auto& r, int& c) { e.computeSatValues_vs(v, s, r, c); }, true},
        {"px", [&](auto& r, int& c) { e.computeSatValues_px(p, 0.5, r, c); }},
        {"TdTsh at Tc", [&](auto& r, int& c) { e.computeSatValues_TdTsh(Tc, 0.0, r, c); }},
        {"Tx at Tc", [&](auto& r, int& c) { e.computeSatValues_Tx(Tc, 0.5, r, c); }},
    };
    // Below Tc a compressed liquid may share T and h with a two-phase state or
    // with a liquid below pc (h along helium's isotherm at 0.9 Tc falls, then
    // rises again): (T, h) then finds that one.
    GenRefPropertiesAll by_Th{};
    int Th_status = 0;
    e.computeGenValues_Th(T, h, by_Th, Th_status);
    const bool other_state_of_T_and_h = Th_status == 0 && by_Th.field[kP] < pc;
    for (const Call& call : calls) {
      if (call.searched && !seed.searched) continue;
      if (other_state_of_T_and_h && std::string(call.name) == "Th") continue;
      SatRefProperties r{};
      int sat_status = 0;
      call.call(r, sat_status);
      EXPECT_EQ(sat_status, 2) << call.name;
      EXPECT_TRUE(all_zero(r)) << call.name;
    }
    // The records of the other saturation types alike.
    RefrigerantProperties::SatThermalPro thermal{};
    RefrigerantProperties::SatTransportPro transport{};
    RefrigerantProperties::SatPipeProperties pipe{};
    int thermal_status = 0, transport_status = 0, pipe_status = 0;
    e.computeSatThermalValues_px(p, 0.5, thermal, thermal_status);
    e.computeSatTransportValues_px(p, 0.5, transport, transport_status);
    e.computeSatValuesPipe_px(p, 0.5, pipe, pipe_status);
    EXPECT_EQ(thermal_status + transport_status + pipe_status, 6);
    EXPECT_TRUE(all_zero(thermal) && all_zero(transport) && all_zero(pipe));
  }
  // The state with superheat 0 at the critical temperature has no saturation
  // either: no Cp of ±1e18 from the rounding of (∂p/∂ρ)_T = 0.
  GenRefPropertiesAll g{};
  int status = 0;
  e.computeGenValues_TdTsh(Tc, 0.0, g, status);
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(all_zero(g));
}

TEST(R134a, NoSaturationRecordAtTheCriticalTemperature) {
  Refrigerant& e = *library("R134a").engine;
  SatRefProperties r{};
  int status = 0;
  e.computeSatValues_TdTsh(374.2119665849481, 0.0, r, status);
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(all_zero(r));
}

// The triple point's states from the pairs without p: the triple point's
// pressure, within its rounding, and the state's quality, also a rounding
// above Tlow, where the state's pressure from the equation of state may lie a
// rounding below pbegin. (The saturated liquid is left out: its pressure at
// given T and v or s is ill-conditioned, and its h and s lie at the very edge
// of the searches in pressure.)
TEST_P(ReferenceFluid, PairsFindTheTriplePointStates) {
  Refrigerant& e = engine();
  const double p = e.pbegin();
  for (double T : {e.Tlow(), std::nextafter(e.Tlow(), 1e3)}) {
    for (double x : {0.3, 1.0}) {
      SCOPED_TRACE(testing::Message() << "T " << T << ", x " << x);
      const double h = e.h_px(p, x), s = e.s_px(p, x), v = e.v_px(p, x);
      struct Call {
        const char* name;
        std::function<void(RefrigerantProperties::pxProperties&, int&)> call;
      };
      const Call calls[] = {
          {"Ts", [&](auto& r, int& c) { e.px_Ts(T, s, r, c); }},
          {"Th", [&](auto& r, int& c) { e.px_Th(T, h, r, c); }},
          {"Tv", [&](auto& r, int& c) { e.px_Tv(T, v, r, c); }},
          {"hs", [&](auto& r, int& c) { e.px_hs(h, s, r, c); }},
          {"vs", [&](auto& r, int& c) { e.px_vs(v, s, r, c); }},
          {"hv", [&](auto& r, int& c) { e.px_hv(h, v, r, c); }},
      };
      for (const Call& call : calls) {
        RefrigerantProperties::pxProperties r{};
        int status = 0;
        call.call(r, status);
        ASSERT_EQ(status, 0) << call.name;
        EXPECT_LT(relative(r.field[0], p, 0.0), 1e-6) << call.name;
        EXPECT_NEAR(r.field[1], x, 1e-6) << call.name;
      }
    }
  }
}

// The saturated liquid at the triple point from its T and v: its pressure
// from the equation of state lies 1e-6 below pbegin, and it has its quality.
TEST(R1233zdE, TriplePointLiquidFromTemperatureAndVolume) {
  Refrigerant& e = *library("R1233zd(E)").engine;
  RefrigerantProperties::pxProperties r{};
  int status = 0;
  e.px_Tv(165.75, 0.00064673636783279013, r, status);
  ASSERT_EQ(status, 0);
  EXPECT_LT(relative(r.field[0], e.pbegin(), 0.0), 1e-5);
  EXPECT_NEAR(r.field[1], 0.0, 1e-9);
}

// A liquid a few parts in 1e9 denser than the saturated liquid, at a
// temperature whose vapour is some 1e7 times as light: the compressed liquid,
// at ten times the saturation pressure, not the saturated one.
TEST(R12, LiquidJustDenserThanSaturatedAtALowPressure) {
  Refrigerant& e = *library("R12").engine;
  const double T = 122.6877478050467, v = 0.00055208175882846334;
  GenRefPropertiesAll saturated{}, r{};
  int status = 0;
  e.computeGenValues_Tx(T, 0.0, saturated, status);
  ASSERT_EQ(status, 0);
  ASSERT_GT(saturated.field[kV], v);
  ASSERT_LT(saturated.field[kV] - v, 1e-8 * v);
  e.computeGenValues_Tv(T, v, r, status);
  ASSERT_EQ(status, 0);
  EXPECT_LT(r.field[kX], 0.0);
  EXPECT_GT(r.field[kP], 5.0 * saturated.field[kP]);
  EXPECT_EQ(r.field[kV], v);
  GenRefPropertiesAll at_pT{};
  e.computeGenValues_pT(r.field[kP], T, at_pT, status);
  ASSERT_EQ(status, 0);
  EXPECT_LT(relative(at_pT.field[kV], v, 0.0), 1e-12);
}

TEST(R134a, TriplePointTemperatureAndEntropy) {
  Refrigerant& e = *library("R134a").engine;
  RefrigerantProperties::pxProperties r{};
  int status = 0;
  e.px_Ts(169.85000000000002, 1963.9095682773386, r, status);
  ASSERT_EQ(status, 0);
  EXPECT_LT(relative(r.field[0], e.pbegin(), 0.0), 1e-9);
  EXPECT_TRUE(std::isfinite(r.field[1]));
}

// States that a search finds a rounding beyond Thigh lie at Thigh; states too
// dilute for the equation's every value are refused, not half given.
TEST(ReferenceEdges, StatesAtTheEdgesOfTheRange) {
  struct Case {
    const char* fluid;
    const char* pair;
    double a, b;
  };
  const Case cases[] = {
      {"R1234ze(E)", "Tsx", 382.51295226015998, 52.507893431128771},
      {"R744", "Tv", 216.592, 1e300},
      {"R134a", "Tv", 300.0, 1e300},
      {"R290", "Tv", 200.0, 1e200},
      // The lowest two-phase state with no superheat: at the triple point,
      // not a rounding below Tlow.
      {"R1234ze(E)", "dTshx", 0.0, 0.5},
      {"R125", "dTshx", 0.0, 0.5},
      {"R290", "dTshx", 0.0, 0.5},
      // A vapour at Thigh = 450 K from its saturation temperature and v.
      {"R1233zd(E)", "Tsv", 317.78258141070825, 0.11210238692314027},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.fluid << " " << c.pair << "(" << c.a << ", " << c.b << ")");
    Refrigerant& e = *library(c.fluid).engine;
    GenRefPropertiesAll r{};
    int status = 0;
    if (std::strcmp(c.pair, "Tsx") == 0) e.computeGenValues_Tsx(c.a, c.b, r, status);
    if (std::strcmp(c.pair, "Tv") == 0) e.computeGenValues_Tv(c.a, c.b, r, status);
    if (std::strcmp(c.pair, "dTshx") == 0) e.computeGenValues_dTshx(c.a, c.b, r, status);
    if (std::strcmp(c.pair, "Tsv") == 0) {
      e.computeGenValues_Tsv(c.a, c.b, r, status);
      EXPECT_EQ(status, 0);
    }
    if (status == 0) {
      expect_whole_state(e, r);
    } else {
      EXPECT_EQ(status, 2);
      EXPECT_TRUE(all_zero(r));
    }
  }
}

// States at the edges that a randomized trial found missed or half given: a
// saturated phase from (p, v) or (Ts, v) as the lever rule rounds its v, a
// liquid at Tlow from its own p and v, a vapour at the triple point's pressure
// from (T, x) and (v, x), and states a rounding below pc, which are at pc.
TEST(ReferenceEdges, TrialStatesAreFoundWhole) {
  struct Case {
    const char* fluid;
    const char* pair;
    double a, b;
  };
  const Case cases[] = {
      {"R134a", "pv", 1450857.2524773814, 0.00092262990540770574},
      {"R1234ze(E)", "pv", 484.98552640618243, 0.00066940020385697482},
      {"R1234ze(E)", "Tsv", 175.77974501856139, 0.00066940020385697482},
      {"R600a", "pv", 18.366926566511697, 1153.870785786238},
      {"R32", "pv", 705290.08684770379, 0.00069939896627847851},
      {"R32", "Tsv", 268.78443361543361, 0.00069939896627847851},
      {"R125", "pv", 532456.5564794119, 0.00059115375292903745},
      {"R1234yf", "Tx", 304.20105853785452, 1.5266034553284888},
      {"R1234yf", "vx", 53742.072833488077, 1.5266034553284888},
      {"R1234yf", "Th", 384.09212702151075, 431757.79114947037},
      {"R134a", "Th", 446.72449498304377, 539589.356185943},
      {"R125", "hv", 514563.36440930719, 0.0083281709182742754},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.fluid << " " << c.pair << "(" << c.a << ", " << c.b << ")");
    Refrigerant& e = *library(c.fluid).engine;
    GenRefPropertiesAll r{};
    int status = 0;
    const std::string pair = c.pair;
    if (pair == "pv") e.computeGenValues_pv(c.a, c.b, r, status);
    if (pair == "Tsv") e.computeGenValues_Tsv(c.a, c.b, r, status);
    if (pair == "Tx") e.computeGenValues_Tx(c.a, c.b, r, status);
    if (pair == "vx") e.computeGenValues_vx(c.a, c.b, r, status);
    if (pair == "Th") e.computeGenValues_Th(c.a, c.b, r, status);
    if (pair == "hv") e.computeGenValues_hv(c.a, c.b, r, status);
    ASSERT_EQ(status, 0);
    expect_whole_state(e, r);
  }
  // The saturated phases a rounding below pc: Cp +inf, its limit, not 1e17.
  Refrigerant& e = *library("R717").engine;
  SatRefProperties sat{};
  int status = 0;
  e.computeSatValues_px(11363395.008779893, 0.35792772984231425, sat, status);
  if (status == 0) {
    for (int f : {11, 12})
      EXPECT_TRUE(sat.field[f] > 0.0 && !(sat.field[f] > 1e15 && std::isfinite(sat.field[f])))
          << sat.field[f];
  }
}

// A state bundle by the suffix of its pair.
int gen_values(Refrigerant& e, const std::string& pair, double a, double b,
               GenRefPropertiesAll& r) {
  int status = 0;
  if (pair == "pT") e.computeGenValues_pT(a, b, r, status);
  if (pair == "px") {
    // The (p, x) bundle holds the first 12 fields; n_is and u = h − pv besides.
    RefrigerantProperties::GenRefProperties twelve{};
    e.computeGenValues_px(a, b, twelve, status);
    std::copy(std::begin(twelve.field), std::end(twelve.field), r.field);
    r.field[kNis] = status == 0 ? e.n_is_px(a, b) : 0.0;
    r.field[kU] = status == 0 ? r.field[kH] - a * r.field[kV] : 0.0;
  }
  if (pair == "Tx") e.computeGenValues_Tx(a, b, r, status);
  if (pair == "ps") e.computeGenValues_ps(a, b, r, status);
  if (pair == "ph") e.computeGenValues_ph(a, b, r, status);
  if (pair == "hs") e.computeGenValues_hs(a, b, r, status);
  if (pair == "hv") e.computeGenValues_hv(a, b, r, status);
  if (pair == "vs") e.computeGenValues_vs(a, b, r, status);
  if (pair == "sx") e.computeGenValues_sx(a, b, r, status);
  if (pair == "dTshx") e.computeGenValues_dTshx(a, b, r, status);
  if (pair == "Tv") e.computeGenValues_Tv(a, b, r, status);
  if (pair == "Tsh") e.computeGenValues_Tsh(a, b, r, status);
  if (pair == "Tss") e.computeGenValues_Tss(a, b, r, status);
  return status;
}

// The homogeneous two-phase sound speed, c² = −v²/(∂v/∂p)_s, against the
// slope of v along the isentrope through the state, by central differences of
// the (p, s) flash.
TEST(TwoPhaseSoundSpeed, IsTheSlopeOfTheVolumeAlongTheIsentrope) {
  struct Case {
    const char* fluid;
    double p_over_pc, x;
  };
  const Case cases[] = {
      {"R134a", 0.05, 0.5}, {"R134a", 0.5, 0.1}, {"R134a", 0.98, 0.6},
      {"R152a", 0.9, 0.3},  {"R114", 0.95, 0.8}, {"R717", 0.3, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fluid << " at " << c.p_over_pc << " pc, x = " << c.x);
    Refrigerant& e = *library(c.fluid).engine;
    const double p = c.p_over_pc * e.pc(), s = e.s_px(p, c.x), dp = 1e-5 * p;
    GenRefPropertiesAll above{}, below{}, at{};
    ASSERT_EQ(gen_values(e, "ps", p + dp, s, above), 0);
    ASSERT_EQ(gen_values(e, "ps", p - dp, s, below), 0);
    ASSERT_EQ(gen_values(e, "px", p, c.x, at), 0);
    const double dv_dp = (above.field[kV] - below.field[kV]) / (2.0 * dp);
    const double c_expected = at.field[kV] * std::sqrt(-1.0 / dv_dp);
    EXPECT_NEAR(at.field[kC], c_expected, 1e-6 * c_expected);
    EXPECT_NEAR(e.c_px(p, c.x), c_expected, 1e-6 * c_expected);
  }
}

// States a rounding from the critical point that a trial found wrong: the
// two-phase sound speed, whose slopes along the saturation curve cancelled to
// the wrong sign (NaN, with status 0), is finite and tends to its limit at
// the critical point; flashes at p just above pc ended a rounding of T short
// of the state (a state there moves its h by cp ~ 1e12 J/(kg K) times T's
// rounding); searches in pressure whose root lies on the edge of their domain
// (a liquid at Tlow) ended 1e-9 of the pressure short; the top of R236ea's
// dome lay above its range's 412 K; and a saturated liquid 1e-9 below pc had
// Cp = +inf, its limit at pc, although its own is finite.
TEST(ReferenceEdges, TrialStatesNearTheCriticalPointAndTheEdges) {
  struct Case {
    const char* fluid;
    const char* pair;
    double a, b;
  };
  const Case cases[] = {
      // Two-phase, a rounding below pc.
      {"R11", "Tx", 471.10999999855699, 0.82335849465424593},
      {"R114", "px", 3352482.0281045772, 0.66442795185311532},
      {"R152a", "px", 4516749.9410447022, 0.69303529349573723},
      // Its saturation temperature a rounding above the equation's Tc.
      {"R764", "px", 7886578.9769390682, 0.73183597876168827},
      // Flashes that end just above pc.
      {"R152a", "ps", 4516749.941044746, 1803.7119527300638},
      {"R152a", "vs", 0.0027173923570004703, 1803.7119527300638},
      {"R152a", "hv", 477552.35594427766, 0.0027173922714148883},
      {"R114", "hv", 384585.76060289104, 0.0017444620422214382},
      {"R114", "vs", 0.0017444620250729318, 1516.00372646592},
      {"R21", "vs", 0.0019127701611594895, 1659.5875681903767},
      {"R1270", "hv", 531089.65256846475, 0.0043548620050469092},
      {"R290", "hv", 555235.40840468521, 0.0045355972483519594},
      {"R13", "hs", 261113.44795838711, 1201.8740633406703},
      // Roots on the edge of a search's domain: liquids at Tlow.
      {"R152a", "sx", 107.14687488258794, -3.3720997875697099},
      {"R11", "dTshx", -278.09074612698015, -2.7655175571761523},
      {"R11", "sx", 574.7007566799773, -6.2575702784276217},
      // A liquid at Tlow from its p and h, which Newton finds 2e-12 of T below.
      {"R22", "ph", 41256.186419429891, 29620.126083901392},
      // The saturated vapour at the triple point's pressure.
      {"R11", "vs", 180.34852651532032, 743.98168820527997},
      // The top of R236ea's dome, and a liquid whose saturation lies there.
      {"R236ea", "px", 3413692.7783483081, 0.05239273148173984},
      {"R236ea", "pT", 3393730.7220912245, 406.46952606146544},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.fluid << " " << c.pair << "(" << c.a << ", " << c.b << ")");
    Refrigerant& e = *library(c.fluid).engine;
    GenRefPropertiesAll r{};
    // A pressure a rounding below pc has a saturation where the platform's
    // rounding of the curve's top leaves one (not under every libm): where it
    // has none, its two-phase states are none.
    if (std::string(c.pair) == "px" && std::isnan(e.T_px(c.a, 0.0))) {
      EXPECT_EQ(gen_values(e, c.pair, c.a, c.b, r), 2);
      EXPECT_GT(c.a, 0.99999999 * e.pc());
      continue;
    }
    ASSERT_EQ(gen_values(e, c.pair, c.a, c.b, r), 0);
    expect_whole_state(e, r);
    EXPECT_GT(r.field[kC], 0.0);
    // The state's own values of the inputs.
    const std::string pair = c.pair;
    auto expect_input = [&](const std::string& name, double asked) {
      const int field = name == "p"   ? kP
                        : name == "T" ? kT
                        : name == "x" ? kX
                        : name == "h" ? kH
                        : name == "s" ? kS
                        : name == "v" ? kV
                                      : kDTsh;
      const double scale = name == "h"      ? 1e5
                           : name == "s"    ? 1e3
                           : name == "x"    ? std::fmax(1.0, std::fabs(asked))
                           : name == "dTsh" ? r.field[kT]
                                            : std::fabs(asked);
      EXPECT_LE(std::fabs(r.field[field] - asked), 1e-9 * scale) << name;
    };
    const std::string first = pair == "dTshx" ? "dTsh" : pair.substr(0, 1);
    expect_input(first, c.a);
    expect_input(pair.substr(first.size()), c.b);
  }
  // Two-phase c tends to one limit at the critical point from either phase.
  for (const char* fluid : {"R11", "R114", "R152a", "R717"}) {
    SCOPED_TRACE(fluid);
    Refrigerant& e = *library(fluid).engine;
    // The closest pressure below pc with a saturation (which pressures a
    // rounding below pc have one depends on the platform's rounding).
    double closest = kNaN;
    for (double below : {1e-15, 1e-14, 1e-13}) {
      if (std::isnan(closest) && std::isfinite(e.c_px(e.pc() * (1.0 - below), 0.5)))
        closest = e.pc() * (1.0 - below);
    }
    const double limit = e.c_px(closest, 0.5);
    ASSERT_GT(limit, 0.0);
    for (double x : {0.0, 1.0}) {
      EXPECT_NEAR(e.c_px(closest, x), limit, 1e-5 * limit) << x;
      // Closer by 1e4 in p, by 1e2 in s: c nears its limit as s does.
      const double far = e.c_px(e.pc() * (1.0 - 1e-8), x) - limit;
      const double near = e.c_px(e.pc() * (1.0 - 1e-12), x) - limit;
      EXPECT_LT(std::fabs(near), 0.05 * std::fabs(far)) << x;
    }
  }
  // R236ea's range reaches its critical temperature.
  EXPECT_GE(library("R236ea").engine->Thigh(), library("R236ea").engine->Tc());
  // Saturated phases 1e-9 below pc: a finite Cp of each.
  Refrigerant& e = *library("R1336mzz(Z)").engine;
  SatRefProperties sat{};
  int status = 0;
  e.computeSatValues_px(2903710.4665910695, 0.38533473433716292, sat, status);
  ASSERT_EQ(status, 0);
  for (int f : {11, 12}) EXPECT_TRUE(std::isfinite(sat.field[f]) && sat.field[f] > 0.0) << f;
}

// Saturated liquids at low pressures from inputs that a liquid a rounding
// away shares: the saturated liquid (x = 0), whose v they fix, where a
// two-phase state of x ~ 1e-16 has v 1e-8 above it (v″ ~ 1e8 v′), a liquid
// 1e-15 denser than ρ′ a pressure below p_sat, and the search in p of (v, s)
// stalled on the compressed liquid at a node of its grid, 5 Pa, where v is
// flat in p.
TEST(ReferenceEdges, SaturatedLiquidsAtLowPressures) {
  struct Saturated {
    const char* fluid;
    const char* pair;
    double a, b, v, T;
  };
  const Saturated saturated[] = {
      {"R124", "Tsh", 125.97754410045771, 54650.7582419147, 0.00054434942236049615,
       125.97754410045771},
      {"R124", "Tss", 125.97754410045771, 243.71307258199198, 0.00054434942236049615,
       125.97754410045771},
      {"R1270", "Tsh", 100.77289195883976, -171698.03775484307, 0.0013278027765130298,
       100.77289195883976},
      {"R1234yf", "Tv", 150.66995749616146, 0.00066544914765962837, 0.00066544914765962837,
       150.66995749616146},
      {"R601", "vs", 0.0013307602821400505, -1412.6629208251588, 0.0013307602821400505,
       156.74254245902006},
      {"R290", "ph", 11.817478245509923, -115030.83265859619, 0.0014490463339013587,
       127.60182859633711},
  };
  for (const Saturated& c : saturated) {
    SCOPED_TRACE(testing::Message()
                 << c.fluid << " " << c.pair << "(" << c.a << ", " << c.b << ")");
    Refrigerant& e = *library(c.fluid).engine;
    GenRefPropertiesAll r{};
    ASSERT_EQ(gen_values(e, c.pair, c.a, c.b, r), 0);
    EXPECT_LT(relative(r.field[kV], c.v, 0.0), 1e-12);
    EXPECT_LT(relative(r.field[kT], c.T, 0.0), 1e-9);
    // (v, s) fix a liquid's pressure only on the scale of its bulk modulus.
    if (std::strcmp(c.pair, "vs") == 0) continue;
    EXPECT_NEAR(r.field[kX], 0.0, 1e-9);
    EXPECT_LT(relative(r.field[kP], e.p_Tx(r.field[kT], 0.0), 0.0), 1e-9);
  }
}

// Near Thigh, the superheated vapour of each pressure, given by its
// saturation temperature and quality, stays within the range.
TEST_P(ReferenceFluid, StatesNearThighStayWithinTheRange) {
  Refrigerant& e = engine();
  for (double fraction : {0.01, 0.3, 0.9}) {
    const double p = e.pbegin() * std::pow(e.pc() / e.pbegin(), fraction);
    const double x = e.x_pT(p, e.Thigh());
    for (double nudge : {-1e-12, 0.0, 1e-12}) {
      GenRefPropertiesAll r{};
      int status = 0;
      e.computeGenValues_Tsx(e.Ts_px(p, 1.0), x * (1.0 + nudge), r, status);
      if (status != 0) continue;  // a rounding beyond the range: refused
      expect_whole_state(e, r);
      EXPECT_GT(r.field[kT], e.Thigh() - 1e-6);
    }
  }
}

// Two-phase states from (h, x), (s, x) and (v, x), which fix no pressure, are
// found wherever they lie between the triple point and 1e-4 below pc (or the
// equation's highest pressure, where that is lower: R161's), although
// h, s and v at fixed x are not monotone in p there (h has a maximum near the
// top of the dome, v a minimum at small x, s extrema near both ends); where
// two states share the inputs the one at the lower pressure comes back, so
// never a pressure above the state's own.
TEST_P(ReferenceFluid, QualityPairsFindEveryTwoPhaseState) {
  Refrigerant& e = engine();
  const double p_low = e.pbegin(),
               p_high = std::fmin(e.pc() * (1.0 - 1e-4),
                                  engines_test::fluid_named(GetParam()).eos.p_max);
  std::mt19937_64 random(20261225);
  auto uniform = [&] { return static_cast<double>(random() >> 11) * 0x1p-53; };
  constexpr int kStates = 400;
  int missed = 0;
  for (int i = 0; i < kStates; ++i) {
    // Half the states in the top 2 % of the dome's pressures, where the
    // turns are.
    const double u = uniform();
    const double p = i % 2 == 0 ? p_low * std::pow(p_high / p_low, u) : p_high * std::pow(0.98, u);
    const double x = uniform();
    struct Pair {
      const char* name;
      double value;
      double (Refrigerant::*find)(double, double);
      double (Refrigerant::*at)(double, double);
      double scale;
    };
    const Pair pairs[] = {
        {"h", e.h_px(p, x), &Refrigerant::p_hx, &Refrigerant::h_px, kEnthalpyScale},
        {"s", e.s_px(p, x), &Refrigerant::p_sx, &Refrigerant::s_px, kEntropyScale},
        {"v", e.v_px(p, x), &Refrigerant::p_vx, &Refrigerant::v_px, 0.0},
    };
    for (const Pair& pair : pairs) {
      const double found = (e.*pair.find)(pair.value, x);
      if (std::isnan(found)) {
        ADD_FAILURE() << "p_" << pair.name << "x(" << pair.value << ", " << x
                      << ") missed p = " << p;
        if (++missed > 5) return;
        continue;
      }
      EXPECT_LE(found, p * (1.0 + 1e-9)) << pair.name << " at p = " << p << ", x = " << x;
      EXPECT_LT(relative((e.*pair.at)(found, x), pair.value, pair.scale), 1e-10)
          << pair.name << " at p = " << p << ", x = " << x;
    }
  }
}

// States from a superheat and h, s or v, along whose paths in pressure h, s
// and v turn as well (h at no superheat is h″, with its maximum below pc):
// every state between the triple point and 1e-4 below pc is found, at its
// own pressure or, where two share the inputs, a lower one.
TEST_P(ReferenceFluid, SuperheatPairsFindEveryState) {
  Refrigerant& e = engine();
  const double p_low = e.pbegin(), p_high = e.pc() * (1.0 - 1e-4);
  std::mt19937_64 random(1225);
  auto uniform = [&] { return static_cast<double>(random() >> 11) * 0x1p-53; };
  int missed = 0;
  for (int i = 0; i < 300; ++i) {
    const double p = p_low * std::pow(p_high / p_low, uniform());
    // A third at no superheat, the rest subcooled or superheated.
    const double dTsh = i % 3 == 0 ? 0.0 : -20.0 + 80.0 * uniform();
    GenRefPropertiesAll seed{};
    int status = 0;
    e.computeGenValues_pdTsh(p, dTsh, seed, status);
    if (status != 0) continue;  // beyond the range (T below Tlow)
    struct Pair {
      const char* name;
      GenField field;
      void (Refrigerant::*find)(double, double, RefrigerantProperties::pxProperties&, int&);
      double scale;
    };
    const Pair pairs[] = {
        {"h", kH, &Refrigerant::px_hdTsh, kEnthalpyScale},
        {"s", kS, &Refrigerant::px_sdTsh, kEntropyScale},
        {"v", kV, &Refrigerant::px_vdTsh, 0.0},
    };
    for (const Pair& pair : pairs) {
      SCOPED_TRACE(testing::Message() << pair.name << " at p = " << p << ", dTsh = " << dTsh);
      RefrigerantProperties::pxProperties found{};
      int found_status = 0;
      (e.*pair.find)(seed.field[pair.field], dTsh, found, found_status);
      if (found_status != 0) {
        ADD_FAILURE() << "missed";
        if (++missed > 5) return;
        continue;
      }
      EXPECT_LE(found.field[0], p * (1.0 + 1e-9));
      GenRefPropertiesAll back{};
      e.computeGenValues_pdTsh(found.field[0], dTsh, back, status);
      ASSERT_EQ(status, 0);
      EXPECT_LT(relative(back.field[pair.field], seed.field[pair.field], pair.scale), 1e-9);
    }
  }
}

// The states of the search's faults, and their bundles.
TEST(QualityPairs, StatesThatAGridOfPressuresMissed) {
  struct Case {
    const char* fluid;
    const char* pair;
    double value, x, p;  // p: a pressure whose state has the value at x
  };
  const Case cases[] = {
      {"R290", "h", 560514.7868670628, 0.7688501022073091, 1864161.1231673132},
      {"R134a", "v", 0.001659202051193404, 0.12388666898299071, kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fluid << " " << c.pair << " " << c.value);
    Refrigerant& e = *library(c.fluid).engine;
    const bool h = std::strcmp(c.pair, "h") == 0;
    const double p = h ? e.p_hx(c.value, c.x) : e.p_vx(c.value, c.x);
    ASSERT_TRUE(std::isfinite(p));
    if (h) {
      EXPECT_LT(relative(e.h_px(p, c.x), c.value, kEnthalpyScale), 1e-10);
    } else {
      EXPECT_LT(relative(e.v_px(p, c.x), c.value, 0.0), 1e-10);
    }
    if (!std::isnan(c.p)) {
      EXPECT_LE(p, c.p * (1.0 + 1e-9));
    }
    GenRefPropertiesAll r{};
    int status = 0;
    if (h) {
      e.computeGenValues_hx(c.value, c.x, r, status);
    } else {
      e.computeGenValues_vx(c.value, c.x, r, status);
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(r.field[kP], p);
    EXPECT_NEAR(r.field[kX], c.x, 1e-12);
  }
}

// Finite inputs that no state of the range has: refused as such (before any
// search, by the range's bounds on h, s and v), never answered.
TEST_P(ReferenceFluid, AbsurdFiniteInputsAreRefused) {
  Refrigerant& e = engine();
  const double T = 0.5 * (e.Tlow() + e.Tc()), p = e.p_Tx(T, 0.0);
  const double h = e.h_px(p, 0.5), s = e.s_px(p, 0.5), v = e.v_px(p, 0.5);
  struct Case {
    const char* pair;
    double a, b;
  };
  const Case cases[] = {
      {"hs", 1e300, s},      {"hs", -1e300, s},     {"hs", h, 1e300},       {"hs", h, -1e300},
      {"hv", 1e300, v},      {"hv", h, 1e300},      {"hv", h, 1e-300},      {"hv", h, 5e-324},
      {"vs", 1e300, s},      {"vs", 1e-300, s},     {"vs", v, 1e300},       {"vs", v, -1e300},
      {"Th", T, 1e300},      {"Th", T, -1e300},     {"Ts", T, 1e300},       {"Tv", T, 1e300},
      {"Tv", T, 1e-300},     {"Tsh", -1, h},        {"Tsh", T, 1e300},      {"hdTsh", h, 1e300},
      {"hdTsh", 1e300, 5.0}, {"vdTsh", 1e300, 5.0}, {"sdTsh", -1e300, 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pair << "(" << c.a << ", " << c.b << ")");
    RefrigerantProperties::pxProperties r{};
    int status = 0;
    const std::string pair = c.pair;
    if (pair == "hs") e.px_hs(c.a, c.b, r, status);
    if (pair == "hv") e.px_hv(c.a, c.b, r, status);
    if (pair == "vs") e.px_vs(c.a, c.b, r, status);
    if (pair == "Th") e.px_Th(c.a, c.b, r, status);
    if (pair == "Ts") e.px_Ts(c.a, c.b, r, status);
    if (pair == "Tv") e.px_Tv(c.a, c.b, r, status);
    if (pair == "Tsh") e.px_Tsh(c.a, c.b, r, status);
    if (pair == "hdTsh") e.px_hdTsh(c.a, c.b, r, status);
    if (pair == "vdTsh") e.px_vdTsh(c.a, c.b, r, status);
    if (pair == "sdTsh") e.px_sdTsh(c.a, c.b, r, status);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(all_zero(r));
  }
  for (double x : {-1e300, 1e300, -1e6, 1e6}) {
    SCOPED_TRACE(x);
    SatRefProperties r{};
    int status = 0;
    e.computeSatValues_Tx(T, x, r, status);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(std::isnan(e.h_px(p, x)));
    // Close enough to the critical point h″ − h′ is small enough for x = 1e6;
    // not for 1e300.
    if (std::fabs(x) > 1e100) {
      EXPECT_TRUE(std::isnan(e.p_hx(h, x)));
      EXPECT_TRUE(std::isnan(e.p_sx(s, x)));
      EXPECT_TRUE(std::isnan(e.p_vx(v, x)));
    }
  }
}

TEST_P(ReferenceFluid, RecordsAreNamedWithUnits) {
  const Library& lib = library(GetParam());
  ASSERT_NE(lib.field_names, nullptr);
  EXPECT_STREQ(lib.field_names("pxProperties"), "p [Pa],x [kg/kg]");
  const std::string sat = lib.field_names("SatRefProperties");
  EXPECT_EQ(sat.rfind("Ts [K],p [Pa],hsl [J/kg],hsv [J/kg],", 0), 0u) << sat;
  EXPECT_EQ(lib.field_names("NoSuchRecord"), nullptr);
  EXPECT_EQ(lib.field_names(nullptr), nullptr);
}

TEST_P(ReferenceFluid, DescribesItself) {
  Refrigerant& e = engine();
  EXPECT_EQ(std::string(e.getName()), GetParam());
  EXPECT_EQ(e.getRefComNum(), 1);
  EXPECT_NE(std::string(e.getVersionInfo()).find("equation of state"), std::string::npos);
  EXPECT_EQ(e.dTglide_p(e.p_Tx(0.5 * (e.Tlow() + e.Tc()), 0.0)), 0.0);
  RefrigerantProperties::ConcentrationProperties concentration{};
  e.computeConcentration_px(e.pbegin() * 2, 0.5, concentration);
  EXPECT_EQ(concentration.field[0], 1.0);
  EXPECT_EQ(concentration.field[20], 1.0);
}

// The reference state each library states is the one its h and s have, by
// the conventions' definitions: IIR h = 200 kJ/kg, s = 1 kJ/(kg K) for the
// saturated liquid at 0 °C (to 0.05 J/kg: R134a's published constants give
// 199.999989 kJ/kg); NBP h = s = 0 for the saturated liquid at 101.325 kPa;
// the triple point's u = s = 0 for its saturated liquid (water's lowest
// temperature is its triple point).
TEST(ReferenceStates, AreStatedAndHeld) {
  enum class Convention { iir, nbp, triple_point, own };
  const struct {
    const char* fluid;
    Convention convention;
    const char* stated;
  } cases[] = {
      {"R134a", Convention::iir, "reference state: IIR (h = 200 kJ/kg, s = 1 kJ/(kg K)"},
      {"R1234yf", Convention::iir, "reference state: IIR ("},
      {"R744", Convention::iir, "reference state: IIR ("},
      {"R50", Convention::nbp, "reference state: NBP (h = 0, s = 0"},
      {"R601a", Convention::nbp, "reference state: NBP ("},
      {"R718", Convention::triple_point, "reference state: triple point (u = 0, s = 0"},
      {"R728", Convention::own, "reference state: the equation's own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fluid);
    Refrigerant& e = *library(c.fluid).engine;
    EXPECT_NE(std::string(e.getVersionInfo()).find(c.stated), std::string::npos)
        << e.getVersionInfo();
    switch (c.convention) {
      case Convention::iir:
        EXPECT_NEAR(e.hsl_px(e.p_Tx(273.15, 0.0), 0.0), 200e3, 0.05);
        EXPECT_NEAR(e.ssl_px(e.p_Tx(273.15, 0.0), 0.0), 1e3, 1e-4);
        break;
      case Convention::nbp:
        EXPECT_NEAR(e.hsl_px(101325.0, 0.0), 0.0, 1e-3);
        EXPECT_NEAR(e.ssl_px(101325.0, 0.0), 0.0, 1e-6);
        break;
      case Convention::triple_point: {
        const double p = e.pbegin();
        EXPECT_NEAR(e.hsl_px(p, 0.0) - p / e.rhosl_px(p, 0.0), 0.0, 1e-3);
        EXPECT_NEAR(e.ssl_px(p, 0.0), 0.0, 1e-6);
        break;
      }
      case Convention::own:  // R728's own: at 101.325 kPa h = −122.018331 kJ/kg
        EXPECT_NEAR(e.hsl_px(101325.0, 0.0), -122018.331, 1e-3);
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fluids, ReferenceFluid, ::testing::ValuesIn(fluids()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

// The R134a table of its paper at 0 °C, to the printed digits.
// A pseudo-pure fluid's bubble or dew line as the fluid data's documentation
// writes it: p = p_r·exp(F·Σ nᵢ θ^tᵢ), θ = 1 − T/T_r, F = T_r/T or 1.
double pseudo_pure_line(const refeng::AncillaryTable& line, double T) {
  const double theta = 1.0 - T / line.T_reducing;
  double sum = 0.0;
  for (int i = 0; i < line.count; ++i) sum += line.n[i] * std::pow(theta, line.t[i]);
  return line.reducing_value *
         std::exp((line.multiply_by_Tr_over_T ? line.T_reducing / T : 1.0) * sum);
}

// Air and SES36 are mixtures described by a pure-fluid equation. Their
// saturation is the equation's own phase equilibrium: one curve, which every
// export answers (bubble and dew pressure alike, the check file's saturation
// rows), for air lying between the mixture's dew and bubble lines of the sheet.
TEST(PseudoPureFluids, SaturationIsTheEquationsOwnPhaseEquilibrium) {
  for (const char* name : {"R729", "SES36"}) {
    SCOPED_TRACE(name);
    Refrigerant& e = *library(name).engine;
    const refeng::FluidTable& table = engines_test::fluid_named(name);
    ASSERT_TRUE(table.eos.pseudo_pure);
    int rows = 0;
    for (const CheckState& c : check_states(name)) {
      if (!c.saturation) continue;
      ++rows;
      EXPECT_LT(relative(e.p_Tx(c.T, 0.0), c.p, 0.0), 1e-10) << c.T;
      EXPECT_EQ(e.p_Tx(c.T, 0.0), e.p_Tx(c.T, 1.0)) << c.T;
      EXPECT_EQ(e.T_px(c.p, 0.0), e.T_px(c.p, 1.0)) << c.T;
      const refeng::AncillaryTable& bubble = *table.bubble_line;
      const refeng::AncillaryTable& dew = *table.dew_line;
      // SES36's sheet gives one line for both, far from the equation's curve
      // (engines' README); air's are the mixture's two.
      if (std::string(name) == "SES36" || c.T < std::fmax(bubble.T_min, dew.T_min) ||
          c.T > std::fmin(bubble.T_max, dew.T_max) ||
          c.T >= std::fmin(bubble.T_reducing, dew.T_reducing)) {
        continue;
      }
      EXPECT_LT(pseudo_pure_line(dew, c.T), c.p) << c.T;
      EXPECT_GT(pseudo_pure_line(bubble, c.T), c.p) << c.T;
    }
    EXPECT_GE(rows, 6);
  }
  // Air at 80 K: by the sheet's lines the mixture boils at 1.146 bar and
  // condenses at 0.823 bar; the equation's one saturation pressure lies between.
  const double p = library("R729").engine->p_Tx(80.0, 0.0);
  EXPECT_GT(p, 0.823e5);
  EXPECT_LT(p, 1.146e5);
  EXPECT_EQ(library("R729").engine->dTglide_p(p), 0.0);
}

TEST(R134a, PublishedSaturationTableAtZeroCelsius) {
  Refrigerant& e = *library("R134a").engine;
  SatRefProperties r{};
  int status = 0;
  e.computeSatValues_Tx(273.15, 0.0, r, status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(r.field[kPsat], 292.80e3, 0.005e3);
  EXPECT_NEAR(r.field[kRhol], 1294.8, 0.05);
  EXPECT_NEAR(r.field[kHv], 398.60e3, 0.005e3);
  EXPECT_NEAR(r.field[kSl], 1.0000e3, 0.00005e3);
}

// The papers' single-phase test values at (T, p), to their printed digits,
// through the (p, T) flash: h, s and u only where the paper's reference state
// is the library's (IIR for R134a and R32).
TEST(PublishedValues, AtTemperatureAndPressure) {
  int compared = 0;
  for (const engines_test::Row& row : engines_test::read_rows("test-values.tsv")) {
    if (row.at("phase") != "single" || row.at("in1") != "T" || row.at("in2") != "P") continue;
    ASSERT_EQ(row.at("in1_unit"), "K");
    ASSERT_EQ(row.at("in2_unit"), "Pa");
    const std::string fluid = row.at("fluid"), property = row.at("property");
    const bool same_reference = fluid == "R134a" || fluid == "R32";
    if (!same_reference && (property == "h" || property == "s" || property == "u")) continue;
    const double T = engines_test::input_value(row.at("in1_value"));
    const double p = engines_test::input_value(row.at("in2_value"));
    Refrigerant& e = *library(fluid).engine;
    // The libraries keep to their equation's range, which some tables exceed.
    if (T > e.Thigh()) continue;
    GenRefPropertiesAll r{};
    int status = 0;
    e.computeGenValues_pT(p, T, r, status);
    ASSERT_EQ(status, 0) << fluid << " at T = " << T << ", p = " << p;
    const double value = property == "rho"  ? r.field[kRho]
                         : property == "h"  ? r.field[kH] / 1e3
                         : property == "s"  ? r.field[kS] / 1e3
                         : property == "u"  ? r.field[kU] / 1e3
                         : property == "cp" ? r.field[kCp] / 1e3
                         : property == "cv" ? r.field[kCp] / r.field[kCpCv] / 1e3
                         : property == "w"  ? r.field[kC]
                                            : kNaN;
    const engines_test::PrintedValue printed = engines_test::printed_value(row.at("value"));
    EXPECT_NEAR(value, printed.value, printed.tolerance)
        << fluid << " " << property << " at T = " << T << ", p = " << p;
    ++compared;
  }
  EXPECT_GT(compared, 150);
}

// Transport properties through the exports: the saturated values of the
// documented correlations at 0 °C, and continuity across the saturation line.
TEST(R134a, TransportAtSaturationAndAcrossIt) {
  Refrigerant& e = *library("R134a").engine;
  const double p = e.p_Tx(273.15, 0.0);
  EXPECT_NEAR(e.musl_px(p, 0.0), 266.5e-6, 0.05e-6);
  EXPECT_NEAR(e.lambdasl_px(p, 0.0), 92.0e-3, 0.05e-3);
  EXPECT_NEAR(e.musv_px(p, 1.0), 10.73e-6, 0.005e-6);
  EXPECT_NEAR(e.lambdasv_px(p, 1.0), 11.51e-3, 0.005e-3);
  EXPECT_NEAR(e.sigma_px(p, 0.5), 0.0116, 0.0005);
  for (double T : {250.0, 300.0, 350.0}) {
    const double ps = e.p_Tx(T, 0.0);
    SCOPED_TRACE("T = " + std::to_string(T));
    EXPECT_NEAR(e.mu_px(ps, -1e-9), e.musl_px(ps, 0.0), 1e-6 * e.musl_px(ps, 0.0));
    EXPECT_NEAR(e.mu_px(ps, 1.0 + 1e-9), e.musv_px(ps, 1.0), 1e-6 * e.musv_px(ps, 1.0));
    EXPECT_NEAR(e.lambda_px(ps, -1e-9), e.lambdasl_px(ps, 0.0), 1e-6 * e.lambdasl_px(ps, 0.0));
    EXPECT_NEAR(e.lambda_px(ps, 1.0 + 1e-9), e.lambdasv_px(ps, 1.0), 1e-6 * e.lambdasv_px(ps, 1.0));
    // The homogeneous two-phase values run from the liquid's to the vapour's.
    EXPECT_NEAR(e.mu_px(ps, 0.0), e.musl_px(ps, 0.0), 1e-12 * e.musl_px(ps, 0.0));
    EXPECT_NEAR(e.mu_px(ps, 1.0), e.musv_px(ps, 1.0), 1e-12 * e.musv_px(ps, 1.0));
    const double mu_half = e.mu_px(ps, 0.5);
    EXPECT_NEAR(mu_half, 1.0 / (0.5 / e.musv_px(ps, 1.0) + 0.5 / e.musl_px(ps, 0.0)),
                1e-12 * mu_half);
  }
  // Viscosity derivatives against the slopes of the values, in the vapour.
  const double x = 1.3, dx = 1e-5, dp = 1e-5 * p;
  EXPECT_NEAR(e.dmudx_px(p, x), (e.mu_px(p, x + dx) - e.mu_px(p, x - dx)) / (2 * dx),
              1e-5 * std::fabs(e.dmudx_px(p, x)));
  EXPECT_NEAR(e.dlambdadp_px(p, x), (e.lambda_px(p + dp, x) - e.lambda_px(p - dp, x)) / (2 * dp),
              1e-5 * std::fabs(e.dlambdadp_px(p, x)));
}

// The engines keep no mutable state: many threads computing the same states
// at once get, bit for bit, what one thread gets alone.
TEST(Concurrency, ReferenceEnginesOnManyThreads) {
  struct Call {
    Refrigerant* engine;
    double p, h;
  };
  std::vector<Call> calls;
  for (const char* name : {"R134a", "R744", "R290"}) {
    Refrigerant* e = library(name).engine;
    const double p = e->p_Tx(e->Tlow() + 0.6 * (e->Tc() - e->Tlow()), 0.0);
    for (double x : {-0.1, 0.4, 1.3}) calls.push_back({e, p, e->h_px(p, x)});
  }
  auto results = [&] {
    std::vector<double> out;
    for (const Call& c : calls) {
      GenRefPropertiesAll r{};
      int status = 0;
      c.engine->computeGenValues_ph(c.p, c.h, r, status);
      out.insert(out.end(), std::begin(r.field), std::end(r.field));
      out.push_back(c.engine->dhdp_px(c.p, c.engine->x_ph(c.p, c.h)));
    }
    return out;
  };
  const std::vector<double> alone = results();
  std::vector<std::thread> threads;
  std::vector<int> differing(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        const std::vector<double> mine = results();
        for (size_t i = 0; i < mine.size(); ++i) {
          differing[t] += std::memcmp(&mine[i], &alone[i], sizeof(double)) != 0;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(differing[t], 0) << "thread " << t;
}

}  // namespace
