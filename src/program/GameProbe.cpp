#include "program/GameProbe.h"

#include "app/FocusRing.h"
#include "app/GameControl.h"
#include "board/BoardText.h"
#include "board/MainPage.h"
#include "data/GameData.h"
#include "runtime/Runtime.h"

#include <sstream>
#include <variant>

namespace glint {

namespace {

MainPage* gamePage(Runtime& rt) {
    SceneObject* o = rt.find("MainPage");
    return o ? o->get<MainPage>() : nullptr;
}

} // namespace

std::optional<std::string> GameProbe::board(Runtime& rt) {
    MainPage* page = gamePage(rt);
    if (!page)
        return std::nullopt;
    return BoardText::grid(*page);
}

std::string GameProbe::state(Runtime& rt) {
    return game(rt) + focus(rt);
}

std::string GameProbe::game(Runtime& rt) {
    const std::string pageNumber =
        GameControl::GAME_STATE > 0 ? std::to_string(GameControl::GAME_STATE) : std::string("-");
    MainPage* page = gamePage(rt);
    if (!page)
        return "page=" + pageNumber + " score=- level=- best=- rows=- colours=- paused=- over=- locked=-";
    auto flag = [](bool b) { return b ? "1" : "0"; };
    return "page=" + pageNumber + " score=" + std::to_string(page->score()) +
           " level=" + std::to_string(page->level()) + " best=" + std::to_string(page->highscore()) +
           " rows=" + std::to_string(page->noOfRowsAdded) + " colours=" + std::to_string(page->block_num) +
           " paused=" + flag(page->pauseBool) + " over=" + flag(page->isOver) +
           " locked=" + flag(page->boardLocked());
}

std::string GameProbe::focus(Runtime& rt) {
    const SceneObject* o = rt.find("FocusRing");
    const FocusRing* ring = o ? o->get<FocusRing>() : nullptr;
    const GameButton* button = ring ? ring->focused() : nullptr;
    return " focus=" + (button ? button->object().name() : std::string("-"));
}

std::string GameProbe::prefs() {
    std::ostringstream out;
    for (const auto& [key, value] : GameData::store().entries()) {
        out << key << '=';
        if (const int* number = std::get_if<int>(&value))
            out << *number;
        else
            for (const unsigned char c : std::get<std::string>(value))
                if (c < 0x20 || c == 0x7f)
                    out << "\\x"
                        << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
                else
                    out << c;
        out << '\n';
    }
    return out.str();
}

} // namespace glint
