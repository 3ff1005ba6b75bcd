#include "runtime/TouchArea.h"

#include "runtime/SceneObject.h"

#include <cmath>

namespace glint {

bool TouchArea::contains(float worldX, float worldY) const {
    const Vec3 centre = object().position();
    const Vec3 scale = object().lossyScale();
    const float halfW = std::abs(width * scale.x) * 0.5f;
    const float halfH = std::abs(height * scale.y) * 0.5f;
    const float cx = centre.x + offset.x * scale.x;
    const float cy = centre.y + offset.y * scale.y;
    // An area of no size (a window scaled to nothing as it opens) holds no point, not even its centre.
    if (halfW <= 0 || halfH <= 0)
        return false;
    return std::abs(worldX - cx) <= halfW && std::abs(worldY - cy) <= halfH;
}

bool TouchArea::live() const {
    return enabled && !object().destroyed() && object().activeInHierarchy();
}

} // namespace glint
