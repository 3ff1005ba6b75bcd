/*
 * Runs the end of a game as a chain of callbacks. init saves the score and the finished game,
 * WindowsIn counts the score up, the end of that count calls ShowBestScore, and the end of the
 * next calls showInfoComplete, which wires the buttons and sets ready_. A step with nothing to
 * count calls the next one directly. Leaving goes through Hide with a word that WindowsOut turns
 * into a call on the page.
 */
#include "windows/OverWins.h"

#include "app/FocusRing.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "display/GameScoreScript.h"
#include "display/SoundManage.h"
#include "runtime/Params.h"
#include "runtime/Runtime.h"
#include "runtime/Tween.h"
#include "windows/FlowAds.h"

namespace glint {

const MethodTable& OverWins::methods() {
    static const MethodTable table(&WindowsBase::methods(),
                                   {
                                       MethodTable::bind<&OverWins::WindowsIn>("WindowsIn"),
                                       MethodTable::bind<&OverWins::WindowsOut>("WindowsOut"),
                                       MethodTable::bind<&OverWins::ShowBestScore>("ShowBestScore"),
                                       MethodTable::bind<&OverWins::UpdateScore>("UpdateScore"),
                                       MethodTable::bind<&OverWins::showInfoComplete>("showInfoComplete"),
                                       MethodTable::bind<&OverWins::MenuKey>(FocusRing::BACK_KEY),
                                       MethodTable::bind<&OverWins::NewGameHandle>(FocusRing::NEW_GAME_KEY),
                                   });
    return table;
}

void OverWins::init(int score) {
    Score = score;
    addLabel(UFont_link, ScoreTxt, ScoreLabel, 2);
    addLabel(UFont_link, BestTxt, BestLabel, 2);
    if (ScoreNum)
        ScoreNum->init();
    if (BestNum)
        BestNum->init();
    // Stored before the window shows, so that the best counts up to the new record.
    if (GameData::getHighScore(GameData::scoreMode_Index) < Score)
        GameData::saveHighSore(GameData::scoreMode_Index, Score, true);
    // Every finished game, for the leaderboard.
    const MainPage* page = gamePage();
    // Without a page the level is stored as 0; the game itself is still saved.
    GameData::saveFinishedGame(Score, page ? page->level() : 0, runtime().now());
    WindowsBase::init();
}

void OverWins::countUp(GameScoreScript& counter, int amount, int step, const char* callback) {
    auto table = Params::make();
    table->set("addNum", step);
    // The counter is given method names, not pointers: they have to match the names bound in
    // methods().
    table->set("updateCallback", "UpdateScore");
    table->set("callback", callback);
    table->set("callbackTarget", ObjectRef(&object()));
    counter.TweenToNumber(amount, table);
}

void OverWins::WindowsIn() {
    // The chain goes on without a count when the score is 0 or there is no counter; stopping here
    // would leave the buttons unwired.
    if (Score <= 0 || !ScoreNum) {
        ShowBestScore();
        return;
    }
    // A score of 340 counts in steps of 17 (340 / 20), a score of 60 in steps of 5.
    countUp(*ScoreNum, Score, scoreStep(Score), "ShowBestScore");
}

void OverWins::ShowBestScore() {
    const int best = GameData::getHighScore(GameData::scoreMode_Index);
    if (best <= 0 || !BestNum) {
        showInfoComplete();
        return;
    }
    countUp(*BestNum, best, bestStep(best), "showInfoComplete");
}

void OverWins::UpdateScore() {
    if (SoundManage* player = sound())
        player->PlaySound(GameConfig::AddScoreClip, 1, 0.2f);
}

void OverWins::showInfoComplete() {
    if (FlowAds* badge = flowAds())
        badge->ShowFlowAds(70, 280);
    listen(MenuBtn, this, &OverWins::MenuHandle);
    listen(RankBtn, this, &OverWins::RankHandle);
    ready_ = true;
}

bool OverWins::ready() const {
    return ready_ && !Tween::running(object(), Tween::Property::Scale);
}

void OverWins::MenuHandle() {
    playClick();
    Hide("menu");
}

void OverWins::MenuKey() {
    // The key can come during the counting, when the MENU button is not wired yet, so the check is
    // here and not in MenuHandle.
    if (ready())
        MenuHandle();
}

void OverWins::NewGameHandle() {
    if (!ready())
        return;
    playClick();
    Hide("new");
}

void OverWins::RankHandle() {
    playClick();
    GameData::ShowLeaderBoard();
}

void OverWins::MoreHandle() {
    playClick();
    GameData::ShowMoreGame();
}

void OverWins::WindowsOut(const Value& Type) {
    MainPage* page = gamePage();
    if (!page)
        return;
    // The word is the one given to Hide; whatever is not "new" leads to the menu.
    if (Type.asString() == "new")
        page->NewGameHandle();
    else
        page->MenuHandle();
}

void OverWins::Dispose() {
    WindowsBase::Dispose();
}

} // namespace glint
