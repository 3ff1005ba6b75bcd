#include "BoardFixture.h"

#include <map>
#include <set>

using namespace glint;
using glint::test::BoardFixture;

namespace {

// A full field in which no two neighbours match, but for a group of colour 0 of `n` jewels laid from the
// bottom-left corner along the bottom row and then the row above it.
std::vector<std::string> fieldWithGroup(int n) {
    std::vector<std::string> rows(GameConfig::DIMENSION_Y, std::string(GameConfig::DIMENSION_X, '.'));
    for (int r = 0; r < GameConfig::DIMENSION_Y; ++r)
        for (int c = 0; c < GameConfig::DIMENSION_X; ++c)
            rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = (r + c) % 2 ? '1' : '2';
    for (int i = 0; i < n; ++i) {
        const int r = GameConfig::DIMENSION_Y - 1 - i / GameConfig::DIMENSION_X;
        rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i % GameConfig::DIMENSION_X)] = '0';
    }
    return rows;
}

struct Tap : BoardFixture {};

} // namespace

TEST_F(Tap, GroupSizeDecidesScoreAndWhatThePressedJewelBecomes) {
    struct Case {
        int n;
        int score;
        const char* pressedBecomes; // any of these
    };
    const Case cases[] = {
        {1, 0, "0"},      {2, 0, "0"},     {3, 50, "."},    {7, 130, "."},  {8, 150, ".RC"},
        {10, 190, ".RC"}, {11, 210, "RC"}, {12, 230, "RC"}, {13, 250, "B"}, {20, 390, "B"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("group of " + std::to_string(k.n));
        page->score(0);
        setGrid(fieldWithGroup(k.n));
        const int before = jewels();
        const int explosionsBefore = objectsNamed("Exp_0");
        tap(DY - 1, 0);
        EXPECT_EQ(page->score(), k.score);
        const char pressed = code(at(DY - 1, 0));
        EXPECT_NE(std::string(k.pressedBecomes).find(pressed), std::string::npos) << pressed;
        if (k.score == 0) {
            EXPECT_EQ(jewels(), before);
            EXPECT_EQ(played("ErrorClip"), 1);
            EXPECT_FALSE(page->isExploding);
            EXPECT_TRUE(at(DY - 2, 5)->CanPress) << "a refused tap leaves the board open";
        } else {
            const bool bomb = pressed != '.';
            EXPECT_EQ(jewels(), before - k.n + (bomb ? 1 : 0));
            EXPECT_EQ(played("BounsClip"), bomb ? 1 : 0);
            EXPECT_EQ(played("CrushClip"), 1);
            EXPECT_EQ(played("ErrorClip"), 0);
            EXPECT_TRUE(page->isExploding);
            EXPECT_EQ(objectsNamed("Exp_0") - explosionsBefore, k.n - (bomb ? 1 : 0))
                << "one explosion per destroyed jewel";
        }
    }
}

TEST_F(Tap, MidSizedGroupsLeaveARowOrColumnBombThreeTimesInTenAndSevenNever) {
    // Seeded draws: the counts are fixed for the seed, and near 3/10 and 6/10 for any seed. Each outcome
    // is also foretold from a copy of the generator: for 8 to 10 jewels a first integer 0..9 of 7 or more
    // makes a bomb, then (and at once from 11 on) 0..5 a row bomb and 6..9 a column bomb.
    std::map<int, std::map<char, int>> outcome;
    for (int n : {7, 8, 10, 11, 12}) {
        for (int trial = 0; trial < 200; ++trial) {
            setGrid(fieldWithGroup(n));
            Random draws = rt.random();
            char foretold = '.';
            if (n >= 11 || (n >= 8 && draws.range(0, 10) >= 7))
                foretold = draws.range(0, 10) <= 5 ? 'R' : 'C';
            tap(DY - 1, 0);
            const char pressed = code(at(DY - 1, 0));
            EXPECT_EQ(pressed, foretold) << n << " jewels, trial " << trial;
            ++outcome[n][pressed];
        }
    }
    EXPECT_EQ(outcome[7]['.'], 200);
    for (int n : {8, 10}) {
        const int bombs = outcome[n]['R'] + outcome[n]['C'];
        EXPECT_GT(bombs, 40) << n;
        EXPECT_LT(bombs, 80) << n;
        EXPECT_EQ(outcome[n]['B'], 0);
    }
    for (int n : {11, 12}) {
        EXPECT_EQ(outcome[n]['R'] + outcome[n]['C'], 200) << n;
        EXPECT_GT(outcome[n]['R'], 100) << n;
        EXPECT_LT(outcome[n]['R'], 140) << n;
    }
}

TEST_F(Tap, EachKindOfTapPlaysItsSoundsInOrderAtTheirVolumes) {
    using Sounds = std::vector<std::pair<std::string, float>>;
    struct Case {
        const char* name;
        std::vector<std::string> field;
        Sounds sounds;
    };
    const Case cases[] = {
        {"a pair", {"00121212121"}, {{"ErrorClip", 1}}},
        {"a group of three", {"00012121212"}, {{"CrushClip", 0.8f}}},
        {"a group that leaves a bomb", fieldWithGroup(13), {{"BounsClip", 1}, {"CrushClip", 0.8f}}},
        {"a plain bomb", {"B1212121212"}, {{"BombClip", 1}, {"CrushClip", 0.8f}}},
        {"a row bomb", {"R1212121212"}, {{"rowBombClip", 1}, {"CrushClip", 0.8f}}},
        {"a column bomb", {"C1212121212"}, {{"rowBombClip", 1}, {"CrushClip", 0.8f}}},
        {"a bomb that catches another", {"BR121212121"}, {{"BombClip", 1}, {"CrushClip", 0.8f}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        setGrid(k.field);
        tap(DY - 1, 0);
        EXPECT_EQ(sounds(), k.sounds);
    }
}

TEST_F(Tap, TheBestScoreFollowsTheScoreAndANewRecordSoundsOnce) {
    struct Case {
        int storedBest;
        std::vector<int> best;     // after each tap of 50
        std::vector<int> fanfares; // new-record sounds so far
    };
    const Case cases[] = {
        // A first game ever: followed from the first point, without a fanfare.
        {0, {50, 100, 150, 200}, {0, 0, 0, 0}},
        // The tap that goes past 100 sounds it; equalling the best does not.
        {100, {100, 100, 150, 200}, {0, 0, 1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.storedBest);
        page->newRecord = false;
        page->highscore(k.storedBest);
        page->score(0);
        // Columns of three of one colour: each tap takes the leftmost, so nothing merges.
        setGrid({"0101.......", "0101.......", "0101......."});
        for (std::size_t i = 0; i < k.best.size(); ++i) {
            tap(DY - 1, static_cast<int>(i));
            ASSERT_TRUE(settle());
            EXPECT_EQ(page->score(), 50 * static_cast<int>(i + 1));
            EXPECT_EQ(page->highscore(), k.best[i]) << "after tap " << i + 1;
            EXPECT_EQ(played("HighScoreClip"), k.fanfares[i]) << "after tap " << i + 1;
        }
        EXPECT_TRUE(page->newRecord);
    }
}

TEST_F(Tap, PlainBombBlastsADiamondCutOffAtTheEdges) {
    struct Case {
        int row;
        int column;
        int destroyed;
    };
    // Corner: itself, two along each edge and one diagonal. Middle: the whole diamond of 13.
    for (const Case k : {Case{DY - 1, 0, 6}, Case{0, DX - 1, 6}, Case{6, 5, 13}, Case{DY - 1, 5, 9}}) {
        SCOPED_TRACE(std::to_string(k.row) + "," + std::to_string(k.column));
        page->score(0);
        auto field = fieldWithGroup(0);
        field[static_cast<std::size_t>(k.row)][static_cast<std::size_t>(k.column)] = 'B';
        setGrid(field);
        tap(k.row, k.column);
        EXPECT_EQ(jewels(), DX * DY - k.destroyed);
        EXPECT_EQ(page->score(), 800);
        EXPECT_EQ(played("BombClip"), 1);
        for (int r = 0; r < DY; ++r)
            for (int c = 0; c < DX; ++c)
                EXPECT_EQ(at(r, c) == nullptr, std::abs(r - k.row) + std::abs(c - k.column) <= 2)
                    << r << "," << c;
    }
}

TEST_F(Tap, RowAndColumnBombsTakeTheirWholeLineForEightHundred) {
    auto field = fieldWithGroup(0);
    field[4][3] = 'R';
    field[9][7] = 'C';
    setGrid(field);
    tap(4, 3);
    EXPECT_EQ(grid(13)[4], "...........");
    EXPECT_EQ(page->score(), 800);
    EXPECT_EQ(played("rowBombClip"), 1);
    EXPECT_EQ(objectsNamed("RowBomb_link"), 1);

    setGrid(field);
    tap(9, 7);
    for (int r = 0; r < DY; ++r)
        EXPECT_EQ(at(r, 7), nullptr) << r;
    EXPECT_EQ(jewels(), DX * DY - DY);
    EXPECT_EQ(page->score(), 1600);

    // Alone on the board it still scores the same.
    setGrid({"..R........"});
    tap(DY - 1, 2);
    EXPECT_EQ(jewels(), 0);
    EXPECT_EQ(page->score(), 2400);
}

TEST_F(Tap, ABombCaughtInABlastShowsItsEffectButItsAreaSurvives) {
    auto field = fieldWithGroup(0);
    field[DY - 1][5] = 'B';
    field[DY - 1][6] = 'R';
    field[DY - 3][5] = 'C';
    setGrid(field);
    tap(DY - 1, 5);
    EXPECT_EQ(jewels(), DX * DY - 9);
    EXPECT_EQ(page->score(), 800);
    EXPECT_EQ(grid(1)[0], "212.....212");
    for (int r = 0; r < DY - 3; ++r)
        EXPECT_NE(at(r, 5), nullptr) << r;
    EXPECT_EQ(objectsNamed("BombExplosion"), 1);
    EXPECT_EQ(objectsNamed("RowBomb_link"), 2) << "the row and the column bomb each show their sweep";
    EXPECT_EQ(played("BombClip"), 1);
    EXPECT_EQ(played("rowBombClip"), 0);
}

TEST_F(Tap, BombsNeverJoinAGroupAndDiagonalsDoNotConnect) {
    // Colour 0 pairs touching a bomb, and touching each other only across a corner.
    setGrid({
        "1200R212121",
        "21B12121200",
        "12121210012",
    });
    for (auto [row, column] : {std::pair{DY - 3, 2}, std::pair{DY - 2, 9}, std::pair{DY - 1, 7}}) {
        tap(row, column);
        EXPECT_EQ(page->score(), 0);
    }
    EXPECT_EQ(played("ErrorClip"), 3);
    EXPECT_EQ(jewels(), 33);
    tap(DY - 2, 2);
    EXPECT_EQ(page->score(), 800) << "a tap on a bomb always blasts";
}

TEST_F(Tap, NoJewelTakesAPressUntilTheFallAndMergeAreOver) {
    setGrid({
        "1..........",
        "0..........",
        "0..........",
        "02.........",
        "1121.......",
    });
    tap(DY - 2, 0);
    ASSERT_EQ(page->score(), 50);
    for (int r = 0; r < DY; ++r)
        for (int c = 0; c < DX; ++c) {
            if (Block* b = at(r, c)) {
                EXPECT_FALSE(b->CanPress);
            }
        }
    // The falling jewel is out of the grid; the ones left are locked through the fall.
    runFor(0.2f);
    EXPECT_EQ(page->fallingBlocks.size(), 1u);
    at(DY - 1, 2)->onTouchBegan();
    EXPECT_EQ(page->score(), 50);
    ASSERT_TRUE(settle());
    EXPECT_EQ(grid(2), (std::vector<std::string>{"12.........", "1121......."}));
    tap(DY - 1, 1);
    EXPECT_EQ(page->score(), 100);
}

TEST_F(Tap, APressGoesThroughTheTouchAreaUnderTheFinger) {
    setGrid({"..000......", "..121......"});
    Block& pressed = *at(DY - 2, 3);
    const Vec3 screen = rt.mainCamera()->worldToScreen(pressed.object().position());
    rt.pointerDown(screen.x, screen.y);
    frame();
    rt.pointerUp(screen.x, screen.y);
    frame();
    EXPECT_EQ(page->score(), 50);
    EXPECT_EQ(grid(1)[0], "..121......");
}

TEST_F(Tap, GroupSearchIsBreadthFirstOverSameColouredNeighboursUpDownLeftRight) {
    // Checked against the plain search: take the list in order, append each one's same-coloured
    // neighbours that are not in it yet.
    auto reference = [&](Block& start) {
        std::vector<Block*> group{&start};
        for (std::size_t i = 0; i < group.size(); ++i)
            for (Block* next : page->getAdjacentSameColouredBlocks(*group[i]))
                if (!page->getBlockIsInGroup(*next, group))
                    group.push_back(next);
        return group;
    };
    Random& random = rt.random();
    for (int field = 0; field < 20; ++field) {
        std::vector<std::string> picture(DY, std::string(DX, '.'));
        for (auto& row : picture)
            for (char& ch : row)
                ch = "0120120.B"[random.range(0, 9)];
        setGrid(picture);
        std::vector<std::vector<Block*>> groups; // from the first jewel of each, in reading order
        std::set<const Block*> grouped;
        for (int r = 0; r < DY; ++r)
            for (int c = 0; c < DX; ++c) {
                Block* b = at(r, c);
                if (!b || b->isBouns)
                    continue;
                const std::vector<Block*> group = reference(*b);
                EXPECT_EQ(page->getGroup(*b), group) << field << ": " << r << "," << c;
                if (grouped.insert(b).second) {
                    grouped.insert(group.begin(), group.end());
                    groups.push_back(group);
                }
            }
        std::vector<std::vector<Block*>> searched;
        page->forEachGroup([&](const std::vector<Block*>& group) { searched.push_back(group); });
        EXPECT_EQ(searched, groups) << field << ": every group once";
    }
}
