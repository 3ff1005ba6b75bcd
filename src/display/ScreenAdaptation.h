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

    // Once per camera, before any page is shown: a second run on the same camera would move it again. The
    // statics are worked out afresh each time, so a later scene in the process fits as a first one.
    void init() { Adaptation(); }
    void Adaptation();
};

} // namespace glint
