// The pause window's line about the maker's other games points at the promotion badge: it shows only while
// the badge is on screen, and stays inside the window's panel.
#include "board/MainPage.h"
#include "display/GameButton.h"
#include "display/UFont.h"
#include "windows/FlowAds.h"
#include "windows/Pausewins.h"
#include "windows/PromoFixture.h"

using namespace glint;

namespace {

struct PauseLine : PromoFixture {
    PauseLine() {
        GameData::SaveStringPrefs("flowtujian_icon", "flow");
        GameData::SaveStringPrefs("flowtui_appleId", "io.example.flow");
        serve("flow.png", png(40, 40));
    }
    FlowAds& badge() { return *control().FlowAdsObject; }
    // The game page, paused, once its window has grown in.
    Pausewins& pause() {
        control().GoToPage(GameControl::MAIN_INDEX, nullptr);
        run(GameControl::SLIDE_TIME + 0.2f);
        MainPage* game = page<MainPage>();
        EXPECT_NE(game, nullptr);
        game->PauseHandle();
        run(0.5f);
        return *game->PauseWins_Obj;
    }
};

TEST_F(PauseLine, ShowsOnlyWhileTheBadgeItPointsAtIsShown) {
    build();
    Pausewins& noBadge = pause();
    EXPECT_FALSE(badge().shown());
    EXPECT_FALSE(noBadge.moreShown()) << "no badge loaded: nothing to point at";
    noBadge.PlayHandle();
    run(0.5f);

    GameData::NetAvailable = 1;
    badge().Init();
    ASSERT_TRUE(until([&] { return badge().loadAds; }));
    MainPage& game = *page<MainPage>();
    game.PauseHandle();
    Pausewins& window = *game.PauseWins_Obj;
    EXPECT_FALSE(window.moreShown()) << "not while the window grows in, before the badge shows";
    run(0.5f);
    ASSERT_TRUE(badge().shown());
    EXPECT_TRUE(window.moreShown());

    click("FlowAdsImage"); // the badge opens its app and retires
    EXPECT_FALSE(badge().shown());
    EXPECT_FALSE(window.moreShown()) << "the line goes with the badge";
}

TEST_F(PauseLine, FitsInsideThePanelsContentWell) {
    build();
    Pausewins& window = pause();
    SceneObject& line = *window.Moretxt->children().at(0);
    const UFont& font = *line.get<UFont>();
    const float width = font.Width * line.lossyScale().x;
    EXPECT_GT(font.Width, window.MoretxtWidth) << "as the font lays it out at 0.9, it would run over";
    EXPECT_NEAR(width, window.MoretxtWidth, 1e-4f);
    // Still centred on its anchor.
    EXPECT_NEAR(line.position().x + width / 2, window.Moretxt->position().x, 1e-4f);
    // The panel's content well is 344 design px wide.
    EXPECT_LT(width, 3.44f);
}

} // namespace
