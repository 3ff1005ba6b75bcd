/*
 * Checks the tween that shows a new number at once and pulses the whole counter, swelling it from
 * 1 to 1.5 and back in two halves of 0.3 s. The counter starts it through TweenToNumber, and the
 * tests step the runtime and sample the scale.
 */
#include "display/SaleTweenNum.h"

#include "CounterFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace glint;
using glint::test::COUNTER_DT;
using glint::test::CounterFixture;

namespace {

class SaleTweenNumTest : public CounterFixture {};

struct Scale {
    float time;
    float value;
};

} // namespace

TEST_F(SaleTweenNumTest, APulseShowsTheValueAtOnceAndSwellsTheCounterAndBack) {
    GameScoreScript& c = counter(4, false, "center", &pulse);
    const float asked = rt.time();
    c.TweenToNumber(42, nullptr);
    EXPECT_EQ(shown(c), "42");
    EXPECT_EQ(c.NumTween->Name, "SaleTweenNum");
    std::vector<Scale> seen;
    while (rt.time() < asked + 1) {
        rt.step(COUNTER_DT);
        seen.push_back({static_cast<float>(rt.time() - asked), c.object().localScale().x});
        EXPECT_EQ(c.object().localScale().y, seen.back().value);
    }
    // The scale is sampled once per step, so the highest sample may miss the exact peak, hence the
    // tolerance below.
    const auto top =
        std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.value < b.value; });
    EXPECT_NEAR(top->value, 1.5f, 0.03f);
    // Each half takes 0.3 s and the steps that start it.
    EXPECT_GE(top->time, 0.3f);
    EXPECT_LE(top->time, 0.3f + 4 * COUNTER_DT);
    EXPECT_EQ(seen.back().value, 1);
    EXPECT_FALSE(c.NumTween->isRunning());
    // Looks only after the peak, because the scale is also 1 before the swelling starts.
    const auto settled =
        std::find_if(seen.begin(), seen.end(), [&](auto& s) { return s.time > top->time && s.value == 1; });
    ASSERT_NE(settled, seen.end());
    EXPECT_GE(settled->time, 0.6f);
    EXPECT_LE(settled->time, 0.6f + 6 * COUNTER_DT);
    EXPECT_EQ(shown(c), "42");
}

TEST_F(SaleTweenNumTest, APulseChangedWhileItRunsStartsOver) {
    GameScoreScript& c = counter(4, false, "center", &pulse);
    c.TweenToNumber(1, nullptr);
    const float asked = rt.time();
    while (rt.time() < asked + 0.45f)
        rt.step(COUNTER_DT); // shrinking by now
    // At 0.45 s the shrinking is about half done, near 1.25, clearly away from both ends.
    ASSERT_LT(c.object().localScale().x, 1.5f);
    ASSERT_GT(c.object().localScale().x, 1.1f);
    c.TweenToNumber(2, nullptr);
    EXPECT_EQ(shown(c), "2");
    rt.step(COUNTER_DT); // the first step after the change only notes the time
    rt.step(COUNTER_DT);
    EXPECT_EQ(c.object().localScale().x, 1);
    // The scale is exactly 1 here, so growth is measured from this moment. By 0.28 s it should be
    // near 1.47, which a pulse continuing from the old scale would not give.
    const float again = rt.time();
    while (rt.time() < again + 0.28f)
        rt.step(COUNTER_DT);
    EXPECT_NEAR(c.object().localScale().x, 1 + 0.5f * (rt.time() - again) / 0.3f, 1e-4);
}

TEST_F(SaleTweenNumTest, ReInitLeavesAPulsedCounterAlone) {
    GameScoreScript& c = counter(4, false, "center", &pulse);
    c.TweenToNumber(30, nullptr);
    // Unlike a counter without a tween, which shows the ReInit value at once, this one keeps its
    // 30.
    c.ReInit(5);
    EXPECT_EQ(shown(c), "30");
}
