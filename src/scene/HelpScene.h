#pragma once

#include <array>
#include <string_view>

namespace glint {

// What the help page says, as scene content: two screens of lines in the bitmap font (capitals, digits and
// blanks only, so two blanks stand where a stop would be), and how the page sets them. The first screen
// gives the board's rules as the game applies them, the second the desktop's keys and the gamepad.
class HelpScene {
public:
    HelpScene() = delete;

    static constexpr std::size_t LINES = 10;
    using Screen = std::array<std::string_view, LINES>;
    static constexpr std::array<Screen, 2> SCREENS = {{
        {
            "TAP 3 OR MORE TOUCHING",
            "JEWELS OF ONE COLOUR",
            "8 OR MORE MAY LEAVE A",
            "LINE BOMB  11 OR 12 DO",
            "13 OR MORE LEAVE A BOMB",
            "TAP A BOMB TO SET IT OFF",
            "NEW ROWS RISE FROM BELOW",
            "FASTER EVERY 10 ROWS",
            "A JEWEL PUSHED OUT OF",
            "THE TOP ENDS THE GAME",
        },
        {
            "CLICK A JEWEL OR MOVE WITH",
            "THE ARROWS AND PRESS ENTER",
            "P OR ESCAPE PAUSES",
            "F11 TOGGLES FULL SCREEN",
            "M TURNS THE MUSIC ON OR OFF",
            "N PLAYS A NEW GAME WHEN",
            "PAUSED OR WHEN IT IS OVER",
            "CTRL AND Q QUITS",
            "GAMEPAD  PAD OR STICK MOVES",
            "A TAPS  B BACK  START PAUSES",
        },
    }};

    // The lines' scale, and where they stand: the first line's centre and the step to the next, design px.
    static constexpr float SCALE = 0.9f;
    static constexpr float FIRST_Y = 224;
    static constexpr float PITCH = 27;
};

} // namespace glint
