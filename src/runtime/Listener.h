#pragma once

#include "runtime/Component.h"
#include "runtime/EventObject.h"
#include "runtime/ObjectRef.h"
#include "runtime/SceneObject.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <typeinfo>

namespace glint {

// A method bound to an object, as an event listener. Two listeners are equal when they call the same
// method on the same object, so a listener is removed by building it again. A listener on a component
// goes quiet once the component's object is destroyed. Component memory is recycled, so the object's
// generation is part of the equality: a dead component's listener never equals a newer one's at its
// address, while one rebuilt after destroy() (in a Dispose) still equals its own.
class Listener {
public:
    // `target` may be of a class derived from the one that declares the method.
    template <class C, class T> static Listener of(T* derived, void (C::*method)()) {
        C* target = derived;
        Listener l(target, method);
        l.plain_ = [target, method] { (target->*method)(); };
        return l;
    }
    template <class C, class T> static Listener of(T* derived, void (C::*method)(const EventObject&)) {
        C* target = derived;
        Listener l(target, method);
        l.data_ = [target, method](const EventObject& e) { (target->*method)(e); };
        return l;
    }

    bool takesData() const { return static_cast<bool>(data_); }
    bool alive() const { return !guarded_ || guard_.get() != nullptr; }
    void operator()(const EventObject& event) const;

    friend bool operator==(const Listener& a, const Listener& b) {
        return a.target_ == b.target_ && a.generation_ == b.generation_ && a.type_ == b.type_ &&
               a.method_ == b.method_ && a.takesData() == b.takesData();
    }

private:
    template <class C, class M> Listener(C* target, M method) : target_(target), type_(&typeid(M)) {
        static_assert(sizeof(M) <= sizeof(method_));
        std::memcpy(method_.data(), &method, sizeof(M));
        if constexpr (std::is_base_of_v<Component, C>) {
            guarded_ = true;
            guard_ = ObjectRef(&target->object());
            generation_ = target->object().generation();
        }
    }

    const void* target_;
    const std::type_info* type_;
    std::array<unsigned char, 2 * sizeof(void*)> method_{};
    bool guarded_ = false;
    ObjectRef guard_;
    std::uint32_t generation_ = 0; // of the component's object, unique in the process
    std::function<void()> plain_;
    std::function<void(const EventObject&)> data_;
};

} // namespace glint
