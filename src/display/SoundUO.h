#pragma once

namespace glint {

// A clip number in its no-repeat interval.
struct SoundUO {
    int id = 0;
    double lastTime = 0;
    float waitTime = 0;
};

} // namespace glint
