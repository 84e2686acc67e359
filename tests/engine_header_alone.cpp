// The engine header is complete on its own, as an engine author includes it.
#include "engine/refrigerant.h"

class EngineHeaderAlone : public Refrigerant {};
