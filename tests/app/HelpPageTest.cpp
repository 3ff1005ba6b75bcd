/*
 * Checks the help page from three sides: its text against the game's rule constants and the font's
 * character set, its layout on a range of screen sizes, and its turning between screens by button
 * and arrow key. The text tests read HelpScene::SCREENS alone and need no scene. The layout test
 * builds a fresh runtime for each size and compares rectangles gathered from the drawn pictures,
 * and the turning tests reach the page through the menu, as a player would.
 */
#include "app/HelpPage.h"
#include "app/GameStatics.h"
#include "app/PageFixture.h"
#include "display/CoordinateSystem.h"
#include "display/UFont.h"
#include "runtime/DesignFrame.h"
#include "runtime/PictureRenderer.h"
#include "scene/HelpScene.h"

#include <algorithm>
#include <limits>
#include <string>

using namespace glint;

namespace {

// A screen of help as one text, blanks run together.
std::string said(const HelpScene::Screen& screen) {
    // Each line gets a blank at its end, so a phrase broken over two lines can still be found; a
    // leading blank is dropped. Lines "TAP  A" and " BOMB" give "TAP A BOMB ", with the last blank
    // left on.
    std::string text;
    for (std::string_view line : screen)
        for (char c : std::string(line) + " ")
            if (c != ' ' || (!text.empty() && text.back() != ' '))
                text += c;
    return text;
}

std::string n(int value) {
    return std::to_string(value);
}

TEST(HelpText, TheRulesAreTheGamesOwn) {
    const std::string rules = said(HelpScene::SCREENS[0]);
    // The group sizes that leave no bomb, maybe a line bomb, always one, and a plain bomb.
    const int lineAlways = GameConfig::BLOCK_BOMBRCGROUPSIZE;
    // A line bomb is certain from lineAlways up to one below the plain bomb's size. If the two
    // constants were 7 and 10, the text would be "7 TO 9"; with 7 and 9 "7 OR 8", and with 7 and 8
    // just "7".
    const int lineLast = GameConfig::BLOCK_BOMBGROUPSIZE - 1;
    const std::string always = lineLast == lineAlways       ? n(lineAlways)
                               : lineLast == lineAlways + 1 ? n(lineAlways) + " OR " + n(lineLast)
                                                            : n(lineAlways) + " TO " + n(lineLast);
    // Built from the constants, so changing a rule without rewording the help fails here. The
    // plain literals are wrapped in std::string because the braced list needs elements of one
    // type.
    for (const std::string& phrase : {
             "TAP " + n(GameConfig::BLOCK_MINGROUPSIZE) + " OR MORE TOUCHING JEWELS OF ONE COLOUR",
             n(GameConfig::BLOCK_BOMBMINSIZE) + " OR MORE MAY LEAVE A LINE BOMB " + always + " DO",
             n(GameConfig::BLOCK_BOMBGROUPSIZE) + " OR MORE LEAVE A BOMB",
             std::string("TAP A BOMB TO SET IT OFF"),
             "NEW ROWS RISE FROM BELOW FASTER EVERY " + n(GameConfig::LEVEL_ROWS) + " ROWS",
             std::string("A JEWEL PUSHED OUT OF THE TOP ENDS THE GAME"),
         })
        EXPECT_NE(rules.find(phrase), std::string::npos) << "\"" << phrase << "\" in \"" << rules << "\"";
}

TEST(HelpText, TheSecondScreenNamesEveryKey) {
    const std::string keys = said(HelpScene::SCREENS[1]);
    for (const char* phrase :
         {"CLICK A JEWEL", "ARROWS AND PRESS ENTER", "P OR ESCAPE PAUSES", "F11",
          "M TURNS THE MUSIC ON OR OFF", "N PLAYS A NEW GAME WHEN PAUSED OR WHEN IT IS OVER",
          "CTRL AND Q QUITS", "GAMEPAD PAD OR STICK MOVES A TAPS B BACK START PAUSES"})
        EXPECT_NE(keys.find(phrase), std::string::npos) << "\"" << phrase << "\" in \"" << keys << "\"";
}

TEST(HelpText, EveryLineIsInTheBitmapFontsSet) {
    for (const HelpScene::Screen& screen : HelpScene::SCREENS)
        for (std::string_view line : screen)
            for (char c : line)
                EXPECT_NE(UFont::Font_String.find(c), std::string_view::npos) << "'" << c << "' in " << line;
}

// The world rectangle that the pictures under an object cover.
struct Extent {
    // Starting inside out lets the first picture set all four sides. An object with nothing
    // visible keeps these values, and its high of minus infinity then loses every std::max, which
    // is how hidden buttons drop out of the layout test.
    float left = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity();
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();

    explicit Extent(const SceneObject& o) { add(o); }
    void add(const SceneObject& o) {
        if (const auto* r = o.get<PictureRenderer>();
            r && r->enabled && o.activeInHierarchy() && !o.destroyed()) {
            const Vec3 scale = o.lossyScale();
            // Position is taken as the picture's centre, and the size is made positive so that a
            // mirrored object still has left below right: width 2 at scale -0.5 and x 1 covers 0.5
            // to 1.5.
            const float halfW = r->width * 0.5f * std::abs(scale.x);
            const float halfH = r->height * 0.5f * std::abs(scale.y);
            left = std::min(left, o.position().x - halfW);
            right = std::max(right, o.position().x + halfW);
            low = std::min(low, o.position().y - halfH);
            high = std::max(high, o.position().y + halfH);
        }
        for (const auto& child : o.children())
            if (!child->destroyed())
                add(*child);
    }
};

// Fitting a screen changes process-wide state: each screen starts from what a fresh process has.
struct HelpScreens : ::testing::Test {
    HelpScreens() { test::ProcessState::reset(); }
    ~HelpScreens() override { test::ProcessState::reset(); }
};

TEST_F(HelpScreens, EveryLineFitsBetweenTheTitleAndTheButtonsWithAMargin) {
    const struct {
        int width, height, platform;
    } screens[] = {
        {480, 800, GameConfig::ANDROID},   {553, 922, GameConfig::ANDROID},
        {1080, 1920, GameConfig::ANDROID}, {720, 1280, GameConfig::ANDROID},
        {1080, 2400, GameConfig::ANDROID}, {800, 1280, GameConfig::ANDROID},
        {1000, 1000, GameConfig::ANDROID}, {1920, 1080, GameConfig::ANDROID},
        {640, 960, GameConfig::IPHONE},    {1125, 2436, GameConfig::IPHONE},
        {768, 1024, GameConfig::IPHONE},   {1024, 768, GameConfig::IPHONE},
    };
    constexpr float MARGIN = 12 * DesignFrame::PX; // off the edges and the buttons
    for (const auto& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        // The statics outlive each round's runtime, so they are put back for every size, and
        // before the scene is built, so that start-up sees them.
        test::ProcessState::reset();
        GameData::setStore(nullptr);
        GameData::Init = false;
        GameData::Platform = s.platform;
        GameControl::GAME_STATE = 0;
        Runtime rt{Runtime::Options{.seed = 7, .screenWidth = s.width, .screenHeight = s.height}};
        rt.log().setSink(nullptr);
        GameScene::build(rt, GLINT_BINARY_DIR "/src/sounds");
        rt.step();
        GameControl& control = *rt.find("GameControl")->get<GameControl>();
        control.GoToPage(GameControl::HELP_INDEX, nullptr);
        // CurGameView points to the new page as soon as GoToPage returns; these frames let the
        // slide finish, so that page and camera stand still when they are measured.
        for (int i = 0; i < 60; ++i)
            rt.step();
        HelpPage* help = control.CurGameView->get<HelpPage>();
        ASSERT_NE(help, nullptr);

        const Camera& camera = *rt.mainCamera();
        const Vec3 centre = camera.object().position();
        // orthographicSize is half the view's height, so half the width is that times the aspect:
        // at 480 x 800, 0.6 of it.
        const float viewLeft = centre.x - camera.orthographicSize * camera.aspect();
        const float viewRight = centre.x + camera.orthographicSize * camera.aspect();
        const float viewLow = centre.y - camera.orthographicSize;
        const float title = Extent(*help->object().find("Title")).low;
        for (int screen = 0; screen < static_cast<int>(HelpScene::SCREENS.size()); ++screen) {
            help->showScreen(screen);
            rt.step();
            // The floor for the text is the highest top among the visible buttons, or the view's
            // lower edge if none is shown. It is worked out per screen because Prev and Next come
            // and go.
            float buttons = viewLow;
            for (const Ref<GameButton>& b : {help->PlayButton, help->PrevButton, help->NextButton})
                buttons = std::max(buttons, Extent(b->object()).high);
            float above = title;
            for (std::size_t l = 0; l < HelpScene::LINES; ++l) {
                const std::string_view text = HelpScene::SCREENS[static_cast<std::size_t>(screen)][l];
                const Extent line(*help->Txt[l].get());
                EXPECT_GE(line.left, viewLeft + MARGIN) << text;
                EXPECT_LE(line.right, viewRight - MARGIN) << text;
                EXPECT_LE(line.high, above + 1e-4f) << text << ": clear of the title and the line above";
                EXPECT_GE(line.low, buttons + MARGIN) << text << ": clear of the buttons";
                // Each line becomes the ceiling of the next, so the lines are also checked against
                // overlapping one another.
                above = line.low;
            }
        }
    }
}

// The help page on the usual screen, for turning its screens.
struct HelpTurns : PageFixture {
    HelpPage* help = nullptr;

    HelpTurns() {
        build();
        click("HelpBtn");
        run(0.6f);
        help = page<HelpPage>();
    }
    // The letters (blanks have no glyph) of the first line on show.
    std::size_t firstLineGlyphs() const {
        // Text that has been replaced may still hang here as a destroyed child, so the first live
        // one is the text on show.
        for (const auto& line : help->Txt[0]->children())
            if (!line->destroyed())
                return line->children().size();
        return 0;
    }
    static std::size_t letters(std::string_view line) {
        return static_cast<std::size_t>(
            std::count_if(line.begin(), line.end(), [](char c) { return c != ' '; }));
    }
    void key(const char* name) {
        rt.keyDown(name);
        rt.step(DT);
    }
};

TEST_F(HelpTurns, TheButtonsAndTheArrowKeysTurnTheScreensAndStopAtTheEnds) {
    ASSERT_NE(help, nullptr);
    const struct {
        const char* action; // a button's name, or a key
        bool isKey;
        int screen;
    } steps[] = {
        {"", false, 0},           {"left", true, 0},  {"NextButton", false, 1}, {"right", true, 1},
        {"PrevButton", false, 0}, {"right", true, 1}, {"left", true, 0},
    };
    // The rows run in order on one page, each starting from the screen the last one left: a left
    // at 0 and a right at 1 must change nothing.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.action);
        if (step.isKey)
            key(step.action);
        else if (*step.action)
            click(step.action);
        EXPECT_EQ(help->screen(), step.screen);
        EXPECT_EQ(firstLineGlyphs(), letters(HelpScene::SCREENS[static_cast<std::size_t>(step.screen)][0]));
        EXPECT_EQ(help->NextButton->object().activeSelf(), step.screen == 0) << "shown where it leads on";
        EXPECT_EQ(help->PrevButton->object().activeSelf(), step.screen == 1);
    }
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::HELP_INDEX) << "the arrows turn, they do not leave";
}

TEST_F(HelpTurns, ArrowsDoNothingWhileThePageSlidesOut) {
    ASSERT_NE(help, nullptr);
    click("BackButton");
    // Without a running slide the key below would turn to screen 1, so the test first makes sure
    // that the slide has begun.
    ASSERT_TRUE(control().sliding());
    key("right");
    EXPECT_EQ(help->screen(), 0);
}

} // namespace
