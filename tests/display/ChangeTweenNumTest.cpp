/*
 * Checks how a counter runs up to an amount: TweenToNumber passes it to a ChangeTweenNum, which
 * adds it in steps of addNum at an interval and calls the owner back at the steps and at the end.
 * The tests compare what watch saw on the digits with the times at which the owner's recorder
 * heard a callback. The limit given to watch is a reading of the clock, which starts just under 10
 * s, so 12 means about two seconds and a later watch needs a higher limit.
 */
#include "display/ChangeTweenNum.h"

#include "CounterFixture.h"

#include <gtest/gtest.h>

using namespace glint;
using glint::test::COUNTER_DT;
using glint::test::CounterFixture;

namespace {

class ChangeTweenNumTest : public CounterFixture {};

// The cast is unchecked, so pass a counter that was made with &counting as its effect and has its
// NumTween.
ChangeTweenNum& tweenOf(GameScoreScript& c) {
    return static_cast<ChangeTweenNum&>(*c.NumTween);
}

std::vector<std::string> values(const std::vector<std::pair<float, std::string>>& seen) {
    std::vector<std::string> out;
    for (const auto& s : seen)
        out.push_back(s.second);
    return out;
}

} // namespace

TEST_F(ChangeTweenNumTest, ASmallAmountCountsInStepsEveryFifthOfASecondThenReportsTheEnd) {
    GameScoreScript& c = counter(6, false, "center", &counting);
    c.setNumber(100);
    c.TweenToNumber(10, counted(4));
    EXPECT_EQ(tweenOf(c).Name, "ChangeTweenNum");
    const auto seen = watch(c, 12);
    EXPECT_EQ(values(seen), (std::vector<std::string>{"104", "108", "110"}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[1].first - seen[0].first, 0.2f, COUNTER_DT);
    EXPECT_NEAR(seen[2].first - seen[1].first, 0.2f, COUNTER_DT);
    EXPECT_EQ(times("onPlain"), (std::vector<float>{seen[0].first, seen[1].first, seen[2].first}));
    ASSERT_EQ(times("onDone").size(), 1u);
    // The end is not reported with the last step but one interval after it.
    EXPECT_NEAR(times("onDone")[0] - seen[2].first, 0.2f, COUNTER_DT);
    EXPECT_TRUE(heard.calls.back().arg.isNull());
}

TEST_F(ChangeTweenNumTest, TheIntervalFollowsThePendingAmount) {
    struct Case {
        int amount;
        float interval;
    };
    // The amounts sit on both sides of the limits: 29 still takes the slow interval and 30 the
    // faster one, 99 keeps that and 100 moves to the fastest.
    for (const Case k : {Case{29, 0.2f}, Case{30, 0.02f}, Case{99, 0.02f}, Case{100, 0.01f}}) {
        GameScoreScript& c = counter(6, false, "center", &counting);
        c.TweenToNumber(k.amount, counted(1));
        EXPECT_EQ(tweenOf(c).DalayTime, k.interval) << k.amount;
    }
}

TEST_F(ChangeTweenNumTest, ALargeAmountStepsOnEveryFrame) {
    GameScoreScript& c = counter(6, false, "center", &counting);
    c.TweenToNumber(300, counted(10));
    const auto seen = watch(c, 12);
    // An interval of 0.01 s is shorter than the frame of about 0.016 s, yet a frame takes a single
    // step: 300 in tens gives 30 changes, which span 29 frames.
    ASSERT_EQ(seen.size(), 30u);
    EXPECT_EQ(seen.front().second, "10");
    EXPECT_EQ(seen.back().second, "300");
    EXPECT_FLOAT_EQ(seen.back().first - seen.front().first, 29 * COUNTER_DT);
    EXPECT_EQ(times("onPlain").size(), 30u);
    EXPECT_EQ(times("onDone"), (std::vector<float>{seen.back().first + COUNTER_DT}));
}

TEST_F(ChangeTweenNumTest, AStepOfZeroMeansFiveAndTheLastStepTakesWhatIsLeft) {
    GameScoreScript& c = counter(6, false, "center", &counting);
    // A step of zero would never use up the amount. With five instead, 12 leaves 7, then 2, and
    // the last step adds just those 2.
    c.TweenToNumber(12, counted(0));
    EXPECT_EQ(values(watch(c, 12)), (std::vector<std::string>{"5", "10", "12"}));
}

TEST_F(ChangeTweenNumTest, ALaterAmountAddsToWhatIsPendingAndKeepsTheFirstCallbacks) {
    GameScoreScript& c = counter(6, false, "center", &counting);
    c.TweenToNumber(50, counted(5));
    c.TweenToNumber(20, Params::make({{"addNum", 5}, {"callback", "onTick"}, {"callbackTarget", &owner}}));
    EXPECT_EQ(tweenOf(c).AddScore, 70);
    // 20 alone would give 0.2 s, so the interval comes from the sum of 70.
    EXPECT_EQ(tweenOf(c).DalayTime, 0.02f);
    const auto seen = watch(c, 12);
    EXPECT_EQ(seen.back().second, "70");
    EXPECT_EQ(times("onDone").size(), 1u);
    EXPECT_TRUE(times("onTick").empty());
}

TEST_F(ChangeTweenNumTest, ANegativeAmountEndsTheCountWithoutCountingDown) {
    GameScoreScript& c = counter(6, false, "center", &counting);
    c.TweenToNumber(20, counted(2));
    while (shown(c) != "2")
        rt.step(COUNTER_DT);
    // At most 18 of the 20 are still to be counted, so taking away 30 leaves nothing to add. The
    // digits stay at 2 and the end is still reported.
    c.TweenToNumber(-30, counted(2));
    const auto seen = watch(c, 12);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(shown(c), "2");
    EXPECT_EQ(times("onDone").size(), 1u);
    EXPECT_EQ(tweenOf(c).AddScore, 0);
}

TEST_F(ChangeTweenNumTest, ADelayHoldsTheCountAndIsKeptForLaterCalls) {
    GameScoreScript& c = counter(6, false, "center", &counting);
    float asked = rt.time();
    c.TweenToNumber(2, Params::make({{"addNum", 1}, {"delay", 0.5f}}));
    auto seen = watch(c, 12);
    ASSERT_EQ(values(seen), (std::vector<std::string>{"1", "2"}));
    // The first step comes after the delay of 0.5 s and one interval of 0.2 s.
    EXPECT_GE(seen[0].first - asked, 0.7f);
    EXPECT_LE(seen[0].first - asked, 0.7f + 3 * COUNTER_DT);

    asked = rt.time();
    // No delay is given here, yet the first step again takes 0.7 s, because the tween still holds
    // the 0.5 s from before.
    c.TweenToNumber(1, Params::make({{"addNum", 1}}));
    seen = watch(c, 14);
    ASSERT_EQ(values(seen), (std::vector<std::string>{"3"}));
    EXPECT_GE(seen[0].first - asked, 0.7f);
}

TEST_F(ChangeTweenNumTest, AnAmountWithoutDelayCancelsAnEarlierWaitSoTheEndIsReportedOnce) {
    GameScoreScript& c = counter(6, false, "center", &counting);
    c.TweenToNumber(
        2,
        Params::make({{"addNum", 1}, {"delay", 2.0f}, {"callback", "onDone"}, {"callbackTarget", &owner}}));
    c.TweenToNumber(2, Params::make({{"addNum", 1}, {"delay", 0.0f}}));
    // Watching until 15 goes past the moment, about 12, when the cancelled wait would have run
    // out, so a second report of the end would be heard.
    const auto seen = watch(c, 15);
    EXPECT_EQ(values(seen), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_LT(seen[0].first, 10.5f);
    EXPECT_EQ(times("onDone").size(), 1u);
}

TEST_F(ChangeTweenNumTest, ReInitEndsARunningCountAtTheNewValue) {
    GameScoreScript& c = counter(6, false, "center", &counting);
    c.TweenToNumber(50, counted(5));
    while (shown(c) != "10")
        rt.step(COUNTER_DT);
    c.ReInit(7);
    EXPECT_EQ(shown(c), "7");
    // watch starts from the 7 now on show, so an empty result means that no leftover step changed
    // it.
    EXPECT_TRUE(watch(c, 12).empty());
    EXPECT_EQ(times("onDone").size(), 1u);
    EXPECT_EQ(tweenOf(c).tmp_add, 5);
}

TEST_F(ChangeTweenNumTest, TheTweenShowsItsOwnValueAgainAfterASetNumber) {
    GameScoreScript& c = counter(6, false, "center", &counting);
    c.TweenToNumber(10, counted(5));
    while (shown(c) != "5")
        rt.step(COUNTER_DT);
    // The tween counts from its own value of 5, so its next step shows 10 and not 105.
    c.setNumber(100);
    EXPECT_EQ(values(watch(c, 12)), (std::vector<std::string>{"10"}));
}

TEST_F(ChangeTweenNumTest, ADisposedCounterCallsNobodyBack) {
    GameScoreScript& c = counter(6, false, "center", &counting);
    c.TweenToNumber(5, Params::make({{"addNum", 1},
                                     {"delay", 0.5f},
                                     {"callback", "onDone"},
                                     {"updateCallback", "onPlain"},
                                     {"callbackTarget", &owner}}));
    // Taken before Dispose, so that it can tell afterwards whether the tween's object is gone.
    const ObjectRef tween = &c.NumTween->object();
    c.Dispose();
    EXPECT_TRUE(tween.empty());
    // 200 frames are about 3.1 s, well past the 0.5 s delay and the five steps of 0.2 s that would
    // have followed.
    for (int i = 0; i < 200; ++i)
        rt.step(COUNTER_DT);
    EXPECT_TRUE(heard.calls.empty());
    EXPECT_EQ(rt.pendingWaits(), 0u);
}
