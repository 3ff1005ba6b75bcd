/*
 * Runs an IntervalTimer against an exact clock and checks when it calls its target, with what
 * argument, and how pausing, clearing and destruction change that. A started timer does nothing
 * until its next frame, which notes the start time; calls then come on the first frame at or past
 * the due time. A Recorder on the target object logs each call with its clock reading, and its
 * hook lets a test act from inside a call. The last test compares stepping every frame with
 * stepping only when something is due.
 */
#include "display/IntervalTimer.h"
#include "display/DisplayStatics.h"
#include "runtime/Runtime.h"

#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

using namespace glint;
using glint::test::Recorder;
using glint::test::runUntil;

namespace {

constexpr float DT = 1.0f / 32; // exact in binary, so clock readings are exact

// The timer lives on a child of the owner, as its own object, so destroying the owner takes the
// timer along and disposing the timer leaves the owner alone.
struct TimerFixture : test::FreshProcessState, ::testing::Test {
    Runtime rt;
    SceneObject& owner = rt.create("owner");
    Recorder& target = owner.add<Recorder>();
    IntervalTimer* timer = nullptr;

    void SetUp() override {
        SceneObject& t = rt.create("Timer_" + std::to_string(IntervalTimer::ID), &owner);
        timer = &t.add<IntervalTimer>();
        timer->ClearInterval();
        rt.step(10.0f - DT); // the next frame reads exactly 10.0
    }
    void frame() { rt.step(DT); }
    // Keeps the order of the calls, so a whole schedule can be compared in one go.
    std::vector<float> times(const std::string& method) const {
        std::vector<float> out;
        for (const auto& c : target.calls)
            if (c.method == method)
                out.push_back(c.time);
        return out;
    }
};

} // namespace

TEST_F(TimerFixture, ConstructionCountsInstances) {
    // Compared with a reading taken here, as the fixture's own timer has already been counted.
    const int before = IntervalTimer::ID;
    rt.create("another").add<IntervalTimer>();
    EXPECT_EQ(IntervalTimer::ID, before + 1);
}

TEST_F(TimerFixture, OneShotFiresOnTheFirstFrameAtOrPastItsTimeAndNeverAgain) {
    timer->StartIntervalOneTime("onDone", nullptr, ObjectRef(&owner), 0.3f, 0);
    runUntil(rt, 11, DT);
    // The interval starts at 10.0 and is due at 10.3. The frame at 10.28125 is too early, so the
    // call comes at 10.3125.
    EXPECT_EQ(times("onDone"), (std::vector<float>{10.3125f}));
    EXPECT_FALSE(timer->isRunning());
    EXPECT_TRUE(target.calls[0].arg.isNull()); // no table: called with nothing
}

TEST_F(TimerFixture, StartDelayOnlyEndsOnItsFrameAndTheIntervalStartsOnTheNext) {
    timer->StartIntervalOneTime("onDone", nullptr, ObjectRef(&owner), 0, 0.5f);
    // The delay starts on the frame at 10.0, so this stops at 10.46875, the last frame before its
    // end.
    runUntil(rt, 10.5f - DT, DT);
    EXPECT_TRUE(target.calls.empty());
    frame(); // 10.5: the delay ends, nothing else
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(timer->DelayTime, 0);
    frame(); // 10.53125: interval starts, and a zero interval is due at once
    EXPECT_EQ(times("onDone"), (std::vector<float>{10.53125f}));
}

TEST_F(TimerFixture, ZeroIntervalRepeatsOnEveryFrameAndNeverTwiceInOne) {
    timer->StartIntervalLoop("onTick", nullptr, ObjectRef(&owner), 0, 0);
    for (int i = 0; i < 4; ++i)
        frame();
    // The frame that starts a zero interval also fires it, so four frames give four calls.
    EXPECT_EQ(target.count("onTick"), 4);

    timer->ClearInterval();
    timer->StartIntervalLoop("onTick", nullptr, ObjectRef(&owner), 0.02f, 0);
    target.calls.clear();
    // Each step outlasts the interval. The four steps after the start span 0.133 s, room for six
    // intervals of 0.02 s, but a frame fires at most once and the missed ones are dropped.
    for (int i = 0; i < 5; ++i)
        rt.step(1.0f / 30);
    EXPECT_EQ(target.count("onTick"), 4); // first frame only starts the interval
}

TEST_F(TimerFixture, ProgressRunReportsFractionsBelowOneThenCompletesWithTheSameTable) {
    auto table = Params::make();
    timer->StartIntervalLoopInTimer("onTick", table, ObjectRef(&owner), "onDone", nullptr, 0.4f, 0);
    std::vector<float> percents;
    // The fraction is read during the call because the timer writes into the same table each time;
    // afterwards only the last one would be left.
    target.hook = [&](const std::string& m) {
        if (m == "onTick")
            percents.push_back(table->getFloat("Percent"));
    };
    runUntil(rt, 11, DT);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.front(), 0);
    for (std::size_t i = 1; i < percents.size(); ++i)
        EXPECT_GT(percents[i], percents[i - 1]);
    // With 0.4 s the last report comes at 10.375 as 0.9375, and the frame at 10.40625 completes
    // without reporting. Completion code must therefore not expect "Percent" to have reached 1.
    EXPECT_LT(percents.back(), 1);
    ASSERT_EQ(target.count("onDone"), 1);
    // No completion table was given, so the caller's progress table is passed on.
    EXPECT_EQ(target.calls.back().arg.asTable(), table);
    EXPECT_FLOAT_EQ(table->getFloat("Percent"), percents.back());
    EXPECT_EQ(table->size(), 1u); // "Percent" replaced in place
}

TEST_F(TimerFixture, ProgressRunWithNoTablesMakesOneAndCompletesWithNothing) {
    timer->StartIntervalLoopInTimer("onTick", nullptr, ObjectRef(&owner), "onDone", nullptr, 0.1f, 0);
    runUntil(rt, 10.5f, DT);
    ASSERT_GT(target.count("onTick"), 0);
    EXPECT_TRUE(target.calls.front().arg.isTable());
    // The table made for the progress calls is not handed to the completion. Only one the caller
    // supplied is, so a completion method must cope with null here.
    EXPECT_TRUE(target.calls.back().arg.isNull());
    EXPECT_EQ(target.calls.back().method, "onDone");
}

TEST_F(TimerFixture, PauseCarriesTheElapsedPartOfTheIntervalOver) {
    timer->StartIntervalOneTime("onDone", nullptr, ObjectRef(&owner), 1, 0);
    frame(); // LastTime = 10
    runUntil(rt, 10.5f, DT);
    timer->PauseTimer();
    EXPECT_EQ(timer->PauseTimes, 10.5f);
    runUntil(rt, 15.5f, DT);
    EXPECT_TRUE(target.calls.empty());
    timer->ResumeTimer();
    // The start moves forward by the 5 s spent paused, from 10 to 15. That keeps the half second
    // already elapsed, and the call comes at 16.
    EXPECT_EQ(timer->LastTime, 15.0f);
    runUntil(rt, 16.5f, DT);
    EXPECT_EQ(times("onDone"), (std::vector<float>{16.0f}));
}

TEST_F(TimerFixture, PauseAndResumeOnlyActWhenTheyMayAndPauseSurvivesAClear) {
    timer->PauseTimer(); // idle: nothing
    EXPECT_FALSE(timer->Pause);
    timer->StartIntervalLoop("onTick", nullptr, ObjectRef(&owner), 0.1f, 0);
    timer->ResumeTimer(); // not paused: nothing
    EXPECT_EQ(timer->LastTime, 0);
    timer->PauseTimer();
    timer->ClearInterval();
    // Clearing does not lift a pause, and neither does a new start. Whoever reuses a paused timer
    // must call ResumeTimer or it will never fire.
    EXPECT_TRUE(timer->Pause);
    timer->StartIntervalLoop("onTick", nullptr, ObjectRef(&owner), 0.1f, 0);
    runUntil(rt, 11, DT);
    EXPECT_TRUE(target.calls.empty()); // still frozen after the restart
    timer->ResumeTimer();
    frame();
    EXPECT_EQ(target.count("onTick"), 1); // paused before its first frame: due right after resuming
}

TEST_F(TimerFixture, TimeLeftIsFullBeforeTheFirstFrameAndNeverNegative) {
    EXPECT_EQ(timer->GetOnTimeLeftTime(), 0);
    timer->StartIntervalLoop("onTick", nullptr, ObjectRef(&owner), 0.5f, 0);
    EXPECT_EQ(timer->GetOnTimeLeftTime(), 0.5f);
    frame();
    frame();
    // The first frame only starts the interval, so after two frames just one DT has been used up.
    EXPECT_FLOAT_EQ(timer->GetOnTimeLeftTime(), 0.5f - DT);
    timer->PauseTimer();
    runUntil(rt, 12, DT);
    // The reading goes on falling with the clock while the timer is paused, though the interval
    // itself is held. It stops at zero.
    EXPECT_EQ(timer->GetOnTimeLeftTime(), 0);
}

TEST_F(TimerFixture, ClearStopsEverythingButKeepsTheTimeValue) {
    timer->StartIntervalLoop("onTick", Params::make(), ObjectRef(&owner), 0.25f, 0);
    frame();
    timer->ClearInterval();
    runUntil(rt, 11, DT);
    EXPECT_TRUE(target.calls.empty());
    // The old length survives the clear, so timeValue says nothing about whether a timer runs;
    // isRunning does.
    EXPECT_EQ(timer->timeValue, 0.25f);
    EXPECT_EQ(timer->loopType, 0);
    EXPECT_EQ(timer->updatePara, nullptr);
}

TEST_F(TimerFixture, ACallbackMayClearRestartOrDisposeItsOwnTimer) {
    int fires = 0;
    // The restart replaces the run whose call is still in progress. When the hook returns, the
    // timer must not go on with the old loop or overwrite the new one-shot, and after Dispose it
    // must not touch its own state at all.
    target.hook = [&](const std::string&) {
        ++fires;
        if (fires == 1) { // restart from inside the call, as the board's timers do
            timer->ClearInterval();
            timer->StartIntervalOneTime("onDone", nullptr, ObjectRef(&owner), 0.25f, 0);
        } else {
            timer->Dispose();
        }
    };
    timer->StartIntervalLoop("onTick", nullptr, ObjectRef(&owner), 0.1f, 0);
    // Taken beforehand, because the timer pointer may no longer be followed once the timer has
    // disposed itself.
    const ObjectRef timerObject(&timer->object());
    runUntil(rt, 12, DT);
    EXPECT_EQ(target.count("onTick"), 1);
    EXPECT_EQ(target.count("onDone"), 1);
    EXPECT_TRUE(timerObject.empty());
}

TEST_F(TimerFixture, ACallWhoseTargetWasDestroyedGoesToTheTimersOwnObject) {
    SceneObject& elsewhere = rt.create("elsewhere");
    auto& gone = elsewhere.add<Recorder>();
    auto& own = timer->object().add<Recorder>();
    timer->StartIntervalLoop("onTick", nullptr, ObjectRef(&elsewhere), 0, 0);
    frame();
    // Read while the recorder still exists; after the destroy below only the timer's own recorder
    // may be looked at.
    EXPECT_EQ(gone.count("onTick"), 1);
    elsewhere.destroy();
    frame();
    EXPECT_EQ(own.count("onTick"), 1);
}

TEST_F(TimerFixture, DestroyingTheOwnerEndsItsTimersWithoutCalls) {
    // Counted in a local, since the recorder goes away with the owner.
    int calls = 0;
    target.hook = [&](const std::string&) { ++calls; };
    timer->StartIntervalLoop("onTick", nullptr, ObjectRef(&owner), 0, 0);
    frame();
    owner.destroy(); // the timer is the owner's child
    frame();
    frame();
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerFixture, UpdateTimeValueCountsFromTheCurrentInterval) {
    timer->UpdateTimeValue(9); // not running: ignored
    EXPECT_EQ(timer->timeValue, 0);
    timer->StartIntervalLoop("onTick", nullptr, ObjectRef(&owner), 1, 0);
    frame(); // interval starts at 10
    runUntil(rt, 10.25f, DT);
    // The new length applies to the interval under way and counts from its start at 10, so the
    // next call is at 10.5 and not at 10.75.
    timer->UpdateTimeValue(0.5f);
    runUntil(rt, 11, DT);
    EXPECT_EQ(times("onTick"), (std::vector<float>{10.5f, 11.0f}));
}

TEST_F(TimerFixture, CompleteParaValuesAreReplacedAndRead) {
    timer->StartIntervalLoop("onTick", Params::make({{"row", 3}}), ObjectRef(&owner), 1, 0);
    // These work on the table passed at the start: an existing key is overwritten, a new one is
    // added, and reading a missing one gives null.
    timer->ChangeCompletePara("row", 4);
    timer->ChangeCompletePara("col", 7);
    EXPECT_EQ(timer->GetCompleteParavalue("row").asInt(), 4);
    EXPECT_EQ(timer->GetCompleteParavalue("col").asInt(), 7);
    EXPECT_TRUE(timer->GetCompleteParavalue("none").isNull());
}

// A still window sleeps until the run time says something is due and then steps by the time it slept:
// every kind of run must say when its next step acts, so that the calls come as when stepped every frame.
TEST(IntervalTimerDue, SteppingOnlyWhenDueGivesTheSameCalls) {
    using Start = std::function<void(IntervalTimer&, ObjectRef)>;
    // Lengths are multiples of DT, so both ways of stepping land on identical clock readings and
    // the times can be compared exactly.
    const std::pair<const char*, Start> runs[] = {
        {"repeating after a delay",
         [](IntervalTimer& t, ObjectRef o) { t.StartIntervalLoop("onTick", nullptr, o, 0.25f, 0.5f); }},
        {"one-shot",
         [](IntervalTimer& t, ObjectRef o) { t.StartIntervalOneTime("onDone", nullptr, o, 0.75f, 0); }},
        {"progress",
         [](IntervalTimer& t, ObjectRef o) {
             t.StartIntervalLoopInTimer("onTick", nullptr, o, "onDone", nullptr, 0.5f, 0.25f);
         }},
        {"paused at once",
         [](IntervalTimer& t, ObjectRef o) {
             t.StartIntervalLoop("onTick", nullptr, o, 0.25f, 0);
             t.PauseTimer();
         }},
    };
    for (const auto& [what, start] : runs) {
        // The init capture is needed because a structured binding cannot be captured by default
        // before C++20.
        auto calls = [&, start = start](bool sleepy) {
            Runtime rt;
            SceneObject& owner = rt.create("owner");
            auto& target = owner.add<Recorder>();
            auto& timer = rt.create("Timer_0", &owner).add<IntervalTimer>();
            start(timer, ObjectRef(&owner));
            int frames = 0;
            while (rt.time() < 3) {
                // The cap at the end of the run lets the loop finish even when the timer is paused
                // and has nothing due.
                const float due = sleepy ? std::min(rt.nextDueIn(), 3 - rt.time()) : DT;
                // Zero means the very next frame acts, so an ordinary frame is stepped. A step of
                // zero would leave the clock standing and the loop might never end.
                rt.step(due > 0 ? due : DT);
                ++frames;
            }
            std::vector<std::pair<std::string, float>> seen;
            for (const auto& c : target.calls)
                seen.emplace_back(c.method, c.time);
            return std::pair(seen, frames);
        };
        const auto [everyFrame, frames] = calls(false);
        const auto [whenDue, fewer] = calls(true);
        EXPECT_EQ(everyFrame, whenDue) << what;
        // A run paused at once makes no calls either way; for the others, two empty lists would
        // match without proving anything.
        if (std::string_view(what) != "paused at once") {
            EXPECT_FALSE(everyFrame.empty()) << what;
        }
        // Three seconds are 96 frames, so sleeping must need fewer than 48 steps. The progress run
        // comes closest, as it acts on every frame while its interval lasts.
        EXPECT_LT(fewer, frames / 2) << what;
    }
}
