#pragma once

#include "app/GameControl.h"
#include "app/GameStatics.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "data/MemoryPrefStore.h"
#include "display/ScreenAdaptation.h"
#include "runtime/Camera.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"
#include "scene/GameScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glint {

// The whole scene, as the game builds it, on a stepped clock and an in-memory store, with the local date
// fixed (and changeable through `date`). The process-wide state starts as a fresh test program has it.
struct PageFixture : ::testing::Test {
    static constexpr float DT = 1.0f / 60;

    DateTime date{.year = 2026, .month = 6, .day = 10, .hour = 12};
    Runtime rt{Runtime::Options{.seed = 5, .clock = [this] { return date; }}};
    std::vector<std::string> logLines;

    PageFixture() {
        rt.log().setSink([this](Log::Level, std::string_view line) { logLines.emplace_back(line); });
        test::ProcessState::reset();
    }

    // The controller starts on the first frame, the menu it opens on the second. The sounds are silent
    // unless their folder is given.
    void build(const std::string& soundsDir = {}) {
        GameScene::build(rt, soundsDir);
        rt.step(DT);
        rt.step(DT);
    }

    void run(float seconds) {
        for (float t = 0; t < seconds; t += DT)
            rt.step(DT);
    }

    GameControl& control() { return *rt.find("GameControl")->get<GameControl>(); }

    template <class Page> Page* page() {
        SceneObject* view = control().CurGameView.get();
        return view ? view->get<Page>() : nullptr;
    }

    // A tap on the centre of the first active touch area on an object called `name`.
    void click(const std::string& name) {
        SceneObject* o = rt.find(name, true);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_NE(o->get<TouchArea>(), nullptr) << name;
        const Vec3 p = rt.mainCamera()->worldToScreen(o->position());
        rt.pointerDown(p.x, p.y);
        rt.step(DT);
        rt.pointerUp(p.x, p.y);
        rt.step(DT);
    }

    bool logged(std::string_view text) const {
        for (const std::string& line : logLines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace glint
