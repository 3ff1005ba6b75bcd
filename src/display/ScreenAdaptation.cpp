#include "display/ScreenAdaptation.h"

#include "data/GameConfig.h"
#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "runtime/Camera.h"
#include "runtime/DesignFrame.h"
#include "runtime/Runtime.h"

#include <cmath>

namespace glint {

namespace {
constexpr float IPHONE_MAX_RATIO = 0.641f;
constexpr float ANDROID_MAX_RATIO = 0.605f;
} // namespace

float ScreenAdaptation::width = DesignFrame::WIDTH;
float ScreenAdaptation::height = DesignFrame::HEIGHT;
float ScreenAdaptation::clip_height = 0;
float ScreenAdaptation::maxRatio = 0.69f;
float ScreenAdaptation::main_off_y = 0;

void ScreenAdaptation::Adaptation() {
    if (GameData::Platform == GameConfig::IPHONE)
        maxRatio = IPHONE_MAX_RATIO;
    else if (GameData::Platform == GameConfig::ANDROID)
        maxRatio = ANDROID_MAX_RATIO;

    Camera* camera = object().get<Camera>();
    if (!camera) {
        runtime().log().warning("ScreenAdaptation: no camera on " + object().name() +
                                "; the screen is not fitted");
        return;
    }
    // The process-wide results are worked out from the design values, not from what an earlier fitting
    // left: each new scene fits its own camera, and a second scene in one process must not raise the board
    // twice or keep a cut that its screen does not have.
    clip_height = 0;
    main_off_y = 0;
    CoordinateSystem::Reinit(width, height);
    GameConfig::BHOLD_OFF_Y = GameConfig::BHOLD_OFF_Y_DESIGN;
    GameConfig::NBHOLD_OFF_Y = GameConfig::NBHOLD_OFF_Y_DESIGN;

    const auto screenW = static_cast<float>(runtime().screenWidth());
    const auto screenH = static_cast<float>(runtime().screenHeight());
    const float a = screenW / screenH;
    if (a <= width / height) {
        camera->setAspect(width / height);
        return;
    }
    const float ClipH = a > maxRatio ? width / maxRatio : width * screenH / screenW;
    camera->orthographicSize = ClipH / 100 * 0.5f;
    camera->setAspect(width / ClipH);
    clip_height = (height - ClipH) * 0.5f / 100;
    CoordinateSystem::Reinit(width, ClipH);
    MoveBy(object(), clip_height);
    main_off_y = clip_height * 3 / 2.3f;
    const int d = static_cast<int>(std::floor(main_off_y * 0.5f * 100));
    GameConfig::BHOLD_OFF_Y -= d;
    GameConfig::NBHOLD_OFF_Y -= d;
}

} // namespace glint
