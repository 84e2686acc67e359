// A refrigerant library with a factory of its own but no getRecordFieldNames,
// linked against factory_core, which has one that speaks for another library.

#include "examples/unmodelled_engine.h"

extern "C" REFDLL_ENGINE_EXPORT int factory_core_version();

extern "C" REFDLL_ENGINE_EXPORT Refrigerant* createRefrigerant() {
  static UnmodelledEngine engine;
  return factory_core_version() == 1 ? &engine : nullptr;
}
