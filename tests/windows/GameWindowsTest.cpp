/*
 * Checks the windows that open over a running game, the drawing order of the new-record badge
 * beneath them, and the layout of the tip bubble with its arrow. The pause and badge tests call
 * the page's own handlers and then advance time by set amounts, because the results depend on how
 * far an entrance has played. The tip tests call init in a bare Runtime and compare the positions
 * it leaves. World y grows upwards and design y downwards, with 100 design px to a world unit.
 */
#include "board/GamePageFixture.h"
#include "display/CoordinateSystem.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Tween.h"
#include "windows/TipWIndowsScript.h"

#include <algorithm>
#include <cmath>

namespace glint::test {
namespace {

// Leaves the page paused with the window's entrance played out. The window pointer belongs to the
// page, so a test that resumes must fetch the new window from PauseWins_Obj.
struct PauseWindow : GamePageFixture {
    PauseWindow() {
        open();
        page->PauseHandle();
        run(0.45f);
        window = page->PauseWins_Obj.get();
    }
    Pausewins* window = nullptr;
};

// Resuming and pausing again gives a window whose entrance has just begun, unlike the fixture's,
// which has had 0.45 s. The touch lands at time zero and must be dropped, not kept until the
// window is ready.
TEST_F(PauseWindow, ItsButtonsWorkOnlyOnceItHasGrownIn) {
    page->ResumeHandle();
    page->PauseHandle();
    Pausewins* fresh = page->PauseWins_Obj.get();
    EXPECT_FALSE(fresh->ready());
    touch(fresh->ReumseBtn->object());
    run(0.8f);
    EXPECT_TRUE(page->pauseBool) << "pressed during the entrance";
    EXPECT_TRUE(fresh->ready());
}

TEST_F(PauseWindow, AnExitWithNoNameLeavesTheGamePausedWithTheWindowThere) {
    ASSERT_NE(window, nullptr);
    window->Hide();
    run(0.5f);
    EXPECT_TRUE(page->pauseBool);
    EXPECT_EQ(page->PauseWins_Obj.get(), window);
    // The exit did play to its end, so the window stays in place at scale 0 and only the page's
    // state is untouched.
    EXPECT_EQ(window->object().localScale().x, 0);
}

TEST_F(PauseWindow, ItsLabelAndPartsDrawOnTheWindowsLayerOverThePage) {
    SceneObject* label = window->Moretxt->children().empty() ? nullptr : window->Moretxt->children()[0].get();
    ASSERT_NE(label, nullptr);
    ASSERT_FALSE(label->children().empty());
    for (const auto& glyph : label->children()) {
        // The glyph's ink is a picture on a child of the glyph.
        ASSERT_FALSE(glyph->children().empty());
        const auto* r = glyph->children()[0]->get<PictureRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->sortingLayer, "wins");
        EXPECT_EQ(r->order, 2);
        EXPECT_FLOAT_EQ(glyph->localScale().x, 0.9f);
    }
    // A touch beside the buttons is taken by the window, not by what lies under it.
    const Vec3 corner = rt.mainCamera()->worldToScreen({2.2f, 3.8f, 0});
    TouchArea* hit = rt.hitTest(corner.x, corner.y);
    ASSERT_NE(hit, nullptr);
    // The hit area is a direct child of the window, which shows that the window itself blocks
    // touches.
    EXPECT_EQ(hit->object().parent(), &window->object());
}

TEST_F(PauseWindow, PlayingAClickQuietlyEachPress) {
    // Sounds from opening and pausing would otherwise count towards the single entry expected
    // below.
    audio().clearHistory();
    touch(window->MenuBtn->object());
    ASSERT_EQ(audio().history().size(), 1u);
    EXPECT_EQ(audio().history()[0].clip, "BubbleClip");
    EXPECT_FLOAT_EQ(audio().history()[0].volume, 0.3f);
}

// ---- the new-record badge -------------------------------------------------------------------------------

struct RecordBadge : GamePageFixture {
    RecordBadge() : GamePageFixture(1000) {
        open();
        page->score(1020); // past the stored best: the badge grows in, stays and shrinks away in 1.4 s
        badge = child("record_link");
    }
    // Every picture of the badge draws before (under) every picture of the window.
    void drawsUnder(const SceneObject& window) {
        // The list is in drawing order, so a lower index lies underneath. With badge pictures at 4
        // and 5 and the window's first at 9, the check is 5 < 9.
        std::vector<PictureRenderer*> list = rt.drawList();
        // Climbs from the object to the root and counts the top object itself as under it.
        auto under = [](const SceneObject* o, const SceneObject& top) {
            for (; o; o = o->parent())
                if (o == &top)
                    return true;
            return false;
        };
        std::size_t lastOfBadge = 0;
        // The list's size stands for "no picture found", so the ASSERT_LT below fails if the
        // window draws nothing.
        std::size_t firstOfWindow = list.size();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (under(&list[i]->object(), *badge))
                lastOfBadge = i;
            if (under(&list[i]->object(), window))
                firstOfWindow = std::min(firstOfWindow, i);
        }
        ASSERT_LT(firstOfWindow, list.size());
        EXPECT_LT(lastOfBadge, firstOfWindow);
    }
    SceneObject* badge = nullptr;
};

// The waits add up to 0.3 + 0.2 + 0.2 = 0.7 s, half of the badge's 1.4 s, so it is still on screen
// for both comparisons. A longer wait could leave nothing to compare.
TEST_F(RecordBadge, EitherGameWindowDrawsOverTheBadge) {
    ASSERT_NE(badge, nullptr);
    run(0.3f);
    page->PauseHandle();
    run(0.2f);
    ASSERT_TRUE(page->PauseWins_Obj);
    drawsUnder(page->PauseWins_Obj->object());
    page->ResumeHandle();
    page->showGameOverWins();
    run(0.2f);
    ASSERT_TRUE(page->OverWins_Obj);
    ASSERT_FALSE(badge->destroyed()) << "still there, 0.7 s after the record";
    drawsUnder(page->OverWins_Obj->object());
}

// ---- the tip window ------------------------------------------------------------------------------------

// A tip window made by hand: a bubble of three parts under TipInfo, a close mark, one tip of two rows.
struct TipWindow : ::testing::Test {
    // The runtime must stay the first member: root and tip are references to things it creates,
    // and members are built in the order of declaration.
    Runtime rt;
    SceneObject& root = rt.create("Tip");
    TipWIndowsScript& tip = root.add<TipWIndowsScript>();
    Template content{"TipContent", [](SceneObject&) {}};
    Template arrow{"Arrow", [](SceneObject&) {}};

    TipWindow() {
        rt.log().setSink(nullptr);
        SceneObject& info = rt.create("TipInfo", &root);
        tip.TipInfo = &info;
        tip.Top_BG = &rt.create("Top_BG", &info);
        tip.Center_BG = &rt.create("Center_BG", &info);
        tip.Buttom_BG = &rt.create("Buttom_BG", &info);
        tip.CloseButton = &rt.create("CloseButton", &info);
        tip.Tip_link = {&content};
        tip.Tip_row = {2};
        tip.Arrow_link = &arrow;
    }
    // The coordinate system is static and outlives the test, so 480 by 800 is set again for
    // whatever runs next.
    ~TipWindow() override { CoordinateSystem::Reinit(480, 800); }

    void open(float x, float y) { tip.init(Params::make({{"N", 0}, {"x", x}, {"y", y}})); }
    // Turns world units into design px before the flip. On an 800 px high screen, world y 3
    // becomes design y 400 - 300 = 100.
    static float designY(const SceneObject& o) {
        return CoordinateSystem::SceneYToFlashY(o.position().y * 100);
    }
};

TEST_F(TipWindow, TwoRowsMakeTheMiddle62HighWithTheEdgesAndTheCloseMarkAroundIt) {
    open(0.5f, 3);
    // The middle part is 24 px high at scale 1, so 62 px needs a scale of about 2.58.
    EXPECT_FLOAT_EQ(tip.Center_BG->localScale().y, 62.0f / 24);
    const float c = designY(*tip.Center_BG.get());
    // Centres are compared: 31 is half of the middle's 62 px and 12 half of an edge's 24 px, which
    // puts them 43 px apart with the edges touching the middle.
    EXPECT_NEAR(designY(*tip.Top_BG.get()), c - 31 - 12, 1e-3f);
    EXPECT_NEAR(designY(*tip.Buttom_BG.get()), c + 31 + 12, 1e-3f);
    EXPECT_NEAR(tip.CloseButton->position().y, tip.Buttom_BG->position().y - 0.14f, 1e-5f);
    EXPECT_FLOAT_EQ(tip.Top_BG->position().x, 0);
    EXPECT_EQ(tip.TipInfo->children().size(), 5u) << "the tip's content joined the bubble";
}

TEST_F(TipWindow, TheBubbleGoesBelowTheArrowOrAboveItWhenThereIsNoRoom) {
    struct Case {
        float y;
        bool above;
    };
    // Below needs ty + 62 + 24 + 24 + 10 + 55 + 20 <= 700: a spot at design y 505 or higher.
    for (const Case& c : {Case{3.0f, false}, Case{-1.04f, false}, Case{-1.06f, true}, Case{-3.0f, true}}) {
        // Each case gets its own tip, so no earlier layout carries over. The edges and the close
        // mark are left unset, so init has to place the bubble without them.
        SceneObject& fresh = rt.create("Tip");
        auto& t = fresh.add<TipWIndowsScript>();
        SceneObject& info = rt.create("TipInfo", &fresh);
        t.TipInfo = &info;
        t.Center_BG = &rt.create("Center_BG", &info);
        t.Tip_link = {&content};
        t.Tip_row = {2};
        t.Arrow_link = &arrow;
        t.init(Params::make({{"N", 0}, {"x", 0.5f}, {"y", c.y}}));
        // The distance is the arrow's 0.55, an edge's 0.24 and half the middle's height, 0.31,
        // together 1.10. A spot at 3 puts the bubble at 1.90. The two middle cases straddle the
        // limit: -1.04 is design y 504 and needs 699, while -1.06 is 506 and would need 701.
        const float expected = c.above ? c.y + 0.55f + 0.24f + 0.31f : c.y - 0.55f - 0.24f - 0.31f;
        EXPECT_NEAR(info.position().y, expected, 1e-5f) << c.y;
        ASSERT_TRUE(t.Arrow_Obj);
        EXPECT_FLOAT_EQ(t.Arrow_Obj->position().y, c.y);
        // The arrow turns towards the spot from where the bubble stood before it moved.
        const float turn = std::atan2(c.y - 0, 0.5f - 0) * 57.29578f;
        // The factor 57.29578 turns radians into degrees. For the spot (0.5, 3) the angle is about
        // 80.5 degrees.
        EXPECT_NEAR(t.Arrow_Obj->rotation().z, turn, 1e-3f) << c.y;
    }
}

TEST_F(TipWindow, DisposeTakesTheArrowWithIt) {
    open(0, 0);
    // A separate reference is taken first, so the check is on the arrow object itself and not on
    // the tip's field.
    ObjectRef arrowObject = tip.Arrow_Obj;
    ASSERT_TRUE(arrowObject.get());
    tip.Dispose();
    EXPECT_EQ(arrowObject.get(), nullptr);
}

// The lists hold one tip, number 0, so 3 is past their end. TipInfo must keep just the four parts
// the fixture gave it.
TEST_F(TipWindow, AnUnknownTipNumberOpensNothing) {
    tip.init(Params::make({{"N", 3}, {"x", 0.0f}, {"y", 0.0f}}));
    EXPECT_FALSE(tip.Arrow_Obj);
    EXPECT_TRUE(tip.TipInfo->children().size() == 4u);
}

} // namespace
} // namespace glint::test
