#pragma once

#include "runtime/Component.h"
#include "runtime/Vec2.h"

#include <string>

namespace glint {

// A rectangle that receives touches for its object, `width` x `height` world units at scale 1, centred on
// the object plus `offset`. Flat and solid areas behave alike; code that switches "the flat area" on and
// off leaves a solid one alone, as the game's buttons and jewels expect.
//
// A press goes to the front-most area under the finger. An area with a `sortingLayer` stands there at
// `order` (an invisible blocker in front of what it covers); one without takes the drawing place of the
// first picture on its object or below it, and stands behind every picture when there is none.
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
    std::string sortingLayer;
    int order = 0;
};

} // namespace glint
