#pragma once

namespace glint {

// The release of a button.
struct Event {
    static constexpr const char* EVENT_MOUSE_UP = "mouse_up";
};

} // namespace glint
