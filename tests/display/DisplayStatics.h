#pragma once

#include "data/DataStatics.h"
#include "display/BaseSpriteAnim.h"
#include "display/CoordinateSystem.h"
#include "display/IntervalTimer.h"
#include "display/ScreenAdaptation.h"
#include "support/ProcessState.h"

namespace glint::test {

// The display layer's process-wide state, for ProcessState::reset (with the data layer's): the design
// frame's conversions, the screen fitting and the running numbers that name timers and animations.
inline const bool displayStaticsKept = ProcessState::keep(
    CoordinateSystem::Game_Width, CoordinateSystem::Game_Height, CoordinateSystem::Game_DesignW,
    CoordinateSystem::Game_DesignH, CoordinateSystem::XRatio, CoordinateSystem::YRatio,
    CoordinateSystem::Clip_width, CoordinateSystem::Clip_height, ScreenAdaptation::width,
    ScreenAdaptation::height, ScreenAdaptation::clip_height, ScreenAdaptation::maxRatio,
    ScreenAdaptation::main_off_y, IntervalTimer::ID, BaseSpriteAnim::Base_Id);

} // namespace glint::test
