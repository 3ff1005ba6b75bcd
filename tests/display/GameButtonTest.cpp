/*
 * Drives a GameButton through whole frames: pointer events are queued on the Runtime, and a step
 * lets the touch area and button act on them. The tests then read what the press left behind, such
 * as picture alpha, object position, the listener count and whether the touch area is enabled.
 * Time matters throughout, since the sink and the click lock both run over later steps.
 */
#include "display/GameButton.h"
#include "display/DEvent.h"
#include "display/DisplayStatics.h"
#include "display/Event.h"
#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"

#include "support/Recorder.h"

#include <gtest/gtest.h>

using namespace glint;
using glint::Event;
using glint::test::runUntil;

namespace {

// Members are built in the order they are declared: the object needs the runtime, and the renderer
// takes the picture's address, so reordering them would use things that do not exist yet.
struct ButtonFixture : test::FreshProcessState, ::testing::Test {
    Runtime rt;
    Texture picture{"button", 100, 50, ""};
    SceneObject& object = rt.create("PlayButton");
    PictureRenderer& sr = object.add<PictureRenderer>(&picture, 1.0f, 0.5f);
    TouchArea& area = object.add<TouchArea>(1.0f, 0.5f);
    GameButton& button = object.add<GameButton>();
    int ups = 0;
    std::vector<DEvent> drags;

    void up() { ++ups; }
    // Copies the payload out, because the test reads it after the dispatch is over. The pointer is
    // followed unchecked, so this may only listen to events that carry a DEvent.
    void drag(const EventObject& e) { drags.push_back(*e.dataAs<DEvent>()); }

    void SetUp() override {
        auto& camera = rt.create("MainCamera").add<Camera>();
        rt.setMainCamera(&camera);
        button.addEventListener(Event::EVENT_MOUSE_UP, Listener::of(this, &ButtonFixture::up));
        rt.step();
    }
    // Press and release get a step each, so the button sees them in separate frames. The default
    // point is world (0, 0), where the button rests unless a test moves it.
    void tap(float x = 240, float y = 400) {
        rt.pointerDown(x, y);
        rt.step();
        rt.pointerUp(x, y);
        rt.step();
    }
};

} // namespace

TEST_F(ButtonFixture, DimsWhilePressedAndReportsTheReleaseEvenAwayFromIt) {
    rt.pointerDown(240, 400);
    rt.step();
    EXPECT_EQ(sr.material.color.a, 0.95f);
    EXPECT_TRUE(button.Draging);
    // The pointer leaves the button and is released in the same frame. The release must still
    // count, since the press began on the button.
    rt.pointerMove(5, 5);
    rt.pointerUp(5, 5);
    rt.step();
    EXPECT_EQ(sr.material.color.a, 1);
    EXPECT_FALSE(button.Draging);
    EXPECT_EQ(ups, 1);
}

TEST_F(ButtonFixture, SinkFeedbackGoesDownAndBackToWhereThePressStarted) {
    button.Anim_type = 1;
    object.setPosition({0, 0.2f, 0});
    const float startY = object.position().y;
    // One world unit is 100 pixels and screen y grows downwards, so a button lifted to 0.2 is
    // pressed at 400 - 20 = 380.
    rt.pointerDown(240, 380);
    rt.step(0.2f);
    rt.step(0.05f);
    EXPECT_NEAR(object.position().y, startY - 0.1f, 1e-4);
    rt.pointerUp(240, 380);
    rt.step(0.1f);
    rt.step(0.15f);
    EXPECT_FLOAT_EQ(object.position().y, startY);
    EXPECT_EQ(sr.material.color.a, 1); // sinking buttons do not dim
}

// The sink's way back replaces the way down: held 1/3 s or tapped in one frame, once the finger is up the
// button only rises, one tween moves it, and it comes to rest where it started.
TEST_F(ButtonFixture, TheSinkReturnsStraightToRestHeldOrTapped) {
    button.Anim_type = 1;
    object.setPosition({0, 0.2f, 0});
    // After 20 frames the fall is over, after one it is still under way. Both runs use the same
    // object, so the second also starts from the rest the first left.
    for (int heldFrames : {20, 1}) {
        rt.pointerDown(240, 380);
        for (int i = 0; i < heldFrames; ++i)
            rt.step();
        EXPECT_LT(object.position().y, 0.2f) << heldFrames;
        rt.pointerUp(240, 380);
        // Taken before the release is stepped, so even the first frame after it may not go further
        // down.
        float last = object.position().y;
        for (int i = 0; i < 20; ++i) {
            rt.step();
            EXPECT_GE(object.position().y, last) << heldFrames << " frame " << i;
            EXPECT_LE(Tween::count(object), 1);
            last = object.position().y;
        }
        EXPECT_FLOAT_EQ(object.position().y, 0.2f) << heldFrames;
    }
}

TEST_F(ButtonFixture, PressesDuringTheSinksReturnDoNotLowerItsRest) {
    button.Anim_type = 1;
    object.setPosition({0, 0.2f, 0});
    // If a press took the current height as its rest, each tap would start lower than the one
    // before and the button would creep down.
    for (int taps = 0; taps < 3; ++taps) { // each press comes while the last one is still rising
        rt.pointerDown(240, 380);
        rt.step();
        rt.pointerUp(240, 380);
        rt.step();
        rt.step();
    }
    runUntil(rt, rt.time() + 0.5f);
    EXPECT_FLOAT_EQ(object.position().y, 0.2f);
}

TEST_F(ButtonFixture, ADestroyedButtonReachesNoListenerForTheRestOfTheFrame) {
    tap();
    EXPECT_EQ(ups, 1);
    object.destroy();
    // No step has run since destroy(), so this checks that destruction silences the button at once
    // and not only at the frame's end.
    button.dispatchEvent(Event::EVENT_MOUSE_UP);
    EXPECT_EQ(ups, 1);
}

TEST_F(ButtonFixture, OnceClickWithWaitLocksForAWhile) {
    button.onceClick = true;
    button.ButtonWait = true;
    button.ButtonWaitTime = 1;
    tap();
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(area.enabled);
    // Half a second and the frames of the next tap stay inside the 1 s lock; the further 0.6 s
    // takes the total past it.
    rt.step(0.5f);
    tap(); // within the lock: reaches nobody
    EXPECT_EQ(ups, 1);
    rt.step(0.6f);
    EXPECT_TRUE(area.enabled);
    tap();
    EXPECT_EQ(ups, 2);
}

TEST_F(ButtonFixture, OnceClickWithoutWaitStaysLockedUntilReactivated) {
    button.onceClick = true;
    tap();
    rt.step(5);
    EXPECT_FALSE(area.enabled);
    // With no wait set, time alone does not unlock: five seconds changed nothing, and switching
    // the object off and on is what enables the area again.
    object.setActive(false);
    object.setActive(true);
    EXPECT_TRUE(area.enabled);
}

TEST_F(ButtonFixture, AListenerThatHidesTheButtonKeepsItsTouchAreaAsItWas) {
    struct Hider {
        SceneObject* button;
        void hide() { button->setActive(false); }
    } hider{&object};
    button.onceClick = true;
    button.addEventListener(Event::EVENT_MOUSE_UP, Listener::of(&hider, &Hider::hide));
    // The hide happens inside the release's dispatch. The once-click lock must not leave the area
    // disabled afterwards, or the button would be dead when shown again.
    tap();
    EXPECT_TRUE(area.enabled);
}

TEST_F(ButtonFixture, DestroyingTheButtonCancelsItsPendingUnlock) {
    button.onceClick = true;
    button.ButtonWait = true;
    tap();
    EXPECT_EQ(rt.pendingWaits(), 1u);
    object.destroy();
    rt.step();
    EXPECT_EQ(rt.pendingWaits(), 0u);
}

TEST_F(ButtonFixture, DragReportsTheFingersWorldPositionWhenAsked) {
    button.LookDraging = true;
    button.addEventListener(DEvent::EVENT_MOUSE_DRAG_UP, Listener::of(this, &ButtonFixture::drag));
    rt.pointerDown(240, 400);
    rt.step();
    // 100 pixels right of and above the centre (240, 400), which is world (1, 1).
    rt.pointerMove(340, 300);
    rt.step();
    rt.pointerUp(340, 300);
    rt.step();
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_FLOAT_EQ(drags[0].xx, 1);
    EXPECT_FLOAT_EQ(drags[0].yy, 1);
}

TEST_F(ButtonFixture, ButtonWithoutPictureGivesNoDimming) {
    SceneObject& bare = rt.create("bare");
    bare.setPosition({2, 0, 0});
    bare.add<TouchArea>(0.5f, 0.5f);
    auto& plain = bare.add<GameButton>();
    rt.step();
    EXPECT_EQ(plain.sr, nullptr);
    // World (2, 0) lies well outside the fixture's own button, which reaches only to x 0.5, so the
    // press can land on the bare one alone.
    const Vec3 at = rt.mainCamera()->worldToScreen({2, 0, 0});
    rt.pointerDown(at.x, at.y);
    rt.step();
    EXPECT_TRUE(plain.Draging);
}
