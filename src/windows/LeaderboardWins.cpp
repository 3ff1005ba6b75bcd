/*
 * Fills the leaderboard window from two sources at different times. init draws the name and the
 * own games from the saved data and sends the request; worldReply keeps the answer in world_ and
 * status_, and showWorld draws it once WindowsIn has set ready_, whichever of the two comes first.
 * Editing the name is a mode held in editing_ and typed_: update takes the keys, stopEditing
 * leaves the mode, and the status line shows hints until then. text reports from the kept data,
 * not from the labels.
 */
#include "windows/LeaderboardWins.h"

#include "app/GameControl.h"
#include "app/PageInterface.h"
#include "data/GameData.h"
#include "display/GameButton.h"
#include "display/UFont.h"
#include "platform/PhoneInterface.h"
#include "platform/UrlOpener.h"
#include "runtime/Runtime.h"
#include "runtime/Tween.h"

#include <nlohmann/json.hpp>

#include <climits>

namespace glint {

namespace {

using json = nlohmann::json;

constexpr std::array<const char*, 12> MONTHS = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// "1 JUN 2024": the bitmap font has letters, digits and blanks only.
std::string dateText(const DateTime& t) {
    // Keeps the index below inside MONTHS: month 6 reads entry 5, "JUN", while a month of 0 or 13
    // gives an empty cell.
    if (t.month < 1 || t.month > 12)
        return "";
    return std::to_string(t.day) + " " + MONTHS[static_cast<std::size_t>(t.month - 1)] + " " +
           std::to_string(t.year);
}

// A whole number of a reply that fits 32 bits and is not below 0.
bool count(const json& row, const char* name, int& out) {
    // The range is checked as long long before the cast, so 3000000000 is refused and not wrapped;
    // 5.0 is refused too, being no integer in JSON. On false, `out` keeps its value.
    const auto it = row.find(name);
    if (it == row.end() || !it->is_number_integer() || it->get<long long>() < 0 ||
        it->get<long long>() > INT_MAX)
        return false;
    out = static_cast<int>(it->get<long long>());
    return true;
}

// The server's name for a player, shown only when it is a name the game would have let a player choose.
std::string shownName(const json& row) {
    // A missing, non-text or refused name costs the row only its name: the place and score still
    // show, under NO_NAME.
    const auto it = row.find("name");
    if (it == row.end() || !it->is_string() || !GameData::isPlayerName(it->get_ref<const std::string&>()))
        return LeaderboardWins::NO_NAME;
    return it->get<std::string>();
}

// Keeps the letters and digits of what was typed, as many as a name may have.
void takeTyped(std::string& name, std::string_view typed) {
    // What does not fit is dropped without a word: typing "Al-7 b" into an empty name gives
    // "Al7b", and letters past LONGEST_NAME are lost.
    for (const char c : typed)
        if (name.size() < GameData::LONGEST_NAME &&
            ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            name += c;
}

} // namespace

const MethodTable& LeaderboardWins::methods() {
    static const MethodTable table(&WindowsBase::methods(),
                                   {
                                       MethodTable::bind<&LeaderboardWins::WindowsIn>("WindowsIn"),
                                       MethodTable::bind<&LeaderboardWins::WindowsOut>("WindowsOut"),
                                   });
    return table;
}

bool LeaderboardWins::open(Runtime& runtime) {
    SceneObject* controlObject = runtime.find("GameControl");
    GameControl* control = controlObject ? controlObject->get<GameControl>() : nullptr;
    SceneObject* pageObject = control ? control->CurGameView.get() : nullptr;
    PageInterface* page = pageObject ? pageObject->get<PageInterface>() : nullptr;
    const Template* recipe = runtime.templateNamed(TEMPLATE);
    // page is set only when control is, so testing it first keeps control->sliding() from being
    // called through a null pointer.
    if (!page || control->sliding() || !recipe || find(runtime))
        return false;
    SceneObject& made = runtime.instantiate(*recipe, pageObject);
    LeaderboardWins* window = made.get<LeaderboardWins>();
    // A template without this component would leave a stray object on the page, so the object is
    // destroyed again.
    if (!window) {
        made.destroy();
        return false;
    }
    window->Game = page;
    window->init();
    return true;
}

LeaderboardWins* LeaderboardWins::find(Runtime& runtime) {
    SceneObject* o = runtime.find(TEMPLATE);
    return o ? o->get<LeaderboardWins>() : nullptr;
}

void LeaderboardWins::init() {
    showName();
    showLocal();
    // The answer may come before WindowsIn runs; worldReply then stores it and draws nothing.
    requestWorld();
    WindowsBase::init();
}

void LeaderboardWins::WindowsIn() {
    listen(CloseBtn, this, &LeaderboardWins::CloseHandle);
    listen(NameBtn, this, &LeaderboardWins::NameHandle);
    // Set before showWorld, which returns at once without it.
    ready_ = true;
    // What the server answered while the window grew.
    showWorld();
    hint(status_);
}

void LeaderboardWins::CloseHandle() {
    // Ignored before the window is ready and while its scale is still moving, so a second press
    // during the exit does not start another one.
    if (!ready_ || Tween::running(object(), Tween::Property::Scale))
        return;
    playClick();
    // A name still being typed is dropped, and text input is switched off before the window
    // leaves. This does nothing when no name is being edited.
    stopEditing(false);
    Hide("close");
}

void LeaderboardWins::NameHandle() {
    playClick();
    // The one button both opens the field and keeps what was typed. A refused name leaves editing_
    // set, so the next press tries to keep it again.
    if (editing_)
        stopEditing(true);
    else
        startEditing();
}

void LeaderboardWins::WindowsOut(const Value& /*Type*/) {
    Dispose();
}

void LeaderboardWins::Dispose() {
    WindowsBase::Dispose();
}

void LeaderboardWins::onDestroy() {
    // The window can be destroyed in the middle of an edit without passing CloseHandle. Text input
    // is a state of the runtime and would stay on after the window is gone.
    if (editing_)
        runtime().setTextInput(false);
    WindowsBase::onDestroy();
}

double LeaderboardWins::nextDueIn() const {
    return std::numeric_limits<double>::infinity();
}

void LeaderboardWins::update() {
    Runtime& rt = runtime();
    if (editing_) {
        // The length before this frame's text tells whether a letter was accepted. If so,
        // backspace is ignored in that frame: "Bo" with an "x" typed becomes "Box" and stays so.
        // At full length the new letter is dropped, the length is unchanged and backspace still
        // works.
        const std::size_t before = typed_.size();
        takeTyped(typed_, rt.typedText());
        if (rt.keyPressed("backspace") && !typed_.empty() && typed_.size() == before)
            typed_.pop_back();
        // Checked after the typed text is taken, so letters that arrive in the same frame as Enter
        // belong to the name.
        if (rt.keyPressed("return") || rt.keyPressed("keypad_enter"))
            stopEditing(true);
        else if (rt.keyPressed("escape"))
            stopEditing(false);
        else if (typed_.size() != before || rt.keyPressed("backspace"))
            showName();
        // Ends the frame here so that the Escape that leaves the field does not also close the
        // window below.
        return;
    }
    if (rt.keyPressed("escape"))
        CloseHandle();
}

void LeaderboardWins::startEditing() {
    editing_ = true;
    typed_ = GameData::playerName();
    runtime().setTextInput(true);
    showName();
    hint("TYPE YOUR NAME AND PRESS ENTER");
}

void LeaderboardWins::stopEditing(bool keep) {
    if (!editing_)
        return;
    // An unchanged name skips both the save and the upload. That includes Enter on an empty field
    // when no name was chosen yet: the edit just ends, without the hint about the length.
    if (keep && typed_ != GameData::playerName()) {
        if (!GameData::savePlayerName(typed_)) {
            hint("A NAME IS " + std::to_string(GameData::SHORTEST_NAME) + " TO " +
                 std::to_string(GameData::LONGEST_NAME) + " LETTERS OR DIGITS");
            return; // still editing
        }
        // The server learns the name with an upload of the best score: one now, when there is one.
        if (GameData::getHighScore(GameData::scoreMode_Index) > 0 && GameData::GameInterface)
            GameData::SaveDataToServer();
    }
    // Cleared before showName, which would otherwise draw typed_ again. The table is redrawn for
    // the new name on the player's own row, and the hint gives way to the status kept meanwhile.
    editing_ = false;
    typed_.clear();
    runtime().setTextInput(false);
    showName();
    showWorld();
    hint(status_);
}

void LeaderboardWins::showName() {
    if (editing_) {
        label(NameTxt, typed_, 0.8f, 1);
        return;
    }
    const std::string name = GameData::playerName();
    label(NameTxt, name.empty() ? "CHOOSE A NAME" : name, 0.8f, name.empty() ? 0 : 1);
}

void LeaderboardWins::showLocal() {
    const std::vector<PrefStore::Game> games = GameData::store().bestGames(ROWS);
    localLines_.clear();
    for (std::size_t i = 0; i < LocalCells.size(); ++i) {
        const std::array<ObjectRef, 4>& cells = LocalCells[i];
        // The loop runs over the cells, not the games, so with three games the rows from the
        // fourth on are blanked.
        if (i >= games.size()) {
            for (const ObjectRef& cell : cells)
                label(cell, "", CellScale);
            continue;
        }
        const PrefStore::Game& game = games[i];
        const std::string texts[] = {std::to_string(i + 1), std::to_string(game.score),
                                     "LV " + std::to_string(game.level), dateText(game.played)};
        // Built from the same texts as the cells, for text(): a first row may read "mine 1 4200 LV
        // 7 1 JUN 2024".
        std::string line = "mine";
        for (std::size_t c = 0; c < cells.size(); ++c) {
            label(cells[c], texts[c], CellScale);
            line += " " + texts[c];
        }
        localLines_.push_back(line);
    }
    const int played = GameData::store().gamesPlayed();
    const int best = GameData::getHighScore(GameData::scoreMode_Index);
    label(StatsTxt, "GAMES " + std::to_string(played) + "   BEST " + std::to_string(best), 0.7f);
}

void LeaderboardWins::requestWorld() {
    const int best = GameData::getHighScore(GameData::scoreMode_Index);
    const std::string address =
        PhoneInterface::requestAddress() + ROUTE + "?appId=" + std::to_string(GameData::appId) +
        "&score=" + std::to_string(best) + "&phoneId=" + UrlOpener::escaped(GameData::Phone_UUID);
    showStatus("ASKING THE SERVER");
    HttpClient::of(runtime()).get(object(), address, HttpClient::JSON_LIMIT,
                                  [this](const HttpClient::Reply& reply) { worldReply(reply); });
}

void LeaderboardWins::worldReply(const HttpClient::Reply& reply) {
    // Emptied first, so that each failure below leaves a blank table and not the rows of an
    // earlier answer.
    world_.clear();
    if (!reply.error.empty()) {
        showStatus("THE SERVER CANNOT BE REACHED");
        showWorld();
        return;
    }
    // With exceptions turned off, a body that is not JSON gives a discarded value, which is no
    // object. The test below has to ask is_object first: value() throws on other types, and `top`
    // is then a default iterator that must not be compared.
    const json data = json::parse(reply.body, nullptr, false);
    const auto top = data.is_object() ? data.find("top") : json::const_iterator();
    int place = 0;
    int players = 0;
    if (!data.is_object() || data.value("state", "") != "success" || top == data.end() || !top->is_array() ||
        !count(data, "place", place) || !count(data, "players", players)) {
        showStatus("THE SERVER SENT NO LEADERBOARD");
        showWorld();
        return;
    }
    // A bad row ends the list but keeps the ones before it: if the fourth has no score, three are
    // shown. Rows beyond ROWS are left out, as there are no cells for them.
    for (const json& row : *top) {
        WorldRow entry;
        if (world_.size() == ROWS || !row.is_object() || !count(row, "place", entry.place) ||
            !count(row, "score", entry.score))
            break;
        entry.name = shownName(row);
        const auto me = row.find("me");
        // Only a JSON true marks the player's own row; a missing "me", 1 or "true" does not.
        entry.me = me != row.end() && me->is_boolean() && me->get<bool>();
        world_.push_back(std::move(entry));
    }
    // The place is the one the best score takes among the scores the server holds, which may not count
    // this player's yet: the upload comes at the next pause.
    showStatus(place > 0 ? "YOUR PLACE " + std::to_string(place) : "PLAYERS " + std::to_string(players));
    showWorld();
}

void LeaderboardWins::showWorld() {
    // A text is laid out at the window's scale of the moment: none is made while the window grows.
    if (!ready_)
        return;
    // The player's own row shows the name as it stands now: a name just chosen reaches the server's
    // list only with its next look at the scores.
    const std::string mine = GameData::playerName();
    for (std::size_t i = 0; i < WorldCells.size(); ++i) {
        const std::array<ObjectRef, 3>& cells = WorldCells[i];
        if (i >= world_.size()) {
            for (const ObjectRef& cell : cells)
                label(cell, "", CellScale);
            continue;
        }
        const WorldRow& row = world_[i];
        const std::string name = row.me && !mine.empty() ? mine : row.name;
        const int style = row.me ? 1 : 0;
        label(cells[0], std::to_string(row.place), CellScale, style);
        label(cells[1], name, CellScale, style);
        label(cells[2], std::to_string(row.score), CellScale, style);
    }
}

void LeaderboardWins::showStatus(std::string text) {
    // Kept even when it cannot be shown now: WindowsIn and stopEditing put it on the line later.
    status_ = std::move(text);
    if (ready_ && !editing_)
        hint(status_);
}

void LeaderboardWins::hint(std::string_view text) const {
    label(StatusTxt, text, 0.65f);
}

std::string LeaderboardWins::text() const {
    const std::string mine = GameData::playerName();
    std::string out = "name " + (mine.empty() ? std::string(NO_NAME) : mine) + "\n";
    out += "played " + std::to_string(GameData::store().gamesPlayed()) + " best " +
           std::to_string(GameData::getHighScore(GameData::scoreMode_Index)) + "\n";
    for (const std::string& line : localLines_)
        out += line + "\n";
    for (const WorldRow& row : world_)
        out += "all " + std::to_string(row.place) + " " + (row.me && !mine.empty() ? mine : row.name) + " " +
               std::to_string(row.score) + (row.me ? " me" : "") + "\n";
    return out + "status " + status_ + "\n";
}

void LeaderboardWins::label(const ObjectRef& anchor, std::string_view text, float scale, int style) const {
    SceneObject* parent = anchor.get();
    if (!parent)
        return;
    // The old label goes even when the new text is empty, which is how a cell is blanked.
    for (const auto& child : parent->children())
        child->destroy();
    if (!UFont_link || text.empty())
        return;
    SceneObject& made = runtime().instantiate(*UFont_link, parent);
    if (UFont* glyphs = made.get<UFont>()) {
        glyphs->Scale = scale;
        glyphs->init(style, text, LAYER, 3);
    }
}

} // namespace glint
