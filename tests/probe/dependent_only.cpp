// A refrigerant library without a createRefrigerant of its own, linked against
// factory_core, which has one: the loader must not borrow it.

#include "engine/refrigerant.h"

extern "C" REFDLL_ENGINE_EXPORT int factory_core_version();

extern "C" REFDLL_ENGINE_EXPORT int dependent_core_version() { return factory_core_version(); }
