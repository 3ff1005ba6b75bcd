/*
 * Bounds-tested reads and writes of the two grid types, random draws and a time stamp built from
 * the run time. The four cell methods share the test in inside(), and RandomArray takes its draws
 * from getRandom. The random and clock methods need a current Runtime, while the cell methods work
 * without one.
 */
#include "board/publicMethods.h"

#include "board/Block.h"
#include "runtime/Runtime.h"

#include <cassert>

namespace glint {

namespace {
// The row is tested first because the column test indexes that row. Each row is measured by its
// own length, so rows may differ in length and an empty grid rejects every index.
template <class Grid> bool inside(const Grid& grid, int row, int col) {
    return row >= 0 && row < static_cast<int>(grid.size()) && col >= 0 &&
           col < static_cast<int>(grid[static_cast<std::size_t>(row)].size());
}

// With NDEBUG the assert is gone, so a current run time is a precondition for the callers.
Runtime& runtime() {
    assert(Runtime::current() && "publicMethods needs a run time");
    return *Runtime::current();
}
} // namespace

Block* publicMethods::Get2AryBlock(const BlockGrid& tmpAry, int rowIndex, int colIndex, bool check,
                                   Block* def) {
    if (check && !inside(tmpAry, rowIndex, colIndex))
        return def;
    return tmpAry[static_cast<std::size_t>(rowIndex)][static_cast<std::size_t>(colIndex)].get();
}

void publicMethods::Set2AryBlock(BlockGrid& tmpAry, int rowIndex, int colIndex, Block* Value, bool check) {
    if (check && !inside(tmpAry, rowIndex, colIndex))
        return;
    tmpAry[static_cast<std::size_t>(rowIndex)][static_cast<std::size_t>(colIndex)] = Ref<Block>(Value);
}

int publicMethods::Get2AryInt(const IntGrid& tmpAry, int rowIndex, int colIndex, bool check, int def) {
    if (check && !inside(tmpAry, rowIndex, colIndex))
        return def;
    return tmpAry[static_cast<std::size_t>(rowIndex)][static_cast<std::size_t>(colIndex)];
}

void publicMethods::Set2AryInt(IntGrid& tmpAry, int rowIndex, int colIndex, int Value, bool check) {
    if (check && !inside(tmpAry, rowIndex, colIndex))
        return;
    tmpAry[static_cast<std::size_t>(rowIndex)][static_cast<std::size_t>(colIndex)] = Value;
}

std::vector<int> publicMethods::RandomArray(std::vector<int>& TmpAry) {
    std::vector<int> result;
    result.reserve(TmpAry.size());
    // The size is fixed here because TmpAry shrinks by one in each pass.
    const std::size_t n = TmpAry.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Draws a position among the elements still left, so none is taken twice. With {7, 8, 9}
        // and k = 1, 8 goes to the result and the next draw is over {7, 9}.
        const int k = getRandom(0, static_cast<int>(TmpAry.size()));
        result.push_back(TmpAry[static_cast<std::size_t>(k)]);
        TmpAry.erase(TmpAry.begin() + k);
    }
    return result;
}

int publicMethods::getRandom(int min, int max) {
    return runtime().random().range(min, max);
}

int publicMethods::GetTimes() {
    // One reading of the clock serves all the fields, so they belong to the same instant.
    const DateTime t = runtime().now();
    return t.second + 60 * t.minute + 3600 * t.hour + 86400 * t.day + 2592000 * t.month;
}

} // namespace glint
