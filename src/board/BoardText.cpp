/*
 * Writes the board out as text: grid walks the model's rows and then the preview, turning each
 * code into a letter through code. It only reads, and changes nothing on the page.
 */
#include "board/BoardText.h"

#include "board/Block.h"
#include "board/BoardModel.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"

namespace glint {

char BoardText::code(const Block* b) {
    return code(b ? b->colour() : BoardModel::EMPTY);
}

char BoardText::code(int colour) {
    switch (colour) {
    case BoardModel::EMPTY:
        return '.';
    case GameConfig::Bomb_Color:
        return 'B';
    case GameConfig::RowBomb_Color:
        return 'R';
    case GameConfig::ColBomb_Color:
        return 'C';
    default:
        return colour >= 0 && colour <= 9 ? static_cast<char>('0' + colour) : '?';
    }
}

std::string BoardText::grid(const MainPage& page) {
    // Without a model on the page the text keeps its shape and reads as empty cells throughout.
    const BoardModel* board = page.board();
    std::string out;
    for (int r = 0; r < BoardModel::ROWS; ++r) {
        for (int c = 0; c < BoardModel::COLUMNS; ++c)
            out += code(board ? board->at(r, c) : BoardModel::EMPTY);
        out += '\n';
    }
    out += "next ";
    for (int c = 0; c < BoardModel::COLUMNS; ++c)
        out += code(board ? board->next()[static_cast<std::size_t>(c)] : BoardModel::EMPTY);
    return out;
}

} // namespace glint
