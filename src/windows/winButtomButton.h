#pragma once

#include "windows/PopupButton.h"

namespace glint {

// The button at the foot of a popup ("close").
class winButtomButton : public PopupButton {
public:
    // Design px.
    static constexpr int HEIGHT = 40;

    winButtomButton() : PopupButton(HEIGHT) {}
};

} // namespace glint
