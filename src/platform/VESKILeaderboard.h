#pragma once

namespace glint {

// The maker's leaderboard record; the game keeps nothing in it.
class VESKILeaderboard {};

} // namespace glint
