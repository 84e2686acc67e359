// A stand-in refrigerant library for trying refdll out. It is NOT a fluid model:
// its numbers are simple made-up functions of the inputs, so that a host can see
// values come through the library; nothing here describes a real refrigerant.

#include "examples/unmodelled_engine.h"

namespace {

class StandIn final : public UnmodelledEngine {
 public:
  const char* getName() override { return "stand-in (not a fluid model)"; }
  double pc() override { return 4.0e6; }
  double Tc() override { return 370.0; }
  double T_px(double p, double x) override { return 200.0 + 2.0e-5 * p + x; }
  double h_px(double p, double x) override { return 1.5e5 + 1.0e-2 * p + 2.0e5 * x; }
  double rho_px(double p, double x) override { return 1300.0 / (1.0 + 80.0 * x) + 1.0e-6 * p; }
  void computeGenValues_px(double p, double x, RefrigerantProperties::GenRefProperties& record,
                           int&) override {
    record.field[0] = T_px(p, x);
    record.field[1] = h_px(p, x);
    record.field[2] = rho_px(p, x);
  }
};

}  // namespace

extern "C" REFDLL_ENGINE_EXPORT Refrigerant* createRefrigerant() {
  static StandIn engine;
  return &engine;
}
