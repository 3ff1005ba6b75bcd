#pragma once

#include "display/Sprite.h"

namespace glint {

// One star of the spiralling ring: a plain picture that the ring places, fades and scales.
class Star_Small : public Sprite {};

} // namespace glint
