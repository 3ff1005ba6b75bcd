#pragma once

namespace glint {

// A finger dragging a button, at a world position.
struct DEvent {
    static constexpr const char* EVENT_MOUSE_DRAG_UP = "mouse_draging";

    DEvent(float xx_, float yy_) : xx(xx_), yy(yy_) {}
    float xx;
    float yy;
};

} // namespace glint
