/*
 * Keeps the design frame's size and the ratios that scale clip lengths to design lengths.
 */
#include "display/CoordinateSystem.h"

#include "runtime/DesignFrame.h"

namespace glint {

float CoordinateSystem::Game_Width = DesignFrame::WIDTH * DesignFrame::PX;
float CoordinateSystem::Game_Height = DesignFrame::HEIGHT * DesignFrame::PX;
float CoordinateSystem::Game_DesignW = DesignFrame::WIDTH;
float CoordinateSystem::Game_DesignH = DesignFrame::HEIGHT;
float CoordinateSystem::XRatio = 1;
float CoordinateSystem::YRatio = 1;
float CoordinateSystem::Clip_width = DesignFrame::WIDTH;
float CoordinateSystem::Clip_height = DesignFrame::HEIGHT;

// Each ratio is design size over clip size: a clip 960 wide gives XRatio 480 / 960 = 0.5. Neither
// argument may be zero.
void CoordinateSystem::Reinit(float ClipW, float ClipH) {
    Clip_width = ClipW;
    Clip_height = ClipH;
    XRatio = Game_DesignW / ClipW;
    YRatio = Game_DesignH / ClipH;
}

} // namespace glint
