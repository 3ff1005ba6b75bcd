#pragma once

#include "runtime/Component.h"

namespace glint {

// The iPhone's leaderboard service on the game's side: the iPhone bridge makes one and checks that it is
// there before it records a submission.
class GameCenter : public Component {};

} // namespace glint
