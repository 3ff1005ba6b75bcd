/*
 * Drives the entrance, exit and disposal of a window base class through a real run time stepped by
 * hand, with no drawing or waiting. A recording subclass supplies the two methods the base calls
 * by name and notes each call with its time. Tests start a tween with init or Hide, step past part
 * or all of it, then compare the notes and the object's scale or position.
 */
#include "windows/WindowsBase.h"
#include "app/GameStatics.h"
#include "app/PageInterface.h"
#include "display/ScreenAdaptation.h"
#include "runtime/Runtime.h"
#include "runtime/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glint {
namespace {

// A window that records what the base tells it by name.
class RecordingWindow : public WindowsBase {
public:
    // Chains to the base's table, so names not bound here can still be found there; the two bound
    // names must match the strings the base calls.
    static const MethodTable& methods() {
        static const MethodTable table(&WindowsBase::methods(),
                                       {
                                           MethodTable::bind<&RecordingWindow::WindowsIn>("WindowsIn"),
                                           MethodTable::bind<&RecordingWindow::WindowsOut>("WindowsOut"),
                                       });
        return table;
    }

    // Kept outside the window, so they can be read after it has gone.
    std::vector<std::string>* calls = nullptr;
    std::vector<float>* times = nullptr;

protected:
    void WindowsIn() { record("in"); }
    void WindowsOut(const Value& Type) { record("out:" + Type.asString()); }

private:
    // Both pointers must be set before a tween can end. The lists grow together, so times[i]
    // belongs to calls[i].
    void record(const std::string& what) {
        calls->push_back(what);
        times->push_back(runtime().time());
    }
};

struct WindowsBaseTest : test::FreshProcessState, ::testing::Test {
    static constexpr float DT = 1.0f / 64;
    // Declared before the references below, which are initialised from it in member order.
    Runtime rt;
    SceneObject& o = rt.create("Window");
    RecordingWindow& window = o.add<RecordingWindow>();
    std::vector<std::string> calls;
    std::vector<float> times;

    WindowsBaseTest() {
        rt.log().setSink(nullptr);
        window.calls = &calls;
        window.times = &times;
    }
    // The height is static and outlives the fixture, so a raised value must not reach a later
    // test.
    ~WindowsBaseTest() override { ScreenAdaptation::clip_height = 0; }

    void run(float seconds) {
        // Rounds up to whole frames: 0.2 s is 12.8 frames, so 13 steps are taken.
        for (float t = 0; t < seconds; t += DT)
            rt.step(DT);
    }
};

TEST_F(WindowsBaseTest, EntranceGrowsFromNothingToItsScaleThenCallsWindowsIn) {
    o.setLocalScale({1.5f, 1.5f, 1});
    rt.step(DT);
    window.init();
    EXPECT_EQ(o.localScale().x, 0);
    run(0.2f);
    EXPECT_TRUE(calls.empty());
    run(0.25f);
    ASSERT_EQ(calls, std::vector<std::string>{"in"});
    // One frame ran before init, so DT is taken off to get the time since the entrance began.
    EXPECT_NEAR(times[0] - DT, WindowsBase::TWEEN_TIME, 2 * DT);
    EXPECT_FLOAT_EQ(o.localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(o.localScale().y, 1.5f);
}

TEST_F(WindowsBaseTest, EntranceRaisesTheWindowByTheCutOffHeight) {
    ScreenAdaptation::clip_height = 0.25f;
    o.setPosition({0.5f, 1, 0});
    window.init();
    EXPECT_FLOAT_EQ(o.position().x, 0.5f);
    EXPECT_FLOAT_EQ(o.position().y, 1.25f);
}

TEST_F(WindowsBaseTest, ExitShrinksToNothingAndHandsTheTypeToWindowsOut) {
    struct Case {
        const char* type;
        const char* expected;
    };
    for (const Case& c : {Case{"play", "out:play"}, Case{"menu", "out:menu"}}) {
        calls.clear();
        // The same window serves both cases, and the exit before left its scale at zero.
        o.setLocalScale({1, 1, 1});
        window.Hide(c.type);
        run(0.3f);
        EXPECT_TRUE(calls.empty()) << c.type;
        run(0.15f);
        EXPECT_EQ(calls, std::vector<std::string>{c.expected});
        EXPECT_EQ(o.localScale().x, 0) << c.type;
        EXPECT_FALSE(o.destroyed()) << "the opener disposes of the window";
    }
}

TEST_F(WindowsBaseTest, HideWithNoTypeHandsAnEmptyString) {
    window.Hide();
    run(0.5f);
    EXPECT_EQ(calls, std::vector<std::string>{"out:"});
}

TEST_F(WindowsBaseTest, AnExitDuringTheEntranceIsTheOnlyOneToComplete) {
    window.init();
    run(0.1f);
    window.Hide("menu");
    // Long enough for both tweens, so an entrance still running would have added "in".
    run(1);
    EXPECT_EQ(calls, std::vector<std::string>{"out:menu"});
}

TEST_F(WindowsBaseTest, DisposeForgetsThePageAndEndsTheTweensWithoutTheirCalls) {
    window.Game = &rt.create("Page").add<PageInterface>();
    window.init();
    run(0.1f);
    window.Dispose();
    EXPECT_FALSE(window.Game);
    run(1);
    EXPECT_TRUE(calls.empty());
}

} // namespace
} // namespace glint
