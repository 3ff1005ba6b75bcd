#pragma once

#include <string>

namespace glint {

// A loaded text.
struct TxtEvent {
    explicit TxtEvent(std::string txt_) : txt(std::move(txt_)) {}
    std::string txt;
};

} // namespace glint
