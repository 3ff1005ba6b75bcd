#include "runtime/FreeList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace glint;

namespace {

// Told apart here on its own, so that the test catches a list that misses a sanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

} // namespace

// A freed block comes back for a request of its own size class only: one that is handed out for a
// bigger request would be overrun. Under a sanitizer it never comes back, so a use after its free is seen.
TEST(FreeList, ABlockIsReusedOnlyWithinItsSizeClassAndNeverUnderASanitizer) {
    EXPECT_EQ(FreeList::RECYCLES, !SANITIZED);
    void* small = FreeList::allocate(24);
    FreeList::release(small, 24);
    void* bigger = FreeList::allocate(40);
    EXPECT_NE(bigger, small);
    std::memset(bigger, 0xAB, 40);
    void* again = FreeList::allocate(32); // 24 and 32 share the class of up to 32 bytes
    if (SANITIZED)
        EXPECT_NE(again, small);
    else
        EXPECT_EQ(again, small);
    std::memset(again, 0xCD, 32);
    FreeList::release(again, 32);
    FreeList::release(bigger, 40);
}

// Blocks of every size, the large ones that go straight to the allocator included, hold all of their bytes
// at once: no two overlap, however often they are freed and taken again.
TEST(FreeList, BlocksOfEverySizeHoldTheirBytesWithoutOverlapping) {
    struct Block {
        unsigned char* bytes;
        std::size_t size;
    };
    std::vector<Block> blocks;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t size = 1; size <= 600; size += 7)
            blocks.push_back({static_cast<unsigned char*>(FreeList::allocate(size)), size});
        blocks.push_back({static_cast<unsigned char*>(FreeList::allocate(4096)), 4096});
        for (std::size_t i = 0; i < blocks.size(); ++i)
            std::memset(blocks[i].bytes, static_cast<int>(i & 0xFF), blocks[i].size);
        for (std::size_t i = 0; i < blocks.size(); ++i)
            for (std::size_t b = 0; b < blocks[i].size; ++b)
                ASSERT_EQ(blocks[i].bytes[b], static_cast<unsigned char>(i & 0xFF)) << blocks[i].size;
        std::vector<Block> kept; // free every other block; the next round takes them again
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (i % 2 == 0)
                FreeList::release(blocks[i].bytes, blocks[i].size);
            else
                kept.push_back(blocks[i]);
        blocks.swap(kept);
    }
    for (const Block& b : blocks)
        FreeList::release(b.bytes, b.size);
    FreeList::release(nullptr, 16);
}
