#pragma once

#include <string>

namespace glint {

class Block;
class MainPage;

// The board as letters, for the script interface, tests and bots: '.' empty, '0'-'4' a jewel's colour
// code, 'B' plain bomb, 'R' row bomb, 'C' column bomb.
class BoardText {
public:
    BoardText() = delete;

    static char code(const Block* b);
    // The letter of a colour or kind code of the board's rules; BoardModel::EMPTY reads '.'.
    static char code(int colour);
    // The board's rules as they stand: the 14 grid rows top to bottom, a line each, then "next " and the
    // preview's colour codes.
    static std::string grid(const MainPage& page);
};

} // namespace glint
