// Functions of four inputs.

#include "api/forwarding.h"

#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_four_inputs(...) __VA_ARGS__
#include "api/define_exports.inc"
