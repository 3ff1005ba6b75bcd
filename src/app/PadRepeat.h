#pragma once

#include <array>
#include <limits>
#include <string_view>

namespace glint {

class Runtime;

// The gamepad's directions as steps: one when a direction goes down, and while it is held, after a first
// pause, one every REPEAT seconds, on the frame clock. The stick comes as the same four directions
// (EventPump gives them a dead zone), so both move alike.
class PadRepeat {
public:
    static constexpr float DELAY = 0.4f;
    static constexpr float REPEAT = 0.12f;
    static constexpr std::array<std::string_view, 4> DIRECTIONS = {"left", "right", "up", "down"};

    // Whether the direction steps in this frame; once a frame for each direction.
    bool step(const Runtime& rt, std::string_view direction);
    // Game seconds until a held direction steps again; infinity when none is held.
    double dueIn(const Runtime& rt) const;

private:
    // When each direction steps next, while it is held.
    std::array<double, DIRECTIONS.size()> next_{}; // frame clock readings
    std::array<bool, DIRECTIONS.size()> held_{};
};

} // namespace glint
