#pragma once

#include "app/GameStatics.h"
#include "board/Block.h"
#include "board/BoardText.h"
#include "board/GridPicture.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "display/IntervalTimer.h"
#include "display/SoundManage.h"
#include "runtime/AudioOutput.h"
#include "runtime/Camera.h"
#include "runtime/Runtime.h"
#include "runtime/SilentAudio.h"
#include "scene/BoardScene.h"
#include "scene/EffectScene.h"
#include "scene/PageScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace glint::test {

// A game page made from the scene's own templates on a headless run time, with the content it needs (the
// board's, the effects', the font and the counters), a sound player whose plays the silent audio records,
// and helpers that lay out the grid from a picture such as {"..012", ...}: '.' empty, '0'-'4' a jewel, 'B',
// 'R', 'C' a plain, row or column bomb. The process-wide state starts as a fresh test program has it.
class BoardFixture : public ::testing::Test {
protected:
    static constexpr float DT = 1.0f / 64; // exact in binary, so clock readings are exact
    static constexpr int DX = GameConfig::DIMENSION_X;
    static constexpr int DY = GameConfig::DIMENSION_Y;

    explicit BoardFixture(std::uint64_t seed = 11) : rt(Runtime::Options{.seed = seed}) {
        rt.log().setSink(nullptr);
        rt.log().startCapture();
        ProcessState::reset();
        GameConfig::init();
        BoardScene::registerContent(rt);
        BoardScene::registerTemplates(rt);
        EffectScene::registerContent(rt);
        EffectScene::registerTemplates(rt);
        PageScene::registerCommon(rt); // the page's counters
        BoardScene::registerPage(rt);
        addSound();
        SceneObject& cameraObject = rt.create("MainCamera");
        rt.setMainCamera(&cameraObject.add<Camera>());
        page = rt.instantiate(*rt.templateNamed("MainPage")).get<MainPage>();
        page->Sound = sound;
        page->initGame();
    }

    // Another game on a page of its own, as a new visit to the game page starts one.
    MainPage& newGame() {
        MainPage* other = rt.instantiate(*rt.templateNamed("MainPage")).get<MainPage>();
        other->Sound = sound;
        other->initGame();
        return *other;
    }

    // Lays the picture's rows on the bottom of the field (14 rows: the whole grid, staging row included)
    // and stops the row clock unless asked not to. Any tap under way is forgotten.
    void setGrid(const std::vector<std::string>& picture, bool rowClock = false) {
        for (IntervalTimer* t : {page->explodeTimer.get(), page->fallTimer.get(), page->mergeTimer.get()})
            t->ClearInterval();
        if (!rowClock)
            page->nextTimer->ClearInterval();
        page->fallingBlocks.clear();
        page->mergingBlocks.clear();
        page->isExploding = false;
        layGrid(*page, picture);
        rt.step(0); // the old jewels go
        audio().clearHistory();
    }

    // The bottom `rows` rows of the field (all 14 grid rows for 14), as a picture.
    std::vector<std::string> grid(int rows = DY) const {
        return picture(rows, [this](int r, int c) { return code(at(r, c)); });
    }

    // The same rows as the board's rules hold them; they agree with the jewels in the grid at every step.
    std::vector<std::string> rules(int rows = DY) const {
        return picture(rows, [this](int r, int c) { return BoardText::code(page->board()->at(r, c)); });
    }

    // The bottom `rows` rows (all 14 for 14), a letter a cell as `letter(row, column)` gives it.
    template <class Letter> static std::vector<std::string> picture(int rows, Letter letter) {
        std::vector<std::string> out;
        const int first = rows > DY ? 0 : DY - rows;
        const int last = rows > DY ? DY : DY - 1;
        for (int r = first; r <= last; ++r) {
            std::string line;
            for (int c = 0; c < DX; ++c)
                line += letter(r, c);
            out.push_back(line);
        }
        return out;
    }

    static char code(const Block* b) { return BoardText::code(b); }

    Block* at(int row, int column) const {
        return publicMethods::Get2AryBlock(page->blocks, row, column, false, nullptr);
    }

    int jewels() const {
        int n = 0;
        for (int r = 0; r <= DY; ++r)
            for (int c = 0; c < DX; ++c)
                n += at(r, c) != nullptr;
        return n;
    }

    // The press handler of the jewel in that cell, as a touch would run it.
    void tap(int row, int column) {
        Block* b = at(row, column);
        ASSERT_NE(b, nullptr) << "no jewel at " << row << "," << column;
        b->onTouchBegan();
    }

    void frame(float dt = DT) { rt.step(dt); }
    void runFor(float seconds, float dt = DT) {
        const float end = rt.time() + seconds;
        while (rt.time() < end)
            rt.step(dt);
    }
    // Steps until the board is open again; false when it does not open within `limit` seconds.
    bool settle(float limit = 5) {
        const float end = rt.time() + limit;
        while (page->isExploding && rt.time() < end)
            rt.step(DT);
        return !page->isExploding;
    }

    SilentAudio& audio() { return static_cast<SilentAudio&>(rt.audio()); }
    int played(const std::string& clip) { return timesPlayed(audio(), clip); }
    // What has been played since the grid was laid, in order, with the volumes.
    std::vector<std::pair<std::string, float>> sounds() {
        std::vector<std::pair<std::string, float>> out;
        for (const SilentAudio::Played& p : audio().history())
            out.emplace_back(p.clip, p.volume);
        return out;
    }
    int objectsNamed(const std::string& name) {
        int n = 0;
        for (const auto& child : page->object().children())
            n += child->name() == name && !child->destroyed();
        return n;
    }
    float designY(const Block& b) const { return 400 - b.object().position().y * 100; }
    float designX(const Block& b) const { return b.object().position().x * 100 + 240; }

    Runtime rt;
    MainPage* page = nullptr;
    SoundManage* sound = nullptr;

private:
    void addSound() {
        SceneObject& o = rt.create("SoundManage");
        o.add<AudioOutput>();
        sound = &o.add<SoundManage>();
        for (const SoundManage::ClipSlot& slot : SoundManage::clipSlots())
            rt.addClip({slot.name, 1000, std::vector<std::int16_t>(10)});
        sound->takeClips(rt);
    }
};

} // namespace glint::test
