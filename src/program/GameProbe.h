#pragma once

#include <optional>
#include <string>

namespace glint {

class Runtime;

// Text views of the running game for the script interface, tests and bots.
class GameProbe {
public:
    GameProbe() = delete;

    // The 14 grid rows top to bottom ('.' empty, '0'-'4' a jewel's colour code, 'B' plain bomb, 'R' row
    // bomb, 'C' column bomb), then "next " and the preview's colour codes; none without a game page.
    static std::optional<std::string> board(Runtime& rt);
    // page=P score=S level=L best=B rows=R colours=K paused=0|1 over=0|1 locked=0|1 window=W focus=NAME, '-'
    // where a value does not exist; W the front-most window (pause, over, record, tip, popup, leaderboard),
    // NAME the object name of the button the keyboard's focus is on.
    static std::string state(Runtime& rt);
    // What the open leaderboard window shows (LeaderboardWins::text); none without one.
    static std::optional<std::string> leaderboard(Runtime& rt);
    // Every saved preference as key=value, a line each, sorted by key; control bytes in a text come out
    // as \xHH.
    static std::string prefs();

private:
    // The parts of the state: the game's, and " focus=NAME".
    static std::string game(Runtime& rt);
    static std::string focus(Runtime& rt);
};

} // namespace glint
