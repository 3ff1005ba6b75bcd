/*
 * Reaches the runtime through the owning scene object, so object_ must be set first.
 */
#include "runtime/Component.h"

#include "runtime/SceneObject.h"

namespace glint {

Runtime& Component::runtime() const {
    return object_->runtime();
}

} // namespace glint
