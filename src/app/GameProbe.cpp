/*
 * Turns the running game page into plain text that can be read from outside it. Each report looks
 * the page up afresh through the runtime, so nothing is cached between calls and a page that has
 * gone is noticed at once. The board report writes one character for each cell through a shared
 * block-to-character mapping, and the state report writes key=value pairs from the page's counters
 * and flags. Both only read the page.
 */
#include "app/GameProbe.h"

#include "board/Block.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "runtime/Runtime.h"

namespace glint {

namespace {
// The page number of the game page.
constexpr int GAME_PAGE = 2;

MainPage* gamePage(Runtime& rt) {
    SceneObject* o = rt.find("MainPage");
    return o ? o->get<MainPage>() : nullptr;
}

} // namespace

// The special colours are tested before the digits, so they keep their letters whatever their
// numbers are. An empty cell gives a dot, colour 3 gives '3', and a colour below 0 or above 9 that
// is not special gives '?'.
char GameProbe::code(const Block* b) {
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

std::optional<std::string> GameProbe::board(Runtime& rt) {
    MainPage* page = gamePage(rt);
    if (!page)
        return std::nullopt;
    std::string out;
    // The row limit is inclusive, so DIMENSION_Y + 1 rows are written. With a width of 3 and a
    // DIMENSION_Y of 2, that makes three lines of three characters, then "next " and three more.
    for (int r = 0; r <= GameConfig::DIMENSION_Y; ++r) {
        for (int c = 0; c < GameConfig::DIMENSION_X; ++c) {
            // Rows may be missing or short, so the bounds are checked first and a cell outside
            // them prints as empty.
            const bool inside = r < static_cast<int>(page->blocks.size()) &&
                                c < static_cast<int>(page->blocks[static_cast<std::size_t>(r)].size());
            out += code(inside ? publicMethods::Get2AryBlock(page->blocks, r, c, false, nullptr) : nullptr);
        }
        out += '\n';
    }
    out += "next ";
    for (int c = 0; c < GameConfig::DIMENSION_X; ++c)
        out += code(c < static_cast<int>(page->nextBlocks.size())
                        ? page->nextBlocks[static_cast<std::size_t>(c)].get()
                        : nullptr);
    return out;
}

std::string GameProbe::state(Runtime& rt) {
    MainPage* page = gamePage(rt);
    // Without a game page the same keys come in the same order with dashes, so a reader needs only
    // one format.
    if (!page)
        return "page=- score=- level=- best=- rows=- colours=- paused=- over=- locked=-";
    auto flag = [](bool b) { return b ? "1" : "0"; };
    return "page=" + std::to_string(GAME_PAGE) + " score=" + std::to_string(page->score()) +
           " level=" + std::to_string(page->level()) + " best=" + std::to_string(page->highscore()) +
           " rows=" + std::to_string(page->noOfRowsAdded) + " colours=" + std::to_string(page->block_num) +
           " paused=" + flag(page->pauseBool) + " over=" + flag(page->isOver) +
           " locked=" + flag(page->boardLocked());
}

std::string GameProbe::prefs(Runtime&) {
    return "";
}

} // namespace glint
