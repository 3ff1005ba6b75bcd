/*
 * Tests single jewels on a real game page, and the grid, random and time helpers in publicMethods.
 * Jewels are made with newBlock, which takes the column before the row, while the grid helpers
 * take the row first. Such a jewel stands outside the page's grid until it is put there, so a test
 * can change, throw or destroy it without touching the board. Movement is advanced by hand, one
 * frame at a time, and random ranges are checked by drawing many times from a seeded stream.
 */
#include "BoardFixture.h"

#include <cmath>
#include <set>

using namespace glint;
using glint::test::BoardFixture;

namespace {

struct Jewel : BoardFixture {
    // Collects the live direction markers of a jewel. Children already marked destroyed are
    // skipped, since they can still be in the list until a later step.
    std::vector<SceneObject*> markers(const Block& b) {
        std::vector<SceneObject*> out;
        for (const auto& child : b.object().children())
            if (child->name() == "Direct_link" && !child->destroyed())
                out.push_back(child.get());
        return out;
    }
};

} // namespace

TEST_F(Jewel, APressOnAPreviewJewelOrALockedJewelDoesNothing) {
    setGrid({"000........"});
    page->nextBlocks[0]->onTouchBegan();
    // The middle jewel of a group of three is locked, so a press that got through would score. The
    // same press scores 50 once the jewel is unlocked, which shows that the lock alone held it
    // back.
    at(DY - 1, 1)->setUnclickable();
    at(DY - 1, 1)->onTouchBegan();
    EXPECT_EQ(page->score(), 0);
    EXPECT_EQ(jewels(), 3);
    EXPECT_TRUE(audio().history().empty()) << "not even the error sound";
    at(DY - 1, 1)->setClickable();
    at(DY - 1, 1)->onTouchBegan();
    EXPECT_EQ(page->score(), 50);
}

TEST_F(Jewel, InitPlacesAJewelOnItsCellAndAPreviewJewelOnThePreviewRow) {
    Block* field = page->newBlock(4, 12, 2, false);
    Block* preview = page->newBlock(4, 0, 2, true);
    // Column 4 gives 30 + 168 = 198 and row 12 gives 166 + 504 = 670, in design pixels from the
    // top left. The preview row has a fixed height of its own, 726, and is not a row of this 42 px
    // raster.
    EXPECT_EQ(designX(*field), 30 + 42 * 4);
    EXPECT_EQ(designY(*field), 166 + 42 * 12);
    EXPECT_EQ(designY(*preview), 726);
    EXPECT_EQ(preview->indexY, 0);
    // The picture sits on the jewel, its depth the jewel's height when it was made.
    const SceneObject* picture = field->block_img.get();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->name(), "Jewel_2");
    EXPECT_EQ(picture->parent(), &field->object());
    EXPECT_EQ(field->state, GameConfig::N);
    EXPECT_TRUE(field->CanPress);
    EXPECT_EQ(field->G, 1.5f);
}

TEST_F(Jewel, BombsShowTheirPictureAndRowAndColumnBombsTwoMarkersPointingAlongTheirLine) {
    struct Marker {
        float dx; // world units from the jewel
        float dy;
        float rotation; // degrees
    };
    // Offsets are in world units, 100 design px each, so a marker stands 20 px from the jewel's
    // centre. Turning the downward picture by 90 degrees points it right, by -90 left and by 180
    // up, so each marker points away from the jewel.
    struct Case {
        int code;
        const char* picture;
        std::vector<Marker> markers;
    };
    // Unrotated, the marker's picture points down the screen.
    const Case cases[] = {
        {GameConfig::Bomb_Color, "Bomb_Plain", {}},
        {GameConfig::RowBomb_Color, "Bomb_Row", {{0.2f, 0, 90}, {-0.2f, 0, -90}}},
        {GameConfig::ColBomb_Color, "Bomb_Col", {{0, -0.2f, 0}, {0, 0.2f, 180}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.picture);
        Block* b = page->newBlock(5, 6, 1, false);
        const SceneObject* old = b->block_img.get();
        b->setBomb(k.code);
        EXPECT_TRUE(b->isBouns);
        EXPECT_EQ(b->state, GameConfig::B);
        EXPECT_TRUE(old->destroyed()) << "the jewel picture goes";
        ASSERT_NE(b->block_img.get(), nullptr);
        EXPECT_EQ(b->block_img->name(), k.picture);
        const auto found = markers(*b);
        // With the count equal and the expected places all different, finding a marker at each
        // place below also rules out stray ones.
        ASSERT_EQ(found.size(), k.markers.size());
        const Vec3 at = b->object().position();
        for (const Marker& m : k.markers) {
            SCOPED_TRACE(std::to_string(m.dx) + "," + std::to_string(m.dy));
            const auto here = std::find_if(found.begin(), found.end(), [&](const SceneObject* o) {
                return std::abs(o->position().x - at.x - m.dx) < 1e-5f &&
                       std::abs(o->position().y - at.y - m.dy) < 1e-5f;
            });
            // This has to be an ASSERT, as the next line dereferences the iterator.
            ASSERT_NE(here, found.end()) << "a marker there";
            EXPECT_NEAR((*here)->rotation().z, m.rotation, 1e-3);
        }
    }
}

TEST_F(Jewel, ADroppingJewelGoesOnTheFirstStepThatTakesItPast850) {
    // From 840 the jewel goes to 846.5 and then to 854.5, past the limit. From 843.5 it lands on
    // exactly 850, which is kept, and goes on the next step at 858.
    struct Case {
        float startY;
        float keptAt; // y after the first step, which it survives
    };
    // Thrown down at 5 px a step, gravity 1.5: + 6.5 on the first step, then + 8.
    const Case cases[] = {{840, 846.5f}, {843.5f, 850}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.startY);
        Block* b = page->newBlock(0, 0, 1, false);
        // The reference empties itself when the jewel is destroyed. The raw pointer b must not be
        // used after the last frame.
        const Ref<Block> ref(b);
        b->over = true;
        // Two jewels are counted as dropping, so losing this one leaves 1 and the win display,
        // which waits for the last, stays away.
        page->dropNums = 2;
        b->SetFlashPostion(100, k.startY);
        b->falls(3, 5);
        // One callback step a frame at 0.02 s, from the frame after the jewel was made.
        frame(0.02f);
        frame(0.02f);
        EXPECT_FALSE(b->object().destroyed()) << "at 850 a jewel is still on the screen";
        EXPECT_EQ(b->_y, k.keptAt);
        EXPECT_EQ(b->_x, 103);
        frame(0.02f);
        EXPECT_TRUE(ref.empty());
        EXPECT_EQ(page->dropNums, 1) << "counted down as it went";
        EXPECT_FALSE(page->overWinsShown) << "not the last one";
    }
}

TEST_F(Jewel, DropThrowsUpwardsAtARandomSpeed) {
    std::set<int> vx;
    std::set<int> vy;
    for (int i = 0; i < 400; ++i) {
        Block* b = page->newBlock(0, 0, 1, false);
        b->Drop();
        EXPECT_TRUE(b->over);
        EXPECT_TRUE(b->isRunning());
        vx.insert(static_cast<int>(b->_vx));
        vy.insert(static_cast<int>(b->_vy));
        b->object().destroy();
    }
    // The horizontal speed is one of the 12 whole numbers from -6 to 5 and the vertical one of the
    // 20 from -20 to -1. Negative is upwards here, so no jewel starts level or downwards. With 400
    // throws both ends of each range come up.
    EXPECT_EQ(*vx.begin(), -6);
    EXPECT_EQ(*vx.rbegin(), 5);
    EXPECT_EQ(vx.size(), 12u);
    EXPECT_EQ(*vy.begin(), -20);
    EXPECT_EQ(*vy.rbegin(), -1);
}

TEST_F(Jewel, GridAccessWithACheckStaysInsideTheGrid) {
    // The fallback has another colour and address than the stored jewel, so a wrong answer cannot
    // pass for the right one.
    Block* def = page->newBlock(0, 0, 1, false);
    Block* inside = page->newBlock(0, 0, 2, false);
    publicMethods::Set2AryBlock(page->blocks, 13, 10, inside, true);
    EXPECT_EQ(publicMethods::Get2AryBlock(page->blocks, 13, 10, true, def), inside);
    // One step beyond each of the four edges of the grid of 14 rows and 11 columns. Reading there
    // gives the fallback and writing there changes nothing.
    for (auto [row, column] : {std::pair{-1, 0}, std::pair{14, 0}, std::pair{0, -1}, std::pair{0, 11}}) {
        SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
        EXPECT_EQ(publicMethods::Get2AryBlock(page->blocks, row, column, true, def), def);
        const auto before = grid(DY + 1);
        publicMethods::Set2AryBlock(page->blocks, row, column, inside, true);
        EXPECT_EQ(grid(DY + 1), before);
    }
    IntGrid numbers(2, std::vector<int>(3, 7));
    publicMethods::Set2AryInt(numbers, 1, 2, 9, true);
    publicMethods::Set2AryInt(numbers, 2, 0, 9, true);
    EXPECT_EQ(publicMethods::Get2AryInt(numbers, 1, 2, true, -1), 9);
    EXPECT_EQ(publicMethods::Get2AryInt(numbers, 1, 3, true, -1), -1);
    EXPECT_EQ(numbers, (IntGrid{{7, 7, 7}, {7, 7, 9}}));
}

TEST(publicMethods, RandomNumbersExcludeTheUpperBoundAndShufflesArePermutations) {
    // The helpers take no generator, so the seeded run time is what supplies their numbers and
    // makes the test repeatable.
    Runtime rt(Runtime::Options{.seed = 3});
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(publicMethods::getRandom(-20, 0));
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(*seen.begin(), -20);
    EXPECT_EQ(*seen.rbegin(), -1);

    std::set<std::vector<int>> orders;
    for (int i = 0; i < 200; ++i) {
        std::vector<int> input{0, 1, 2, 3, 4};
        std::vector<int> shuffled = publicMethods::RandomArray(input);
        // The shuffle takes the numbers out of the vector it is given, so a caller that still
        // needs the order must pass a copy.
        EXPECT_TRUE(input.empty());
        std::vector<int> sorted = shuffled;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
        orders.insert(shuffled);
    }
    // 200 fair shuffles of five numbers give about 97 different orders on average, so 60 leaves a
    // wide margin and still catches a shuffle that favours a few.
    EXPECT_GT(orders.size(), 60u) << "many of the 120 orders come up";
    std::vector<int> empty;
    EXPECT_TRUE(publicMethods::RandomArray(empty).empty());
}

TEST(publicMethods, TimeStampsCountEveryMonthAsThirtyDays) {
    Runtime rt;
    DateTime now{2024, 1, 31, 23, 59, 59};
    // The clock reads now by reference, so assigning to it below moves the time.
    rt.setClock([&] { return now; });
    const int endOfJanuary = publicMethods::GetTimes();
    EXPECT_EQ(endOfJanuary, 59 + 60 * 59 + 3600 * 23 + 86400 * 31 + 2592000 * 1);
    now = {2024, 2, 1, 0, 0, 0};
    // One second later the stamp drops from 5356799 to 5270400, because day 31 counts as a whole
    // day beyond the 30 that a month is worth.
    EXPECT_GT(endOfJanuary, publicMethods::GetTimes()) << "falls at the end of a 31-day month";
    now = {1999, 2, 1, 0, 0, 0};
    EXPECT_EQ(publicMethods::GetTimes(), 86400 + 2592000 * 2) << "the year is ignored";
}
