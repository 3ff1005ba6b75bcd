/*
 * Converts between screen pixels and world units for an orthographic view; the two conversions
 * undo each other in x and y and pass z through unchanged.
 */
#include "runtime/Camera.h"

#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

namespace glint {

float Camera::aspect() const {
    // Zero, as resetAspect() leaves it, means follow the screen.
    if (aspect_ > 0)
        return aspect_;
    const auto& rt = runtime();
    return rt.screenHeight() > 0
               ? static_cast<float>(rt.screenWidth()) / static_cast<float>(rt.screenHeight())
               : 1;
}

Vec3 Camera::screenToWorld(Vec3 screen) const {
    const auto& rt = runtime();
    const Vec3 at = object().position();
    const float halfH = orthographicSize;
    const float halfW = orthographicSize * aspect();
    const float u = screen.x / static_cast<float>(rt.screenWidth());
    const float v = screen.y / static_cast<float>(rt.screenHeight());
    // v is flipped because screen y runs down and world y up: on a 480 x 800 screen with size 4
    // and the camera at the origin, halfW is 2.4 and pixel (0, 0) lands at (-2.4, 4).
    return {at.x + (u * 2 - 1) * halfW, at.y + (1 - v * 2) * halfH, screen.z};
}

Vec3 Camera::worldToScreen(Vec3 world) const {
    const auto& rt = runtime();
    const Vec3 at = object().position();
    const float halfH = orthographicSize;
    const float halfW = orthographicSize * aspect();
    const float u = ((world.x - at.x) / halfW + 1) * 0.5f;
    const float v = (1 - (world.y - at.y) / halfH) * 0.5f;
    return {u * static_cast<float>(rt.screenWidth()), v * static_cast<float>(rt.screenHeight()), world.z};
}

} // namespace glint
