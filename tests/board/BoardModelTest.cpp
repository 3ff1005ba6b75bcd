/*
 * Tests the board's rules as plain data: tapping, falling, closing up, rising rows, dealing and
 * level settings. A test lays a picture on the bottom of the field, calls one rule and compares
 * the codes left in the cells with another picture. Falling and closing up return moves that take
 * jewels off the grid, and the caller must land each one to put it back. Where chance is involved,
 * a twin generator with the same seed repeats the expected draws, so an extra, missing or
 * reordered draw makes the two streams differ.
 */
#include "board/BoardModel.h"
#include "board/GridPicture.h"
#include "data/DataStatics.h"
#include "data/GameConfig.h"
#include "runtime/Random.h"

#include <support/ProcessState.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glint::test {
namespace {

using Pic = std::vector<std::string>;
// Rows are numbered from the top, so BOTTOM - 1 is the row above the bottom one. The staging row
// lies just below the field and holds the row that rises next.
constexpr int BOTTOM = BoardModel::FIELD_ROWS - 1;
constexpr int STAGING = BoardModel::FIELD_ROWS;

// The board's rules with no run time: a seeded stream, and a twin of it that replays the draws the rules
// should make, so a test sees which stream a draw comes from and in what order.
class BoardModelTest : public ::testing::Test {
protected:
    // Dealing writes the shuffled colours into GameConfig, which is shared by the whole process,
    // so each test starts by putting that state back.
    BoardModelTest() {
        ProcessState::reset();
        GameConfig::init();
    }

    // The bottom of the field from `rows` rows up, staging row excluded.
    Pic field(int rows) const {
        // The picture always runs down to the staging row, so its last line is dropped to leave
        // the field alone.
        Pic all = gridPicture(model, STAGING - rows);
        all.pop_back();
        return all;
    }
    void landAll(const std::vector<BoardModel::Move>& moves) {
        for (const auto& m : moves)
            model.land(m);
    }

    // The model draws from random by reference, so random must be declared, and thereby
    // constructed, before it.
    Random random{5};
    Random twin{5};
    BoardModel model{random};
};

TEST_F(BoardModelTest, TapsClearWhatTheirKindReaches) {
    struct Case {
        const char* name;
        Pic before;
        int column; // on the bottom row
        Pic after;
        int points;
    };
    // A group scores 50 for three jewels and 20 for each one more, so six give 110. Bombs score a
    // flat 800 whatever they clear: 9 cells for the plain one, 11 for the row, 3 for the column.
    // The plain bomb inside the row bomb's row is cleared without going off, as the row above
    // stays whole. Gaps stay open, because nothing falls until fall() is called.
    const Case cases[] = {
        {"group of three", {"...........", "000.......1"}, 1, {"...........", "..........1"}, 50},
        {"larger group scores the extra jewels",
         {"0..........", "00000.....1"},
         4,
         {"...........", "..........1"},
         50 + 3 * 20},
        {"plain bomb, a diamond of radius two",
         {"12121212121", "21212121212", "12121B12121"},
         5,
         {"12121.12121", "2121...1212", "121.....121"},
         800},
        {"row bomb, its row only", {"22222222222", "0101R01B101"}, 4, {"22222222222", "..........."}, 800},
        {"column bomb, its column only",
         {"...2.......", "...1.......", "012C4......"},
         3,
         {"...........", "...........", "012.4......"},
         800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layGrid(model, c.before);
        const auto tap = model.tap(BOTTOM, c.column);
        EXPECT_TRUE(tap.done);
        EXPECT_EQ(tap.points, c.points);
        EXPECT_EQ(tap.bombLeft, BoardModel::EMPTY);
        EXPECT_EQ(field(static_cast<int>(c.after.size())), c.after);
    }
    EXPECT_EQ(random.next(), twin.next()) << "no tap here draws a number";
}

TEST_F(BoardModelTest, ClearedCellsKeepTheirCodesInTheOrderVisited) {
    layGrid(model, {"0101R01B101"});
    const auto tap = model.tap(BOTTOM, 4);
    ASSERT_EQ(tap.cleared.size(), 11u);
    EXPECT_EQ(tap.tapped, GameConfig::RowBomb_Color);
    // A row is visited from left to right, so the index equals the column. The code is the one the
    // cell held before it was cleared, which the grid can no longer tell.
    EXPECT_EQ(tap.cleared[4], (BoardModel::Cleared{{BOTTOM, 4}, GameConfig::RowBomb_Color}));
    EXPECT_EQ(tap.cleared[7], (BoardModel::Cleared{{BOTTOM, 7}, GameConfig::Bomb_Color}));

    layGrid(model, {"1..........", "00.........", "0.........."});
    const auto group = model.tap(BOTTOM, 0);
    // From the tapped corner the search goes up, and from there to the right.
    const std::vector<BoardModel::Cleared> expected{
        {{BOTTOM, 0}, 0}, {{BOTTOM - 1, 0}, 0}, {{BOTTOM - 1, 1}, 0}};
    EXPECT_EQ(group.cleared, expected) << "breadth first: up, down, left, right";
}

TEST_F(BoardModelTest, NothingHappensOnASmallGroupAnEmptyCellOrABombsNeighbour) {
    const Pic board{"...........", "00.1.......", "22B1......."};
    struct Case {
        int row, column;
        bool tooSmall;
    };
    // In turn: a pair of 0s, a pair of 1s beside the bomb, the empty cell above the bomb and an
    // empty cell in the top corner. Only a jewel in too small a group reports tooSmall; an empty
    // cell reports nothing at all.
    for (const Case& c :
         {Case{BOTTOM - 1, 0, true}, Case{BOTTOM, 3, true}, Case{BOTTOM - 1, 2, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(c.column);
        layGrid(model, board);
        const auto tap = model.tap(c.row, c.column);
        EXPECT_FALSE(tap.done);
        EXPECT_EQ(tap.tooSmall, c.tooSmall);
        EXPECT_EQ(tap.points, 0);
        EXPECT_EQ(field(3), board);
    }
    EXPECT_EQ(model.group(BOTTOM, 2), std::vector<BoardModel::Cell>{}) << "a bomb is in no group";
}

TEST_F(BoardModelTest, LargeGroupsLeaveABombDrawnFromTheRulesStream) {
    struct Case {
        const char* name;
        Pic before;
    };
    const Case cases[] = {
        {"thirteen: a plain bomb, no draw", {"00.........", "00000000000"}},
        {"eleven: row or column, one draw", {"00000000000"}},
        {"eight: a chance, then row or column", {"00000000..."}},
        {"seven: never", {"0000000...."}},
    };
    for (int seed = 1; seed <= 40; ++seed)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            // Both streams start again from the same seed, so the twin can foretell this tap
            // whatever earlier cases drew.
            random.reseed(static_cast<std::uint64_t>(seed));
            twin.reseed(static_cast<std::uint64_t>(seed));
            layGrid(model, c.before);
            int n = 0;
            for (const auto& row : c.before)
                for (char ch : row)
                    n += ch == '0';
            int expected = BoardModel::EMPTY;
            // The draws must come in this order. From eight jewels on, the first draw leaves a
            // bomb on 7, 8 or 9 out of 0 to 9, and a second picks a row bomb on 0 to 5, a column
            // bomb otherwise. Eleven or twelve skip the first draw, thirteen or more skip both,
            // and below eight the short circuit draws nothing.
            if (n >= 13)
                expected = GameConfig::Bomb_Color;
            else if (n >= 11 || (n >= 8 && twin.range(0, 10) >= 7))
                expected = twin.range(0, 10) <= 5 ? GameConfig::RowBomb_Color : GameConfig::ColBomb_Color;

            const auto tap = model.tap(BOTTOM, 0);
            EXPECT_EQ(tap.bombLeft, expected);
            EXPECT_EQ(model.at(BOTTOM, 0), expected);
            // The bomb takes the tapped cell, which is then not counted as cleared: thirteen
            // jewels leave a bomb and twelve cleared cells.
            EXPECT_EQ(tap.cleared.size(),
                      static_cast<std::size_t>(n - (expected == BoardModel::EMPTY ? 0 : 1)));
            // Equal next numbers show that the rules made exactly as many draws as the twin.
            EXPECT_EQ(random.next(), twin.next());
        }
}

TEST_F(BoardModelTest, JewelsFallOntoWhatIsBelowColumnByColumnBottomUp) {
    layGrid(model, {"1.2", "0..", ".3.", "..4"});
    const auto moves = model.fall();
    // Within a column the lower jewel comes first, so in column 0 the 0 takes the bottom and the 1
    // the cell above. The 4 already lies on the bottom and gives no move, but the 2 stops on top
    // of it.
    const std::vector<BoardModel::Move> expected{
        {{BOTTOM - 2, 0}, {BOTTOM, 0}, 0},
        {{BOTTOM - 3, 0}, {BOTTOM - 1, 0}, 1},
        {{BOTTOM - 1, 1}, {BOTTOM, 1}, 3},
        {{BOTTOM - 3, 2}, {BOTTOM - 1, 2}, 2},
    };
    EXPECT_EQ(moves, expected);
    EXPECT_EQ(model.at(BOTTOM - 3, 0), BoardModel::EMPTY) << "a move is off the grid until it lands";
    EXPECT_EQ(model.at(BOTTOM - 2, 0), BoardModel::EMPTY);
    landAll(moves);
    EXPECT_EQ(field(4), (Pic{"...........", "...........", "1.2........", "034........"}));
    EXPECT_TRUE(model.fall().empty());
}

TEST_F(BoardModelTest, TheBottomRowClosesUpAroundTheCentre) {
    struct Case {
        Pic before;
        Pic after;
    };
    // Whether a column counts as empty is decided on the bottom row, and a stack moves as a whole,
    // as the 1 above the 0 shows. Gaps between columns close towards the middle column 5: in the
    // second case columns 0 and 1 go to 3 and 4, and 6 and 7 go to 5 and 6. A single column at the
    // edge stays there, as it has no gap to close.
    const Case cases[] = {
        {{"1..........", "00..1......"}, {"..1........", "..001......"}},
        {{"00....11..."}, {"...0011...."}},
        {{".0.0.0.0.0."}, {"...00000..."}},
        {{"..........4"}, {"..........4"}},
        {{"0000000000."}, {"0000000000."}},
        {{"..........."}, {"..........."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.back());
        layGrid(model, c.before);
        landAll(model.merge());
        EXPECT_EQ(field(static_cast<int>(c.after.size())), c.after);
    }
}

TEST_F(BoardModelTest, ARisingRowMovesEveryRowUpOrEndsTheGame) {
    model.dealNext(3);
    // A copy, so that it can be compared after the row has moved through the staging row into the
    // field.
    const auto next = model.next();
    layGrid(model, {"00000000000"});
    model.addRow();
    for (int c = 0; c < BoardModel::COLUMNS; ++c)
        EXPECT_EQ(model.at(STAGING, c), next[static_cast<std::size_t>(c)]);
    EXPECT_FALSE(model.rise());
    EXPECT_EQ(model.at(BOTTOM - 1, 0), 0);
    EXPECT_EQ(model.at(BOTTOM, 0), next[0]);
    EXPECT_EQ(model.at(STAGING, 0), BoardModel::EMPTY);

    model.set(0, 5, 1);
    // No new row has been dealt since, so the same colours enter the staging row again. When
    // rise() then reports the end, they are still there and no row has moved.
    model.addRow();
    EXPECT_TRUE(model.rise()) << "a jewel in the top row is pushed out";
    EXPECT_EQ(model.at(0, 5), 1) << "the board stays as it stood";
    EXPECT_EQ(model.at(STAGING, 0), next[0]);
}

TEST_F(BoardModelTest, ADealShufflesTheColoursThenFillsTheBottomRowsFromTheSameStream) {
    model.deal(3);
    std::vector<int> order{0, 1, 2, 3, 4};
    std::vector<int> shuffled;
    // The shuffle draws an index into the colours that remain and takes that one out, five draws
    // in all, the last from a single colour. Leaving that last draw out would shift the numbers
    // for the cells below.
    while (!order.empty()) {
        const int k = twin.range(0, static_cast<int>(order.size()));
        shuffled.push_back(order[static_cast<std::size_t>(k)]);
        order.erase(order.begin() + k);
    }
    EXPECT_EQ(GameConfig::BLOCK_COLOURS, shuffled);
    for (int r = 0; r < BoardModel::ROWS; ++r)
        for (int c = 0; c < BoardModel::COLUMNS; ++c) {
            const bool dealt = r >= BoardModel::FIELD_ROWS - GameConfig::BLOCK_INITIALROWS && r < STAGING;
            // The twin draws only for cells that are dealt, row by row from left to right, so the
            // loops must keep this order. With three colours in play, only the first three of the
            // shuffled list appear.
            EXPECT_EQ(model.at(r, c), dealt ? shuffled[static_cast<std::size_t>(twin.range(0, 3))] : -1)
                << r << "," << c;
        }
    model.dealNext(4);
    for (int code : model.next())
        EXPECT_EQ(code, shuffled[static_cast<std::size_t>(twin.range(0, 4))]);
}

TEST_F(BoardModelTest, GroupsAreFoundInReadingOrderWithoutBombs) {
    layGrid(model, {"11B", "102", "002"});
    std::vector<std::vector<BoardModel::Cell>> groups;
    model.forEachGroup([&](const std::vector<BoardModel::Cell>& g) { groups.push_back(g); });
    // A group is listed from its first cell in reading order and then breadth first, down before
    // left and right. The pair of 2s is listed too, so a caller that wants groups worth a tap must
    // check the size itself.
    const std::vector<std::vector<BoardModel::Cell>> expected{
        {{BOTTOM - 2, 0}, {BOTTOM - 1, 0}, {BOTTOM - 2, 1}},
        {{BOTTOM - 1, 1}, {BOTTOM, 1}, {BOTTOM, 0}},
        {{BOTTOM - 1, 2}, {BOTTOM, 2}},
    };
    EXPECT_EQ(groups, expected);
}

TEST_F(BoardModelTest, TheLevelSetsTheColoursAndTheRowInterval) {
    struct Case {
        int level, colours, rowMs;
    };
    // The interval is 5000 ms less 200 for each level after the first: level 8 gives 5000 - 7 *
    // 200 = 3600. It reaches its floor of 2000 at level 16. The pairs 7 and 8, and 49 and 50,
    // stand on either side of the levels where a fourth and a fifth colour join.
    for (const Case& c : {Case{1, 3, 5000}, Case{7, 3, 3800}, Case{8, 4, 3600}, Case{16, 4, 2000},
                          Case{49, 4, 2000}, Case{50, 5, 2000}}) {
        EXPECT_EQ(BoardModel::coloursAt(c.level), c.colours) << c.level;
        EXPECT_EQ(BoardModel::rowTimeAt(c.level), c.rowMs) << c.level;
    }
}

} // namespace
} // namespace glint::test
