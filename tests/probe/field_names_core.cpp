// A plain shared library with getRecordFieldNames and no engine, which a
// refrigerant library links against: hosts must not take its names for the
// refrigerant library's own.

#include "engine/refrigerant.h"

extern "C" REFDLL_ENGINE_EXPORT const char* getRecordFieldNames(const char*) {
  return "borrowed 1,borrowed 2,borrowed 3";
}
