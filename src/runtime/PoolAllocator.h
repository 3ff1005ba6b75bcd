#pragma once

#include "runtime/FreeList.h"

#include <cstddef>

namespace glint {

// A standard allocator on the FreeList, for the small lists that every scene object carries.
template <class T> struct PoolAllocator {
    using value_type = T;

    PoolAllocator() = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(FreeList::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeList::release(p, n * sizeof(T)); }

    template <class U> bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

} // namespace glint
