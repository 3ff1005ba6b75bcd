/*
 * Stores and finds values by name; the typed getters go through get() and leave conversion and
 * fallback to Value.
 */
#include "runtime/Params.h"

namespace glint {

const Value* Params::find(std::string_view key) const {
    auto it = values_.find(key);
    // The pointer holds until that entry is erased, as a rehash does not move the elements of an
    // unordered_map.
    return it == values_.end() ? nullptr : &it->second;
}

const Value& Params::get(std::string_view key) const {
    // Static, so a missing key can be answered with a reference that outlives the call.
    static const Value null;
    const Value* v = find(key);
    return v ? *v : null;
}

void Params::set(std::string_view key, Value value) {
    // Searching by the view first means a std::string key is built only for a new entry; an
    // existing value is replaced in place.
    if (auto it = values_.find(key); it != values_.end())
        it->second = std::move(value);
    else
        values_.emplace(std::string(key), std::move(value));
}

bool Params::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end())
        return false;
    values_.erase(it);
    return true;
}

int Params::getInt(std::string_view key, int fallback) const {
    return get(key).asInt(fallback);
}
float Params::getFloat(std::string_view key, float fallback) const {
    return get(key).asFloat(fallback);
}
std::string Params::getString(std::string_view key) const {
    return get(key).asString();
}
bool Params::getBool(std::string_view key, bool fallback) const {
    return get(key).asBool(fallback);
}
SceneObject* Params::getObject(std::string_view key) const {
    return get(key).asObject();
}

} // namespace glint
