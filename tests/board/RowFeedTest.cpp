/*
 * Checks how rows feed into the game page from below: when a row falls due, how it rises, what is
 * locked meanwhile, how levels change the pace and the colours, and when a rise ends the game. A
 * row's path is the preview strip, then staging row DY, then playing row DY - 1. noOfRowsAdded
 * goes up when the row enters staging, while addTimer runs until the board has moved up, so tests
 * wait on the count first and on rising() second. Several tests shift lastRowTime or preset
 * noOfRowsAdded to reach a late state without playing up to it.
 */
#include "BoardFixture.h"

#include <algorithm>
#include <set>

using namespace glint;
using glint::test::BoardFixture;

namespace {

struct RowFeed : BoardFixture {
    // Steps until `noOfRowsAdded` reaches `rows` (the row's addRow has run) and returns the clock then.
    float untilRows(int rows, float limit = 30) {
        // The limit keeps a row that never comes from hanging the test. The clock is returned
        // either way, so the caller's own checks must show whether the count was reached.
        const float end = rt.time() + limit;
        while (page->noOfRowsAdded < rows && rt.time() < end)
            frame();
        return rt.time();
    }
    bool rising() const { return page->addTimer->isRunning(); }
    float barScale() const { return page->timeBar->localScale().x; }
};

} // namespace

TEST_F(RowFeed, AGameStartsWithSixFullRowsAndAPreviewOfThreeColours) {
    const auto g = grid(DY + 1);
    // A row without a '.' is full. That must hold for exactly rows 7 to 12, so the seven rows
    // above them and staging row 13 must each have a gap.
    for (int r = 0; r <= DY; ++r)
        EXPECT_EQ(g[static_cast<std::size_t>(r)].find('.') == std::string::npos, r >= 7 && r <= 12) << r;
    std::set<int> colours;
    for (int r = 7; r < DY; ++r)
        for (int c = 0; c < DX; ++c)
            colours.insert(at(r, c)->colour());
    for (const auto& ref : page->nextBlocks) {
        EXPECT_TRUE(ref->IsNext);
        EXPECT_EQ(designY(*ref), static_cast<float>(GameConfig::NBHOLD_OFF_Y));
        colours.insert(ref->colour());
    }
    EXPECT_EQ(page->nextBlocks.size(), static_cast<std::size_t>(DX));
    // Board and preview together must show all three leading colours of the list and no other.
    const std::set<int> inPlay(GameConfig::BLOCK_COLOURS.begin(), GameConfig::BLOCK_COLOURS.begin() + 3);
    EXPECT_EQ(colours, inPlay);
}

TEST_F(RowFeed, TheFirstRowRisesFiveSecondsInWithTheBarFillingMeanwhile) {
    runFor(2.5f);
    EXPECT_NEAR(barScale(), 0.5f, 0.03f);
    EXPECT_EQ(page->noOfRowsAdded, 0);
    const float risen = untilRows(1);
    EXPECT_GE(risen, 5.0f);
    // Due at 5.0 s, the row waits for the next 0.1 s poll, hence the 5.1 s, and one frame for the
    // step that sees it.
    EXPECT_LE(risen, 5.1f + DT);
    EXPECT_EQ(barScale(), 1.0f);
    EXPECT_EQ(sounds(), (std::vector<std::pair<std::string, float>>{{"AddRowClip", 1}}));
    for (const auto& ref : page->nextBlocks)
        EXPECT_FALSE(ref->visible()) << "the preview is hidden while its row rises";
    // The staging row takes the preview's colours.
    for (int c = 0; c < DX; ++c)
        EXPECT_EQ(at(DY, c)->colour(), page->nextBlocks[static_cast<std::size_t>(c)]->colour());

    // Half way through the rise the board has moved half a cell up, staging row included.
    while (rising() && page->addTimer->GetOnTimeLeftTime() > 0.05f)
        frame();
    // Design y grows downwards, so the lift is the resting place of row DY less its present y. A
    // range is checked, not 21, because a frame need not land on the exact half.
    const float lifted = static_cast<float>(GameConfig::BHOLD_OFF_Y + 42 * DY) - designY(*at(DY, 0));
    EXPECT_GT(lifted, 10.0f);
    EXPECT_LT(lifted, 42.0f);
    EXPECT_NEAR(designY(*at(DY, 0)) - designY(*at(DY - 1, 0)), 42.0f, 1e-3);

    while (rising())
        frame();
    // Six starting rows and the new one fill rows 6 to 12, so row 5 must still be empty.
    EXPECT_EQ(grid(8)[0], "...........");
    for (int r = 6; r < DY; ++r)
        EXPECT_EQ(grid(DY)[static_cast<std::size_t>(r)].find('.'), std::string::npos) << r;
    EXPECT_EQ(grid(DY + 1)[DY], "...........") << "the staging row is empty again";
    for (int r = 0; r < DY; ++r)
        for (int c = 0; c < DX; ++c)
            if (Block* b = at(r, c)) {
                EXPECT_EQ(b->indexY, r);
                EXPECT_TRUE(b->CanPress);
                EXPECT_NEAR(designY(*b), static_cast<float>(GameConfig::BHOLD_OFF_Y + 42 * r), 1e-3);
            }
    for (const auto& ref : page->nextBlocks)
        EXPECT_TRUE(ref->visible());
    // The next interval starts when the rise is over.
    const float next = untilRows(2);
    // The 0.1 s rise and a 5 s interval lie between the two rows; the upper bound adds one poll
    // and two frames.
    EXPECT_GE(next - risen, 5.1f);
    EXPECT_LE(next - risen, 5.1f + 0.1f + 2 * DT);
}

TEST_F(RowFeed, NoJewelTakesAPressWhileARowRises) {
    setGrid({"00012121212"}, true);
    // Moving the interval's start back by its whole length makes the row due without waiting, so
    // the next poll adds it.
    page->lastRowTime -= page->timePerRow; // due now
    untilRows(1);
    ASSERT_TRUE(rising());
    frame();
    ASSERT_TRUE(rising());
    // Wipes the sound of the row itself, so that an empty history further down means the taps were
    // silent.
    audio().clearHistory();
    for (int r = 0; r <= DY; ++r)
        for (int c = 0; c < DX; ++c)
            if (Block* b = at(r, c)) {
                EXPECT_FALSE(b->CanPress) << r << "," << c << ", the staging row too";
            }
    tap(DY - 1, 0); // a group of three
    tap(DY, 0);
    EXPECT_EQ(page->score(), 0);
    EXPECT_FALSE(page->isExploding);
    EXPECT_TRUE(audio().history().empty()) << "not even the error sound";
    EXPECT_EQ(grid(1)[0], "00012121212");

    while (rising())
        frame();
    tap(DY - 2, 0); // the group, one row up, perhaps joined by the new row
    // Only a lower bound, since new jewels of the same colour below the group would raise the
    // score.
    EXPECT_GE(page->score(), 50) << "open again once the row is in";
}

TEST_F(RowFeed, EveryGameStartsWithTheColourListInANewOrderAndPlaysItsFirstThree) {
    std::set<std::vector<int>> orders;
    const MainPage* game = page;
    for (int i = 0; i < 8; ++i) {
        if (i > 0)
            game = &newGame();
        // Sorts a copy: it shows that the list still holds each colour once, and leaves the live
        // order for the checks below.
        std::vector<int> sorted = GameConfig::BLOCK_COLOURS;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
        std::set<int> colours;
        for (const auto& row : game->blocks)
            for (const auto& cell : row)
                if (cell)
                    colours.insert(cell->colour());
        for (const auto& ref : game->nextBlocks)
            colours.insert(ref->colour());
        EXPECT_EQ(colours,
                  std::set<int>(GameConfig::BLOCK_COLOURS.begin(), GameConfig::BLOCK_COLOURS.begin() + 3))
            << "game " << i;
        orders.insert(GameConfig::BLOCK_COLOURS);
    }
    EXPECT_GE(orders.size(), 6u) << "a new order at every start (seeded)";
}

TEST_F(RowFeed, LevelsShortenTheIntervalAndBringMoreColours) {
    struct Case {
        int level;
        int colours;
        int interval;
    };
    // The interval loses 200 ms a level down to 2000: level 8 gives 5000 - 7 * 200 = 3600, and
    // level 16 is the first at the floor. The pairs 7 and 8, 15 and 16, 49 and 50 sit on either
    // side of each change.
    const Case cases[] = {{1, 3, 5000},  {2, 3, 4800},  {7, 3, 3800},  {8, 4, 3600},  {15, 4, 2200},
                          {16, 4, 2000}, {30, 4, 2000}, {49, 4, 2000}, {50, 5, 2000}, {80, 5, 2000}};
    for (const Case& k : cases) {
        page->level(k.level);
        EXPECT_EQ(page->block_num, k.colours) << k.level;
        EXPECT_EQ(page->timePerRow, k.interval) << k.level;
    }
    for (int level = 1; level <= 50; ++level) {
        page->level(level);
        EXPECT_EQ(page->timePerRow, std::max(2000, 5000 - 200 * (level - 1))) << level;
        EXPECT_EQ(page->block_num, level < 8 ? 3 : level < 50 ? 4 : 5) << level;
    }
}

TEST_F(RowFeed, EveryTenthRowRaisesTheLevelByOneAsItIsAdded) {
    setGrid({"12121212121"}, true);
    // Two rows short of ten, so the 9th shows the level holding and the 10th shows it rising.
    page->noOfRowsAdded = 8;
    untilRows(9);
    EXPECT_EQ(page->level(), 1);
    untilRows(10);
    EXPECT_EQ(page->level(), 2) << "raised in the 10th row's addRow";
    EXPECT_TRUE(rising());
    while (rising())
        frame();
    // Taken at the end of the rise, where the next interval begins; level 2 makes that interval
    // 5000 - 200 = 4800 ms.
    const float start = rt.time();
    const float next = untilRows(11);
    EXPECT_NEAR(next - start, 4.8f, 0.1f + 2 * DT);
    page->noOfRowsAdded = 19;
    untilRows(20);
    EXPECT_EQ(page->level(), 3);
}

TEST_F(RowFeed, AFourthColourFirstShowsInThePreviewAfterTheRowThatReachedLevelEight) {
    setGrid({"12121212121"}, true);
    page->level(7);
    // The next row is the 70th, a tenth row, which takes level 7 to 8.
    page->noOfRowsAdded = 69;
    const std::set<int> three(GameConfig::BLOCK_COLOURS.begin(), GameConfig::BLOCK_COLOURS.begin() + 3);
    untilRows(70);
    ASSERT_EQ(page->level(), 8);
    for (int c = 0; c < DX; ++c)
        EXPECT_TRUE(three.count(at(DY, c)->colour())) << "the rising row keeps the colours it was shown with";
    // Over the next strips the fourth colour turns up (seeded), and never a fifth.
    bool fourth = false;
    // Each pass reads the strip once the rise is over, then waits for the next row, so four strips
    // of 11 jewels are seen. The flag gathers over all of them because a single strip may lack the
    // fourth colour.
    for (int row = 71; row < 75; ++row) {
        while (rising())
            frame();
        for (const auto& ref : page->nextBlocks) {
            fourth |= ref->colour() == GameConfig::BLOCK_COLOURS[3];
            EXPECT_NE(ref->colour(), GameConfig::BLOCK_COLOURS[4]);
        }
        untilRows(row);
    }
    EXPECT_TRUE(fourth);
}

TEST_F(RowFeed, ARowDueDuringATapWaitsWithTheBarFullUntilControlReturns) {
    setGrid(
        {
            "1..........",
            "...........",
            "...........",
            "...........",
            "...........",
            "...........",
            "...........",
            "...........",
            "...........",
            "...........",
            "...........",
            "...........",
            ".....000...",
        },
        true);
    // Due 50 ms from now; the tap's 12-row fall lasts about a second.
    page->lastRowTime = static_cast<int>(rt.time() * 1000) - page->timePerRow + 50;
    // Once the group goes, the lone jewel falls 12 cells of 42: sqrt(2 * 12 * 42 / 1000) = 1.004
    // s. Half a second in, the row is long due but the fall is still under way.
    tap(DY - 1, 5);
    runFor(0.5f);
    EXPECT_TRUE(page->isExploding);
    EXPECT_EQ(page->noOfRowsAdded, 0);
    EXPECT_EQ(barScale(), 1.0f);
    const float opened = [&] {
        while (page->isExploding)
            frame();
        return rt.time();
    }();
    // The overdue row gets no fresh interval: it needs just one 0.1 s poll once isExploding
    // clears.
    const float risen = untilRows(1);
    EXPECT_LE(risen - opened, 0.1f + 2 * DT) << "the first poll after control returned adds it";
}

TEST_F(RowFeed, AThirteenHighColumnEndsTheGameOnlyWhenTheNextRowHasRisen) {
    std::vector<std::string> picture(DY, "1..........");
    for (std::size_t r = 0; r < picture.size(); ++r)
        picture[r][0] = r % 2 ? '1' : '2';
    setGrid(picture, true);
    // A column filling rows 0 to 12 may stand for as long as no row pushes it up.
    runFor(1);
    EXPECT_FALSE(page->isOver);
    page->lastRowTime -= page->timePerRow; // due now
    untilRows(1);
    EXPECT_FALSE(page->isOver) << "not during the rise";
    while (rising())
        frame();
    EXPECT_TRUE(page->isOver);
    // 13 jewels in the column and 11 in the new row make 24.
    EXPECT_EQ(page->dropNums, DY + DX) << "the column and the row that has just risen drop";
    EXPECT_EQ(sounds().back(), (std::pair<std::string, float>{"GameOverClip", 1}));
    EXPECT_EQ(played("GameOverClip"), 1);
    EXPECT_FALSE(page->nextTimer->isRunning());
    EXPECT_TRUE(page->boardLocked());
}

TEST_F(RowFeed, TheGameOverDropDisposesEveryJewelThenOpensTheGameOverStep) {
    setGrid({"21212121212", "12121212121"}, true);
    // The jewel's own index, the page's cell and the rules' board each hold its place, so all
    // three are moved; otherwise the later comparison of rules and grid would fail. Row 0 is
    // written before row DY - 1 is emptied, because each copy reads the old cell.
    at(DY - 1, 3)->indexY = 0; // about to be pushed out of the top
    publicMethods::Set2AryBlock(page->blocks, 0, 3, at(DY - 1, 3), false);
    publicMethods::Set2AryBlock(page->blocks, DY - 1, 3, nullptr, false);
    page->board()->set(0, 3, page->board()->at(DY - 1, 3));
    page->board()->set(DY - 1, 3, BoardModel::EMPTY);
    page->lastRowTime -= page->timePerRow;
    untilRows(1);
    while (rising())
        frame();
    ASSERT_TRUE(page->isOver);
    const int dropping = page->dropNums;
    // The two rows laid still hold 22 jewels, the moved one included, and the risen row adds 11:
    // 33 in all.
    EXPECT_EQ(dropping, 2 * DX + DX);
    // Every jewel is thrown up, then falls off the bottom of the screen.
    runFor(0.3f);
    EXPECT_EQ(jewels(), dropping);
    EXPECT_FALSE(page->overWinsShown);
    // Compares the two grids after every frame, so a jewel dropped from one but not the other
    // shows at once. Stopping at one jewel or fewer lets the next check look before the window
    // opens.
    while (jewels() > 1) {
        frame();
        ASSERT_EQ(rules(DY + 1), grid(DY + 1)) << "a jewel that has left the screen leaves the rules' grid";
    }
    EXPECT_FALSE(page->overWinsShown) << "not before the last one has gone";
    runFor(5);
    EXPECT_EQ(jewels(), 0);
    EXPECT_EQ(rules(DY + 1), std::vector<std::string>(DY + 1, "..........."));
    EXPECT_EQ(page->dropNums, 0);
    EXPECT_TRUE(page->overWinsShown);
    EXPECT_EQ(objectsNamed("Exp_0") + objectsNamed("Exp_1") + objectsNamed("Exp_2"), 0)
        << "dropped jewels leave without explosions";
}
