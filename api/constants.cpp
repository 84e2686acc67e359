// Fluid constants, ranges and descriptive queries.

#include "api/forwarding.h"

#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_constants(...) __VA_ARGS__
#include "api/define_exports.inc"
