/*
 * Turns the live scene into text that scripts and tests can compare. It looks objects up afresh on
 * every call and caches nothing, so each answer describes the scene at that moment. The state line
 * joins a game part and a focus part, and where an object is not there it puts dashes in place of
 * fields, so the line keeps its shape. The preference listing reads only the game's store and
 * needs no scene.
 */
#include "program/GameProbe.h"

#include "app/FocusRing.h"
#include "app/GameControl.h"
#include "board/BoardText.h"
#include "board/MainPage.h"
#include "data/GameData.h"
#include "runtime/Runtime.h"
#include "windows/LeaderboardWins.h"
#include "windows/OverWins.h"
#include "windows/Pausewins.h"
#include "windows/Popup.h"
#include "windows/TipWIndowsScript.h"
#include "windows/newRecord.h"

#include <sstream>
#include <variant>
#include <vector>

namespace glint {

namespace {

MainPage* gamePage(Runtime& rt) {
    SceneObject* o = rt.find("MainPage");
    return o ? o->get<MainPage>() : nullptr;
}

// The front-most window on screen: the leaderboard opens over everything, a popup over the game windows,
// and the new-record badge stands under them.
std::string windowName(Runtime& rt) {
    if (LeaderboardWins::find(rt))
        return "leaderboard";
    bool popup = false, tip = false, over = false, pause = false, record = false;
    // The flags are gathered over the whole tree before one is chosen, because the order of the
    // walk says nothing about which window is in front.
    std::vector<const SceneObject*> stack = {&rt.root()};
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        // Skipping an object skips its subtree too, so a window below a hidden parent does not
        // count as open.
        if (o->destroyed() || !o->activeSelf())
            continue;
        popup = popup || o->get<Popup>();
        tip = tip || o->get<TipWIndowsScript>();
        over = over || o->get<OverWins>();
        pause = pause || o->get<Pausewins>();
        record = record || o->get<newRecord>();
        for (const auto& child : o->children())
            stack.push_back(child.get());
    }
    // The order of these tests is the front-to-back order: an over window with a record badge on
    // screen reads "over", and a popup above both reads "popup".
    return popup ? "popup" : tip ? "tip" : over ? "over" : pause ? "pause" : record ? "record" : "-";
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
    const std::string window = " window=" + windowName(rt);
    // The same keys in the same order as the full line below, so a reader can split both alike. A
    // field added to one must be added to the other.
    if (!page)
        return "page=" + pageNumber + " score=- level=- best=- rows=- colours=- paused=- over=- locked=-" +
               window;
    auto flag = [](bool b) { return b ? "1" : "0"; };
    return "page=" + pageNumber + " score=" + std::to_string(page->score()) +
           " level=" + std::to_string(page->level()) + " best=" + std::to_string(page->highscore()) +
           " rows=" + std::to_string(page->noOfRowsAdded) + " colours=" + std::to_string(page->block_num) +
           " paused=" + flag(page->pauseBool) + " over=" + flag(page->isOver) +
           " locked=" + flag(page->boardLocked()) + window;
}

std::optional<std::string> GameProbe::leaderboard(Runtime& rt) {
    const LeaderboardWins* window = LeaderboardWins::find(rt);
    if (!window)
        return std::nullopt;
    return window->text();
}

std::string GameProbe::focus(Runtime& rt) {
    // Each lookup may come back empty (no ring object, no ring on it, nothing focused), and all
    // three cases end as "-".
    const SceneObject* o = rt.find("FocusRing");
    const FocusRing* ring = o ? o->get<FocusRing>() : nullptr;
    const GameButton* button = ring ? ring->focused() : nullptr;
    // The leading space separates this part from the game's, since state() simply joins the two.
    return " focus=" + (button ? button->object().name() : std::string("-"));
}

std::string GameProbe::prefs() {
    std::ostringstream out;
    for (const auto& [key, value] : GameData::store().entries()) {
        out << key << '=';
        // A value is either a number or a text. Text bytes are taken as unsigned: as signed chars,
        // bytes from 0x80 up could be negative, pass the test for control bytes and break UTF-8
        // text. A line feed (0x0A) comes out as \x0a, high digit 0 and low digit 10, which keeps a
        // value on one line.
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
