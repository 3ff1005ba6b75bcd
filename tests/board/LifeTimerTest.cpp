/*
 * Steps a LifeTimer frame by frame and checks how its bar and flame ease towards a target life.
 * The tests give it a plain scene object as the bar and a flame template that builds nothing, set
 * a target, then read the scale and position the steps leave.
 */
#include "board/LifeTimer.h"
#include "app/GameStatics.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

using namespace glint;

namespace {

// rt, bar and flameTemplate stand before life because members initialise in declaration order and
// life's lambda uses all three.
struct LifeBar : test::FreshProcessState, ::testing::Test {
    Runtime rt;
    SceneObject& bar = rt.create("lifeTiao");
    const Template& flameTemplate = rt.addTemplate({"TimeFire_link", [](SceneObject&) {}});
    LifeTimer& life = [this]() -> LifeTimer& {
        auto& l = rt.create("LifeTimer").add<LifeTimer>();
        l.lifeTiao = &bar;
        l.TimeFire_link = &flameTemplate;
        return l;
    }();

    // One callback step per frame.
    void frame() { rt.step(0.02f); }
};

} // namespace

TEST_F(LifeBar, ATargetEqualToTheSettledValueDoesNothing) {
    life.TweenToPoint(30);
    EXPECT_FALSE(life.isRunning());
    EXPECT_EQ(life.t_life, 30);
}

TEST_F(LifeBar, TheBarClosesFifteenPercentOfTheDistanceEachStepAndKeepsGoing) {
    life.init();
    ASSERT_TRUE(life.TimeFireObj);
    EXPECT_NEAR(life.TimeFireObj->position().x, 2.1f, 1e-6);
    life.TweenToPoint(15);
    frame(); // the first frame starts the count
    frame();
    // One counted step takes the scale from 1 to 0.925, and so the flame to 0.925 * 2.1 = 1.9425.
    EXPECT_NEAR(bar.localScale().x, 1 + (0.5f - 1) * 0.15f, 1e-6);
    EXPECT_NEAR(life.TimeFireObj->position().x, bar.localScale().x * 2.1f, 1e-6);
    for (int i = 0; i < 200; ++i)
        frame();
    EXPECT_NEAR(bar.localScale().x, 0.5f, 1e-4);
    EXPECT_TRUE(life.isRunning()) << "only an empty bar ends the easing";
    EXPECT_EQ(life.c_life, 30);
}

TEST_F(LifeBar, RemoveTakesTheFlameAndEmptiesTheBar) {
    life.init();
    const ObjectRef flame = life.TimeFireObj;
    life.Remove();
    EXPECT_TRUE(flame.empty());
    // At 0.85 a step the scale drops below 1/300 after 36 steps, so 100 frames are ample.
    for (int i = 0; i < 100 && life.isRunning(); ++i)
        frame();
    EXPECT_FALSE(life.isRunning());
    EXPECT_EQ(life.c_life, 0);
    EXPECT_LT(bar.localScale().x, 1.0f / 300);
}
