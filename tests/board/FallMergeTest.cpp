#include "BoardFixture.h"

using namespace glint;
using glint::test::BoardFixture;

namespace {

struct FallMerge : BoardFixture {
    // Steps until the condition holds and returns the clock then.
    template <class F> float timeWhen(F condition, float limit = 5) {
        const float end = rt.time() + limit;
        while (!condition() && rt.time() < end)
            frame();
        return rt.time();
    }

    // Lays the grid, taps the bottom jewel of `column` and steps until the columns start to slide.
    void tapUntilMerging(const std::vector<std::string>& picture, int column) {
        setGrid(picture);
        tap(DY - 1, column);
        timeWhen([&] { return page->mergeTimer->isRunning(); });
    }

    void expectJewelsOnTheirCells() {
        for (int r = 0; r < DY; ++r)
            for (int c = 0; c < DX; ++c) {
                Block* b = at(r, c);
                if (!b)
                    continue;
                EXPECT_EQ(b->indexX, c);
                EXPECT_EQ(b->indexY, r);
                EXPECT_EQ(b->_x, static_cast<float>(GameConfig::BHOLD_OFF_X + 42 * c));
                EXPECT_EQ(b->_y, static_cast<float>(GameConfig::BHOLD_OFF_Y + 42 * r));
                EXPECT_NEAR(designX(*b), b->_x, 1e-3);
                EXPECT_NEAR(designY(*b), b->_y, 1e-3);
            }
    }
};

} // namespace

TEST_F(FallMerge, ATapWithNothingHangingReturnsControlRightAfterTheExplosionDelay) {
    setGrid({
        "000........",
        "12121212121",
    });
    tap(DY - 2, 0);
    const float tapped = rt.time();
    const float opened = timeWhen([&] { return !page->isExploding; });
    // The delay counts from the first frame after the tap.
    EXPECT_GE(opened - tapped, 0.1f);
    EXPECT_LE(opened - tapped, 0.1f + 2 * DT);
    EXPECT_FALSE(page->fallTimer->isRunning());
    EXPECT_FALSE(page->mergeTimer->isRunning());
    EXPECT_EQ(grid(2), (std::vector<std::string>{"...........", "12121212121"}));
    EXPECT_TRUE(at(DY - 1, 0)->CanPress);
}

TEST_F(FallMerge, FallingJewelsAndBombsLandExactlyOnTheirCellsWhateverTheFrameRate) {
    for (float dt : {DT, 0.1f, 0.37f}) {
        SCOPED_TRACE(dt);
        setGrid({
            "C..........",
            "1..........",
            "0..........",
            "0..........",
            "0..........",
            "12121212121",
        });
        tap(DY - 3, 0);
        ASSERT_EQ(page->fallingBlocks.size(), 0u);
        timeWhen([&] { return page->fallTimer->isRunning(); });
        EXPECT_EQ(page->fallingBlocks.size(), 2u) << "falling jewels are out of the grid";
        EXPECT_EQ(jewels(), 11);
        EXPECT_EQ(rules(6), grid(6)) << "nor are they on the rules' grid";
        while (page->isExploding && rt.time() < 20) {
            frame(dt);
            ASSERT_EQ(rules(6), grid(6)) << "each lands on both at once";
        }
        EXPECT_EQ(grid(6), (std::vector<std::string>{"...........", "...........", "...........",
                                                     "C..........", "1..........", "12121212121"}));
        expectJewelsOnTheirCells();
    }
}

TEST_F(FallMerge, AFallTakesTheTimeOfAFreeFallAtAThousandPixelsPerSecondSquared) {
    struct Case {
        int rows;
        float seconds; // sqrt(2 * 42 * rows / 1000)
    };
    for (const Case k : {Case{1, 0.2898f}, Case{3, 0.5020f}, Case{12, 1.0040f}}) {
        SCOPED_TRACE(k.rows);
        // A jewel hanging `rows` rows above the bottom falls when a tap elsewhere starts a fall.
        std::vector<std::string> picture{"1.........."};
        for (int i = 1; i < k.rows; ++i)
            picture.push_back("...........");
        picture.push_back(".....000...");
        setGrid(picture);
        tap(DY - 1, 5);
        timeWhen([&] { return page->fallTimer->isRunning(); });
        const float start = static_cast<float>(page->startFallTime) / 1000;
        const float landed = timeWhen([&] { return !page->fallTimer->isRunning(); });
        // Landing is seen at the first 0.02 s step at or past the time, that is every other frame here.
        EXPECT_GE(landed - start, k.seconds - 0.001f);
        EXPECT_LE(landed - start, k.seconds + 0.04f);
        EXPECT_EQ(grid(1)[0], "1..........");
        expectJewelsOnTheirCells();
    }
}

TEST_F(FallMerge, AnEmptiedInteriorColumnClosesTowardsTheCentre) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        int column; // tapped in the bottom row
        std::vector<std::string> after;
    };
    const Case cases[] = {
        // Columns 0 to 4 with column 2 emptied: 0 and 1 slide right, 3 and 4 stay.
        {"columns 0 to 4",
         {"..0........", "12021......", "21012......"},
         2,
         {"...........", ".1221......", ".2112......"}},
        // Columns 0 to 10 with column 5 emptied: 6 to 10 slide left.
        {"columns 0 to 10",
         {".....0.....", "12121012121", "21212021212"},
         5,
         {"...........", "1212112121.", "2121221212."}},
        // Off-centre to the right: the block is centred as far as its span allows.
        {"columns 6 to 10",
         {"........0..", "......12012", "......21021"},
         8,
         {"...........", "......1212.", "......2121."}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        setGrid(k.before);
        tap(DY - 1, k.column);
        ASSERT_TRUE(settle());
        EXPECT_EQ(grid(3), k.after);
        expectJewelsOnTheirCells();
    }
}

TEST_F(FallMerge, EmptyEdgeColumnsNeverMoveTheJewels) {
    for (int column : {0, 4}) {
        SCOPED_TRACE(column);
        std::vector<std::string> picture{"...........", "12121......", "21212......"};
        for (auto& row : picture)
            row[static_cast<std::size_t>(column)] = '0';
        setGrid(picture);
        tap(DY - 1, column);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(page->mergingBlocks.empty());
        auto after = picture;
        for (auto& row : after)
            row[static_cast<std::size_t>(column)] = '.';
        EXPECT_EQ(grid(3), after);
    }
}

TEST_F(FallMerge, TwoEmptiedColumnsCloseInOneMergeAtOneSpeed) {
    // Columns 3 and 5 go with one group; column 4 keeps its lower jewels. The columns from 6 on move two
    // cells, column 4 one, column 2 none.
    tapUntilMerging(
        {
            "..100012121",
            "..201021212",
            "..102012121",
        },
        3);
    ASSERT_EQ(page->score(), 130);
    const float start = static_cast<float>(page->startMergeTime) / 1000;
    EXPECT_EQ(page->mergingBlocks.size(), 2u + 5u * 3u);
    // One cell (42 px) takes 210 ms, two take 420 ms.
    runFor(0.3f);
    EXPECT_EQ(page->mergingBlocks.size(), 15u) << "the one-cell movers have arrived, the others not";
    const float done = timeWhen([&] { return !page->isExploding; });
    EXPECT_GE(done - start, 0.42f);
    EXPECT_LE(done - start, 0.42f + 0.04f);
    EXPECT_EQ(grid(3), (std::vector<std::string>{"..1.12121..", "..2121212..", "..1212121.."}));
    expectJewelsOnTheirCells();
}

TEST_F(FallMerge, ClearingTheWholeFieldReturnsControlWithoutAMerge) {
    setGrid({"....000...."});
    tap(DY - 1, 4);
    ASSERT_TRUE(settle());
    EXPECT_EQ(jewels(), 0);
    EXPECT_FALSE(page->mergeTimer->isRunning());
}

TEST_F(FallMerge, TheBoardStaysLockedUntilTheLastSlidingColumnHasArrived) {
    // Column 2 goes; columns 0 and 1 slide right while the group of four 3s stays in the grid, locked.
    tapUntilMerging(
        {
            "..0........",
            "12033......",
            "21033......",
        },
        2);
    ASSERT_EQ(page->score(), 50);
    ASSERT_FALSE(page->mergingBlocks.empty());
    while (!page->mergingBlocks.empty()) {
        ASSERT_TRUE(page->isExploding);
        ASSERT_FALSE(at(DY - 1, 3)->CanPress);
        at(DY - 1, 3)->onTouchBegan();
        frame();
        ASSERT_EQ(rules(3), grid(3)) << "a sliding column is on neither grid until it arrives";
    }
    EXPECT_EQ(page->score(), 50) << "no press got through during the merge";
    EXPECT_EQ(played("ErrorClip"), 0);
    EXPECT_FALSE(page->isExploding) << "open in the step the last column arrived";
    EXPECT_FALSE(page->mergeTimer->isRunning());
    EXPECT_EQ(grid(3), (std::vector<std::string>{"...........", ".1233......", ".2133......"}));
    tap(DY - 1, 3);
    EXPECT_EQ(page->score(), 50 + 70);
}
