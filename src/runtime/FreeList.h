#pragma once

#include <cstddef>

namespace glint {

// Recycles the memory of scene objects and components. A tap can make and free a hundred and more of them
// at once (an explosion for every jewel), and the general allocator is slow at handing back many blocks of
// one size together. Blocks are kept by size, in steps of 16 bytes up to 512; bigger ones go straight to
// the allocator. Kept blocks are never given back to the system: the lists hold at most what was once in
// use at the same time. Each thread has lists of its own.
//
// Sanitizer builds use the allocator for everything, so that it can still see a block used after its free.
class FreeList {
public:
#if defined(__SANITIZE_ADDRESS__) // GCC's address sanitizer
    static constexpr bool RECYCLES = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) // Clang's, which does not define the macro above
    static constexpr bool RECYCLES = false;
#else
    static constexpr bool RECYCLES = true;
#endif
#else
    static constexpr bool RECYCLES = true;
#endif

    static void* allocate(std::size_t size);
    static void release(void* block, std::size_t size) noexcept;
};

} // namespace glint
