#pragma once

#include "display/SoundBase.h"

namespace glint {

// Plays the looping tune that its audio output holds.
class MusicManage : public SoundBase {};

} // namespace glint
