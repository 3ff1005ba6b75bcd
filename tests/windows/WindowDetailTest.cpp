#include "board/GamePageFixture.h"
#include "board/MainPage.h"
#include "display/GameButton.h"
#include "display/GameScoreScript.h"
#include "windows/FlowAds.h"
#include "windows/PromoFixture.h"

#include <vector>

namespace glint::test {
namespace {

struct Counting {
    int score;      // of the game that ends
    int storedBest; // before it
    int scoreStep;
    int bestStep;
};

std::ostream& operator<<(std::ostream& out, const Counting& c) {
    return out << "score " << c.score << ", stored best " << c.storedBest;
}

// A game that ends with the score asked for, on top of the best stored before it.
struct GameOverCounting : GamePageFixture, ::testing::WithParamInterface<Counting> {
    GameOverCounting() : GamePageFixture(GetParam().storedBest) {}

    // The steps a counter took until the window was ready, frame by frame.
    static void note(std::vector<int>& steps, int& last, const GameScoreScript& counter) {
        if (counter.crrrentScore != last)
            steps.push_back(counter.crrrentScore - last);
        last = counter.crrrentScore;
    }
};

} // namespace

// The score counts up in steps of a twentieth of it (5 below 100), then the best in steps of a thirtieth of
// it (5 below 150); the best is what the store holds once the window has stored a new one, not the score.
TEST_P(GameOverCounting, TheCountersCountTheScoreAndThenTheStoredBestInTheirSteps) {
    const Counting& c = GetParam();
    open();
    page->score(c.score);
    endGame();
    OverWins& window = *page->OverWins_Obj;
    std::vector<int> scoreSteps, bestSteps;
    int score = window.ScoreNum->crrrentScore, best = window.BestNum->crrrentScore;
    for (int frames = 0; !window.ready() && frames < 1000; ++frames) {
        rt.step(DT);
        note(scoreSteps, score, *window.ScoreNum);
        note(bestSteps, best, *window.BestNum);
        EXPECT_TRUE(bestSteps.empty() || window.ScoreNum->crrrentScore == c.score)
            << "the best counts once the score has";
    }
    ASSERT_TRUE(window.ready());
    const int bestShown = std::max(c.score, c.storedBest);
    EXPECT_EQ(window.ScoreNum->crrrentScore, c.score);
    EXPECT_EQ(window.BestNum->crrrentScore, bestShown);
    EXPECT_EQ(stored(), bestShown);
    for (const auto& [steps, step] :
         {std::pair{&scoreSteps, c.scoreStep}, std::pair{&bestSteps, c.bestStep}}) {
        ASSERT_FALSE(steps->empty());
        for (std::size_t i = 0; i + 1 < steps->size(); ++i)
            EXPECT_EQ((*steps)[i], step) << "step " << i; // the last one may be short
    }
}

INSTANTIATE_TEST_SUITE_P(GameOver, GameOverCounting,
                         ::testing::Values(Counting{800, 5000, 40, 166}, Counting{1600, 3000, 80, 100},
                                           Counting{60, 149, 5, 5}, Counting{2000, 0, 100, 66},
                                           Counting{99, 120, 5, 5}));

namespace {

const char* const APP = "io.example.flow";

// The promotion badge with its icon loaded (on iPhone, where the network is there from the start).
struct BadgePlaces : PromoFixture {
    BadgePlaces() {
        GameData::SaveStringPrefs("flowtujian_icon", "flow");
        GameData::SaveStringPrefs("flowtui_appleId", APP);
        serve("flow.png", png(40, 40));
        GameData::Platform = GameConfig::IPHONE;
        build();
        EXPECT_TRUE(until([&] { return badge().loadAds; }));
    }

    FlowAds& badge() { return *control().FlowAdsObject; }
    bool shown() { return badge().Image->activeInHierarchy(); }
    // Where the badge stands, in design px.
    std::pair<float, float> place() {
        const Vec3 p = badge().object().position();
        return {std::round(p.x * 100 + 240), std::round(400 - p.y * 100)};
    }
    void go(const char* button) {
        click(button);
        run(0.6f);
    }
};

} // namespace

TEST_F(BadgePlaces, EachPageShowsTheBadgeInItsOwnPlace) {
    const struct {
        const char* button;
        int page;
        std::pair<float, float> place;
    } steps[] = {
        {"HelpBtn", GameControl::HELP_INDEX, {70, 60}},
        {"BackButton", GameControl::MENU_INDEX, {410, 60}},
        {"HighBtn", GameControl::HIGH_INDEX, {70, 60}},
        {"BackButton", GameControl::MENU_INDEX, {410, 60}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        go(s.button);
        ASSERT_EQ(GameControl::GAME_STATE, s.page);
        EXPECT_TRUE(shown());
        EXPECT_EQ(place(), s.place);
    }
    // The pause window shows it once it has grown in.
    go("PlayButton");
    MainPage& game = *page<MainPage>();
    game.PauseHandle();
    run(0.45f);
    EXPECT_TRUE(shown());
    EXPECT_EQ(place(), (std::pair<float, float>{70, 220}));
}

// The menu's badge stands over the game page's pause button: left showing, it would take the press.
TEST_F(BadgePlaces, LeavingAPageHidesTheBadgeSoThatThePauseButtonTakesItsPress) {
    go("HelpBtn");
    go("BackButton");
    ASSERT_TRUE(shown());
    go("PlayButton");
    ASSERT_EQ(GameControl::GAME_STATE, GameControl::MAIN_INDEX);
    EXPECT_FALSE(shown());
    MainPage& game = *page<MainPage>();
    const Vec3 p = rt.mainCamera()->worldToScreen(game.PauseButton->object().position());
    rt.pointerDown(p.x, p.y);
    rt.step(DT);
    rt.pointerUp(p.x, p.y);
    rt.step(DT);
    EXPECT_TRUE(game.pauseBool);
    EXPECT_EQ(GameData::ReadIntPrefs(FlowAds::pressedKey(), 0), 0) << "the badge was not pressed";
}

} // namespace glint::test
