#pragma once

#include "display/DisplayObject.h"

namespace glint {

// A plain display object with a per-frame callback.
class BaseSprite : public DisplayObject {};

} // namespace glint
