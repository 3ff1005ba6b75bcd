// A game page whose clock has run for days, as a paused window left open makes it: a fall and a row must
// take the time they take at the start.
#include "board/Block.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "display/IntervalTimer.h"
#include "runtime/Camera.h"
#include "runtime/Runtime.h"
#include "scene/BoardScene.h"
#include "scene/EffectScene.h"
#include "scene/PageScene.h"

#include "GridPicture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace glint;

namespace {

constexpr float DT = 1.0f / 60; // the window's frame, not exact in binary
constexpr int DX = GameConfig::DIMENSION_X;
constexpr int DY = GameConfig::DIMENSION_Y;

// The page with the content it needs, on a run time whose clock starts at `start` seconds.
struct LateGame {
    Runtime rt;
    MainPage* page = nullptr;

    explicit LateGame(double start) : rt(Runtime::Options{.seed = 11, .startTime = start}) {
        rt.log().setSink(nullptr);
        if (GameConfig::Block_num == 0)
            GameConfig::init();
        BoardScene::registerContent(rt);
        BoardScene::registerTemplates(rt);
        EffectScene::registerContent(rt);
        EffectScene::registerTemplates(rt);
        PageScene::registerCommon(rt);
        BoardScene::registerPage(rt);
        rt.setMainCamera(&rt.create("MainCamera").add<Camera>());
        page = rt.instantiate(*rt.templateNamed("MainPage")).get<MainPage>();
        page->initGame();
    }

    // Steps until the condition holds, at most `limit` seconds, and returns the clock then.
    double until(const std::function<bool()>& condition, double limit) {
        const double end = rt.time() + limit;
        while (!condition() && rt.time() < end)
            rt.step(DT);
        return rt.time();
    }

    Block* at(int row, int column) const {
        return publicMethods::Get2AryBlock(page->blocks, row, column, false, nullptr);
    }
};

} // namespace

TEST(LongClock, AFallAndARowTakeTheirTimeHoweverLongTheClockHasRun) {
    struct Case {
        const char* name;
        double start; // seconds
    };
    const Case cases[] = {
        {"from 0", 0},
        {"from 2^17 s, where a float's step is a frame", 131072},
        {"from 2^21 s, a quarter of a second", 2097152},
        {"from 30 days, past 2^31 ms", 30 * 86400.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LateGame g(k.start);
        MainPage& page = *g.page;

        // The first row rises 5 s into the game, at the first 0.1 s tick of the row clock that sees it due.
        const double began = g.rt.time();
        const double risen = g.until([&] { return page.noOfRowsAdded == 1; }, 10);
        EXPECT_GE(risen - began, 5.0);
        EXPECT_LE(risen - began, 5.1 + 2 * DT);
        g.until([&] { return !page.addTimer->isRunning(); }, 1);
        EXPECT_FALSE(page.addTimer->isRunning()) << "the rise ends";

        // A jewel three rows above a group falls when the group goes: sqrt(2 * 3 * 42 / 1000) s.
        page.nextTimer->ClearInterval();
        glint::test::layGrid(page, {"1..........", "...........", "...........", ".....000..."});
        g.rt.step(0);
        g.at(DY - 1, 5)->onTouchBegan();
        g.until([&] { return page.fallTimer->isRunning(); }, 1);
        ASSERT_TRUE(page.fallTimer->isRunning());
        const double fell = static_cast<double>(page.startFallTime) / 1000;
        EXPECT_NEAR(fell, g.rt.time(), 0.001) << "the page's milliseconds are the clock's";
        const double landed = g.until([&] { return !page.fallTimer->isRunning(); }, 2);
        EXPECT_GE(landed - fell, 0.5020 - 0.001);
        EXPECT_LE(landed - fell, 0.5020 + 0.04);
        const double opened = g.until([&] { return !page.isExploding; }, 1);
        EXPECT_LE(opened - landed, DT) << "control comes back once the jewel is in";
        const Block* b = g.at(DY - 1, 0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->_y, static_cast<float>(GameConfig::BHOLD_OFF_Y + 42 * (DY - 1)));
        EXPECT_TRUE(b->CanPress);
        for (int c = 1; c < DX; ++c)
            EXPECT_EQ(g.at(DY - 1, c), nullptr) << c;
    }
}
