// Not a refrigerant library but a library that one depends on, as fluids that
// share a core library would: it has a factory, whose engine answers T_px with
// 4242, record field names, and a function that its dependants call.

#include "examples/unmodelled_engine.h"

namespace {

class CoreEngine final : public UnmodelledEngine {
 public:
  double T_px(double, double) override { return 4242.0; }
};

}  // namespace

extern "C" REFDLL_ENGINE_EXPORT Refrigerant* createRefrigerant() {
  static CoreEngine engine;
  return &engine;
}

extern "C" REFDLL_ENGINE_EXPORT int factory_core_version() { return 1; }

extern "C" REFDLL_ENGINE_EXPORT const char* getRecordFieldNames(const char*) { return "core [-]"; }
