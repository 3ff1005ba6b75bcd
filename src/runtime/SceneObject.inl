#pragma once

#include <concepts>
#include <type_traits>

namespace glint {

namespace detail {
template <class T>
concept HasMethodTable = requires {
    { T::methods() } -> std::convertible_to<const MethodTable&>;
};

// The class that declares a member function (for an inherited one, the base that declares it).
template <class M> struct DeclaringClass;
template <class C, class R, class... A> struct DeclaringClass<R (C::*)(A...)> { using type = C; };
template <class C, class R, class... A> struct DeclaringClass<R (C::*)(A...) const> { using type = C; };
template <auto M> using declaredIn = typename DeclaringClass<decltype(M)>::type;

// nextDueIn() speaks for the update hooks when neither is overridden below the class that declares it.
template <class T> constexpr bool dueKnown() {
    using Due = declaredIn<&T::nextDueIn>;
    return std::is_base_of_v<declaredIn<&T::update>, Due> &&
           std::is_base_of_v<declaredIn<&T::lateUpdate>, Due>;
}
} // namespace detail

enum ComponentPhase : unsigned { PHASE_START = 1, PHASE_UPDATE = 2, PHASE_LATE = 4, PHASE_DUE_KNOWN = 8 };

template <class T, class... Args> T& SceneObject::add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *component;
    const MethodTable* methods = nullptr;
    if constexpr (detail::HasMethodTable<T>)
        methods = &T::methods();
    // Only components that override a hook join its phase.
    unsigned phases = 0;
    if constexpr (!std::is_same_v<decltype(&T::start), void (Component::*)()>)
        phases |= PHASE_START;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>)
        phases |= PHASE_UPDATE;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>)
        phases |= PHASE_LATE;
    if constexpr (detail::dueKnown<T>())
        phases |= PHASE_DUE_KNOWN;
    attach(std::move(component), methods, phases);
    return result;
}

template <class T> T* SceneObject::get() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()))
            return t;
    return nullptr;
}

} // namespace glint
