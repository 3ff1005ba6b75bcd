#pragma once

#include <cstdint>

namespace glint {

class SceneObject;

// Weak, generational handle to a scene object. Reads as empty from the moment the object is destroyed,
// so it is the only kind of reference the game keeps across frames.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const SceneObject* object); // NOLINT: a handle is made wherever an object is at hand

    SceneObject* get() const;
    SceneObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    void reset() {
        slot_ = 0;
        generation_ = 0;
    }

    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;

private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

} // namespace glint
