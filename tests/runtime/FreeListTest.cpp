#include "runtime/FreeList.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace glint;

// A freed block comes back for a request of its own size class only: one that is handed out for a
// bigger request would be overrun.
TEST(FreeList, ABlockIsReusedOnlyWithinItsSizeClass) {
    void* small = FreeList::allocate(24);
    FreeList::release(small, 24);
    void* bigger = FreeList::allocate(40);
    EXPECT_NE(bigger, small);
    std::memset(bigger, 0xAB, 40);
    void* again = FreeList::allocate(32); // 24 and 32 share the class of up to 32 bytes
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(again, small);
#endif
    std::memset(again, 0xCD, 32);
    FreeList::release(again, 32);
    FreeList::release(bigger, 40);
}

TEST(FreeList, LargeBlocksAndNullAreHandedThrough) {
    void* large = FreeList::allocate(4096);
    std::memset(large, 0, 4096);
    FreeList::release(large, 4096);
    FreeList::release(nullptr, 16);
}
