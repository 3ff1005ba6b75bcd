#include "BoardFixture.h"

#include <map>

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
        {1, 0, "0"},     {2, 0, "0"},     {3, 50, "."},   {7, 130, "."},
        {11, 210, "RC"}, {12, 230, "RC"}, {13, 250, "B"}, {20, 390, "B"},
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
    // Seeded draws: the counts are fixed for the seed, and near 3/10 and 6/10 for any seed.
    std::map<int, std::map<char, int>> outcome;
    for (int n : {7, 8, 10, 11}) {
        for (int trial = 0; trial < 200; ++trial) {
            setGrid(fieldWithGroup(n));
            tap(DY - 1, 0);
            ++outcome[n][code(at(DY - 1, 0))];
        }
    }
    EXPECT_EQ(outcome[7]['.'], 200);
    for (int n : {8, 10}) {
        const int bombs = outcome[n]['R'] + outcome[n]['C'];
        EXPECT_GT(bombs, 40) << n;
        EXPECT_LT(bombs, 80) << n;
        EXPECT_EQ(outcome[n]['B'], 0);
    }
    EXPECT_EQ(outcome[11]['R'] + outcome[11]['C'], 200);
    EXPECT_GT(outcome[11]['R'], 100);
    EXPECT_LT(outcome[11]['R'], 140);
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
        for (int r = 0; r < DY; ++r)
            for (int c = 0; c < DX; ++c) {
                Block* b = at(r, c);
                if (!b || b->isBouns)
                    continue;
                EXPECT_EQ(page->getGroup(*b), reference(*b)) << field << ": " << r << "," << c;
            }
    }
}
