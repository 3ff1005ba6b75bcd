// The window's frame loop on SDL's dummy video driver (no display needed), mostly on a wall clock that the
// test moves: the loop's waits pass at once, jumping to the next thing the test has planned.
#include "runtime/sdl/WindowLoop.h"

#include "runtime/Camera.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"
#include "runtime/sdl/EventPump.h"
#include "runtime/sdl/SceneFiles.h"
#include "runtime/sdl/SdlSession.h"
#include "runtime/sdl/WindowPresenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <thread>
#include <vector>

using namespace glint;

namespace {

constexpr double FRAME = 1.0 / 60;

// What reached the scene, with the game time it reached it at.
class Watcher : public Component {
public:
    void onTouchBegan() override { began.push_back(runtime().time()); }
    void onTouchEnded() override { ended.push_back(runtime().time()); }
    void onApplicationPause(bool paused) override {
        if (paused && onPause)
            onPause();
    }
    void onApplicationQuit() override { quitAt = runtime().time(); }
    std::vector<float> began;
    std::vector<float> ended;
    float quitAt = -1;
    std::function<void()> onPause;
};

struct Loop : ::testing::Test {
    static void SetUpTestSuite() { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }
    static void TearDownTestSuite() { ::unsetenv("SDL_VIDEODRIVER"); }

    test::SceneFiles files{"loop"};
    SdlSession session;
    Runtime rt{Runtime::Options{.waitForWork = false}};
    WindowPresenter window{{.assetsDir = files.dir(), .width = 240, .height = 400}, rt.log()};
    EventPump pump{rt, window};
    SceneObject* board = nullptr;
    Watcher* seen = nullptr;

    // The wall clock, and what happens when on it.
    const double start = 1000;
    double now = start;
    std::multimap<double, std::function<void()>> plan;
    std::vector<double> waits; // every wait the loop asked for

    WindowLoop loop{rt, window, pump,
                    WindowLoop::Clock{.now = [this] { return now; },
                                      .waitFor = [this](double seconds) { return waitFor(seconds); }}};

    void SetUp() override {
        rt.setScreenSize(window.screenWidth(), window.screenHeight());
        auto& camera = rt.create("MainCamera").add<Camera>();
        camera.orthographicSize = 4;
        rt.setMainCamera(&camera);
        board = &rt.create("Board");
        board->add<TouchArea>(4.8f, 8.0f);
        seen = &board->add<Watcher>();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    bool waitFor(double seconds) {
        waits.push_back(seconds);
        const double until = now + seconds;
        if (!plan.empty() && plan.begin()->first <= until) {
            now = std::max(now, plan.begin()->first);
            const std::function<void()> happen = plan.begin()->second;
            plan.erase(plan.begin());
            happen();
        } else if (std::isfinite(until)) {
            now = until;
        } else {
            ADD_FAILURE() << "the loop waits for ever with nothing planned at " << now - start << " s";
            quit();
        }
        return pump.poll();
    }

    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void quit() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        push(e);
    }
    void windowEvent(SDL_WindowEventID id) const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window.windowId();
        e.window.event = static_cast<Uint8>(id);
        push(e);
    }
    static void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void at(double seconds, std::function<void()> happen) {
        plan.emplace(start + seconds, std::move(happen));
    }
};

TEST_F(Loop, GameTimeFollowsTheWallClockAndTheLoopSleepsUntilATimerIsDue) {
    // A still scene with a one-second repeating timer.
    std::vector<std::pair<float, double>> ticks; // game time, wall time since the start
    std::function<void()> tick = [&] {
        ticks.emplace_back(rt.time(), now - start);
        rt.wait(*board, 1, tick);
    };
    rt.wait(*board, 1, tick);
    at(10.5, quit);
    loop.run();

    ASSERT_EQ(ticks.size(), 10u);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i + 1));
        EXPECT_NEAR(ticks[i].second, static_cast<double>(i + 1), 2 * FRAME) << "on time by the wall clock";
        EXPECT_NEAR(ticks[i].first, ticks[i].second, 2 * FRAME) << "game time is wall time";
    }
    EXPECT_LE(rt.frame(), 25u) << "about one step per tick, not sixty a second";
    EXPECT_GE(*std::max_element(waits.begin(), waits.end()), 0.9) << "it slept a second at a time";
}

TEST_F(Loop, InputWakesALoopWithNothingDueAtOnce) {
    at(3.25, [] { mouse(SDL_MOUSEBUTTONDOWN, 120, 200); });
    at(3.5, [] { mouse(SDL_MOUSEBUTTONUP, 120, 200); });
    at(7, quit);
    loop.run();

    EXPECT_TRUE(std::isinf(waits.front())) << "nothing was due: it slept until something came";
    ASSERT_EQ(seen->began.size(), 1u);
    ASSERT_EQ(seen->ended.size(), 1u);
    EXPECT_NEAR(seen->began[0], 3.25, 2 * FRAME);
    EXPECT_NEAR(seen->ended[0], 3.5, 2 * FRAME);
}

TEST_F(Loop, WorkThatFinishesDuringASleepCompletesWhenItsDelayIsOver) {
    // Nothing is due while the work runs; it ends at 0.5 s, and its completion is due at 1.5 s. Nothing
    // else happens until the quit at 6 s.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    float completedAt = -1;
    double completedWall = -1;
    rt.runAsync([released] { released.wait(); },
                [&] {
                    completedAt = rt.time();
                    completedWall = now - start;
                },
                1.5f);
    at(0.25, [] {}); // the window's own events of being shown are answered by then
    at(0.5, [&] {
        release.set_value();
        while (!std::isfinite(rt.nextDueIn()))
            std::this_thread::yield();
    });
    at(6, quit);
    loop.run();

    EXPECT_NEAR(completedWall, 1.5, 2 * FRAME) << "the loop woke for it, not for the quit";
    EXPECT_NEAR(completedAt, 1.5, 2 * FRAME);
}

TEST_F(Loop, ThePauseStepRunsInAFrameOnThatFramesClock) {
    // The game goes to the background at 2 s, after a sleep with nothing due; its pause hook waits half a
    // second.
    float pausedAt = -1;
    float firedAt = -1;
    seen->onPause = [&] {
        pausedAt = rt.time();
        rt.wait(*board, 0.5f, [&] { firedAt = rt.time(); });
    };
    at(2, [this] { windowEvent(SDL_WINDOWEVENT_FOCUS_LOST); });
    at(4, quit);
    loop.run();

    EXPECT_NEAR(pausedAt, 2, 2 * FRAME) << "the hook read the clock of the moment, not of the last frame";
    EXPECT_NEAR(firedAt, 2.5, 2 * FRAME) << "so its wait lasted half a second";
}

TEST_F(Loop, TheQuitStepRunsInAFrameOnThatFramesClock) {
    at(3, quit);
    loop.run();
    EXPECT_NEAR(seen->quitAt, 3, 2 * FRAME);
}

TEST_F(Loop, AStallDoesNotFastForwardTheGame) {
    // A timer every 0.1 s, and a machine that stops for a minute before the first one.
    int ticks = 0;
    std::function<void()> tick = [&] {
        ++ticks;
        rt.wait(*board, 0.1f, tick);
    };
    rt.wait(*board, 0.1f, tick);
    at(0.05, [this] { now += 60; });
    at(61, quit);
    loop.run();

    EXPECT_LT(rt.time(), 2.0f) << "the minute counted as at most a quarter of a second";
    EXPECT_GT(ticks, 5) << "and the game went on after it";
}

TEST_F(Loop, APostFromAnotherThreadWakesASleepingLoop) {
    // The real wait in SDL's queue: without a wake-up the loop would sleep for ever.
    WindowLoop real(rt, window, pump);
    std::thread poster;
    bool ran = false;
    real.run([&] {
        if (!poster.joinable())
            poster = std::thread([&] { rt.post([&] { ran = true; }); });
        return ran;
    });
    poster.join();
    EXPECT_TRUE(ran);
}

TEST_F(Loop, AfterTheQuitStepOutstandingWorkGetsASecond) {
    // One job whose work has finished and whose completion is due 0.5 s after it started; one whose work
    // outlasts the second.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    float completedAt = -1;
    bool secondCompleted = false;
    rt.runAsync([] {}, [&] { completedAt = rt.time(); }, 0.5f);
    rt.runAsync([released] { released.wait(); }, [&] { secondCompleted = true; });
    at(0.1, [&] {
        // Until the run time has seen the first work finish, its completion is not due.
        while (!std::isfinite(rt.nextDueIn()))
            std::this_thread::yield();
        quit();
    });
    loop.run();
    const double ended = now - start;
    release.set_value();

    EXPECT_GE(seen->quitAt, 0) << "the quit step reached the scene";
    EXPECT_NEAR(completedAt, 0.5, 2 * FRAME) << "the finished job completed after the quit step";
    EXPECT_FALSE(secondCompleted);
    EXPECT_NEAR(ended, 1.1, 2 * FRAME) << "the loop gave up on the other a second after the quit step";
    EXPECT_TRUE(SDL_GetWindowFlags(window.window()) & SDL_WINDOW_HIDDEN) << "the window went at once";
}

TEST_F(Loop, WithNothingOutstandingTheQuitStepEndsTheLoopAtOnce) {
    at(2, quit);
    loop.run();
    EXPECT_DOUBLE_EQ(now - start, 2);
    EXPECT_FALSE(SDL_GetWindowFlags(window.window()) & SDL_WINDOW_HIDDEN);
}

} // namespace
