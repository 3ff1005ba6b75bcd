#include "display/CoordinateSystem.h"

namespace glint {

float CoordinateSystem::Game_Width = 4.8f;
float CoordinateSystem::Game_Height = 8;
float CoordinateSystem::Game_DesignW = 480;
float CoordinateSystem::Game_DesignH = 800;
float CoordinateSystem::XRatio = 1;
float CoordinateSystem::YRatio = 1;
float CoordinateSystem::Clip_width = 480;
float CoordinateSystem::Clip_height = 800;

void CoordinateSystem::Reinit(float ClipW, float ClipH) {
    Clip_width = ClipW;
    Clip_height = ClipH;
    XRatio = Game_DesignW / ClipW;
    YRatio = Game_DesignH / ClipH;
}

} // namespace glint
