#pragma once

#include "runtime/Component.h"
#include "runtime/Vec3.h"

namespace glint {

// Orthographic camera looking at its object's x and y. Screen coordinates are pixels from the top-left
// corner of the screen, y downwards; the aspect follows the screen unless set.
class Camera : public Component {
public:
    float orthographicSize = 4; // half of the visible height, world units
    float aspect() const;
    void setAspect(float aspect) { aspect_ = aspect; }
    void resetAspect() { aspect_ = 0; }

    Vec3 screenToWorld(Vec3 screen) const;
    Vec3 worldToScreen(Vec3 world) const;

private:
    float aspect_ = 0;
};

} // namespace glint
