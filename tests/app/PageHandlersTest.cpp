/*
 * Checks what the pages' buttons and start-up code do beyond changing page: the click sound,
 * muting, listener registration, the slide's timing, the menu's choice of popup, the layout shift
 * and the menu icon's animation. The fixture builds the scene with its sound folder and a silent
 * audio device that records what is played, so tests clear that history, act, then read it. Sound
 * state and popup stamps last from one round of a loop to the next, so the loops that change them
 * restore them.
 */
#include "app/HelpPage.h"
#include "app/HighPage.h"
#include "app/MenuPage.h"
#include "app/PageFixture.h"
#include "display/BaseSpriteAnim.h"
#include "display/CoordinateSystem.h"
#include "display/SoundManage.h"
#include "runtime/AudioOutput.h"
#include "runtime/SilentAudio.h"
#include "windows/Popup.h"

#include <cmath>

using namespace glint;

namespace {

// The scene with its sounds, so that what the pages play can be heard.
struct PageHandlers : PageFixture {
    PageHandlers() {
        build(GLINT_BINARY_DIR "/src/sounds");
        audio().clearHistory();
    }

    SilentAudio& audio() { return static_cast<SilentAudio&>(rt.audio()); }
    AudioOutput& soundOutput() { return *control().Sound->object().get<AudioOutput>(); }
    // The first sound played since the history was cleared, with its volume as the device got it.
    std::pair<std::string, float> firstSound() {
        // A volume of -1 stands for no sound at all, so a comparison with 0 or 1 cannot pass by
        // accident.
        const auto& h = audio().history();
        return h.empty() ? std::pair<std::string, float>{"", -1}
                         : std::pair{h.front().clip, h.front().volume};
    }
    void open(int pageIndex) {
        control().GoToPage(pageIndex, nullptr);
        // 0.6 s outlasts the half-second slide, so the page has arrived when this returns. The
        // ASSERT leaves only this function, not the test that called it.
        run(0.6f);
        ASSERT_EQ(GameControl::GAME_STATE, pageIndex);
    }
    PageInterface& current() { return *control().CurGameView->get<PageInterface>(); }
    void initAgain() {
        PageInterface& p = current();
        if (auto* menu = dynamic_cast<MenuPage*>(&p))
            menu->OnInit(&control(), GameControl::MENU_INDEX, nullptr);
        else if (auto* help = dynamic_cast<HelpPage*>(&p))
            help->OnInit(&control(), GameControl::HELP_INDEX, nullptr);
        else if (auto* high = dynamic_cast<HighPage*>(&p))
            high->OnInit(&control(), GameControl::HIGH_INDEX, nullptr);
    }
    float cameraX() { return rt.mainCamera()->object().position().x; }
};

} // namespace

TEST_F(PageHandlers, EveryButtonOfEveryPagePlaysTheClickAtFullVolumeFirst) {
    const struct {
        int page;
        const char* button;
    } cases[] = {
        {GameControl::MENU_INDEX, "PlayButton"},  {GameControl::MENU_INDEX, "RankButton"},
        {GameControl::MENU_INDEX, "HelpBtn"},     {GameControl::MENU_INDEX, "HighBtn"},
        {GameControl::MENU_INDEX, "FaceBookBtn"}, {GameControl::MENU_INDEX, "SoundButton"},
        {GameControl::HELP_INDEX, "PlayButton"},  {GameControl::HELP_INDEX, "BackButton"},
        {GameControl::HELP_INDEX, "FeedBackBtn"}, {GameControl::HELP_INDEX, "FaceBookBtn"},
        {GameControl::HELP_INDEX, "SoundButton"}, {GameControl::HIGH_INDEX, "PlayButton"},
        {GameControl::HIGH_INDEX, "BackButton"},  {GameControl::HIGH_INDEX, "FaceBookBtn"},
        {GameControl::HIGH_INDEX, "SoundButton"}, {GameControl::HIGH_INDEX, "RankButton"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + c.button);
        open(c.page);
        audio().clearHistory();
        click(c.button);
        EXPECT_EQ(firstSound(), (std::pair<std::string, float>{"BubbleClip", 1}));
        run(0.6f); // a slide the button started ends
        // The sound button's case leaves the game muted, which would give the next case a volume
        // of 0. Both the flag and the player have to be turned back on.
        GameData::sound = true;
        control().Sound->UnMute();
    }
    open(GameControl::MENU_INDEX);
    audio().clearHistory();
    page<MenuPage>()->MoreHandle();
    EXPECT_EQ(firstSound(), (std::pair<std::string, float>{"BubbleClip", 1}));
}

TEST_F(PageHandlers, TheSoundButtonMutesThePlayerAndUnmutesIt) {
    click("SoundButton");
    EXPECT_TRUE(soundOutput().mute());
    audio().clearHistory();
    click("FaceBookBtn");
    // A muted player still passes its sounds to the device, at volume 0, so an entry is expected
    // in the history.
    EXPECT_EQ(firstSound(), (std::pair<std::string, float>{"BubbleClip", 0})) << "heard muted";
    click("SoundButton");
    EXPECT_FALSE(soundOutput().mute());
    audio().clearHistory();
    click("FaceBookBtn");
    EXPECT_EQ(firstSound(), (std::pair<std::string, float>{"BubbleClip", 1}));
}

// A second OnInit that added its listeners again would have one press toggle the sound twice.
TEST_F(PageHandlers, ASecondOnInitAddsNoListener) {
    for (const int index : {GameControl::MENU_INDEX, GameControl::HELP_INDEX, GameControl::HIGH_INDEX}) {
        SCOPED_TRACE(index);
        open(index);
        initAgain();
        // Each round presses twice and so ends with the sound on, as the next one needs it.
        ASSERT_TRUE(GameData::sound);
        click("SoundButton");
        EXPECT_FALSE(GameData::sound);
        audio().clearHistory();
        click("SoundButton");
        EXPECT_TRUE(GameData::sound);
        EXPECT_EQ(audio().history().size(), 1u) << "one click a press";
    }
}

// The camera covers 1 - 2^(-10 f) of the way after the share f of 0.5 s, and the pages change on the first
// frame past it.
TEST_F(PageHandlers, TheSlideTakesHalfASecondOnAnEaseOutExponentialCurve) {
    const float W = CoordinateSystem::Game_Width;
    const ObjectRef menu = control().CurGameView;
    control().GoToPage(GameControl::HELP_INDEX, nullptr);
    int frames = 0;
    // Stops one frame short of the end: 29 frames are checked, and the step after the loop lands
    // on 30/60 = 0.5 s, where the pages change.
    while ((frames + 1) * DT < 0.5f) {
        rt.step(DT);
        ++frames;
        // Frame 6 gives f = 0.2 and 1 - 2^-2 = 0.75 of the width; frame 29 still leaves the camera
        // about 0.1% short of it, which the check after the loop relies on.
        const float f = frames * DT / 0.5f;
        ASSERT_NEAR(cameraX(), W * (1 - std::pow(2.0f, -10 * f)), 2e-3f) << "frame " << frames;
        ASSERT_TRUE(control().sliding()) << "frame " << frames;
        ASSERT_TRUE(menu.get()) << "frame " << frames;
    }
    EXPECT_LT(cameraX(), W);
    rt.step(DT);
    EXPECT_FALSE(control().sliding());
    EXPECT_FALSE(menu.get());
    EXPECT_EQ(cameraX(), 0);
    EXPECT_NE(page<HelpPage>(), nullptr);
}

// The menu's draw of 0 to 4 asks for the rate popup, 5 to 9 for the recommended app; with every gate
// open, each request opens its popup, so the popup that opens tells which was asked for.
TEST_F(PageHandlers, TheMenuAsksForTheRatePopupOnADrawOfFourOrLess) {
    GameData::Platform = GameConfig::IPHONE;
    const Template& menuTemplate = *control().Pages[GameControl::MENU_INDEX - 1];
    bool seen[10] = {};
    // Runs until all ten draws have come up; the cap of 300 keeps the loop finite, and the check
    // at the end fails if a draw never came.
    for (int i = 0; i < 300 && !std::all_of(std::begin(seen), std::end(seen), [](bool s) { return s; });
         ++i) {
        // Opening a popup writes a stamp, so each round starts again from an empty store, with the
        // gates below set anew.
        GameData::setStore(nullptr); // no stamps: both kinds may open
        GameData::NetAvailable = 1;
        GameData::RateAppId = "123456789";
        GameData::tujian_appId = "io.example.app";
        GameData::tujian_icon = "example";
        GameData::tuijian_Rate = 10;
        MenuPage& menu = *rt.instantiate(menuTemplate, &control().object()).get<MenuPage>();
        // A copy of the generator, so drawing from it leaves the real one where it was and OnInit
        // gets the same number. It must be taken after instantiate and right before OnInit: a draw
        // from the real one in between would break the match.
        Random next = rt.visualRandom(); // the draw the page is about to make
        const int draw = next.range(0, 10);
        seen[draw] = true;
        menu.OnInit(&control(), GameControl::MENU_INDEX, nullptr);
        ASSERT_TRUE(menu.PopupObj) << draw;
        // Exactly one stamp is expected per draw: 4 sets the rate stamp and leaves the other at 0,
        // 5 the reverse.
        EXPECT_EQ(GameData::ReadIntPrefs("LastPopRateTimes", 0) > 0, draw <= 4) << draw;
        EXPECT_EQ(GameData::ReadIntPrefs("LastPopTuiTimes", 0) > 0, draw >= 5) << draw;
        menu.object().destroy();
        rt.step(DT);
    }
    EXPECT_TRUE(std::all_of(std::begin(seen), std::end(seen), [](bool s) { return s; }));
}

TEST_F(PageHandlers, TheHelpAndHighScorePagesMoveTheirButtonsOnceAndTheirDecorationsTwice) {
    const float clip = 0.25f;
    ScreenAdaptation::clip_height = clip;
    const auto y = [](const SceneObject* o) { return o->localPosition().y; };
    for (const int index : {GameControl::HELP_INDEX, GameControl::HIGH_INDEX}) {
        SCOPED_TRACE(index);
        // A page of its own, made from its template and not started yet.
        SceneObject& o = rt.instantiate(*control().Pages[index - 1]);
        PageInterface* base = o.get<PageInterface>();
        std::vector<std::pair<SceneObject*, float>> parts; // object, how far it should move
        if (auto* help = dynamic_cast<HelpPage*>(base)) {
            parts = {{&help->PlayButton->object(), clip},
                     {&help->BackButton->object(), clip},
                     {help->BianButton.get(), 2 * clip},
                     {help->LineButton.get(), 2 * clip}};
            // Adding the starting y turns the shift into the expected final position, so it must
            // be read before Adaptation runs. A button at y 1 should end at 1.25 and a decoration
            // at 1.5.
            for (auto& [part, by] : parts)
                by += y(part);
            // The repeat must shift only the decorations again; the buttons keep their first
            // shift.
            help->Adaptation();
            help->Adaptation();
        } else {
            auto* high = dynamic_cast<HighPage*>(base);
            ASSERT_NE(high, nullptr);
            parts = {{&high->PlayButton->object(), clip},
                     {&high->BackButton->object(), clip},
                     {&high->RankButton->object(), clip},
                     {high->BianButton.get(), 2 * clip},
                     {high->LineButton.get(), 2 * clip}};
            for (auto& [part, by] : parts)
                by += y(part);
            high->Adaptation();
            high->Adaptation();
        }
        for (const auto& [part, expected] : parts)
            EXPECT_NEAR(y(part), expected, 1e-5f) << part->name();
        o.destroy();
    }
}

TEST_F(PageHandlers, TheMenuIconRunsTheShakeWithItsEightSecondRest) {
    BaseSpriteAnim& icon = *page<MenuPage>()->Icon_Anim;
    // Only the settings and the running state are read, so the test need not step through the
    // rest.
    EXPECT_EQ(icon.Anim_Type, BaseSpriteAnim::SHAKE);
    EXPECT_FLOAT_EQ(icon.CenterPaused, 8);
    EXPECT_TRUE(icon.isRunning());
}
