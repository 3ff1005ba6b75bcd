/*
 * Reads a value by testing which alternative its variant holds, so asking for the wrong kind
 * yields the fallback or an empty result. Only int and float stand in for each other; a bool or a
 * string is not converted to a number.
 */
#include "runtime/Value.h"

#include "runtime/Params.h"

namespace glint {

std::int32_t Value::asInt(std::int32_t fallback) const {
    if (auto* i = std::get_if<std::int32_t>(&v_))
        return *i;
    // The cast cuts towards zero: 2.9 gives 2, -2.9 gives -2.
    if (auto* f = std::get_if<float>(&v_))
        return static_cast<std::int32_t>(*f);
    return fallback;
}

float Value::asFloat(float fallback) const {
    if (auto* f = std::get_if<float>(&v_))
        return *f;
    if (auto* i = std::get_if<std::int32_t>(&v_))
        return static_cast<float>(*i);
    return fallback;
}

bool Value::asBool(bool fallback) const {
    if (auto* b = std::get_if<bool>(&v_))
        return *b;
    return fallback;
}

const std::string& Value::asString() const {
    // Static, so the reference returned for a non-string stays valid.
    static const std::string empty;
    if (auto* s = std::get_if<std::string>(&v_))
        return *s;
    return empty;
}

SceneObject* Value::asObject() const {
    if (auto* r = std::get_if<ObjectRef>(&v_))
        return r->get();
    return nullptr;
}

ObjectRef Value::asRef() const {
    if (auto* r = std::get_if<ObjectRef>(&v_))
        return *r;
    return {};
}

ParamsPtr Value::asTable() const {
    if (auto* t = std::get_if<ParamsPtr>(&v_))
        return *t;
    return nullptr;
}

} // namespace glint
