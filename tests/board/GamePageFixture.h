#pragma once

#include "app/GameControl.h"
#include "app/GameStatics.h"
#include "board/Block.h"
#include "board/BoardText.h"
#include "board/GridPicture.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "display/IntervalTimer.h"
#include "runtime/Camera.h"
#include "runtime/Runtime.h"
#include "runtime/SilentAudio.h"
#include "runtime/TouchArea.h"
#include "scene/GameScene.h"
#include "windows/OverWins.h"
#include "windows/Pausewins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace glint::test {

// The whole game as the program builds it (controller, pages, windows), on a stepped clock and an
// in-memory store, opened on the game page. The grid can be laid out from a picture as in BoardFixture:
// '.' empty, '0'-'4' a jewel, 'B', 'R', 'C' a plain, row or column bomb. The process-wide state starts as a
// fresh test program has it, on the platform asked for.
class GamePageFixture : public ::testing::Test {
protected:
    static constexpr float DT = 1.0f / 64; // exact in binary, so clock readings are exact
    static constexpr int DX = GameConfig::DIMENSION_X;
    static constexpr int DY = GameConfig::DIMENSION_Y;

    explicit GamePageFixture(int storedBest = 0, int platform = GameConfig::ANDROID) {
        rt.log().setSink(nullptr);
        ProcessState::reset();
        GameData::Platform = platform;
        if (storedBest > 0)
            GameData::SaveIntPrefs("HIGHSCORES_0", storedBest);
        GameScene::build(rt, GLINT_BINARY_DIR "/src/sounds");
    }

    void open() {
        page = GameScene::openGame(rt);
        ASSERT_NE(page, nullptr);
        run(1); // the best's count at the start is over
        audio().clearHistory();
    }

    // Lays the picture's rows on the bottom of the field and stops the row clock unless asked not to.
    void setGrid(const std::vector<std::string>& picture, bool rowClock = false) {
        if (!rowClock)
            page->nextTimer->ClearInterval();
        layGrid(*page, picture);
        rt.step(0);
        audio().clearHistory();
    }

    // Lets the next row end the game (column 0 full to the top, in colours that make no group) and steps
    // until the game-over window has opened.
    void endGame() {
        std::vector<std::string> rows;
        for (int r = 0; r < DY; ++r)
            rows.push_back(std::string(1, r % 2 ? '1' : '0') + std::string(DX - 1, '.'));
        setGrid(rows, true);
        const float end = rt.time() + 15;
        while (!page->OverWins_Obj && rt.time() < end)
            rt.step(DT);
        ASSERT_TRUE(page->OverWins_Obj);
    }

    Block* at(int row, int column) const {
        return publicMethods::Get2AryBlock(page->blocks, row, column, false, nullptr);
    }

    // A touch on the centre of a live object, a press and a release a frame apart.
    void touch(const SceneObject& o) {
        const Vec3 p = rt.mainCamera()->worldToScreen(o.position());
        rt.pointerDown(p.x, p.y);
        rt.step(DT);
        rt.pointerUp(p.x, p.y);
        rt.step(DT);
    }
    void touchCell(int row, int column) {
        Block* b = at(row, column);
        ASSERT_NE(b, nullptr) << row << "," << column;
        touch(b->object());
    }
    void key(const std::string& name) {
        rt.keyDown(name);
        rt.step(DT);
    }

    void run(float seconds) {
        const float end = rt.time() + seconds;
        while (rt.time() < end)
            rt.step(DT);
    }
    // Steps until the board is open again.
    void settle() {
        const float end = rt.time() + 5;
        while (page->isExploding && rt.time() < end)
            rt.step(DT);
        ASSERT_FALSE(page->isExploding);
    }

    SilentAudio& audio() { return static_cast<SilentAudio&>(rt.audio()); }
    int played(const std::string& clip) { return timesPlayed(audio(), clip); }
    int children(const std::string& name) const {
        int n = 0;
        for (const auto& child : page->object().children())
            n += child->name() == name && !child->destroyed();
        return n;
    }
    SceneObject* child(const std::string& name) const {
        for (const auto& c : page->object().children())
            if (c->name() == name && !c->destroyed())
                return c.get();
        return nullptr;
    }
    static int stored() { return GameData::ReadIntPrefs("HIGHSCORES_0", 0); }

    Runtime rt{Runtime::Options{.seed = 7}};
    MainPage* page = nullptr;
};

} // namespace glint::test
