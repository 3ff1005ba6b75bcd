/*
 * Plays the rules on a grid of integer codes. tap clears cells and may leave a bomb; fall and then
 * merge take the moving jewels off the grid and return them as moves, which the caller puts down
 * one at a time with land. addRow brings a row in under the field, and rise shifts it up or
 * reports the end of the game. merge judges a column by its bottom cell alone, so the moves of
 * fall must have landed before it is called.
 */
#include "board/BoardModel.h"

#include "runtime/Random.h"

#include <algorithm>
#include <cstdlib>

namespace glint {

namespace {
constexpr int DX = BoardModel::COLUMNS;
constexpr int DY = BoardModel::FIELD_ROWS;
} // namespace

BoardModel::BoardModel(Random& random) : random_(random) {
    // A zeroed grid would read as full of colour 0, so it is filled with EMPTY.
    clear();
    next_.fill(EMPTY);
}

int BoardModel::coloursAt(int level) {
    return level < 8 ? 3 : level < 50 ? 4 : 5;
}

int BoardModel::rowTimeAt(int level) {
    return std::max(GameConfig::LEVEL_MINTIMEPERROW,
                    GameConfig::LEVEL_INITIALTIMEPERROW - (level - 1) * GameConfig::LEVEL_TIMEPERROWDECREASE);
}

int BoardModel::at(int row, int column) const {
    return inside(row, column) ? grid_[row][column] : EMPTY;
}

void BoardModel::set(int row, int column, int code) {
    if (inside(row, column))
        grid_[row][column] = code;
}

void BoardModel::clear() {
    for (auto& row : grid_)
        row.fill(EMPTY);
}

void BoardModel::deal(int colours) {
    std::vector<int>& order = GameConfig::BLOCK_COLOURS;
    std::vector<int> shuffled;
    shuffled.reserve(order.size());
    while (!order.empty()) {
        // Each draw takes one code out of the old order, so the new order holds the same codes,
        // rearranged. The drawn number is used as an index and must stay below the size.
        const int k = random_.range(0, static_cast<int>(order.size()));
        shuffled.push_back(order[static_cast<std::size_t>(k)]);
        order.erase(order.begin() + k);
    }
    order = std::move(shuffled);
    clear();
    for (int r = DY - GameConfig::BLOCK_INITIALROWS; r < DY; ++r)
        for (int c = 0; c < DX; ++c)
            grid_[r][c] = drawColour(colours);
}

int BoardModel::drawColour(int colours) {
    const int k = random_.range(0, colours);
    const auto& order = GameConfig::BLOCK_COLOURS;
    // A draw past the end of the order stands for itself, which also covers an order not filled
    // yet.
    return k >= 0 && k < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(k)] : k;
}

void BoardModel::dealNext(int colours) {
    for (int& code : next_)
        code = drawColour(colours);
}

BoardModel::Tap BoardModel::tap(int row, int column) {
    Tap result;
    const int code = at(row, column);
    if (code == EMPTY)
        return result;
    result.tapped = code;
    std::vector<Cell> cells;
    const bool bombTap = isBomb(code);
    if (bombTap) {
        // The bomb's own cell lies in its reach, so it goes with the rest; other bombs in reach
        // are cleared without going off.
        cells = bombReach(row, column, code);
        result.points = GameConfig::SCORE_BOMB;
    } else {
        cells = group(row, column);
        const int n = static_cast<int>(cells.size());
        if (n < GameConfig::BLOCK_MINGROUPSIZE) {
            result.tooSmall = true;
            return result;
        }
        // A group of the smallest size earns SCORE_GROUP alone; two jewels more add twice
        // SCORE_EXTRA.
        result.points =
            GameConfig::SCORE_GROUP + GameConfig::SCORE_EXTRA * (n - GameConfig::BLOCK_MINGROUPSIZE);
        // The tapped jewel may become a bomb; the chance draws come before anything is cleared.
        if (n >= GameConfig::BLOCK_BOMBGROUPSIZE)
            result.bombLeft = GameConfig::Bomb_Color;
        else if (n >= GameConfig::BLOCK_BOMBRCGROUPSIZE ||
                 (n >= GameConfig::BLOCK_BOMBMINSIZE && random_.range(0, 10) >= 7))
            result.bombLeft =
                random_.range(0, 10) <= 5 ? GameConfig::RowBomb_Color : GameConfig::ColBomb_Color;
    }
    result.done = true;
    const Cell tapped{row, column};
    for (const Cell& c : cells) {
        // The new bomb stays on the grid and is left out of cleared, so the caller keeps that
        // jewel.
        if (!bombTap && c == tapped && result.bombLeft != EMPTY) {
            grid_[c.row][c.column] = result.bombLeft;
            continue;
        }
        result.cleared.push_back({c, grid_[c.row][c.column]});
        grid_[c.row][c.column] = EMPTY;
    }
    return result;
}

namespace {

// Breadth first from `start`, the result being its own queue, visiting neighbours up, down, left, right;
// the cells it reaches are taken. Bombs join no group.
void searchGroup(const std::array<std::array<int, DX>, BoardModel::ROWS>& grid,
                 std::array<std::array<bool, DX>, DY>& taken, BoardModel::Cell start,
                 std::vector<BoardModel::Cell>& group) {
    group.push_back(start);
    taken[start.row][start.column] = true;
    const int colour = grid[start.row][start.column];
    auto visit = [&](int row, int column) {
        if (row < 0 || row >= DY || column < 0 || column >= DX || taken[row][column] ||
            grid[row][column] != colour)
            return;
        // Marked when queued, not when visited, so a cell with two neighbours in the group is
        // still queued once.
        taken[row][column] = true;
        group.push_back({row, column});
    };
    for (std::size_t i = 0; i < group.size(); ++i) {
        // A copy, since visit appends to the vector this element lives in.
        const auto [y, x] = group[i];
        visit(y - 1, x);
        visit(y + 1, x);
        visit(y, x - 1);
        visit(y, x + 1);
    }
}

} // namespace

std::vector<BoardModel::Cell> BoardModel::group(int row, int column) const {
    std::vector<Cell> result;
    if (row < 0 || row >= DY || column < 0 || column >= DX)
        return result;
    const int code = grid_[row][column];
    if (code == EMPTY || isBomb(code))
        return result;
    std::array<std::array<bool, DX>, DY> taken{};
    result.reserve(DX * DY);
    searchGroup(grid_, taken, {row, column}, result);
    return result;
}

void BoardModel::forEachGroup(const std::function<void(const std::vector<Cell>&)>& f) const {
    std::array<std::array<bool, DX>, DY> taken{};
    std::vector<Cell> found;
    found.reserve(DX * DY);
    for (int r = 0; r < DY; ++r)
        for (int c = 0; c < DX; ++c) {
            const int code = grid_[r][c];
            if (code == EMPTY || isBomb(code) || taken[r][c])
                continue;
            found.clear();
            // taken is kept from one search to the next, so no jewel is reported in two groups.
            searchGroup(grid_, taken, {r, c}, found);
            f(found);
        }
}

std::vector<BoardModel::Cell> BoardModel::bombReach(int row, int column, int kind) const {
    std::vector<Cell> result;
    auto take = [&](int r, int c) {
        if (grid_[r][c] != EMPTY)
            result.push_back({r, c});
    };
    if (kind == GameConfig::RowBomb_Color) {
        for (int c = 0; c < DX; ++c)
            take(row, c);
    } else if (kind == GameConfig::ColBomb_Color) {
        for (int r = 0; r < DY; ++r)
            take(r, column);
    } else {
        const int radius = GameConfig::BLOCK_BOMBEXPLODERADIUS;
        // The reach is a diamond cut off at the field's edges: with a radius of 2, the cell one
        // down and one right is in, two down and one right is out.
        for (int r = std::max(0, row - radius); r <= std::min(DY - 1, row + radius); ++r)
            for (int c = std::max(0, column - radius); c <= std::min(DX - 1, column + radius); ++c)
                if (std::abs(r - row) + std::abs(c - column) <= radius)
                    take(r, c);
    }
    return result;
}

std::vector<BoardModel::Move> BoardModel::fall() {
    std::vector<Move> moves;
    for (int c = 0; c < DX; ++c) {
        // Holes are counted from the bottom up, and a jewel falls by the number below it: with
        // jewels in rows 12, 10 and 8 and none in 11 and 9, row 10 goes to 11 and row 8 to 10.
        int holes = 0;
        for (int r = DY - 1; r >= 0; --r) {
            if (grid_[r][c] == EMPTY) {
                ++holes;
            } else if (holes > 0) {
                moves.push_back({{r, c}, {r + holes, c}, grid_[r][c]});
                grid_[r][c] = EMPTY;
            }
        }
    }
    return moves;
}

std::vector<BoardModel::Move> BoardModel::merge() {
    std::vector<Move> moves;
    const int bottom = DY - 1;
    int first = DX;
    int last = -1;
    for (int c = 0; c < DX; ++c)
        if (grid_[bottom][c] != EMPTY) {
            first = std::min(first, c);
            last = c;
        }
    if (first > last)
        return moves;
    int empties = 0;
    for (int c = first; c <= last; ++c)
        empties += grid_[bottom][c] == EMPTY ? 1 : 0;
    if (empties == 0)
        return moves;
    // The closed-up block stands as near the centre as it can without leaving the span first..last.
    const int centred = (DX + empties + first - last - 1) / 2;
    // In a field 10 wide with jewels in columns 2, 3, 5 and 6, centred is 3 and the limits are 2
    // and 3, so the block takes columns 3 to 6.
    const int dest = std::clamp(centred, first, first + empties);
    int emptySoFar = 0;
    for (int c = 0; c < DX; ++c) {
        if (grid_[bottom][c] == EMPTY) {
            ++emptySoFar;
            continue;
        }
        // A column's place in the block is c less the empty columns before it. In that example
        // columns 2 and 3 shift by 3 - 2 = 1, and 5 and 6 by 3 - 3 = 0.
        const int shift = dest - emptySoFar;
        if (shift == 0)
            continue;
        for (int r = 0; r < DY; ++r)
            if (grid_[r][c] != EMPTY) {
                moves.push_back({{r, c}, {r, c + shift}, grid_[r][c]});
                grid_[r][c] = EMPTY;
            }
    }
    return moves;
}

void BoardModel::land(const Move& move) {
    set(move.to.row, move.to.column, move.code);
}

void BoardModel::addRow() {
    grid_[DY] = next_;
}

bool BoardModel::rise() {
    // Tested before any row moves, since the shift would overwrite the top row.
    for (int c = 0; c < DX; ++c)
        if (grid_[0][c] != EMPTY)
            return true;
    for (int r = 0; r < DY; ++r)
        grid_[r] = grid_[r + 1];
    // Without this the risen row would stay below the field as well.
    grid_[DY].fill(EMPTY);
    return false;
}

} // namespace glint
