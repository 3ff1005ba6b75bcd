#pragma once

#include "windows/PopupButton.h"

namespace glint {

// A button in the body of a popup ("like", "view", ...).
class wincenterbutton : public PopupButton {
public:
    // Design px.
    static constexpr int HEIGHT = 35;

    wincenterbutton() : PopupButton(HEIGHT) {}
};

} // namespace glint
