/*
 * Builds the whole game scene, opens a game in it and checks it from the outside: assets by name,
 * the start board, draw order, the time bar, and taps with their sounds. The fixture does the
 * building and opening, so each test begins with a game just started and no step taken. From there
 * the tests read the page's blocks and objects directly, while moves go in as pointer events at
 * screen positions and take effect as the runtime is stepped.
 */
#include "scene/GameScene.h"
#include "app/GameStatics.h"
#include "board/Block.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "display/SoundManage.h"
#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/SilentAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

using namespace glint;

namespace {

// A power of two, so repeated steps add up in a float without rounding error: 64 of them make
// exactly one second.
constexpr float DT = 1.0f / 64;

struct Scene : test::FreshProcessState, ::testing::Test {
    // The fixed seed makes whatever draws on the runtime's random numbers repeat from run to run.
    Runtime rt{Runtime::Options{.seed = 21}};
    MainPage* page = nullptr;

    Scene() {
        rt.log().setSink(nullptr);
        GameScene::build(rt);
        page = GameScene::openGame(rt);
    }

    // Null for an empty cell; the tests rely on that to tell empty cells from full ones.
    Block* at(int r, int c) const { return publicMethods::Get2AryBlock(page->blocks, r, c, false, nullptr); }

    // A cell of the largest group on the board.
    std::pair<int, int> largestGroup() {
        // Stays {-1, -1} when no cell qualifies, which callers must check before using it as an
        // index. Blocks with isBouns set are passed over, and the strict comparison keeps the
        // first cell found in row order when groups are equally large.
        std::pair<int, int> best{-1, -1};
        std::size_t size = 0;
        for (int r = 0; r < GameConfig::DIMENSION_Y; ++r)
            for (int c = 0; c < GameConfig::DIMENSION_X; ++c)
                if (Block* b = at(r, c); b && !b->isBouns && page->getGroup(*b).size() > size) {
                    size = page->getGroup(*b).size();
                    best = {r, c};
                }
        return best;
    }

    void touch(const Block& b) {
        // The screen point is worked out before the press and used again for the release, so the
        // block is not read once the game has had a chance to react. Press and release each get a
        // step of their own.
        const Vec3 screen = rt.mainCamera()->worldToScreen(b.object().position());
        rt.pointerDown(screen.x, screen.y);
        rt.step(DT);
        rt.pointerUp(screen.x, screen.y);
        rt.step(DT);
    }
};

} // namespace

TEST_F(Scene, EveryPictureAndSoundTheSceneNamesExists) {
    for (std::string_view name :
         {"jewel_0",          "jewel_4",         "bomb",     "bomb_row",     "bomb_col",
          "direction_marker", "explosion_sheet", "star",     "band",         "board_frame",
          "background",       "time_bar_bg",     "time_bar", "preview_bg",   "button",
          "button_round",     "icon_pause",      "window",   "badge_record", "logo"}) {
        const Texture* t = rt.texture(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(GLINT_SOURCE_ASSETS) / t->source))
            << t->source;
    }
    std::vector<std::string_view> clips{"Tune"};
    for (const SoundManage::ClipSlot& slot : SoundManage::clipSlots())
        clips.push_back(slot.name);
    for (std::string_view name : clips) {
        const AudioClip* clip = rt.clip(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->samples.size(), 0u) << name;
    }
    // Compared by pointer: the slot must hold the very clip the runtime keeps under that name, not
    // just some clip.
    EXPECT_EQ(rt.find("SoundManage")->get<SoundManage>()->GameOverClip, rt.clip("GameOverClip"));
}

TEST_F(Scene, TheGamePageStartsAGameAtOnceInFrontOfItsFrame) {
    ASSERT_NE(page, nullptr);
    // In each column rows 0 to 6 must be empty and the rows from 7 on filled.
    for (int r = 0; r < GameConfig::DIMENSION_Y; ++r)
        for (int c = 0; c < GameConfig::DIMENSION_X; ++c)
            EXPECT_EQ(at(r, c) != nullptr, r >= 7) << r << "," << c;
    ASSERT_NE(rt.mainCamera(), nullptr);
    EXPECT_EQ(rt.mainCamera()->object().name(), "MainCamera");
    rt.step(DT);
    const auto list = rt.drawList();
    // Later entries in the draw list are drawn in front. An object that is not drawn gives -1, yet
    // only the background needs a check for that: the frame must come after it and the jewel after
    // the frame, so neither of those can be -1.
    auto indexOf = [&](const SceneObject& o) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (&list[i]->object() == &o)
                return static_cast<int>(i);
        return -1;
    };
    const int frame = indexOf(*page->KuangBG.get());
    const int jewel = indexOf(*at(12, 0)->block_img.get());
    const int background = indexOf(*rt.find("BackGround"));
    ASSERT_GE(background, 0);
    EXPECT_LT(background, frame);
    EXPECT_LT(frame, jewel);
    // The jewels' pictures stand on their cells inside the frame.
    const Vec3 corner = at(12, 0)->block_img->position();
    // A world unit is 100 pixels, and the world's origin is the middle of a 480 by 800 screen with
    // y pointing up. Pixel (30, 670) is therefore world (-2.1, -2.7).
    EXPECT_NEAR(corner.x * 100 + 240, 30, 1e-3);
    EXPECT_NEAR(400 - corner.y * 100, 670, 1e-3);
}

TEST_F(Scene, TheTimeBarFillsFromItsLeftEnd) {
    SceneObject* fill = page->timeBar->child("timeBarFill");
    ASSERT_NE(fill, nullptr);
    const auto* picture = fill->get<PictureRenderer>();
    // An object's position is the middle of its picture, so each edge lies half the scaled width
    // away. To grow from the left end the bar has to move as well as stretch.
    auto leftEdge = [&] { return fill->position().x - picture->width * fill->lossyScale().x / 2; };
    auto rightEdge = [&] { return fill->position().x + picture->width * fill->lossyScale().x / 2; };
    const float started = rt.time();
    while (rt.time() < started + 1)
        rt.step(DT);
    const float left = leftEdge();
    // Both readings fit a rate of one fifth of the width per second: 0.2 after 1 second and 0.5
    // after 2.5. A step past the mark adds only about 0.003, well within the tolerance.
    EXPECT_NEAR((rightEdge() - left) / picture->width, 0.2f, 0.03f);
    while (rt.time() < started + 2.5f)
        rt.step(DT);
    EXPECT_NEAR(leftEdge(), left, 1e-5) << "the left end stays put";
    EXPECT_NEAR((rightEdge() - left) / picture->width, 0.5f, 0.03f);
    EXPECT_NEAR(left * 100 + 240, 9, 1e-3) << "level with the left edge of the field";
}

TEST_F(Scene, TapsOnTheScreenPlayTheGameWithItsSounds) {
    // The cast is unchecked and relies on the fixture's options naming no other audio device.
    auto& audio = static_cast<SilentAudio&>(rt.audio());
    int score = 0;
    for (int i = 0; i < 4; ++i) {
        const auto [r, c] = largestGroup();
        ASSERT_GE(r, 0);
        // The size is read before the tap, because the tap changes the board. Only groups of three
        // or more are required to score and explode at once.
        const std::size_t size = page->getGroup(*at(r, c)).size();
        touch(*at(r, c));
        if (size >= 3) {
            EXPECT_GT(page->score(), score);
            EXPECT_TRUE(page->isExploding);
        }
        score = page->score();
        // Waits until the explosion is over, so that the next group is looked up on a board that
        // is no longer exploding.
        while (page->isExploding)
            rt.step(DT);
    }
    EXPECT_GT(score, 0);
    bool crushed = false;
    bool tune = false;
    for (const auto& p : audio.history()) {
        crushed |= p.clip == "CrushClip";
        tune |= p.clip == "Tune" && p.loop;
    }
    EXPECT_TRUE(crushed);
    EXPECT_TRUE(tune) << "the music starts with the game";
}
