#include "board/BoardText.h"

#include "board/Block.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"

namespace glint {

char BoardText::code(const Block* b) {
    if (!b)
        return '.';
    switch (b->colour()) {
    case GameConfig::Bomb_Color:
        return 'B';
    case GameConfig::RowBomb_Color:
        return 'R';
    case GameConfig::ColBomb_Color:
        return 'C';
    default:
        return b->colour() >= 0 && b->colour() <= 9 ? static_cast<char>('0' + b->colour()) : '?';
    }
}

std::string BoardText::grid(const MainPage& page) {
    std::string out;
    for (int r = 0; r <= GameConfig::DIMENSION_Y; ++r) {
        for (int c = 0; c < GameConfig::DIMENSION_X; ++c) {
            const bool inside = r < static_cast<int>(page.blocks.size()) &&
                                c < static_cast<int>(page.blocks[static_cast<std::size_t>(r)].size());
            out += code(inside ? publicMethods::Get2AryBlock(page.blocks, r, c, false, nullptr) : nullptr);
        }
        out += '\n';
    }
    out += "next ";
    for (int c = 0; c < GameConfig::DIMENSION_X; ++c)
        out += code(c < static_cast<int>(page.nextBlocks.size())
                        ? page.nextBlocks[static_cast<std::size_t>(c)].get()
                        : nullptr);
    return out;
}

} // namespace glint
