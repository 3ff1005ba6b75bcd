#pragma once

#include "runtime/ObjectRef.h"

namespace glint {

// Weak handle to a component: empty once its scene object is destroyed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* component) : object_(component ? &component->object() : nullptr), ptr_(component) {} // NOLINT

    T* get() const { return object_.get() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    void reset() { *this = Ref(); }
    ObjectRef objectRef() const { return object_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

private:
    ObjectRef object_;
    T* ptr_ = nullptr;
};

} // namespace glint
