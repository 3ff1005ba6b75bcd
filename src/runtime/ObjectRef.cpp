/*
 * Makes weak handles and resolves them through the current runtime, with generation 0 standing for
 * an empty handle.
 */
#include "runtime/ObjectRef.h"

#include "runtime/Runtime.h"

namespace glint {

ObjectRef::ObjectRef(const SceneObject* object) {
    // A null or destroyed object leaves both fields at 0.
    if (object && !object->destroyed()) {
        slot_ = object->slot();
        generation_ = object->generation();
    }
}

SceneObject* ObjectRef::get() const {
    if (generation_ == 0)
        return nullptr;
    Runtime* rt = Runtime::current();
    return rt ? rt->resolve(slot_, generation_) : nullptr;
}

} // namespace glint
