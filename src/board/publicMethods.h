#pragma once

#include "runtime/Ref.h"

#include <vector>

namespace glint {

class Block;

// The grid of the game page: rows from the top, each a row of cells; a cell holds a jewel or is empty.
using BlockGrid = std::vector<std::vector<Ref<Block>>>;
using IntGrid = std::vector<std::vector<int>>;

// Grid cell access, random numbers and a coarse local time stamp. Static only.
class publicMethods {
public:
    publicMethods() = delete;

    // With `check` an index outside the grid gives `def` (get) or changes nothing (set); without it the
    // caller guarantees the index is inside.
    static Block* Get2AryBlock(const BlockGrid& tmpAry, int rowIndex, int colIndex, bool check, Block* def);
    static void Set2AryBlock(BlockGrid& tmpAry, int rowIndex, int colIndex, Block* Value, bool check);
    static int Get2AryInt(const IntGrid& tmpAry, int rowIndex, int colIndex, bool check, int def);
    static void Set2AryInt(IntGrid& tmpAry, int rowIndex, int colIndex, int Value, bool check);

    // The elements in random order; `TmpAry` is left empty.
    static std::vector<int> RandomArray(std::vector<int>& TmpAry);
    // Uniform in [min, max): the upper bound is excluded.
    static int getRandom(int min, int max);
    // second + 60 minute + 3600 hour + 86400 day + 2592000 month of the local time: every month counts 30
    // days and the year is ignored, so two stamps compare sensibly only within a month or so.
    static int GetTimes();
};

} // namespace glint
