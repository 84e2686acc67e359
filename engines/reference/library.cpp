// A reference refrigerant library: the reference engine for the one fluid
// table this library is built with (REFDLL_FLUID_TABLE names it).
#include "engines/reference/reference_engine.h"
#include "fluids/fluid_tables.h"

extern "C" REFDLL_ENGINE_EXPORT Refrigerant* createRefrigerant() {
  static refeng::ReferenceEngine engine(REFDLL_FLUID_TABLE);
  return &engine;
}

extern "C" REFDLL_ENGINE_EXPORT const char* getRecordFieldNames(const char* record_type) {
  return refeng::record_field_names(record_type);
}
