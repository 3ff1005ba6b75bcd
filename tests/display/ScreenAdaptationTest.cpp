/*
 * Fits a camera to various screens and checks both the camera and the process-wide offsets the
 * rest of the display reads. The design frame is 480 x 800 with 100 pixels to a world unit; a
 * screen wider than the frame loses a strip at the bottom, up to a limit set by the platform. Each
 * fit builds a new Runtime, camera and ScreenAdaptation, then calls init. Since the results are
 * static, the last test repeats fits without resetting them.
 */
#include "display/ScreenAdaptation.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "display/DisplayStatics.h"
#include "runtime/Camera.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

using namespace glint;

namespace {

struct Screen {
    int width, height, platform;
};

// clipHeight is not a height on screen but half of the strip cut off, in world units: 750 visible
// pixels give (800 - 750) / 2 / 100 = 0.25.
struct Expected {
    float maxRatio;
    float clipH; // visible design height; 800 when the whole frame shows
    float aspect;
    float clipHeight;
    float mainOffY;
    int boardRise;
};

// The fitting writes process-wide state; each fit is a new scene's, in a process that has fitted none
// unless asked to keep what an earlier fit left.
struct FitFixture : test::FreshProcessState, ::testing::Test {
    std::unique_ptr<Runtime> rt;
    Camera* camera = nullptr;
    ScreenAdaptation* fit = nullptr;

    // Pass false to keep what the previous fit wrote. Pointers to an earlier camera or fit are
    // dead after this call.
    void fitTo(const Screen& s, bool freshProcess = true) {
        if (freshProcess)
            test::ProcessState::reset();
        // Set after the reset, which could otherwise undo it, and before init, whose ratio limit
        // depends on it.
        GameData::Platform = s.platform;
        Runtime::Options options;
        options.screenWidth = s.width;
        options.screenHeight = s.height;
        // Drops the old runtime first; assigning alone would build the new one while the old is
        // still alive.
        rt.reset();
        rt = std::make_unique<Runtime>(options);
        SceneObject& cameraObject = rt->create("MainCamera");
        camera = &cameraObject.add<Camera>();
        // Half the height of the whole frame in world units, 800 / 200. It must be set before
        // init.
        camera->orthographicSize = 4;
        rt->setMainCamera(camera);
        fit = &cameraObject.add<ScreenAdaptation>();
        fit->init();
    }
};

} // namespace

TEST_F(FitFixture, CameraFrameAndBoardOffsetsFollowTheScreen) {
    const float androidClip = 480 / 0.605f;
    const float androidCut = (800 - androidClip) * 0.5f / 100;
    const float otherCut = (800 - 480 / 0.69f) * 0.5f / 100;
    const float iphoneClip = 480 / 0.641f;
    const float iphoneCut = (800 - iphoneClip) * 0.5f / 100;
    struct Case {
        const char* what;
        Screen screen;
        Expected expected;
    };
    // The aspect is held between 0.6, the frame's own, and the platform's limit. 0.5625 is raised
    // to 0.6, 0.64 on iPhone is kept, and 0.75 is lowered to 0.641. The visible height is 480
    // divided by the result. In these rows the board's rise equals main_off_y times 50, rounded
    // down: 0.3337 gives 16.
    const Case cases[] = {
        {"480 x 800 shows the whole frame", {480, 800, GameConfig::ANDROID}, {0.605f, 800, 0.6f, 0, 0, 0}},
        {"1080 x 1920 is narrower: the whole frame, stretched upright",
         {1080, 1920, GameConfig::ANDROID},
         {0.605f, 800, 0.6f, 0, 0, 0}},
        {"768 x 1024 is wider than Android's widest: stretched sideways",
         {768, 1024, GameConfig::ANDROID},
         {0.605f, androidClip, 0.605f, androidCut, androidCut * 3 / 2.3f, 2}},
        {"640 x 1000 on iPhone keeps its own shape",
         {640, 1000, GameConfig::IPHONE},
         {0.641f, 750, 0.64f, 0.25f, 0.25f * 3 / 2.3f, 16}},
        {"768 x 1024 on iPhone: the rise is floored from 16.7",
         {768, 1024, GameConfig::IPHONE},
         {0.641f, iphoneClip, 0.641f, iphoneCut, iphoneCut * 3 / 2.3f, 16}},
        {"640 x 1000 on Android is past its widest",
         {640, 1000, GameConfig::ANDROID},
         {0.605f, androidClip, 0.605f, androidCut, androidCut * 3 / 2.3f, 2}},
        {"an unknown platform keeps 0.69",
         {768, 1024, 0},
         {0.69f, 480 / 0.69f, 0.69f, otherCut, otherCut * 3 / 2.3f, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fitTo(c.screen);
        const Expected& e = c.expected;
        EXPECT_FLOAT_EQ(ScreenAdaptation::maxRatio, e.maxRatio);
        EXPECT_NEAR(camera->aspect(), e.aspect, 1e-5);
        // Half the visible height in world units, so 750 pixels give 3.75. With the camera raised
        // by 0.25, the top of the view is at 4 again.
        EXPECT_NEAR(camera->orthographicSize, e.clipH == 800 ? 4 : e.clipH / 200, 1e-5);
        EXPECT_NEAR(ScreenAdaptation::clip_height, e.clipHeight, 1e-6);
        EXPECT_NEAR(ScreenAdaptation::main_off_y, e.mainOffY, 1e-6);
        EXPECT_NEAR(CoordinateSystem::Clip_height, e.clipH, 1e-3);
        EXPECT_NEAR(CoordinateSystem::YRatio, 800 / e.clipH, 1e-5);
        EXPECT_EQ(CoordinateSystem::Clip_width, 480);
        EXPECT_EQ(GameConfig::BHOLD_OFF_Y, 166 - e.boardRise);
        EXPECT_EQ(GameConfig::NBHOLD_OFF_Y, 726 - e.boardRise);
        // The top of the view stays on the top edge of the frame; the cut falls at the bottom.
        EXPECT_NEAR(camera->object().position().y + camera->orthographicSize, 4, 1e-5);
    }
}

TEST_F(FitFixture, TheWorkedFiguresHold) {
    fitTo({768, 1024, GameConfig::ANDROID});
    // Written out as plain numbers, so a mistake shared by the table's formulas and the code would
    // still show.
    EXPECT_NEAR(CoordinateSystem::Clip_height, 793.39f, 0.01f);
    EXPECT_NEAR(camera->orthographicSize, 3.9669f, 1e-4);
    EXPECT_NEAR(ScreenAdaptation::clip_height, 0.0331f, 1e-4);
    EXPECT_NEAR(ScreenAdaptation::main_off_y, 0.0431f, 1e-4);

    fitTo({640, 1000, GameConfig::IPHONE});
    EXPECT_EQ(CoordinateSystem::Clip_height, 750);
    EXPECT_EQ(ScreenAdaptation::clip_height, 0.25f);
    EXPECT_NEAR(ScreenAdaptation::main_off_y, 0.3261f, 1e-4);
}

TEST_F(FitFixture, AFittedScreenMapsTheDesignTopAndTheCutToTheScreenEdges) {
    fitTo({640, 1000, GameConfig::IPHONE});
    // Design y 0 is the top row of pixels, design y 750 the bottom one; below that is cut off.
    const Vec3 top = camera->worldToScreen({0, CoordinateSystem::FlashYToSceneY(0) / 100, 0});
    const Vec3 cut = camera->worldToScreen({0, CoordinateSystem::FlashYToSceneY(750) / 100, 0});
    EXPECT_NEAR(top.y, 0, 1e-3);
    EXPECT_NEAR(cut.y, 1000, 1e-3);
    // Half the design width, 2.4 units, must reach the right edge: the full 480 stays visible and
    // only height is cut.
    EXPECT_NEAR(camera->worldToScreen({2.4f, 0, 0}).x, 640, 1e-3);
}

// Tests, and the program's scenes one after another, fit a new camera in a process that fitted one
// before: every process-wide result is the one a first fit of that screen gives.
TEST_F(FitFixture, AFitInAProcessThatFittedBeforeGivesWhatAFirstFitGives) {
    const Screen wide{640, 1000, GameConfig::IPHONE};
    const Screen narrow{480, 800, GameConfig::IPHONE};
    // The pairs cover the same screen twice, a cut screen followed by an uncut one, and the
    // reverse. The middle one shows whether old offsets are taken back to nothing.
    for (const auto& [before, screen] :
         {std::pair{wide, wide}, std::pair{wide, narrow}, std::pair{narrow, wide}}) {
        SCOPED_TRACE(std::to_string(before.width) + " then " + std::to_string(screen.width));
        fitTo(screen);
        // Copies, because the next fits overwrite the static values.
        const float clip = ScreenAdaptation::clip_height, offY = ScreenAdaptation::main_off_y;
        const float clipH = CoordinateSystem::Clip_height, yRatio = CoordinateSystem::YRatio;
        const int board = GameConfig::BHOLD_OFF_Y, preview = GameConfig::NBHOLD_OFF_Y;
        const float cameraY = camera->object().position().y;

        fitTo(before);
        fitTo(screen, false);
        EXPECT_EQ(ScreenAdaptation::clip_height, clip);
        EXPECT_EQ(ScreenAdaptation::main_off_y, offY);
        EXPECT_EQ(CoordinateSystem::Clip_height, clipH);
        EXPECT_EQ(CoordinateSystem::YRatio, yRatio);
        // A rise of 16 puts the board at 150. Subtracting from the value left by an earlier fit
        // instead of from 166 would give 134.
        EXPECT_EQ(GameConfig::BHOLD_OFF_Y, board);
        EXPECT_EQ(GameConfig::NBHOLD_OFF_Y, preview);
        EXPECT_EQ(camera->object().position().y, cameraY);
    }
}
