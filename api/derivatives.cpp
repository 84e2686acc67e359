// Partial derivatives.

#include "api/forwarding.h"

// Expands to nothing, so whatever it wraps is dropped here.
#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_derivatives(...) __VA_ARGS__
#include "api/define_exports.inc"
