#pragma once

#include "board/Block.h"
#include "board/BoardText.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "display/IntervalTimer.h"
#include "display/MusicManage.h"
#include "display/SoundManage.h"
#include "display/Sprite.h"
#include "effects/Effect_RowBomb.h"
#include "effects/Explosion.h"
#include "effects/PopScore_style.h"
#include "runtime/AudioOutput.h"
#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/SilentAudio.h"
#include "runtime/TouchArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace glint::test {

// A game page on a headless run time with the scene content the board needs (pictures without
// textures), sound players that record what they play, and helpers that lay out the grid from a picture
// such as {"..012", ...}: '.' empty, '0'-'4' a jewel, 'B', 'R', 'C' a plain, row or column bomb.
class BoardFixture : public ::testing::Test {
protected:
    static constexpr float DT = 1.0f / 64; // exact in binary, so clock readings are exact
    static constexpr int DX = GameConfig::DIMENSION_X;
    static constexpr int DY = GameConfig::DIMENSION_Y;

    explicit BoardFixture(std::uint64_t seed = 11) : rt(Runtime::Options{.seed = seed}) {
        rt.log().setSink(nullptr);
        rt.log().startCapture();
        if (GameConfig::Block_num == 0)
            GameConfig::init();
        addTemplates();
        addSound();
        SceneObject& cameraObject = rt.create("MainCamera");
        rt.setMainCamera(&cameraObject.add<Camera>());

        SceneObject& pageObject = rt.create("MainPage");
        page = &pageObject.add<MainPage>();
        page->Empty_link = rt.templateNamed("Empty_link");
        page->Block_link = rt.templateNamed("Block");
        page->Timer_link = rt.templateNamed("Timer_link");
        for (int i = 0; i < 5; ++i)
            page->Exp_link[static_cast<std::size_t>(i)] = rt.templateNamed("Exp_" + std::to_string(i));
        page->BombExplosion = rt.templateNamed("BombExplosion");
        page->RowBomb_link = rt.templateNamed("RowBomb_link");
        page->PopScore_link = rt.templateNamed("PopScore_link");
        page->timeBar = &rt.create("timeBar", &pageObject);
        page->Sound = sound;
        page->initGame();
    }

    // Lays the picture's rows on the bottom of the field (14 rows: the whole grid, staging row included)
    // and stops the row clock unless asked not to. Any tap under way is forgotten.
    void setGrid(const std::vector<std::string>& picture, bool rowClock = false) {
        for (auto& row : page->blocks)
            for (auto& cell : row) {
                if (Block* b = cell.get())
                    b->object().destroy();
                cell.reset();
            }
        for (IntervalTimer* t : {page->explodeTimer.get(), page->fallTimer.get(), page->mergeTimer.get()})
            t->ClearInterval();
        if (!rowClock)
            page->nextTimer->ClearInterval();
        page->fallingBlocks.clear();
        page->mergingBlocks.clear();
        page->isExploding = false;
        const int first =
            picture.size() > static_cast<std::size_t>(DY) ? 0 : DY - static_cast<int>(picture.size());
        for (std::size_t i = 0; i < picture.size(); ++i) {
            const int row = first + static_cast<int>(i);
            ASSERT_EQ(picture[i].size(), static_cast<std::size_t>(DX)) << "row " << i;
            for (int c = 0; c < DX; ++c) {
                const char ch = picture[i][static_cast<std::size_t>(c)];
                if (ch == '.')
                    continue;
                const int bomb = ch == 'B'   ? GameConfig::Bomb_Color
                                 : ch == 'R' ? GameConfig::RowBomb_Color
                                 : ch == 'C' ? GameConfig::ColBomb_Color
                                             : -1;
                Block* b = page->newBlock(c, row, bomb < 0 ? ch - '0' : 0, false);
                if (bomb >= 0)
                    b->setBomb(bomb);
                publicMethods::Set2AryBlock(page->blocks, row, c, b, false);
            }
        }
        rt.step(0); // the old jewels go
        audio().clearHistory();
    }

    // The bottom `rows` rows of the field (all 14 grid rows for 14), as a picture.
    std::vector<std::string> grid(int rows = DY) const {
        std::vector<std::string> out;
        const int first = rows > DY ? 0 : DY - rows;
        const int last = rows > DY ? DY : DY - 1;
        for (int r = first; r <= last; ++r) {
            std::string line;
            for (int c = 0; c < DX; ++c)
                line += code(at(r, c));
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
    int played(const std::string& clip) {
        return static_cast<int>(std::count_if(audio().history().begin(), audio().history().end(),
                                              [&](const SilentAudio::Played& p) { return p.clip == clip; }));
    }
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
    void addTemplates() {
        std::array<const Template*, 5> pictures{};
        for (int i = 0; i < 5; ++i)
            pictures[static_cast<std::size_t>(i)] = &rt.addTemplate(
                {"Jewel_" + std::to_string(i), [](SceneObject& o) { o.add<PictureRenderer>(); }});
        std::array<const Template*, 3> bombs{};
        const char* bombNames[] = {"Bomb_Plain", "Bomb_Row", "Bomb_Col"};
        for (int i = 0; i < 3; ++i)
            bombs[static_cast<std::size_t>(i)] =
                &rt.addTemplate({bombNames[i], [](SceneObject& o) { o.add<PictureRenderer>(); }});
        const Template* marker =
            &rt.addTemplate({"Direct_link", [](SceneObject& o) { o.add<PictureRenderer>(); }});
        rt.addTemplate({"Block", [=](SceneObject& o) {
                            auto& b = o.add<Block>();
                            b.blocks = pictures;
                            b.BounsImgs = bombs;
                            b.Direct_link = marker;
                            o.add<TouchArea>(0.42f, 0.42f);
                        }});
        const Template* timer =
            &rt.addTemplate({"Timer_link", [](SceneObject& o) { o.add<IntervalTimer>(); }});
        rt.addTemplate({"Empty_link", [](SceneObject& o) { o.add<Sprite>(); }});
        for (int i = 0; i < 5; ++i)
            rt.addTemplate({"Exp_" + std::to_string(i), [](SceneObject& o) {
                                o.add<PictureRenderer>();
                                o.add<Explosion>();
                            }});
        rt.addTemplate({"BombExplosion", [](SceneObject& o) {
                            o.add<PictureRenderer>();
                            o.add<Explosion>();
                        }});
        const Template* band = &rt.addTemplate({"RowBomb_BG_link", [](SceneObject& o) {
                                                    o.add<PictureRenderer>();
                                                    o.add<Sprite>();
                                                }});
        rt.addTemplate({"RowBomb_link", [=](SceneObject& o) {
                            auto& sweep = o.add<Effect_RowBomb>();
                            sweep.TimerLink = timer;
                            sweep.RowBomb_BG_link = band;
                        }});
        rt.addTemplate({"PopScore_link", [](SceneObject& o) { o.add<PopScore_style>(); }});
    }

    void addSound() {
        SceneObject& o = rt.create("SoundManage");
        o.add<AudioOutput>();
        sound = &o.add<SoundManage>();
        const AudioClip* clips[10];
        const char* names[] = {"HighScoreClip", "BubbleClip", "AddScoreClip", "CrushClip", "BombClip",
                               "rowBombClip",   "BounsClip",  "AddRowClip",   "ErrorClip", "GameOverClip"};
        for (int i = 0; i < 10; ++i)
            clips[i] = &rt.addClip({names[i], 1000, std::vector<std::int16_t>(10)});
        sound->HighScoreClip = clips[0];
        sound->BubbleClip = clips[1];
        sound->AddScoreClip = clips[2];
        sound->CrushClip = clips[3];
        sound->BombClip = clips[4];
        sound->rowBombClip = clips[5];
        sound->BounsClip = clips[6];
        sound->AddRowClip = clips[7];
        sound->ErrorClip = clips[8];
        sound->GameOverClip = clips[9];
    }
};

} // namespace glint::test
