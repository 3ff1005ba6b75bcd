#pragma once

#include "display/Sprite.h"

namespace glint {

class SceneObject;

// Base of pages, windows and the camera's screen fitting. A page declares its own Adaptation under the
// same name and moves its parts up with MoveBy or MoveLocalBy; a page that must move them only once sets
// and tests Adapted.
class AdapteInterface : public Sprite {
public:
    bool Adapted = false;

    // Nothing to fit in the base.
    void Adaptation() {}
    // Adds byNum world units to the world y of Obj.
    static void MoveBy(SceneObject& Obj, float byNum);
    // Adds byNum to the y of Obj relative to its parent.
    static void MoveLocalBy(SceneObject& Obj, float byNum);
};

} // namespace glint
