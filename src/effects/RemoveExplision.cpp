#include "effects/RemoveExplision.h"

#include "runtime/Runtime.h"

namespace glint {

void RemoveExplision::Dispose() {
    SceneObject& o = object();
    // The wait ends with the object, so it never reaches an object destroyed by other means.
    runtime().wait(o, LIFETIME, [&o] { o.destroy(); });
}

} // namespace glint
