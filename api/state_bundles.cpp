// State and saturation bundles for every input pair.

#include "api/forwarding.h"

#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_state_bundles(...) __VA_ARGS__
#include "api/define_exports.inc"
