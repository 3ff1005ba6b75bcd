#pragma once

#include "runtime/Component.h"

namespace glint {

// An advert view; the controller keeps references to it, and adverts themselves go through the bridge.
class AdS : public Component {};

} // namespace glint
