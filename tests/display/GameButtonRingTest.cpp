// The ring that shows the keyboard's focus on a button, or the pointer over it, and the press that the
// keyboard gives a button.
#include "display/DisplayStatics.h"
#include "display/Event.h"
#include "display/GameButton.h"
#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"

#include <gtest/gtest.h>

#include <string>

using namespace glint;

namespace {

// Bases are built in the order listed and before the members, so FreshProcessState is constructed
// before the Runtime.
struct Ring : test::FreshProcessState, ::testing::Test {
    Runtime rt;

    Ring() {
        rt.setSortingLayers({"Default", "UI", "wins"});
        // The rings of the scene, by their design sizes.
        for (const auto& [name, w, h] :
             {std::tuple{"focus_round", 84, 84}, std::tuple{"focus_pill", 220, 84},
              std::tuple{"focus_slim", 210, 50}, std::tuple{"focus_short", 160, 50}})
            rt.addTexture({name, w, h, ""});
    }
    // A button of w x h world units with its picture on `layer` at `order`.
    GameButton& button(float w, float h, const char* layer = "UI", int order = 0) {
        SceneObject& o = rt.create("Button");
        auto& picture = o.add<PictureRenderer>(rt.texture("focus_round"), w, h);
        picture.sortingLayer = layer;
        picture.order = order;
        o.add<TouchArea>(w, h);
        auto& b = o.add<GameButton>();
        rt.step();
        return b;
    }
    // Returns null both when no ring was ever made and when it is switched off; the number of
    // children tells the two apart.
    static PictureRenderer* ring(const GameButton& b) {
        const SceneObject* o = b.object().child("Highlight");
        return o && o->activeSelf() ? o->get<PictureRenderer>() : nullptr;
    }
};

} // namespace

TEST_F(Ring, TheRingOfTheNearestShapeStandsClearOfTheButtonInFrontOfItsPicture) {
    const struct {
        float w, h;
        const char* ring;
    } cases[] = {
        {0.64f, 0.64f, "focus_round"}, {0.76f, 0.76f, "focus_round"}, {2.0f, 0.64f, "focus_pill"},
        {1.9f, 0.3f, "focus_slim"},    {1.4f, 0.3f, "focus_short"},
    };
    // The ring is not picked by the button's bare proportions: 2.0 by 0.64 is a ratio of 3.1,
    // closer to the 3.2 of focus_short than to the 2.6 of focus_pill, yet the pill is expected.
    for (const auto& c : cases) {
        GameButton& b = button(c.w, c.h, "wins", 2);
        b.setHighlight(GameButton::Highlight::Focus);
        const PictureRenderer* r = ring(b);
        ASSERT_NE(r, nullptr) << c.w << " x " << c.h;
        EXPECT_EQ(r->material.mainTexture->name, c.ring) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(r->width, c.w + 2 * GameButton::RING_MARGIN);
        EXPECT_FLOAT_EQ(r->height, c.h + 2 * GameButton::RING_MARGIN);
        EXPECT_EQ(r->sortingLayer, "wins");
        // The picture is at order 2 and its caption one above, so the ring has to be at 4 or
        // higher to cover both.
        EXPECT_GT(r->order, 2 + 1) << "over the picture and its caption";
        EXPECT_EQ(r->material.color.a, 1);
    }
}

TEST_F(Ring, HoverIsFainterAndNoneTakesTheRingAway) {
    GameButton& b = button(2.0f, 0.64f);
    EXPECT_EQ(ring(b), nullptr) << "no ring until one is asked for";
    b.setHighlight(GameButton::Highlight::Hover);
    ASSERT_NE(ring(b), nullptr);
    EXPECT_EQ(ring(b)->material.color.a, GameButton::HOVER_ALPHA);
    b.setHighlight(GameButton::Highlight::Focus);
    EXPECT_EQ(ring(b)->material.color.a, 1);
    b.setHighlight(GameButton::Highlight::None);
    EXPECT_EQ(ring(b), nullptr);
    EXPECT_EQ(b.object().children().size(), 1u) << "one ring, made once";
    b.setHighlight(GameButton::Highlight::Focus);
    EXPECT_NE(ring(b), nullptr);
    // Still one child after the ring has come back, so the hidden one was shown again and no
    // second one was made.
    EXPECT_EQ(b.object().children().size(), 1u);
}

// Does not use the fixture, whose constructor adds the ring textures, and therefore resets the
// process-wide state by hand. The button must keep its highlight even though there is no picture
// to draw it with.
TEST(RingWithoutPictures, KeepsTheStateAndDrawsNothing) {
    test::ProcessState::reset();
    Runtime bare;
    SceneObject& o = bare.create("Button");
    o.add<TouchArea>(1.0f, 1.0f);
    auto& b = o.add<GameButton>();
    b.setHighlight(GameButton::Highlight::Focus);
    EXPECT_EQ(b.highlight(), GameButton::Highlight::Focus);
    EXPECT_TRUE(o.children().empty());
}

TEST_F(Ring, APressIsATapAndOnlyAButtonThatCouldBeTouchedIsPressable) {
    GameButton& b = button(1, 1);
    int ups = 0;
    // Holds a reference to ups and is registered by its address, so both must stay in scope while
    // the button can still send events.
    struct Counter {
        int& n;
        void up() { ++n; }
    } counter{ups};
    b.addEventListener(Event::EVENT_MOUSE_UP, Listener::of(&counter, &Counter::up));
    b.press();
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(b.Draging);
    EXPECT_EQ(b.sr->material.color.a, 1) << "the dimming is undone";

    EXPECT_TRUE(b.pressable());
    // A single condition is broken at a time and put right before the next, so each refusal has
    // one cause: first the touch area, then the scale, then the active flag.
    b.object().get<TouchArea>()->enabled = false;
    EXPECT_FALSE(b.pressable()) << "a locked button";
    b.object().get<TouchArea>()->enabled = true;
    b.object().setLocalScale({0, 0, 0});
    EXPECT_FALSE(b.pressable()) << "a window grown from nothing, not yet grown";
    b.object().setLocalScale({1, 1, 1});
    b.object().setActive(false);
    EXPECT_FALSE(b.pressable()) << "a hidden one";
}
