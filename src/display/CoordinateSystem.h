#pragma once

#include "runtime/Component.h"

namespace glint {

// The design frame (480 x 800 pixels, origin top-left, y downwards) and its conversions to centred pixels
// (origin at the frame's centre, y upwards) and world units (centred pixels / 100).
class CoordinateSystem : public Component {
public:
    static float Game_Width;
    static float Game_Height;
    static float Game_DesignW;
    static float Game_DesignH;
    static float XRatio;
    static float YRatio;
    static float Clip_width;
    static float Clip_height;

    static void Reinit(float ClipW, float ClipH);
    static float DesignToRealX(float dX) { return XRatio * dX; }
    static float DesignToRealY(float dY) { return YRatio * dY; }
    static float getRealPos(float DesignW) { return DesignW / 100; }
    static float FlashXToSceneX(float x) { return x - Game_DesignW * 0.5f; }
    static float FlashYToSceneY(float y) { return Game_DesignH * 0.5f - y; }
    static float SceneXToFlashX(float x) { return Game_DesignW * 0.5f + x; }
    static float SceneYToFlashY(float y) { return Game_DesignH * 0.5f - y; }
};

} // namespace glint
