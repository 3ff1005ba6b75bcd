#include "program/GameProbe.h"

#include "board/BoardText.h"
#include "board/MainPage.h"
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

std::optional<std::string> GameProbe::board(Runtime& rt) {
    MainPage* page = gamePage(rt);
    if (!page)
        return std::nullopt;
    return BoardText::grid(*page);
}

std::string GameProbe::state(Runtime& rt) {
    MainPage* page = gamePage(rt);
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
