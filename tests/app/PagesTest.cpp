/*
 * Drives the built game through its page buttons and checks the page that arrives: its state, its
 * stored score, its sound cross, its help lines, its fitting to the screen and its title. Most
 * tests call go(), which clicks a button and lets the slide finish before the new page is looked
 * up. The current page is reached through the controller, so a page pointer should be fetched
 * again after each change of page.
 */
#include "app/HelpPage.h"
#include "app/HighPage.h"
#include "app/MenuPage.h"
#include "app/PageFixture.h"
#include "board/MainPage.h"
#include "display/GameScoreScript.h"
#include "display/UFont.h"
#include "runtime/DesignFrame.h"
#include "runtime/PictureRenderer.h"
#include "scene/HelpScene.h"

using namespace glint;

namespace {

struct Pages : PageFixture {
    Pages() { build(); }

    // The 0.6 s outlast the slide between pages; the first test checks that the controller is no
    // longer sliding by then.
    void go(const std::string& button) {
        click(button);
        run(0.6f);
    }
};

} // namespace

TEST_F(Pages, EveryButtonLeadsWhereItSays) {
    // The rows form one route and depend on their order, since a button can only be clicked on the
    // page the previous row led to.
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
    // Stored before the page is opened, because the page takes the score when it is set up.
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

TEST_F(Pages, TheHelpPageWritesALineOnEachAnchor) {
    go("HelpBtn");
    HelpPage* help = page<HelpPage>();
    ASSERT_EQ(help->Txt.size(), HelpScene::LINES);
    for (std::size_t i = 0; i < help->Txt.size(); ++i) {
        SceneObject* anchor = help->Txt[i].get();
        // An anchor holds exactly one child, the line itself, so a second write to the same anchor
        // would show up here.
        ASSERT_EQ(anchor->children().size(), 1u);
        const UFont* line = anchor->children().front()->get<UFont>();
        ASSERT_NE(line, nullptr);
        EXPECT_GT(line->Width, 0) << i;
        // Scaled glyph by glyph, so that the advances shrink with the letters.
        EXPECT_FLOAT_EQ(line->Scale, HelpScene::SCALE) << i;
        EXPECT_FLOAT_EQ(line->object().localScale().x, 1.0f) << i;
    }
}

TEST_F(Pages, OnInitRunsOncePerPage) {
    MenuPage* menu = page<MenuPage>();
    // The page was already set up when the game was built. If this second call added another
    // listener, one click would ask for the slide twice.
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
    // Two calls move the button by 0.75 and the line by 1.0. With a clip height of 0.25 that is
    // 0.375 (1.5 times the height) and 0.5 (twice the height) a call, so the shifts add up.
    EXPECT_NEAR(menu->PlayButton->object().localPosition().y, play + 0.75f, 1e-5f);
    EXPECT_NEAR(menu->LineButton->localPosition().y, line + 1.0f, 1e-5f);

    go("HighBtn");
    HighPage* high = page<HighPage>();
    const float back = high->BackButton->object().localPosition().y;
    // The page was fitted while go() ran its first frames, so this further call must leave the
    // button where it is.
    high->Adaptation();
    EXPECT_FLOAT_EQ(high->BackButton->object().localPosition().y, back) << "moved once, on its first frame";
    // The height is a static that outlives the page, so it goes back to zero for the tests that
    // follow.
    ScreenAdaptation::clip_height = 0;
}

TEST_F(Pages, EveryTitleStandsBetweenTheJewelsOfItsPlate) {
    // The plate is 400 design px wide, with a jewel over its outer 67 px at either end.
    constexpr float INNER = (400 - 2 * 67) * DesignFrame::PX;
    // The empty name stands for the menu shown at the start. BackButton returns there, because
    // HighBtn is on the menu and not on the help page.
    for (const char* button : {"", "HelpBtn", "BackButton", "HighBtn"}) {
        if (*button)
            go(button);
        const SceneObject* plate = control().CurGameView->find("Title");
        ASSERT_NE(plate, nullptr) << button;
        const SceneObject* caption = plate->child("Caption");
        ASSERT_NE(caption, nullptr);
        const PictureRenderer* text = caption->get<PictureRenderer>();
        ASSERT_NE(text, nullptr);
        // The width is in the caption's own units, so the scale of all its parents is applied
        // before comparing it with the 266 design px between the jewels. The width check needs the
        // centring check below it: a narrow caption could still lie over a jewel if it stood off
        // centre.
        EXPECT_LE(text->width * caption->lossyScale().x, INNER) << text->material.mainTexture->name;
        EXPECT_NEAR(caption->position().x, plate->position().x, 1e-4f);
    }
}
