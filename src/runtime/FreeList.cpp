/*
 * Keeps freed blocks in linked lists by size class, with each link stored inside the freed block
 * itself, so release() must be given the size that allocate() was.
 */
#include "runtime/FreeList.h"

#include <array>
#include <new>

namespace glint {

namespace {
constexpr std::size_t STEP = 16;
constexpr std::size_t LARGEST = 512;

struct Node {
    Node* next;
};

// Trivially destructible, so a block freed while the program ends still finds its list.
thread_local std::array<Node*, LARGEST / STEP> heads{};

bool pooled(std::size_t size) {
    return FreeList::RECYCLES && size > 0 && size <= LARGEST;
}

std::size_t sizeClass(std::size_t size) {
    // Sizes 1 to 16 give 0, 17 to 32 give 1 and 512 gives 31, the last list; 0 would wrap around,
    // so pooled() rules it out first.
    return (size - 1) / STEP;
}
} // namespace

void* FreeList::allocate(std::size_t size) {
    if (!pooled(size))
        return ::operator new(size);
    Node*& head = heads[sizeClass(size)];
    if (Node* block = head) {
        head = block->next;
        return block;
    }
    // Rounded up to the whole class, since a later request of that class may reuse the block: 20
    // bytes gets 32.
    return ::operator new((sizeClass(size) + 1) * STEP);
}

void FreeList::release(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    if (!pooled(size)) {
        ::operator delete(block);
        return;
    }
    Node*& head = heads[sizeClass(size)];
    head = ::new (block) Node{head};
}

} // namespace glint
