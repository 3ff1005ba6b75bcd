#pragma once

#include "data/GameConfig.h"

#include <array>
#include <functional>
#include <vector>

namespace glint {

class Random;

// The board's rules without a picture: the grid of colour and kind codes, the group search, what a tap
// clears and leaves, the fall, the column merge, the rising row and the colours of the next one. It knows
// no scene object and no run time; the page draws what it is told. Every draw comes from the one stream it
// is given, in the order the rules make them, so a seed deals the same game.
//
// A move is taken off the grid when it starts and put down when it lands (`land`), so the grid holds only
// what stands still, as the player sees it while jewels are on their way.
class BoardModel {
public:
    static constexpr int COLUMNS = GameConfig::DIMENSION_X;
    // The field's rows; one more below them holds a rising row.
    static constexpr int FIELD_ROWS = GameConfig::DIMENSION_Y;
    static constexpr int ROWS = FIELD_ROWS + 1;
    static constexpr int EMPTY = -1;

    struct Cell {
        int row = 0;
        int column = 0;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    // A cleared cell and the code it held.
    struct Cleared {
        Cell at;
        int code = EMPTY;
        friend bool operator==(const Cleared&, const Cleared&) = default;
    };
    struct Tap {
        // Nothing happened: an empty cell, or a group too small (then `tooSmall`).
        bool done = false;
        bool tooSmall = false;
        // The code that was tapped: a jewel's colour or a bomb kind.
        int tapped = EMPTY;
        // In the order the rules visit them; the tapped cell first for a group.
        std::vector<Cleared> cleared;
        // The bomb a large group leaves at the tapped cell, EMPTY for none.
        int bombLeft = EMPTY;
        int points = 0;
    };
    struct Move {
        Cell from;
        Cell to;
        int code = EMPTY;
        friend bool operator==(const Move&, const Move&) = default;
    };

    explicit BoardModel(Random& random);

    static bool isBomb(int code) {
        return code >= GameConfig::Bomb_Color && code <= GameConfig::ColBomb_Color;
    }
    static bool inside(int row, int column) {
        return row >= 0 && row < ROWS && column >= 0 && column < COLUMNS;
    }
    // How many colours the rows are dealt from, and the row interval in milliseconds, at a level.
    static int coloursAt(int level);
    static int rowTimeAt(int level);

    int at(int row, int column) const;
    void set(int row, int column, int code);
    void clear();

    // A new game: the colour order (GameConfig::BLOCK_COLOURS, which each game shuffles on from the last)
    // shuffled, then the bottom rows of the field filled from the first `colours` of it.
    void deal(int colours);
    // One colour drawn from the first `colours` of the order.
    int drawColour(int colours);
    // The next row's colours, drawn anew.
    void dealNext(int colours);
    const std::array<int, COLUMNS>& next() const { return next_; }

    Tap tap(int row, int column);
    // The jewels of the group of (row, column) in search order, (row, column) first; empty on a bomb or an
    // empty cell.
    std::vector<Cell> group(int row, int column) const;
    // f(group) for every group of the field, each as `group` gives it from its first jewel in reading
    // order, in the order of those jewels; the list is lent for the call.
    void forEachGroup(const std::function<void(const std::vector<Cell>&)>& f) const;
    // The cells a bomb at (row, column) clears, by its kind.
    std::vector<Cell> bombReach(int row, int column, int kind) const;

    // Every field jewel with a hole below falls onto what is under it: column by column, bottom up. The
    // moves are taken off the grid.
    std::vector<Move> fall();
    // The bottom row's columns close up around the centre, each with all it holds: left to right, top
    // down. The moves are taken off the grid.
    std::vector<Move> merge();
    void land(const Move& move);

    // The next row enters below the field.
    void addRow();
    // The rising row has risen: true when a jewel stands in the top row, which ends the game and leaves
    // the grid as it is; otherwise every row moves up one.
    bool rise();

private:
    Random& random_;
    std::array<std::array<int, COLUMNS>, ROWS> grid_{};
    std::array<int, COLUMNS> next_{};
};

} // namespace glint
