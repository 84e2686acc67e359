// Quantities at pressure and quality, and the glide at pressure.

#include "api/forwarding.h"

#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_pressure_quality(...) __VA_ARGS__
#include "api/define_exports.inc"
