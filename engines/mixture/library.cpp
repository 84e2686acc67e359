// A blend's refrigerant library: the blend engine for the one blend table this
// library is built with (REFDLL_BLEND_TABLE names it). A blend whose phase
// envelope could not be built has no engine: the factory returns null, which
// the loader refuses.
#include "engines/mixture/blend_engine.h"
#include "fluids/mixture_tables.h"

namespace {

refeng::BlendEngine& engine() {
  static refeng::BlendEngine blend(REFDLL_BLEND_TABLE);
  return blend;
}

}  // namespace

extern "C" REFDLL_ENGINE_EXPORT Refrigerant* createRefrigerant() {
  return engine().valid() ? &engine() : nullptr;
}

extern "C" REFDLL_ENGINE_EXPORT const char* getRecordFieldNames(const char* record_type) {
  return engine().record_field_names(record_type);
}
