#pragma once

#include "platform/HttpClient.h"
#include "runtime/ObjectRef.h"
#include "runtime/Ref.h"
#include "windows/WindowsBase.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace glint {

class GameButton;
class Runtime;
struct Template;

// The desktop's leaderboard, a window over the page that asked for it: the player's ten best games from
// the saved data (score, level, date), the games played and the best score, and, from the maker's server,
// the ten best players of all and the player's place among them; without the server, one line says so.
// The name field takes the name shown there (SHORTEST_NAME to LONGEST_NAME letters and digits, typed;
// Enter keeps it, Escape leaves it as it was): the only name the server ever gets, sent with the next
// score upload, which choosing a name starts when there is a best score. Escape, or the back button,
// closes the window.
//
// It reads keys and typed text only in frames that have them: it says it is never due by itself.
class LeaderboardWins : public WindowsBase {
public:
    static const MethodTable& methods();

    static constexpr const char* TEMPLATE = "LeaderboardWins_link";
    // Above the game windows, the promotion badge and the popups, under the toasts.
    static constexpr const char* LAYER = "Board";
    static constexpr int ROWS = 10;
    // What a player who chose no name shows as.
    static constexpr const char* NO_NAME = "PLAYER";
    // The server's route, after the requests' address.
    static constexpr const char* ROUTE = "/leaderboard";

    // Set in the window's template: the font, the buttons, the anchors of the texts, the cells of the two
    // tables (own games: place, score, level, date; all players: place, name, score), and the scale of
    // the tables' text.
    const Template* UFont_link = nullptr;
    Ref<GameButton> CloseBtn;
    Ref<GameButton> NameBtn;
    ObjectRef NameTxt;
    ObjectRef StatsTxt;
    ObjectRef StatusTxt;
    std::array<std::array<ObjectRef, 4>, ROWS> LocalCells;
    std::array<std::array<ObjectRef, 3>, ROWS> WorldCells;
    float CellScale = 0.6f;

    // Opens the window over the controller's current page. False, opening nothing, while pages slide,
    // without a page or the template, or when one is open already.
    static bool open(Runtime& runtime);
    // The window of this run time that is open, if any.
    static LeaderboardWins* find(Runtime& runtime);

    void init();
    void CloseHandle();
    void NameHandle();
    void Dispose();

    bool editing() const { return editing_; }
    // What the window shows, a line each: "name N", "played P best B", "mine PLACE SCORE LEVEL DATE" for
    // each own game, "all PLACE NAME SCORE" (and " me" on the player's own row) for each player of the
    // server's, then "status TEXT".
    std::string text() const;

    void update() override;
    double nextDueIn() const override;
    void onDestroy() override;

protected:
    void WindowsIn();
    void WindowsOut(const Value& Type);

private:
    struct WorldRow {
        int place = 0;
        std::string name;
        int score = 0;
        bool me = false;
    };

    void showLocal();
    void requestWorld();
    void worldReply(const HttpClient::Reply& reply);
    void showWorld();
    void showName();
    // The server's answer in the status line; while the name is being typed, the line shows a hint.
    void showStatus(std::string text);
    void hint(std::string_view text) const;
    void startEditing();
    void stopEditing(bool keep);
    // A label of the window's font under `anchor`, replacing what was there.
    void label(const ObjectRef& anchor, std::string_view text, float scale, int style = 0) const;

    bool ready_ = false;
    bool editing_ = false;
    std::string typed_;
    std::vector<std::string> localLines_;
    std::vector<WorldRow> world_;
    std::string status_;
};

} // namespace glint
