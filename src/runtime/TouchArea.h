#pragma once

#include "runtime/Component.h"
#include "runtime/Vec2.h"

namespace glint {

// A rectangle that receives touches for its object, `width` x `height` world units at scale 1, centred on
// the object plus `offset`. Flat and solid areas behave alike; code that switches "the flat area" on and
// off leaves a solid one alone, as the game's buttons and jewels expect.
class TouchArea : public Component {
public:
    enum class Kind { Flat, Solid };

    TouchArea() = default;
    TouchArea(float w, float h, Kind k = Kind::Flat) : width(w), height(h), kind(k) {}

    bool contains(float worldX, float worldY) const;
    bool live() const;

    float width = 1;
    float height = 1;
    Vec2 offset;
    Kind kind = Kind::Flat;
    bool enabled = true;
};

} // namespace glint
