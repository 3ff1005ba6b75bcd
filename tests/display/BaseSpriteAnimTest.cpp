/*
 * Steps a simulated clock frame by frame and checks a bob (Type 1), a pulse (Type 3) and a shake
 * (Type 4) by sampling position, scale or running tweens. A test calls start, which notes the
 * clock in `started` and then runs init; run and shakes step on until a time counted from
 * `started`. They share one clock, so a second call carries on where the last one stopped, and its
 * limit is still counted from `started`. A test that measures from a later event, such as a
 * resume, sets `started` again first.
 */
#include "display/BaseSpriteAnim.h"
#include "runtime/Runtime.h"
#include "runtime/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

using namespace glint;

namespace {

constexpr float DT = 1.0f / 32; // exact in binary; above the 0.018 s gate, so every frame is a step

struct Sample {
    float time;
    float value;
};

// The references are bound from rt and from one another in declaration order, so rt has to come
// first and parent before object.
struct AnimFixture : ::testing::Test {
    Runtime rt;
    SceneObject& parent = rt.create("parent");
    SceneObject& object = rt.create("icon", &parent);
    BaseSpriteAnim& anim = object.add<BaseSpriteAnim>();
    float started = 0;

    void SetUp() override {
        // A parent away from the origin keeps local and world positions apart: the icon's local y
        // is 2 while its world y is 3.
        parent.setPosition({1, 1, 0});
        object.setLocalPosition({0.5f, 2, 0});
        rt.step(10.0f - DT); // the next frame reads exactly 10.0
    }
    // The frame is stepped before init, so the clock reads 10.0 when the animation begins and
    // sample times count from init itself.
    void start(ParamsPtr para) {
        rt.step(DT);
        started = rt.time();
        anim.init(para);
    }
    // Samples `read` after every frame until `until` seconds after init.
    std::vector<Sample> run(float until, const std::function<float()>& read) {
        std::vector<Sample> out;
        // The limit is tested before the step, so the last sample can lie up to a frame past it:
        // with 1.6 s, 52 frames are taken and the last is at 1.625 s. A limit already passed gives
        // no samples.
        while (rt.time() < started + until) {
            rt.step(DT);
            out.push_back({rt.time() - started, read()});
        }
        return out;
    }
    float localY() const { return object.localPosition().y; }
    float scaleX() const { return object.localScale().x; }
};

// Needs at least one sample, because the end iterator of an empty vector would be dereferenced;
// the same holds for lowest.
const Sample& highest(const std::vector<Sample>& s) {
    return *std::max_element(s.begin(), s.end(), [](auto& a, auto& b) { return a.value < b.value; });
}
const Sample& lowest(const std::vector<Sample>& s) {
    return *std::min_element(s.begin(), s.end(), [](auto& a, auto& b) { return a.value < b.value; });
}
// The times at which the value changed from one frame to the next.
std::vector<float> moves(const std::vector<Sample>& s) {
    std::vector<float> out;
    // Compares neighbours within one run, so a change between the frame before the run and its
    // first sample is not reported.
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i].value != s[i - 1].value)
            out.push_back(s[i].time);
    return out;
}

} // namespace

TEST_F(AnimFixture, ObjectsAreNamedByARunningNumberAndOnlyKnownTypesStart) {
    // The counter is static and keeps its value between tests, so it is set here to make the names
    // predictable. The second object takes number 1 although its type does not start.
    BaseSpriteAnim::Base_Id = 0;
    start(Params::make({{"Type", 1}}));
    EXPECT_EQ(object.name(), "BaseSprite0");
    SceneObject& other = rt.create("other");
    auto& second = other.add<BaseSpriteAnim>();
    second.init(Params::make({{"Type", 2}}));
    EXPECT_EQ(other.name(), "BaseSprite1");
    EXPECT_TRUE(anim.isRunning());
    EXPECT_FALSE(second.isRunning());
    SceneObject& untyped = rt.create("untyped");
    auto& third = untyped.add<BaseSpriteAnim>();
    third.init(Params::make());
    EXPECT_FALSE(third.isRunning());
}

TEST_F(AnimFixture, ABobRisesReturnsSinksReturnsThenRests) {
    start(Params::make({{"Type", 1}, {"CenterPaused", 1.0f}}));
    EXPECT_EQ(anim.Source_Loc_Y, 2);
    // The peak at 0.8 s and the trough near 2.4 s put the four phases at 0.8 s apiece, 3.2 s in
    // all; the remaining 0.2 s leaves room for the phase changes.
    const auto cycle = run(3.4f, [&] { return localY(); });
    const Sample& top = highest(cycle);
    const Sample& bottom = lowest(cycle);
    EXPECT_NEAR(top.value, 2.08f, 0.004f);
    EXPECT_NEAR(top.time, 0.8f, DT);
    EXPECT_NEAR(bottom.value, 1.92f, 0.004f);
    EXPECT_NEAR(bottom.time, 2.4f + 2 * DT, DT); // and the steps of two phase changes
    // Back near rest by 3.2 s and the steps of the phase changes; then still for CenterPaused.
    const float rest = localY();
    EXPECT_NEAR(rest, 2, 0.004f);
    // This covers just 3.4 s to 4.2 s, which lies inside the one-second rest that begins after 3.2
    // s.
    const auto pause = run(4.2f, [&] { return localY(); });
    EXPECT_TRUE(moves(pause).empty());
    const auto next = run(4.8f, [&] { return localY(); });
    ASSERT_FALSE(moves(next).empty());
    EXPECT_GT(highest(next).value, rest);
    EXPECT_EQ(object.localPosition().x, 0.5f); // only y moves
}

TEST_F(AnimFixture, RandomBobDistancesVaryWithinHalfTheirBase) {
    start(Params::make({{"Type", 1},
                        {"RanPos", 1},
                        {"UpDis", 0.2f},
                        {"DownDis", 0.1f},
                        {"UpTime", 0.1f},
                        {"DownTime", 0.1f}}));
    std::vector<float> ups;
    // Twelve windows of 0.5 s make 6 s of short phases. A window need not bring a new draw, since
    // the check below asks for no more than two different distances.
    for (int cycle = 0; cycle < 12; ++cycle) {
        run(0.5f * static_cast<float>(cycle + 1), [&] { return localY(); });
        ups.push_back(anim.UpDis);
        EXPECT_GE(anim.UpDis, 0.1f);
        EXPECT_LE(anim.UpDis, 0.3f);
        EXPECT_GE(anim.DownDis, 0.05f);
        EXPECT_LE(anim.DownDis, 0.15f);
    }
    std::sort(ups.begin(), ups.end());
    EXPECT_LT(ups.front(), ups.back());
    // The base stays at 0.2 while UpDis varies, so draws keep to 0.1 to 0.3 and do not drift from
    // one cycle to the next.
    EXPECT_EQ(anim.S_UpDis, 0.2f);
}

TEST_F(AnimFixture, APulseSwingsBetweenItsTwoAmounts) {
    // Set before init so that the swing is around a known scale: 1 + 0.08 gives 1.08 at the top
    // and 1 - 0.12 gives 0.88 at the bottom.
    object.setLocalScale({1, 1, 1});
    start(Params::make({{"Type", 3}, {"ScaleBig", 0.08f}, {"ScaleSmall", 0.12f}}));
    const auto cycle = run(1.6f, [&] { return scaleX(); });
    EXPECT_NEAR(highest(cycle).value, 1.08f, 0.008f);
    EXPECT_NEAR(highest(cycle).time, 0.4f, DT);
    EXPECT_NEAR(lowest(cycle).value, 0.88f, 0.013f);
    EXPECT_NEAR(object.localScale().y, object.localScale().x, 1e-6);
}

TEST_F(AnimFixture, APauseWaitsForTheEndOfTheCycleAndAResumeRestsFirst) {
    start(Params::make({{"Type", 1}, {"CenterPaused", 0.5f}}));
    run(1.0f, [&] { return localY(); });
    // Asked for at 1.0 s, in the middle of a cycle that plays on to about 3.2 s, so the state is
    // read at 3.6 s.
    anim.PauseAnim();
    run(3.6f, [&] { return localY(); });
    EXPECT_TRUE(anim.RealPause);
    EXPECT_TRUE(anim.PauseRuning);
    const float rest = localY();
    EXPECT_NEAR(rest, 2, 0.004f);
    EXPECT_TRUE(moves(run(6, [&] { return localY(); })).empty());

    anim.ResumeAnim();
    started = rt.time();
    const auto resumed = run(1.5f, [&] { return localY(); });
    const auto moved = moves(resumed);
    ASSERT_FALSE(moved.empty());
    EXPECT_GE(moved.front(), 0.5f); // at least CenterPaused of rest
    EXPECT_LT(moved.front(), 0.5f + 6 * DT);
}

TEST_F(AnimFixture, AResumeBeforeTheCycleEndsCancelsThePause) {
    start(Params::make({{"Type", 1}}));
    run(1.0f, [&] { return localY(); });
    anim.PauseAnim();
    run(2.0f, [&] { return localY(); });
    anim.ResumeAnim();
    // The resume comes at 2.0 s, still in the first cycle. The last 20 of these samples cover
    // about 3.9 s to 4.5 s, where the next peak falls, so the first cycle's own rise cannot
    // satisfy the check.
    const auto onwards = run(4.5f, [&] { return localY(); });
    EXPECT_FALSE(anim.RealPause);
    EXPECT_GT(highest(std::vector<Sample>(onwards.end() - 20, onwards.end())).value, 2.03f); // next cycle
}

TEST_F(AnimFixture, StartingPausedWaitsForAResume) {
    start(Params::make({{"Type", 3}, {"Pause", true}}));
    EXPECT_TRUE(moves(run(2, [&] { return scaleX(); })).empty());
    anim.ResumeAnim();
    EXPECT_EQ(anim.StartDelay, 0.3f); // a resumed pulse rests at least 0.3 s
    started = rt.time();
    const auto moved = moves(run(1, [&] { return scaleX(); }));
    ASSERT_FALSE(moved.empty());
    EXPECT_GE(moved.front(), 0.3f);
}

namespace {
// The times, after init, at which a shake tween began.
std::vector<float> shakes(AnimFixture& f, float until) {
    std::vector<float> out;
    int before = 0;
    while (f.rt.time() < f.started + until) {
        f.rt.step(DT);
        const int now = Tween::count(f.object);
        // A start is seen as a rise in the number of running tweens. One that begins in the same
        // frame as another ends leaves the count unchanged and is missed, and one already running
        // at the call counts as a start.
        if (now > before)
            out.push_back(f.rt.time() - f.started);
        before = now;
    }
    return out;
}
} // namespace

TEST_F(AnimFixture, AShakeComesAfterTheStartDelayThenEveryHalfToAllOfCenterPaused) {
    object.setLocalScale({1, 1, 1});
    start(Params::make({{"Type", 4}, {"StartDelay", 0.5f}, {"CenterPaused", 8.0f}}));
    const auto times = shakes(*this, 80);
    // Even with the longest rests, starts at about 0.5, 8.5 and so on up to 72.5 s make ten within
    // 80 s.
    ASSERT_GE(times.size(), 10u);
    EXPECT_GT(times[0], 0.5f);
    EXPECT_LE(times[0], 0.5f + 4 * DT);
    std::vector<float> gaps;
    for (std::size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    for (float gap : gaps) {
        EXPECT_GE(gap, 4);
        EXPECT_LE(gap, 8 + 3 * DT);
    }
    EXPECT_GT(*std::max_element(gaps.begin(), gaps.end()) - *std::min_element(gaps.begin(), gaps.end()), 1);
    // The value read is ignored; the extra second gives a shake begun just before 80 s time to
    // finish.
    run(81, [&] { return 0.0f; });
    EXPECT_EQ(object.localScale(), (Vec3{1, 1, 1})); // each shake leaves the scale as it was
}

TEST_F(AnimFixture, WithoutARestAShakeRepeatsEveryThreeTenthsAndAPauseStopsIt) {
    start(Params::make({{"Type", 4}}));
    const auto times = shakes(*this, 3);
    ASSERT_GE(times.size(), 5u);
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 0.3f);
        EXPECT_LE(times[i] - times[i - 1], 0.3f + 3 * DT);
    }
    anim.PauseAnim();
    started = rt.time();
    EXPECT_LE(shakes(*this, 3).size(), 1u); // the step that sees the pause may still shake
    EXPECT_TRUE(anim.RealPause);
}

TEST_F(AnimFixture, ARestingShakeSleepsUntilItsNextShake) {
    start(Params::make({{"Type", 4}, {"StartDelay", 0.5f}, {"CenterPaused", 8.0f}}));
    ASSERT_EQ(shakes(*this, 1).size(), 1u);
    const float due = anim.nextDueIn();
    // The shake began later than 0.5 s and the clock is now at 1 s, so less than 0.5 s of a rest
    // of at least 4 s has gone.
    EXPECT_GT(due, 3.5f);
    rt.step(due - DT); // one long frame, as a sleeping window makes
    EXPECT_EQ(Tween::count(object), 0);
    started = rt.time();
    const auto next = shakes(*this, 1);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_LE(next[0], 4 * DT);

    anim.PauseAnim();
    started = rt.time();
    shakes(*this, 1);
    EXPECT_EQ(anim.nextDueIn(), std::numeric_limits<float>::infinity());
}

TEST_F(AnimFixture, ItsRandomRestsAndDistancesLeaveTheBoardsStreamAlone) {
    const struct {
        const char* name;
        ParamsPtr para;
    } cases[] = {
        {"shake", Params::make({{"Type", 4}, {"StartDelay", 0.5f}, {"CenterPaused", 8.0f}})},
        {"random bob", Params::make({{"Type", 1}, {"RanPos", 1}, {"UpTime", 0.1f}, {"DownTime", 0.1f}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both streams are copied before the animation exists. If the board's stream was not drawn
        // from, its next number after 30 s still equals the copy's.
        Random board = rt.random();
        Random visual = rt.visualRandom();
        rt.create(c.name, &parent).add<BaseSpriteAnim>().init(c.para);
        for (int i = 0; i < 30 * 32; ++i)
            rt.step(DT);
        EXPECT_EQ(rt.random().next(), board.next());
        EXPECT_NE(rt.visualRandom().next(), visual.next()) << "it draws from the visual stream";
    }
}
