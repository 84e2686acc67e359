// A refrigerant library that exports createRefrigerant as data, not as a function.

#include "engine/refrigerant.h"

extern "C" {
REFDLL_ENGINE_EXPORT int createRefrigerant[16] = {1};
}
