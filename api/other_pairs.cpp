// Quantities at other input pairs, and the inverse functions.

#include "api/forwarding.h"

#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_other_pairs(...) __VA_ARGS__
#include "api/define_exports.inc"
