/*
 * Drives the page controller through a whole scene and checks what its calls leave behind: the
 * current and previous page index, where page and camera stand, which pages still exist, and the
 * flags behind its server traffic. The clock is stepped by hand, so a result that needs a slide or
 * a timer is read only after enough frames have run. Control has the scene built before a test
 * body starts, while Startup leaves that to the test, because debug mode and platform must be set
 * before the controller starts.
 */
#include "app/HelpPage.h"
#include "app/MenuPage.h"
#include "app/PageFixture.h"
#include "board/MainPage.h"
#include "display/CoordinateSystem.h"

using namespace glint;

namespace {

struct Control : PageFixture {
    Control() { build(); }

    float cameraX() { return rt.mainCamera()->object().position().x; }
};

} // namespace

TEST_F(Control, StartsOnTheMenuAtOnceWithoutASlide) {
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
    MenuPage* menu = page<MenuPage>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->init);
    EXPECT_EQ(menu->PAGE_INDEX, 1);
    EXPECT_EQ(menu->object().position().x, 0);
    EXPECT_EQ(cameraX(), 0);
    EXPECT_FALSE(control().sliding());
}

TEST_F(Control, TheStartUpTimerChecksTheServerOnceAfterAThirdOfASecond) {
    ASSERT_TRUE(control().DelayTimer);
    // build() has already run two frames, so these bring the clock to about 0.28 s, just short of
    // the limit, and the next 0.1 s to about 0.38 s.
    run(0.25f);
    EXPECT_TRUE(control().DelayTimer) << "not before 0.3 s";
    run(0.1f);
    EXPECT_FALSE(control().DelayTimer);
    // A device that has never registered asks to register, and so asks for no configuration this run.
    EXPECT_FALSE(GameData::needUpdateOnline);
}

TEST_F(Control, GoingForwardSlidesTheNewPageInFromTheRight) {
    // Kept as a reference because the controller destroys this page when the slide ends, and get()
    // then gives null.
    const ObjectRef menu = control().CurGameView;
    control().GoToPage(GameControl::MAIN_INDEX, nullptr);
    EXPECT_EQ(GameControl::GAME_BEFORE_STATE, 1);
    EXPECT_EQ(GameControl::GAME_STATE, 2);
    SceneObject* game = control().CurGameView.get();
    ASSERT_NE(game, nullptr);
    EXPECT_FLOAT_EQ(game->position().x, CoordinateSystem::Game_Width);
    EXPECT_FALSE(game->get<MainPage>()->init) << "initialised only when it has arrived";

    run(0.25f);
    // The camera moves, not the page. At half time the curve 1 - 2^(-10 f) with f = 0.5 gives 1 -
    // 1/32, about 0.97 of the width, which clears the 0.9 bound.
    EXPECT_GT(cameraX(), CoordinateSystem::Game_Width * 0.9f) << "ease-out: most of the way at half time";
    EXPECT_LT(cameraX(), CoordinateSystem::Game_Width);
    EXPECT_TRUE(menu.get()) << "the page being left stays until the slide ends";

    run(0.3f);
    EXPECT_FALSE(menu.get());
    // On arrival page and camera both go back to x 0, so the next slide starts from the origin
    // again; the camera's z must survive this.
    EXPECT_EQ(game->position().x, 0);
    EXPECT_EQ(cameraX(), 0);
    EXPECT_EQ(rt.mainCamera()->object().position().z, -10);
    MainPage* main = game->get<MainPage>();
    EXPECT_TRUE(main->init);
    EXPECT_EQ(main->PAGE_INDEX, 2);
    EXPECT_FALSE(control().sliding());
}

TEST_F(Control, GoingBackSlidesFromTheLeft) {
    control().GoToPage(GameControl::HELP_INDEX, nullptr);
    run(0.6f);
    control().BackToPage(GameControl::MENU_INDEX, nullptr);
    EXPECT_FLOAT_EQ(control().CurGameView->position().x, -CoordinateSystem::Game_Width);
    run(0.25f);
    EXPECT_LT(cameraX(), -CoordinateSystem::Game_Width * 0.9f);
    run(0.3f);
    EXPECT_NE(page<MenuPage>(), nullptr);
    EXPECT_EQ(cameraX(), 0);
}

TEST_F(Control, BackChangePageKnowsOnlyMenuInLowerCase) {
    control().GoToPage(GameControl::MAIN_INDEX, nullptr);
    run(0.6f);
    control().BackChangePage("Menu", nullptr);
    // The refused name must start no slide, or the valid call below would be dropped as a
    // navigation during a slide.
    EXPECT_EQ(GameControl::GAME_STATE, 2);
    EXPECT_FALSE(control().sliding());
    control().BackChangePage("menu", nullptr);
    EXPECT_EQ(GameControl::GAME_STATE, 1);
    run(0.6f);
    EXPECT_NE(page<MenuPage>(), nullptr);
}

TEST_F(Control, LevelSelectGoesToTheGameWhateverTheLevel) {
    control().LevelSelectHandle(7);
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::MAIN_INDEX);
    run(0.6f);
    EXPECT_NE(page<MainPage>(), nullptr);
}

// A page asked for while a slide runs would leave the page being left undisposed for good; the request is
// dropped instead, and the slide ends as it began.
TEST_F(Control, ANavigationDuringASlideIsDropped) {
    const ObjectRef menu = control().CurGameView;
    control().GoToPage(GameControl::HELP_INDEX, nullptr);
    run(0.2f);
    control().GoToPage(GameControl::HIGH_INDEX, nullptr);
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::HELP_INDEX);
    // 0.2 s and 0.4 s together outlast the half-second slide, so the first request must have
    // completed as if the second had never come.
    run(0.4f);
    EXPECT_FALSE(menu.get());
    EXPECT_NE(page<HelpPage>(), nullptr);
    int pages = 0;
    for (const auto& child : control().object().children())
        pages += child->get<PageInterface>() != nullptr;
    EXPECT_EQ(pages, 1);
}

TEST_F(Control, ScoresGoToTheServerOnlyWhenThereIsSomethingNew) {
    const auto pending = [] { return static_cast<bool>(GameData::CanSubmitToServer[0]); };
    rt.applicationPause(true);
    EXPECT_FALSE(pending());

    GameData::CanSubmitToServer[0] = true;
    rt.applicationPause(false);
    EXPECT_TRUE(pending()) << "coming back sends nothing";
    rt.applicationPause(true);
    EXPECT_FALSE(pending()) << "sent, and the flag cleared";

    GameConfig::GemChange = true;
    rt.applicationQuit();
    EXPECT_FALSE(GameConfig::GemChange);
    EXPECT_TRUE(logged("OnApplicationQuit===C"));
}

struct Startup : PageFixture {
    // Starts the game in debug mode on `platform` and gives the device id it will send.
    std::string debugDeviceId(int platform) {
        GameData::IsDebug = true;
        GameData::Platform = platform;
        // Emptied first so that the id read at the end can only come from the start-up in build().
        GameData::Phone_UUID.clear();
        build();
        GameData::IsDebug = false;
        return GameData::Phone_UUID;
    }
};

TEST_F(Startup, DebugModeOnAndroidUsesTheFixedDeviceId) {
    EXPECT_EQ(debugDeviceId(GameConfig::ANDROID), "vesk312");
}

TEST_F(Startup, DebugModeOnIphoneUsesTheFixedDeviceId) {
    EXPECT_EQ(debugDeviceId(GameConfig::IPHONE), "vesk312");
}

TEST_F(Startup, OutsideDebugModeTheDeviceIdIsTheRunTimes) {
    build();
    EXPECT_EQ(GameData::Phone_UUID, rt.deviceId());
}
