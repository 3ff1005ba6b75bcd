#include "app/PadRepeat.h"

#include "runtime/Runtime.h"

#include <algorithm>

namespace glint {

bool PadRepeat::step(const Runtime& rt, std::string_view direction) {
    const auto at = static_cast<std::size_t>(std::find(DIRECTIONS.begin(), DIRECTIONS.end(), direction) -
                                             DIRECTIONS.begin());
    if (at >= DIRECTIONS.size())
        return false;
    const double now = rt.time();
    held_[at] = rt.padHeld(direction);
    if (rt.padPressed(direction)) {
        next_[at] = now + DELAY;
        return true;
    }
    if (!held_[at] || now < next_[at])
        return false;
    // Steps keep their rhythm on frames that do not divide it; after a stall, one step and on from there.
    next_[at] += REPEAT;
    if (next_[at] <= now)
        next_[at] = now + REPEAT;
    return true;
}

double PadRepeat::dueIn(const Runtime& rt) const {
    double soonest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < DIRECTIONS.size(); ++i)
        if (held_[i])
            soonest = std::min(soonest, std::max(0.0, next_[i] - rt.time()));
    return soonest;
}

} // namespace glint
