/*
 * Lays out a tip bubble in one pass: it picks the content by number, stretches the middle to the
 * rows, sets the top and bottom pieces against it, then places arrow and bubble around the given
 * spot. Sizes are in design px and positions in world units, with PX converting between them.
 * WindowsBase::init is not called, so no entrance runs and WindowsIn is not triggered by one.
 */
#include "windows/TipWIndowsScript.h"

#include "display/CoordinateSystem.h"
#include "runtime/DesignFrame.h"
#include "runtime/Runtime.h"

#include <cmath>
#include <string>

namespace glint {

namespace {
constexpr float PX = DesignFrame::PX;
constexpr float DEGREES_PER_RADIAN = 57.29578f;
} // namespace

void TipWIndowsScript::init(const ParamsPtr& Para) {
    const int n = Para ? Para->getInt("N") : 0;
    const float x = Para ? Para->getFloat("x") : 0;
    const float y = Para ? Para->getFloat("y") : 0;
    // Both lists are checked, since the number indexes each of them.
    if (n < 0 || n >= static_cast<int>(Tip_link.size()) || n >= static_cast<int>(Tip_row.size())) {
        runtime().log().warning("TipWIndowsScript: no tip " + std::to_string(n));
        return;
    }
    SceneObject* info = TipInfo.get();
    SceneObject* centre = Center_BG.get();
    if (!info || !centre)
        return;
    const float ty = CoordinateSystem::SceneYToFlashY(y / PX);

    if (const Template* content = Tip_link[static_cast<std::size_t>(n)])
        runtime().instantiate(*content, info).setPosition({0, 0.1f, 0});

    // Three rows give 26 * 3 + 10 = 88 px, and the 24 px middle is then scaled by 88 / 24, about
    // 3.67.
    const float H = row_height * static_cast<float>(Tip_row[static_cast<std::size_t>(n)]) + 10;
    centre->setLocalScale({1, H / center_height, 1});
    const float c = CoordinateSystem::SceneYToFlashY(centre->position().y / PX);
    // Flash y grows downwards, so the top piece's centre lies at c less half of H and half its own
    // height.
    if (SceneObject* top = Top_BG.get())
        top->setPosition({0, CoordinateSystem::FlashYToSceneY(c - H / 2 - top_height / 2) * PX, 0});
    if (SceneObject* bottom = Buttom_BG.get()) {
        bottom->setPosition({0, CoordinateSystem::FlashYToSceneY(c + H / 2 + buttom_height / 2) * PX, 0});
        if (SceneObject* close = CloseButton.get())
            close->setPosition({0, bottom->position().y - 0.14f, close->position().z});
    }

    SceneObject* arrow = Arrow_link ? &runtime().instantiate(*Arrow_link, &object()) : nullptr;
    Arrow_Obj = arrow;
    const Vec3 spot{x, y, 0};
    if (arrow)
        arrow->setPosition(spot);

    // For H = 88 the test is ty + 146 + 55 + 20 against the clip height less 100.
    const bool noRoomBelow =
        ty + (H + top_height + buttom_height + 10) + arrow_height + 20 > CoordinateSystem::Clip_height - 100;
    // Below the spot, H = 88 puts the bubble's centre 55 + 24 + 44 = 123 px down.
    const float newY = noRoomBelow ? spot.y + arrow_height * PX + buttom_height * PX + H / 2 * PX
                                   : spot.y - arrow_height * PX - top_height * PX - H / 2 * PX;
    const Vec3 from = info->position();
    // The angle runs from where the bubble stood before the move below to the spot, so this must
    // come before setPosition.
    if (arrow)
        arrow->setRotation({0, 0, std::atan2(spot.y - from.y, spot.x - from.x) * DEGREES_PER_RADIAN});
    info->setPosition({from.x, newY, 0});
}

void TipWIndowsScript::Dispose() {
    if (SceneObject* arrow = Arrow_Obj.get())
        arrow->destroy();
    Arrow_Obj.reset();
    WindowsBase::Dispose();
}

} // namespace glint
