// The keyboard's and the gamepad's way through the pages, windows and popups: the focus, its ring, the
// back key and the other keys that the front-most layer takes.
#include "app/FocusRing.h"
#include "app/MenuPage.h"
#include "app/PageFixture.h"
#include "board/KeyboardPlay.h"
#include "board/MainPage.h"
#include "display/MusicManage.h"
#include "runtime/AudioOutput.h"
#include "runtime/SilentAudio.h"
#include "windows/Pausewins.h"
#include "windows/Popup.h"

#include <algorithm>

using namespace glint;

namespace {

// Drives the app through simulated keys, pad and pointer, and reads back where the focus is and
// which button wears a ring. The helpers step the runtime themselves, so a test can check the
// result straight after calling them.
struct Focus : PageFixture {
    Focus() {
        build(GLINT_BINARY_DIR "/src/sounds");
        // Sounds played while the app was being built would spoil the click counts in the tests.
        audio().clearHistory();
    }

    FocusRing& ring() { return *rt.find("FocusRing")->get<FocusRing>(); }
    std::string focus() {
        const GameButton* b = ring().focused();
        return b ? b->object().name() : "-";
    }
    // The button that wears the ring, and how.
    std::pair<std::string, GameButton::Highlight> ringed() {
        std::pair<std::string, GameButton::Highlight> found{"-", GameButton::Highlight::None};
        // Walks the whole scene tree with its own stack instead of asking the FocusRing, so a ring
        // left behind on another button is caught: a second one fails the test.
        std::vector<SceneObject*> stack{&rt.root()};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            if (const auto* b = o->get<GameButton>(); b && b->highlight() != GameButton::Highlight::None) {
                EXPECT_EQ(found.first, "-") << "two rings: " << found.first << " and " << o->name();
                found = {o->name(), b->highlight()};
            }
            for (const auto& child : o->children())
                stack.push_back(child.get());
        }
        return found;
    }
    void key(const std::string& name) {
        rt.keyDown(name);
        // One step lets the app act on the key; anything animated needs a further run().
        rt.step(DT);
    }
    void keys(std::initializer_list<const char*> names) {
        for (const char* name : names)
            key(name);
    }
    void pad(const std::string& button) {
        // Press and release each get a step, so the next call is a fresh press and not a held
        // button.
        rt.padDown(button);
        rt.step(DT);
        rt.padUp(button);
        rt.step(DT);
    }
    void pointTo(const std::string& name) {
        const SceneObject* o = rt.find(name, true);
        ASSERT_NE(o, nullptr) << name;
        // The pointer works in screen coordinates, so the object's world position goes through the
        // camera.
        const Vec3 p = rt.mainCamera()->worldToScreen(o->position());
        rt.pointerMove(p.x, p.y);
        rt.step(DT);
    }
    SilentAudio& audio() { return static_cast<SilentAudio&>(rt.audio()); }
    MainPage* game() { return page<MainPage>(); }
    void openPopup() {
        // What the recommendation popup needs to open: a network and an app with an id and an
        // icon.
        GameData::NetAvailable = 1;
        GameData::tujian_appId = "io.example.app";
        GameData::tujian_icon = "example";
        page<MenuPage>()->showTuijianApp(true);
        // Longer than the 0.4 s entrance, so the popup stands still when the test goes on.
        run(0.5f);
        ASSERT_TRUE(page<MenuPage>()->PopupObj);
    }
};

} // namespace

TEST_F(Focus, TabGoesThroughTheMenuInReadingOrderAndTheFirstKeyOnlyShowsTheFocus) {
    EXPECT_EQ(focus(), "-") << "no focus before a key";
    key("tab");
    EXPECT_EQ(focus(), "PlayButton");
    // The focus is already on PlayButton, so the list starts with the next one and ends with
    // PlayButton again, which proves the wrap from last to first.
    const char* order[] = {"HelpBtn", "HighBtn", "RankButton", "SoundButton", "FaceBookBtn", "PlayButton"};
    for (const char* next : order) {
        key("tab");
        EXPECT_EQ(focus(), next);
    }
    key("shift+tab");
    EXPECT_EQ(focus(), "FaceBookBtn") << "Shift+Tab goes back, round the end";
    EXPECT_EQ(ringed(), std::pair(std::string("FaceBookBtn"), GameButton::Highlight::Focus));
    // The focus must stay where it was, which shows that the modifier is not ignored.
    key("ctrl+tab");
    EXPECT_EQ(focus(), "FaceBookBtn") << "a key with other modifiers is another key";
}

TEST_F(Focus, ArrowsGoToTheNearestButtonThatWay) {
    key("down"); // shows the focus on Play
    const struct {
        const char* key;
        const char* to;
    } steps[] = {
        {"down", "HighBtn"},     {"left", "HelpBtn"},      {"left", "HelpBtn"} /* nothing further */,
        {"down", "SoundButton"}, {"right", "FaceBookBtn"}, {"up", "HighBtn"},
        {"right", "RankButton"}, {"up", "PlayButton"},     {"up", "PlayButton"},
    };
    // Each step starts from the button the last one reached, so the order of the table matters. A
    // repeated name means that nothing lies further that way and the focus stays.
    for (const auto& step : steps) {
        key(step.key);
        EXPECT_EQ(focus(), step.to) << step.key;
    }
}

TEST_F(Focus, EnterAndSpacePressTheFocusedButtonAsATapWouldWithItsClick) {
    key("return");
    EXPECT_EQ(focus(), "PlayButton") << "the first press only shows the focus";
    EXPECT_TRUE(audio().history().empty());
    // From PlayButton: HelpBtn, HighBtn, RankButton, SoundButton.
    keys({"tab", "tab", "tab", "tab"}); // the sound button
    ASSERT_EQ(focus(), "SoundButton");
    key("space");
    EXPECT_FALSE(GameData::sound);
    key("space");
    EXPECT_TRUE(GameData::sound);
    // The click comes before the switch takes effect: the press that turns sound off is heard at
    // volume 1, and the one that turns it on again is played at 0.
    ASSERT_EQ(audio().history().size(), 2u) << "a click for each, as for a tap";
    for (const SilentAudio::Played& click : audio().history())
        EXPECT_EQ(click.clip, "BubbleClip");
    EXPECT_EQ(audio().history()[0].volume, 1) << "at the pages' volume";
    EXPECT_EQ(audio().history()[1].volume, 0) << "played while sound was still off";
    // Back from SoundButton over RankButton to HighBtn, which the keypad's Enter then presses to
    // open the high scores.
    keys({"shift+tab", "shift+tab"});
    key("keypad_enter");
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::HIGH_INDEX);
}

TEST_F(Focus, ThePointerHidesTheFocusAndRingsTheButtonUnderItFaintly) {
    // The first Tab shows the focus on PlayButton and the second moves it to HelpBtn.
    keys({"tab", "tab"});
    ASSERT_EQ(focus(), "HelpBtn");
    pointTo("RankButton");
    EXPECT_EQ(focus(), "-");
    EXPECT_EQ(ringed(), std::pair(std::string("RankButton"), GameButton::Highlight::Hover));
    pointTo("Title");
    EXPECT_EQ(ringed().first, "-") << "nothing to press under the pointer";
    // Puts a hover ring on a button first, so that the pointer's leaving has something to clear.
    pointTo("HighBtn");
    rt.pointerLeave();
    rt.step(DT);
    EXPECT_EQ(ringed().first, "-") << "the pointer has left the window";
    // A hidden focus keeps its place: this Tab brings it back on HelpBtn and does not move it on.
    key("tab");
    EXPECT_EQ(focus(), "HelpBtn") << "the focus shows again where it was";
    EXPECT_EQ(ringed(), std::pair(std::string("HelpBtn"), GameButton::Highlight::Focus));
}

TEST_F(Focus, APopupTakesTheFocusAndGivesItBackWhenItCloses) {
    keys({"tab", "tab", "tab"});
    ASSERT_EQ(focus(), "HighBtn");
    openPopup();
    EXPECT_EQ(focus(), "view") << "the popup's first button";
    key("tab");
    EXPECT_EQ(focus(), "close");
    // Escape goes through Popup::CloseKey, and the menu page hears "close" when the 0.4 s exit
    // ends, within the run below.
    key("escape");
    run(0.5f);
    EXPECT_FALSE(page<MenuPage>()->PopupObj) << "the back key closes it";
    EXPECT_EQ(focus(), "HighBtn");
    // Viewing the app would have left a mark under this key; 0 is also what an unset key reads as.
    EXPECT_EQ(GameData::ReadIntPrefs("io.example.app_tui", 0), 0) << "closed, not viewed";
}

TEST_F(Focus, TheBackKeyOfEachPage) {
    const struct {
        int page;
        int back;
    } cases[] = {
        {GameControl::MENU_INDEX, GameControl::MENU_INDEX},
        {GameControl::HELP_INDEX, GameControl::MENU_INDEX},
        {GameControl::HIGH_INDEX, GameControl::MENU_INDEX},
    };
    for (const auto& c : cases) {
        // The app starts on the menu and each case ends there, so the menu needs no move and the
        // others start from the same place.
        if (c.page != GameControl::MENU_INDEX) {
            control().GoToPage(c.page, nullptr);
            run(0.6f);
        }
        audio().clearHistory();
        key("escape");
        run(0.6f);
        EXPECT_EQ(GameControl::GAME_STATE, c.back) << c.page;
        // Back on the menu leads nowhere and makes no sound; on the other pages it clicks once.
        EXPECT_EQ(audio().history().size(), c.page == c.back ? 0u : 1u) << "the back button's click";
    }
}

TEST_F(Focus, OnTheBoardTheArrowsMoveTheCursorAndTabReachesThePauseButton) {
    control().GoToPage(GameControl::MAIN_INDEX, nullptr);
    run(0.6f);
    // The cursor and the focus take turns on this page: the checks below expect one to hide
    // whenever the other shows.
    KeyboardPlay& cursor = *game()->object().get<KeyboardPlay>();
    key("left");
    EXPECT_TRUE(cursor.shown());
    EXPECT_EQ(focus(), "-");
    key("tab");
    EXPECT_FALSE(cursor.shown());
    EXPECT_EQ(focus(), "PauseButton");
    key("up");
    EXPECT_TRUE(cursor.shown()) << "the arrows stay the board's";
    EXPECT_EQ(focus(), "-");
    // The arrow has just hidden the focus, so Tab is needed to show it before Enter can press the
    // button.
    keys({"tab", "return"});
    EXPECT_TRUE(game()->pauseBool) << "Enter presses the pause button";
    run(0.5f);
    EXPECT_EQ(focus(), "ReumseBtn") << "the window takes the focus";
    key("down");
    EXPECT_EQ(focus(), "MenuBtn");
    // Reaches Pausewins::ResumeKey although MenuBtn has the focus: the back key belongs to the
    // window, not to the focused button.
    key("escape");
    run(0.5f);
    EXPECT_FALSE(game()->pauseBool) << "the back key resumes";
    EXPECT_EQ(focus(), "-") << "back on the board, the arrows are the cursor's again";
}

TEST_F(Focus, NStartsANewGameFromThePauseWindowInOneSlide) {
    control().GoToPage(GameControl::MAIN_INDEX, nullptr);
    run(0.6f);
    // Kept to tell the old page from the new one; after the slide it is compared but no longer
    // used.
    MainPage* first = game();
    first->score(500);
    key("n");
    EXPECT_EQ(game(), first) << "N is nothing while a game runs";
    key("p");
    // One step after the pause the entrance is still running, so ready() is false and
    // NewGameHandle returns without effect.
    key("n");
    EXPECT_EQ(game(), first) << "nor before the window stands";
    // Lets the entrance end, which is also when WindowsIn stores the 500 points checked below.
    run(0.5f);
    key("n");
    // The 0.4 s exit and one step more: WindowsOut has passed "new" to the page and the slide has
    // begun but not ended.
    run(0.4f + DT);
    EXPECT_TRUE(control().sliding()) << "the window's exit, then the slide";
    EXPECT_EQ(GameControl::GAME_BEFORE_STATE, GameControl::MAIN_INDEX);
    run(0.6f);
    ASSERT_NE(game(), nullptr);
    EXPECT_NE(game(), first);
    EXPECT_EQ(game()->score(), 0);
    EXPECT_FALSE(game()->pauseBool);
    EXPECT_EQ(GameData::ReadIntPrefs("HIGHSCORES_0", 0), 500) << "the pause stored the best";
    EXPECT_TRUE(control().Music->object().get<AudioOutput>()->isPlaying())
        << "the tune plays on the new page";
}

TEST_F(Focus, TheGamepadMovesPressesGoesBackAndPauses) {
    pad("down");
    EXPECT_EQ(focus(), "PlayButton") << "the first only shows the focus";
    pad("down");
    EXPECT_EQ(focus(), "HighBtn");
    // Back from HighBtn to PlayButton, so that A starts the game.
    pad("up");
    pad("a");
    run(0.6f);
    ASSERT_EQ(GameControl::GAME_STATE, GameControl::MAIN_INDEX);
    KeyboardPlay& cursor = *game()->object().get<KeyboardPlay>();
    pad("left");
    EXPECT_TRUE(cursor.shown());
    pad("start");
    EXPECT_TRUE(game()->pauseBool);
    run(0.5f);
    // The same button that paused the game now goes to the window in front, where the pause key is
    // bound to ResumeKey.
    pad("start");
    run(0.5f);
    EXPECT_FALSE(game()->pauseBool) << "Start resumes";
    pad("b");
    EXPECT_TRUE(game()->pauseBool) << "B is the back key";
}

TEST_F(Focus, AHeldDirectionStepsOnceAndThenRepeatsAfterAPause) {
    control().GoToPage(GameControl::MAIN_INDEX, nullptr);
    run(0.6f);
    KeyboardPlay& cursor = *game()->object().get<KeyboardPlay>();
    // Far enough from the left edge for the whole run of steps to fit.
    cursor.column = 10;
    rt.padDown("left");
    std::vector<int> columns;
    const float start = rt.time();
    while (rt.time() - start < 0.8f) {
        rt.step(DT);
        // Records a column only when it changes, so the list shows the steps and not the frames.
        if (columns.empty() || columns.back() != cursor.column)
            columns.push_back(cursor.column);
    }
    rt.padUp("left");
    // Long enough for several more repeats at 0.12 s, had letting go not ended them.
    run(0.5f);
    // Shown at once, then a step at 0.4 s and every 0.12 s after: 0.52, 0.64, 0.76.
    EXPECT_EQ(columns, (std::vector<int>{10, 9, 8, 7, 6}));
    EXPECT_EQ(cursor.column, 6) << "none once let go";
    // Infinity stands for no repeat being due.
    EXPECT_FLOAT_EQ(ring().nextDueIn(), std::numeric_limits<float>::infinity());
}

TEST_F(Focus, MTurnsTheMusicOffAndOnForGood) {
    control().GoToPage(GameControl::MAIN_INDEX, nullptr);
    run(0.6f);
    AudioOutput& tune = *control().Music->object().get<AudioOutput>();
    ASSERT_TRUE(tune.isPlaying());
    key("m");
    EXPECT_FALSE(GameData::music);
    // The tune is muted, not stopped, and the choice is stored as 1 for off, so it can outlast
    // this run.
    EXPECT_TRUE(tune.mute());
    EXPECT_EQ(GameData::ReadIntPrefs(GameData::MUSIC_OFF_KEY, 0), 1);
    EXPECT_TRUE(GameData::sound) << "the effects are the speaker button's";
    key("m");
    EXPECT_TRUE(GameData::music);
    EXPECT_FALSE(tune.mute());
    EXPECT_EQ(GameData::ReadIntPrefs(GameData::MUSIC_OFF_KEY, 0), 0);
}
