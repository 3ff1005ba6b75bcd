/*
 * Checks how Sprite turns design pixels, rotation, alpha, visibility and scale into changes on its
 * scene object, and how its per-frame callback and event listeners behave. A sprite stores some
 * values itself, such as its design position, so the tests compare the stored reading with the
 * object's real state. Callbacks run only from rt.step, while dispatched events reach listeners at
 * once. BaseSprite and the static CoordinateSystem ratios are covered without the fixture.
 */
#include "display/Sprite.h"
#include "display/BaseSprite.h"
#include "display/CoordinateSystem.h"
#include "display/DisplayStatics.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"

#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace glint;
using glint::test::Recorder;

namespace {

struct SpriteFixture : test::FreshProcessState, ::testing::Test {
    Runtime rt;
    SceneObject& object = rt.create("sprite");
    Sprite& sprite = object.add<Sprite>();
};

void expectAt(const SceneObject& o, float x, float y) {
    EXPECT_NEAR(o.position().x, x, 1e-5);
    EXPECT_NEAR(o.position().y, y, 1e-5);
    // z is compared exactly, since placing a sprite sets its world depth to 0 whatever depth the
    // parent has.
    EXPECT_EQ(o.position().z, 0);
}

} // namespace

// At 480 x 800 the origin is the design centre, 100 pixels make one unit and y is flipped: x 480
// gives (480 - 240) / 100 = 2.4 and y 800 gives (400 - 800) / 100 = -4. The parent's offset of (1,
// 1, 3) must not show in the result.
TEST_F(SpriteFixture, DesignPixelsMapToWorldUnitsWhateverTheParent) {
    struct Case {
        float x, y, worldX, worldY;
    };
    SceneObject& parent = rt.create("parent");
    parent.setLocalPosition({1, 1, 3});
    object.setParent(&parent);
    for (const Case c : {Case{0, 0, -2.4f, 4}, Case{240, 400, 0, 0}, Case{480, 800, 2.4f, -4}}) {
        sprite.SetFlashPostion(c.x, c.y);
        expectAt(object, c.worldX, c.worldY);
    }
    // Local placement only divides by 100, with no shift to the centre and no flip of y.
    sprite.SetLocalPostion(50, -100);
    EXPECT_EQ(object.localPosition(), (Vec3{0.5f, -1, 0}));
    EXPECT_EQ(sprite.x(), 480); // local placement leaves the stored design position alone
}

TEST_F(SpriteFixture, SettingYUsesTheStoredXNotWhereATweenMovedIt) {
    sprite.SetFlashPostion(100, 100);
    object.setPosition({2, 0, 0}); // as a tween would
    // Setting y places both axes from the stored pair, so x jumps from 2 back to (100 - 240) / 100
    // = -1.4.
    sprite.y(200);
    expectAt(object, CoordinateSystem::FlashXToSceneX(100) / 100,
             CoordinateSystem::FlashYToSceneY(200) / 100);
}

TEST_F(SpriteFixture, CapitalYChangesTheReadingOnly) {
    sprite.SetFlashPostion(100, 100);
    const Vec3 before = object.position();
    sprite.Y(300);
    EXPECT_EQ(sprite.y(), 300);
    EXPECT_EQ(object.position(), before);
}

TEST_F(SpriteFixture, RotationIsClockwiseAndNaNIsRefused) {
    rt.log().startCapture();
    sprite.rotation(90);
    EXPECT_EQ(object.rotation(), (Vec3{0, 0, -90}));
    // The setter stores the NaN before refusing it, so the getter then returns NaN while the
    // object keeps its last good turn of -90.
    sprite.rotation(std::nanf(""));
    EXPECT_TRUE(rt.log().contains("is Nan============NaN"));
    EXPECT_EQ(object.rotation(), (Vec3{0, 0, -90}));
    EXPECT_TRUE(std::isnan(sprite.rotation()));
}

TEST_F(SpriteFixture, AlphaFadesEveryDescendantToWhite) {
    Texture t{"t", 1, 1, ""};
    auto& own = object.add<PictureRenderer>(&t, 1.0f, 1.0f);
    // Red shows that alpha replaces the whole colour with white instead of changing only its
    // fourth component.
    own.material.color = {1, 0, 0, 1};
    // A child without a picture must not stop the walk down to the grandchild.
    SceneObject& bare = rt.create("no picture", &object);
    auto& grandchild = rt.create("picture", &bare).add<PictureRenderer>(&t, 1.0f, 1.0f);
    SceneObject& twin = rt.create("same template elsewhere");
    auto& other = twin.add<PictureRenderer>(&t, 1.0f, 1.0f);
    sprite.alpha(0.5f);
    EXPECT_EQ(own.material.color, (Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(grandchild.material.color, (Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(other.material.color, (Color{1, 1, 1, 1}));
}

TEST_F(SpriteFixture, VisibilitySwitchesTheFlatTouchAreaAndLeavesSolidOnesAlone) {
    auto& flat = object.add<TouchArea>(1.0f, 1.0f, TouchArea::Kind::Flat);
    sprite.visible(false);
    EXPECT_FALSE(flat.enabled);
    EXPECT_FALSE(sprite.visible());

    // Switched on by hand, so that any work done by the repeated hide would show as the area going
    // off again.
    flat.enabled = true;
    sprite.visible(false); // already invisible: nothing at all
    EXPECT_TRUE(flat.enabled);

    flat.enabled = false;
    sprite.visible(true);
    EXPECT_TRUE(flat.enabled);
    sprite.visible(true); // always switches it on
    EXPECT_TRUE(flat.enabled);

    // Visibility is kept apart from alpha: a nearly transparent sprite still reads as visible.
    sprite.alpha(0.001f);
    EXPECT_TRUE(sprite.visible());

    auto& solidObject = rt.create("solid");
    auto& solidSprite = solidObject.add<Sprite>();
    auto& solid = solidObject.add<TouchArea>(1.0f, 1.0f, TouchArea::Kind::Solid);
    solidSprite.visible(false);
    EXPECT_TRUE(solid.enabled);
}

TEST_F(SpriteFixture, ScaleReadsTheXComponent) {
    object.setLocalScale({0.5f, 2, 1});
    EXPECT_EQ(sprite.scale(), 0.5f);
    sprite.scale(3);
    EXPECT_EQ(object.localScale(), (Vec3{3, 3, 3}));
}

// A frame lasts 16.7 ms, so two are needed to pass 18 ms. Frame 1 notes the time and frames 3, 5,
// 7, 9 and 11 call, which makes five calls in twelve frames.
TEST_F(SpriteFixture, EnterFrameIsGatedByDalayTimeAndStartsWithNull) {
    auto& rec = object.add<Recorder>();
    rt.step(1.0f / 60);
    sprite.onEnterFrame("onTick");
    for (int i = 0; i < 12; ++i)
        rt.step(1.0f / 60);
    // 60 frames a second with an 18 ms gate: every second frame, none on the first frame that sees it.
    EXPECT_EQ(rec.count("onTick"), 5);
    EXPECT_TRUE(rec.calls[0].arg.isNull());

    rec.calls.clear();
    sprite.PauseRuning = true;
    for (int i = 0; i < 5; ++i)
        rt.step(1.0f / 60);
    EXPECT_TRUE(rec.calls.empty());
    sprite.PauseRuning = false;
    rt.step(1.0f / 60);
    EXPECT_EQ(rec.count("onTick"), 1); // the suspended time counts toward the next call

    sprite.RemoveEnterFrame();
    for (int i = 0; i < 5; ++i)
        rt.step(1.0f / 60);
    EXPECT_EQ(rec.count("onTick"), 1);
    EXPECT_FALSE(sprite.isRunning());
}

TEST_F(SpriteFixture, EnterFrameWithATargetCallsTheTargetWithTheTable) {
    SceneObject& page = rt.create("page");
    auto& rec = page.add<Recorder>();
    auto table = Params::make({{"target", Value(&page)}});
    // With a gate of 0 even the first frame calls, so two steps give two calls. The "target" entry
    // sends them to the page's object instead of the sprite's own.
    sprite.DalayTime = 0;
    sprite.onEnterFrame("onTick", table);
    rt.step(0.1f);
    rt.step(0.1f);
    ASSERT_EQ(rec.count("onTick"), 2);
    EXPECT_EQ(rec.calls[0].arg.asTable(), table);
}

// Dispose takes effect at once for children, the callback and listeners, but the test looks for
// the object itself to be gone only after the next step.
TEST_F(SpriteFixture, DisposeStopsTheCallbackDestroysTheObjectAndDropsListeners) {
    struct Ear {
        int heard = 0;
        void hear() { ++heard; }
    } ear;
    sprite.addEventListener("ping", Listener::of(&ear, &Ear::hear));
    SceneObject& child = rt.create("child", &object);
    const ObjectRef childRef(&child);
    sprite.onEnterFrame("onTick");
    sprite.dispatchEvent("ping");
    sprite.Dispose();
    EXPECT_FALSE(sprite.isRunning());
    EXPECT_TRUE(childRef.empty());
    sprite.dispatchEvent("ping"); // later in the same frame: the sprite is gone for its listeners
    EXPECT_EQ(ear.heard, 1);
    rt.step();
    EXPECT_EQ(rt.find("sprite"), nullptr);
}

TEST_F(SpriteFixture, ADestroyedSpriteIsSilentForTheRestOfTheFrame) {
    struct Ear {
        Sprite* sprite;
        std::vector<std::string> heard;
        void first() {
            heard.push_back("first");
            // Destroying the sprite inside its own dispatch must also cut off the listeners still
            // waiting in that same round, not just later dispatches.
            sprite->object().destroy();
        }
        void second() { heard.push_back("second"); }
    } ear{&sprite, {}};
    sprite.addEventListener("ping", Listener::of(&ear, &Ear::first));
    sprite.addEventListener("ping", Listener::of(&ear, &Ear::second));
    sprite.dispatchEvent("ping");
    sprite.dispatchEvent("ping");
    EXPECT_EQ(ear.heard, (std::vector<std::string>{"first"}));
}

TEST(BaseSprite, BehavesLikeSpriteWithoutEvents) {
    Runtime rt;
    auto& s = rt.create("plain").add<BaseSprite>();
    s.SetFlashPostion(240, 400);
    EXPECT_EQ(s.object().position(), (Vec3{0, 0, 0}));
    // These are compile-time checks: the two classes are unrelated, so a BaseSprite cannot be
    // passed where a Sprite or a dispatcher is expected.
    static_assert(!std::is_base_of_v<EventDispatcher, BaseSprite>);
    static_assert(!std::is_base_of_v<Sprite, BaseSprite> && !std::is_base_of_v<BaseSprite, Sprite>);
}

TEST(CoordinateSystem, ReinitSetsTheRatios) {
    // A height of 1000 gives a ratio of 800 / 1000 = 0.8, so the round trips below are tested with
    // a ratio other than 1.
    CoordinateSystem::Reinit(480, 1000);
    EXPECT_EQ(CoordinateSystem::Clip_height, 1000);
    EXPECT_FLOAT_EQ(CoordinateSystem::YRatio, 0.8f);
    EXPECT_FLOAT_EQ(CoordinateSystem::DesignToRealY(100), 80);
    EXPECT_FLOAT_EQ(CoordinateSystem::SceneYToFlashY(CoordinateSystem::FlashYToSceneY(123)), 123);
    EXPECT_FLOAT_EQ(CoordinateSystem::SceneXToFlashX(CoordinateSystem::FlashXToSceneX(77)), 77);
    // The ratios are static and outlive this test, which has no fixture, so the 480 x 800 set-up
    // is restored for whatever runs next.
    CoordinateSystem::Reinit(480, 800);
}

// The per-frame callback tells the run time when it is next due, so a still window can sleep until then.
TEST_F(SpriteFixture, TheCallbackIsDueItsIntervalAfterTheLastCall) {
    auto& rec = object.add<Recorder>();
    rt.step(0.25f);
    EXPECT_EQ(rt.nextDueIn(), std::numeric_limits<float>::infinity());
    sprite.DalayTime = 0.5f;
    sprite.onEnterFrame("onTick");
    EXPECT_EQ(rt.nextDueIn(), 0); // the first frame only notes the time
    rt.step(0.25f);
    EXPECT_FLOAT_EQ(rt.nextDueIn(), 0.5f);
    // Stepping by exactly the time reported must be enough to call, so the gate includes equality;
    // 0.25 and 0.5 are exact in binary and leave no rounding doubt.
    rt.step(rt.nextDueIn());
    EXPECT_EQ(rec.count("onTick"), 1);
    // A paused callback is never due, otherwise a still window would keep waking for nothing.
    sprite.PauseRuning = true;
    EXPECT_EQ(rt.nextDueIn(), std::numeric_limits<float>::infinity());
}
