#pragma once

#include <string>

namespace glint {

// The end of an online update: "success" with type 1, or "error" with the server's error type.
struct UpdateEvent {
    UpdateEvent(std::string state_, int type_) : type(type_), state(std::move(state_)) {}
    int type;
    std::string state;
};

} // namespace glint
