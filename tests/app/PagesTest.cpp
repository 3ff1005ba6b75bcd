#include "app/HelpPage.h"
#include "app/HighPage.h"
#include "app/MenuPage.h"
#include "app/PageFixture.h"
#include "board/MainPage.h"
#include "display/GameScoreScript.h"
#include "display/UFont.h"

using namespace glint;

namespace {

struct Pages : PageFixture {
    Pages() { build(); }

    void go(const std::string& button) {
        click(button);
        run(0.6f);
    }
};

} // namespace

TEST_F(Pages, EveryButtonLeadsWhereItSays) {
    const struct {
        const char* button;
        int state;
    } steps[] = {
        {"HelpBtn", GameControl::HELP_INDEX}, {"BackButton", GameControl::MENU_INDEX},
        {"HighBtn", GameControl::HIGH_INDEX}, {"BackButton", GameControl::MENU_INDEX},
        {"HelpBtn", GameControl::HELP_INDEX}, {"PlayButton", GameControl::MAIN_INDEX},
    };
    for (const auto& step : steps) {
        go(step.button);
        EXPECT_EQ(GameControl::GAME_STATE, step.state) << step.button;
        EXPECT_FALSE(control().sliding()) << step.button;
    }
    EXPECT_NE(page<MainPage>(), nullptr);
}

TEST_F(Pages, TheHighScorePageShowsTheStoredBest) {
    GameData::SaveIntPrefs("HIGHSCORES_0", 4321);
    go("HighBtn");
    HighPage* high = page<HighPage>();
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->Num->crrrentScore, 4321);
}

TEST_F(Pages, TheSoundButtonFlipsTheSettingAndItsCrossTwice) {
    MenuPage* menu = page<MenuPage>();
    EXPECT_FALSE(menu->SoundX->activeSelf());
    click("SoundButton");
    EXPECT_FALSE(GameData::sound);
    EXPECT_TRUE(menu->SoundX->activeSelf());
    click("SoundButton");
    EXPECT_TRUE(GameData::sound);
    EXPECT_FALSE(menu->SoundX->activeSelf());
}

TEST_F(Pages, APageStartsWithTheCrossWhenSoundIsOff) {
    GameData::sound = false;
    go("HelpBtn");
    EXPECT_TRUE(page<HelpPage>()->SoundX->activeSelf());
}

TEST_F(Pages, TheHelpPageWritesItsEightLines) {
    go("HelpBtn");
    HelpPage* help = page<HelpPage>();
    for (std::size_t i = 0; i < help->Txt.size(); ++i) {
        SceneObject* anchor = help->Txt[i].get();
        ASSERT_EQ(anchor->children().size(), 1u);
        SceneObject* line = anchor->children().front().get();
        ASSERT_NE(line->get<UFont>(), nullptr);
        EXPECT_GT(line->get<UFont>()->Width, 0) << i;
        EXPECT_FLOAT_EQ(line->localScale().x, i == 0 ? 0.9f : 1.0f) << i;
    }
    EXPECT_STREQ(HelpPage::HELP_TEXT[3], "A GROUP WITH AT LEAST 11 or");
}

TEST_F(Pages, OnInitRunsOncePerPage) {
    MenuPage* menu = page<MenuPage>();
    menu->OnInit(&control(), 1, nullptr);
    click("HelpBtn");
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::HELP_INDEX) << "one listener, one slide";
}

TEST_F(Pages, FittingMovesTheMenuEveryTimeAndTheOtherPagesOnce) {
    ScreenAdaptation::clip_height = 0.25f;
    MenuPage* menu = page<MenuPage>();
    const float play = menu->PlayButton->object().localPosition().y;
    const float line = menu->LineButton->localPosition().y;
    menu->Adaptation();
    menu->Adaptation();
    EXPECT_NEAR(menu->PlayButton->object().localPosition().y, play + 0.75f, 1e-5f);
    EXPECT_NEAR(menu->LineButton->localPosition().y, line + 1.0f, 1e-5f);

    go("HighBtn");
    HighPage* high = page<HighPage>();
    const float back = high->BackButton->object().localPosition().y;
    high->Adaptation();
    EXPECT_FLOAT_EQ(high->BackButton->object().localPosition().y, back) << "moved once, on its first frame";
    ScreenAdaptation::clip_height = 0;
}
