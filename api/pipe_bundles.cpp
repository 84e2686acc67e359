// Pipe, thermal, transport, concentration and DF bundles.

#include "api/forwarding.h"

#define REFDLL_OTHER_FAMILIES(...)
#define REFDLL_FAMILY_pipe_bundles(...) __VA_ARGS__
#include "api/define_exports.inc"
