/*
 * Drives tweens on scene objects through a hand-stepped Runtime and checks where position or scale
 * stands at chosen moments. Time moves only by the seconds passed to step or runUntil, so a linear
 * tween's halfway value can be computed exactly. Completions arrive as named calls on a Recorder
 * component, placed on whichever object should, or should not, receive them. Most cases start a
 * tween, disturb it (delay, destroy, deactivate, replace), then let it run past its end.
 */
#include "runtime/Runtime.h"

#include "support/Recorder.h"

#include <gtest/gtest.h>

using namespace glint;
using glint::test::Recorder;
using glint::test::runUntil;

TEST(Tween, MovesOverItsDurationThenCallsItsCompletionOnce) {
    Runtime rt;
    SceneObject& o = rt.create("mover");
    auto& rec = o.add<Recorder>();
    // Linear over 0.5 s: the first quarter second brings y to 2 * 0.25 / 0.5 = 1, the second to 2.
    // Quarter seconds add up exactly in binary, so the end is hit with no remainder.
    Tween::moveY(o, 2, {.time = 0.5f, .ease = "linear", .onComplete = "onDone", .completeParams = 7});
    rt.step(0.25f);
    EXPECT_FLOAT_EQ(o.position().y, 1);
    rt.step(0.25f);
    EXPECT_FLOAT_EQ(o.position().y, 2);
    ASSERT_EQ(rec.count("onDone"), 1);
    EXPECT_EQ(rec.calls[0].arg.asInt(), 7);
    rt.step(0.25f);
    EXPECT_EQ(rec.count("onDone"), 1);
    EXPECT_EQ(Tween::count(o), 0);
}

TEST(Tween, DelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
    Runtime rt;
    SceneObject& o = rt.create("mover");
    // Two quarter seconds use up the delay. Half of the one-second move then gives -1 + (1 - -1) *
    // 0.5 = 0; a start value read at the call, 0, would give 0.5.
    Tween::moveX(o, 1, {.time = 1, .delay = 0.5f, .ease = "linear"});
    rt.step(0.25f);
    o.setPosition({-1, 0, 0}); // moved during the delay: the tween starts from here
    rt.step(0.25f);
    EXPECT_FLOAT_EQ(o.position().x, -1);
    rt.step(0.5f);
    EXPECT_FLOAT_EQ(o.position().x, 0);
}

TEST(Tween, CompletionGoesToTheGivenTarget) {
    Runtime rt;
    SceneObject& mover = rt.create("mover");
    SceneObject& page = rt.create("page");
    // Only the page has a Recorder, so the one call counted can have come only through
    // completeTarget.
    auto& rec = page.add<Recorder>();
    Tween::scaleTo(mover, {0, 0, 0},
                   {.time = 0.1f,
                    .completeTarget = ObjectRef(&page),
                    .onComplete = "onDone",
                    .completeParams = Value(&mover)});
    runUntil(rt, 0.2f);
    ASSERT_EQ(rec.count("onDone"), 1);
    EXPECT_EQ(rec.calls[0].arg.asObject(), &mover);
    EXPECT_EQ(mover.localScale(), (Vec3{0, 0, 0}));
}

TEST(Tween, ScaleFromJumpsAtOnceAndReturns) {
    Runtime rt;
    SceneObject& o = rt.create("badge");
    o.setLocalScale({2, 2, 2});
    Tween::scaleFrom(o, {0.1f, 0.1f, 0.1f}, {.time = 0.6f, .ease = "easeOutBack"});
    // Checked before any step: the jump happens inside the call, so no frame shows the badge at
    // its full scale first.
    EXPECT_FLOAT_EQ(o.localScale().x, 0.1f);
    runUntil(rt, 0.3f);
    EXPECT_GT(o.localScale().x, 0.1f);
    runUntil(rt, 0.7f);
    // Exact equality on purpose: the end value must be set as it was, not merely approached by the
    // curve.
    EXPECT_EQ(o.localScale(), (Vec3{2, 2, 2}));
}

TEST(Tween, ShakeEndsWhereItStarted) {
    Runtime rt;
    SceneObject& o = rt.create("shaken");
    Tween::shakeScale(o, {0.3f, 0.3f, 0}, {.time = 0.5f});
    rt.step(0.1f);
    EXPECT_NE(o.localScale(), (Vec3{1, 1, 1}));
    runUntil(rt, 0.6f);
    EXPECT_EQ(o.localScale(), (Vec3{1, 1, 1}));
}

TEST(Tween, EndsWithItsObjectWithoutCompletion) {
    Runtime rt;
    SceneObject& page = rt.create("page");
    // The page outlives the mover, so a completion sent in spite of the destroy would be counted
    // here.
    auto& rec = page.add<Recorder>();
    SceneObject& o = rt.create("mover");
    Tween::moveX(o, 1, {.time = 0.1f, .completeTarget = ObjectRef(&page), .onComplete = "onDone"});
    rt.step(0.05f);
    o.destroy();
    runUntil(rt, 0.5f);
    EXPECT_EQ(rec.count("onDone"), 0);
    EXPECT_EQ(rt.tweens().size(), 0u);
}

TEST(Tween, PausesWhileItsObjectIsInactive) {
    Runtime rt;
    SceneObject& o = rt.create("mover");
    Tween::moveX(o, 1, {.time = 1, .ease = "linear"});
    rt.step(0.5f);
    o.setActive(false);
    // Inactive time does not count: 0.5 s before and 0.5 s after make up the one-second duration,
    // though 1.5 s pass in all.
    rt.step(0.5f);
    o.setActive(true);
    EXPECT_FLOAT_EQ(o.position().x, 0.5f);
    rt.step(0.5f);
    EXPECT_FLOAT_EQ(o.position().x, 1);
}

TEST(Tween, CurvesByName) {
    struct Case {
        const char* name;
        float t;
        float expected;
    };
    // The back curves leave the range 0 to 1 on the way and mirror each other: out(0.5) = 1 -
    // in(0.5) = 1 + 0.0876975.
    const Case cases[] = {
        {"linear", 0.5f, 0.5f},
        {"easeOutBack", 1, 1},
        {"easeInBack", 0, 0},
        {"easeOutExpo", 1, 1},
        {"", 0.5f, 1 - 1 / 32.0f},
        {"easeInBack", 0.5f, -0.0876975f},
        {"easeOutBack", 0.5f, 1.0876975f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Tween::ease(c.name, c.t), c.expected, 1e-5) << c.name << " at " << c.t;
}

TEST(Tween, UnknownCurveLogsAndFallsBack) {
    Runtime rt;
    rt.log().startCapture();
    rt.log().setSink(nullptr);
    SceneObject& o = rt.create("mover");
    Tween::moveX(o, 1, {.time = 1, .ease = "easeSideways"});
    EXPECT_TRUE(rt.log().contains("easeSideways"));
    // One step as long as the tween lands on the end value under any curve that ends at 1, so this
    // does not pin down which curve is the fallback.
    rt.step(1);
    EXPECT_FLOAT_EQ(o.position().x, 1);
}

TEST(Tween, ACompletionWhoseTargetWasDestroyedGoesNowhere) {
    Runtime rt;
    SceneObject& mover = rt.create("mover");
    // Catches a completion that falls back to the tweened object once its given target is gone.
    auto& own = mover.add<Recorder>();
    SceneObject& page = rt.create("page");
    Tween::moveX(mover, 1, {.time = 0.1f, .completeTarget = ObjectRef(&page), .onComplete = "onDone"});
    page.destroy();
    runUntil(rt, 0.5f);
    EXPECT_EQ(own.count("onDone"), 0);
    EXPECT_EQ(rt.tweens().size(), 0u);
}

// A new tween of a property replaces the running one of that property, without its completion; other
// properties and other objects run on.
TEST(Tween, ANewTweenOfAPropertyReplacesTheRunningOneWithoutItsCompletion) {
    Runtime rt;
    SceneObject& window = rt.create("window");
    auto& rec = window.add<Recorder>();
    SceneObject& other = rt.create("other");
    Tween::scaleFrom(window, {0, 0, 0}, {.time = 0.4f, .onComplete = "onTick"}); // the entrance
    Tween::moveX(window, 1, {.time = 0.4f, .ease = "linear", .onComplete = "onPlain"});
    Tween::scaleTo(other, {2, 2, 2}, {.time = 0.4f, .onComplete = "onTick"});
    rt.step(0.2f);
    Tween::scaleTo(window, {0, 0, 0}, {.time = 0.4f, .onComplete = "onDone"}); // the exit, halfway in
    // The move and the new scale; the entrance has already left the count, before any further
    // step.
    EXPECT_EQ(Tween::count(window), 2);
    runUntil(rt, 1);
    EXPECT_EQ(rec.count("onTick"), 0);
    EXPECT_EQ(rec.count("onDone"), 1);
    EXPECT_EQ(rec.count("onPlain"), 1);
    EXPECT_EQ(window.localScale(), (Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(window.position().x, 1);
    EXPECT_EQ(other.localScale(), (Vec3{2, 2, 2}));
}

TEST(Tween, AShakeReplacedHalfwayLeavesTheScaleItStartedFrom) {
    Runtime rt;
    SceneObject& o = rt.create("shaken");
    Tween::shakeScale(o, {0.3f, 0.3f, 0}, {.time = 0.5f});
    rt.step(0.1f);
    // The shake began at scale 1, so a quarter of the way to 2 is 1 + (2 - 1) * 0.25 = 1.25.
    // Starting from a jittered 1.2 would give 1.4.
    Tween::scaleTo(o, {2, 2, 2}, {.time = 1, .ease = "linear"});
    rt.step(0.25f);
    EXPECT_FLOAT_EQ(o.localScale().x, 1.25f);
    EXPECT_FLOAT_EQ(o.localScale().y, 1.25f);
}

// The shake's jitter is a look: it must not move the stream that the board's rules draw from.
TEST(Tween, TheShakeDrawsFromTheVisualStream) {
    Runtime rt({.seed = 9});
    // A second generator with the same seed: its first number matches the runtime's next one only
    // if the shake drew nothing from that stream.
    Random rules(9);
    SceneObject& o = rt.create("shaken");
    Tween::shakeScale(o, {0.3f, 0.3f, 0}, {.time = 0.5f});
    runUntil(rt, 0.6f);
    EXPECT_EQ(rt.random().next(), rules.next());
}
