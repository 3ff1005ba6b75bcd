/*
 * Builds the game page on fifteen screens of both platforms and checks, in world coordinates, that
 * the time bar and the preview strip lie inside the camera's view with the bar below the strip.
 * For each screen the process-wide state is reset and the platform set before the runtime and the
 * page are made, so nothing fitted to the previous screen carries over. Extent then walks the
 * object trees to find the heights their pictures cover, and these are compared with the camera's
 * edges.
 */
#include "app/GameControl.h"
#include "app/GameStatics.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "display/ScreenAdaptation.h"
#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "scene/GameScene.h"
// The game page on screens of every shape, both platforms: what the player reads the rows by stays on the
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace glint::test {
namespace {

// The lowest and highest world y that the pictures under `o` cover.
struct Extent {
    // The range starts inside out, so the first picture added sets both ends.
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    void add(const SceneObject& o) {
        if (const auto* r = o.get<PictureRenderer>(); r && o.activeInHierarchy()) {
            // The scale includes that of the parents, so half is in world units: a picture of
            // height 2 at scale 0.5 standing at y 3 covers 2.5 to 3.5.
            const float half = r->height * 0.5f * o.lossyScale().y;
            low = std::min(low, o.position().y - half);
            high = std::max(high, o.position().y + half);
        }
        // Children are visited even when the object itself has no picture, since a holder may only
        // group them.
        for (const auto& child : o.children())
            add(*child);
    }
};

// Fitting a screen changes process-wide state: each screen starts from what a fresh process has.
struct ScreenShapes : ::testing::Test {
    ScreenShapes() { test::ProcessState::reset(); }
    ~ScreenShapes() override { test::ProcessState::reset(); }
};

TEST_F(ScreenShapes, TheTimeBarAndThePreviewStripStayOnTheScreenAndApart) {
    const struct {
        int width, height, platform;
    } screens[] = {
        {480, 800, GameConfig::ANDROID},   {720, 1280, GameConfig::ANDROID},
        {1080, 2400, GameConfig::ANDROID}, {800, 1280, GameConfig::ANDROID},
        {1536, 2048, GameConfig::ANDROID}, {1000, 1000, GameConfig::ANDROID},
        {1920, 1080, GameConfig::ANDROID}, {640, 960, GameConfig::IPHONE},
        {640, 1000, GameConfig::IPHONE},   {640, 1136, GameConfig::IPHONE},
        {750, 1334, GameConfig::IPHONE},   {1125, 2436, GameConfig::IPHONE},
        {768, 1024, GameConfig::IPHONE},   {1536, 2048, GameConfig::IPHONE},
        {1024, 768, GameConfig::IPHONE},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height) +
                     (s.platform == GameConfig::IPHONE ? " iphone" : " android"));
        test::ProcessState::reset();
        GameData::setStore(nullptr);
        GameData::Init = false;
        GameData::IsDebug = false;
        GameData::Platform = s.platform;
        GameControl::GAME_STATE = 0;
        // The fixed seed gives each run the same draws.
        Runtime rt{Runtime::Options{.seed = 7, .screenWidth = s.width, .screenHeight = s.height}};
        rt.log().setSink(nullptr);
        GameScene::build(rt, GLINT_BINARY_DIR "/src/sounds");
        MainPage* page = GameScene::openGame(rt);
        ASSERT_NE(page, nullptr);
        rt.step(0.5f); // the bar has been drawn once

        const Camera* camera = rt.mainCamera();
        // The orthographic size is half the height of the view, so it is added and subtracted
        // around the camera's centre.
        const float top = camera->object().position().y + camera->orthographicSize;
        const float bottom = camera->object().position().y - camera->orthographicSize;
        Extent bar;
        bar.add(*page->TimeBg.get());
        Extent preview;
        // The waiting jewels and the strip behind them form one range, as either could reach over
        // an edge.
        for (const Ref<Block>& b : page->nextBlocks)
            preview.add(b->object());
        const SceneObject* strip = nullptr;
        for (const auto& child : page->object().children())
            if (child->name() == "NextBg")
                strip = child.get();
        ASSERT_NE(strip, nullptr);
        preview.add(*strip);

        // Fitting works in floats, so an edge that should just touch may miss by a rounding error.
        constexpr float EPS = 1e-4f;
        EXPECT_GE(bar.low, bottom - EPS) << "the time bar is on the screen";
        EXPECT_LE(bar.high, top + EPS);
        EXPECT_GE(preview.low, bottom - EPS) << "the preview strip is on the screen";
        EXPECT_LE(preview.high, top + EPS);
        EXPECT_LE(bar.high, preview.low + EPS) << "the bar stands below the preview, clear of it";
    }
}

} // namespace
} // namespace glint::test
