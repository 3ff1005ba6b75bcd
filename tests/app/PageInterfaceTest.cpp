/*
 * Checks when the menu page opens its rate and recommendation popups, and what each answer stores.
 * A test starts from one armed state in which nothing stands in a popup's way, then closes a
 * single gate, opens a second popup or moves the fixture's clock. Results are read from the page's
 * PopupObj and from the stored stamps and flags. The gates are process-wide GameData values, which
 * is why the fixture sets them before a test and puts several back after it.
 */
#include "app/MenuPage.h"
#include "app/PageFixture.h"
#include "windows/Popup.h"
#include "windows/WindowsBase.h"

using namespace glint;

namespace {

// The popup rules on the menu page, on iPhone with a network, a rate id and a recommended app.
struct Popups : PageFixture {
    MenuPage* menu = nullptr;

    Popups() {
        build();
        menu = page<MenuPage>();
        // A popup may already be open after start-up, and an open one keeps others from opening.
        // It is closed before arm(), so that the store set there holds no stamp from it.
        if (menu->PopupObj)
            menu->PopUpCloseHandle("close");
        arm();
    }

    // Every gate open, and no popup shown yet.
    void arm() {
        GameData::setStore(nullptr);
        GameData::Platform = GameConfig::IPHONE;
        GameData::NetAvailable = 1;
        GameData::RateAppId = "123456789";
        GameData::Rated = 0;
        GameData::tujian_appId = "io.example.app";
        GameData::tujian_icon = "example";
        GameData::tuijian_Rate = 10;
    }
    // These values outlive the fixture, so the ids go back to empty and the rate to zero before
    // another test starts.
    ~Popups() override {
        GameData::RateAppId.clear();
        GameData::tujian_appId.clear();
        GameData::tujian_icon.clear();
        GameData::tuijian_Rate = 0;
    }

    int stamp(const char* key) { return GameData::ReadIntPrefs(key, 0); }
    bool open() { return static_cast<bool>(menu->PopupObj); }
    void close(const char* button) { menu->PopUpCloseHandle(button); }
};

} // namespace

TEST_F(Popups, EachRefusalLeavesTheStampsAlone) {
    const struct {
        const char* what;
        void (*refuse)();
        bool rate;
    } cases[] = {
        {"random gate", [] { GameData::tuijian_Rate = 0; }, true},
        {"random gate", [] { GameData::tuijian_Rate = 0; }, false},
        {"no network", [] { GameData::NetAvailable = 0; }, true},
        {"no network", [] { GameData::NetAvailable = 0; }, false},
        {"already rated", [] { GameData::Rated = 1; }, true},
        {"no rate id", [] { GameData::RateAppId.clear(); }, true},
        {"Android", [] { GameData::Platform = GameConfig::ANDROID; }, true},
        {"no icon", [] { GameData::tujian_icon.clear(); }, false},
        {"app already viewed", [] { GameData::SaveIntPrefs("io.example.app_tui", 1); }, false},
    };
    for (const auto& c : cases) {
        // Arming again undoes the previous row's refusal. Otherwise the zero rate of the first row
        // would still refuse the later ones and hide the gate they are about.
        arm();
        c.refuse();
        c.rate ? menu->ShowPopUpRate(false) : menu->showTuijianApp(false);
        EXPECT_FALSE(open()) << c.what;
        // One sum covers both kinds: a refused popup must not start the waiting time of either.
        EXPECT_EQ(stamp("LastPopRateTimes") + stamp("LastPopTuiTimes"), 0) << c.what;
    }
}

TEST_F(Popups, AskingDirectlySkipsOnlyTheRandomGate) {
    GameData::tuijian_Rate = 0;
    menu->showTuijianApp(true);
    EXPECT_TRUE(open());
    EXPECT_GT(stamp("LastPopTuiTimes"), 0);
    EXPECT_EQ(stamp("LastPopRateTimes"), 0) << "each kind keeps its own stamp";
}

TEST_F(Popups, WhileOneIsOpenNoOtherOpens) {
    menu->ShowPopUpRate(true);
    ASSERT_TRUE(open());
    const Popup* first = menu->PopupObj.get();
    menu->showTuijianApp(true);
    menu->ShowThanksPop();
    EXPECT_EQ(menu->PopupObj.get(), first);
    EXPECT_EQ(stamp("LastPopTuiTimes"), 0);
}

TEST_F(Popups, AKindWaitsTenThousandSecondsEvenAfterClose) {
    menu->ShowPopUpRate(true);
    close("close");
    const int first = stamp("LastPopRateTimes");
    // 7200 s is short of the 10000 s wait, so the popup is refused and its stamp stays put. The
    // wait therefore runs from the last popup shown, not from the last attempt, and 10800 s is
    // enough.
    date.hour += 2; // 7200 s later
    menu->ShowPopUpRate(true);
    EXPECT_FALSE(open());
    EXPECT_EQ(stamp("LastPopRateTimes"), first);
    date.hour += 1; // 10800 s after the first
    menu->ShowPopUpRate(true);
    EXPECT_TRUE(open());
}

TEST_F(Popups, AfterTheYearTurnsTheClockMustPassTheOldStampAgain) {
    date = {.year = 2026, .month = 12, .day = 30, .hour = 12};
    menu->showTuijianApp(true);
    close("close");
    // With days of 86400 s and months of 2592000 s, the stamp of 30 December at noon is 33739200
    // and that of 2 January at noon is 2808000. The difference is negative, far below 10000.
    date = {.year = 2027, .month = 1, .day = 2, .hour = 12};
    menu->showTuijianApp(true);
    EXPECT_FALSE(open()) << "the stamp counts months, not years, so it now lies ahead";
}

TEST_F(Popups, TheAnswersDoWhatTheySay) {
    menu->ShowPopUpRate(true);
    close("nolike");
    EXPECT_EQ(GameData::Rated, 1);
    EXPECT_EQ(GameData::ReadIntPrefs("Rated", 0), 1);
    EXPECT_TRUE(open()) << "the thanks popup follows at once";
    close("close");
    EXPECT_FALSE(open());

    menu->showTuijianApp(true);
    close("view");
    EXPECT_EQ(GameData::ReadIntPrefs("io.example.app_tui", 0), 1);
    EXPECT_FALSE(menu->enableTuijian());
}

TEST_F(Popups, APopupButtonHandsItsNameToThePage) {
    menu->showTuijianApp(true);
    run(WindowsBase::TWEEN_TIME + 2 * DT); // its entrance
    click("view");
    EXPECT_TRUE(open()) << "until the popup's exit has played";
    // The page gets the button's name only once the exit tween is over, so the two extra frames
    // leave room for the hand-over.
    run(WindowsBase::TWEEN_TIME + 2 * DT);
    EXPECT_FALSE(open());
    EXPECT_EQ(GameData::ReadIntPrefs("io.example.app_tui", 0), 1);
}

TEST_F(Popups, DisposingThePageTakesItsPopupWithoutAnAnswer) {
    menu->ShowPopUpRate(true);
    // The weak reference is taken while the popup lives, because PopupObj cannot be asked once its
    // page is disposed of. The step after Dispose lets the destruction take effect.
    const ObjectRef popup = menu->PopupObj.objectRef();
    menu->Dispose();
    rt.step(DT);
    EXPECT_FALSE(popup.get());
    EXPECT_EQ(GameData::Rated, 0);
}
