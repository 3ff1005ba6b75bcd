#pragma once

#include "display/AdapteInterface.h"

namespace glint {

// Fits the camera it sits on to the screen. Screens as narrow as the design frame or narrower show all of
// it; wider ones show the full width and a slice of the height from the top, up to maxRatio wide (wider
// still is stretched sideways). clip_height is half the height cut off at the bottom, in world units;
// pages move their parts up by multiples of it, and the board's offsets rise by a share of it.
class ScreenAdaptation : public AdapteInterface {
public:
    static float width;
    static float height;
    static float clip_height;
    static float maxRatio;
    static float main_off_y;

    // Once per process, before any page is shown: a second run would move the camera and the board again.
    void init() { Adaptation(); }
    void Adaptation();
};

} // namespace glint
