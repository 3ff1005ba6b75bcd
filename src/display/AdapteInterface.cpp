/*
 * Shifts an object vertically by reading its position, changing y alone and writing it back, so
 * repeated calls add up.
 */
#include "display/AdapteInterface.h"

#include "runtime/SceneObject.h"

namespace glint {

void AdapteInterface::MoveBy(SceneObject& Obj, float byNum) {
    Vec3 at = Obj.position();
    at.y += byNum;
    Obj.setPosition(at);
}

void AdapteInterface::MoveLocalBy(SceneObject& Obj, float byNum) {
    Vec3 at = Obj.localPosition();
    at.y += byNum;
    Obj.setLocalPosition(at);
}

} // namespace glint
