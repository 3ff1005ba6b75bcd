#pragma once

#include "runtime/ObjectRef.h"
#include "runtime/Ref.h"
#include "windows/WindowsBase.h"

#include <string>

namespace glint {

class GameButton;
class GameScoreScript;
struct Template;

// The window at the end of a game: it stores a new best before it shows, counts the score up and then the
// best, and only then wires its buttons (back to the menu, the leaderboard); from then on the back key is
// MENU and N leaves for a new game (NewGameHandle).
class OverWins : public WindowsBase {
public:
    static const MethodTable& methods();

    // Set in the window's template.
    const Template* UFont_link = nullptr;
    Ref<GameScoreScript> ScoreNum;
    Ref<GameScoreScript> BestNum;
    Ref<GameButton> MenuBtn;
    Ref<GameButton> RankBtn;
    ObjectRef ScoreTxt;
    // The captions over the two counters, from the scene.
    std::string ScoreLabel;
    std::string BestLabel;
    ObjectRef BestTxt;

    // The score of the game that has ended.
    int Score = 0;

    void init(int Score);
    void ShowBestScore();
    void UpdateScore();
    void showInfoComplete();
    void MenuHandle();
    void RankHandle();
    void MoreHandle();
    // Leaves the game for a new one, as MENU then PLAY would, in one slide: the exit, then
    // MainPage::NewGameHandle. Nothing before the window is ready.
    void NewGameHandle();
    // The back key: MENU, once the window is ready.
    void MenuKey();
    void Dispose();
    // The counting is over, the buttons have been wired and the window stands still (not leaving).
    bool ready() const;

    // The counting steps: for the score 5 below 100, a twentieth from there; for the best 5 below 150, a
    // thirtieth from there.
    static int scoreStep(int score) { return score < 100 ? 5 : score / 20; }
    static int bestStep(int best) { return best < 150 ? 5 : best / 30; }

protected:
    void WindowsIn();
    void WindowsOut(const Value& Type);

private:
    void countUp(GameScoreScript& counter, int amount, int step, const char* callback);
    bool ready_ = false;
};

} // namespace glint
