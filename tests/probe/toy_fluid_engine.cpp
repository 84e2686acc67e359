// A toy pure fluid with a saturation dome in closed form, for hosts that draw
// charts, and a band of pressures where it has no single-phase states:
//
//   critical point 400 K, 4 MPa; temperatures 200 to 500 K;
//   p_sat(T) = pc exp(7 (1 - Tc / T));
//   h'(T)  = 400 kJ/kg - 1.2 kJ/(kg K) (Tc - T) - L(T) / 2,
//   h''(T) = 400 kJ/kg - 0.2 kJ/(kg K) (Tc - T) + L(T) / 2,
//   L(T) = 300 kJ/kg ((Tc - T) / Tc)^(1/3);
//   h_pT: 0.9 kJ/(kg K) from the vapour line, 1.2 kJ/(kg K) from the liquid
//   line, from the critical point above pc; NaN for every p between 1 and
//   2 MPa.
// Every other operation answers "not modelled".

#include <cmath>

#include "examples/unmodelled_engine.h"

namespace {

constexpr double kTc = 400.0, kPc = 4e6, kA = 7.0;

double latent(double T) { return 3e5 * std::cbrt((kTc - T) / kTc); }
double h_liquid(double T) { return 4e5 - 1200.0 * (kTc - T) - 0.5 * latent(T); }
double h_vapour(double T) { return 4e5 - 200.0 * (kTc - T) + 0.5 * latent(T); }
double T_saturated(double p) { return kTc / (1.0 - std::log(p / kPc) / kA); }

class ToyFluid final : public UnmodelledEngine {
 public:
  double Tc() override { return kTc; }
  double pc() override { return kPc; }
  double Tlow() override { return 200.0; }
  double Thigh() override { return 500.0; }
  const char* getName() override { return "toy fluid"; }
  const char* getVersionInfo() override { return "a closed-form toy for chart tests"; }

  double p_Tx(double T, double x) override {
    if (!(T >= 200.0 && T <= kTc && x >= 0.0 && x <= 1.0)) return NAN;
    return kPc * std::exp(kA * (1.0 - kTc / T));
  }
  double h_px(double p, double x) override {
    if (!(p > 0.0 && p < kPc && x >= 0.0 && x <= 1.0)) return NAN;
    const double T = T_saturated(p);
    return h_liquid(T) + x * (h_vapour(T) - h_liquid(T));
  }
  double h_pT(double p, double T) override {
    if (!(p > 0.0 && T >= 200.0 && T <= 500.0) || (p > 1e6 && p < 2e6)) return NAN;
    const double Ts = p >= kPc ? kTc : T_saturated(p);
    return T >= Ts ? h_vapour(Ts) + 900.0 * (T - Ts) : h_liquid(Ts) + 1200.0 * (T - Ts);
  }
};

}  // namespace

extern "C" REFDLL_ENGINE_EXPORT Refrigerant* createRefrigerant() {
  static ToyFluid engine;
  return &engine;
}
