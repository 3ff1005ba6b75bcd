/*
 * Checks the menu page's popups, from the stacking of their elements to what the page does when a
 * button is pressed. A popup is built from a list of poppara entries, plays an entrance, and
 * reports the pressed button's name to the page once its exit has played. The tests step time by
 * hand to look before, during and after those tweens. A local test server stands in for the icon
 * host, so downloads, cache hits and missing files can be told apart by request counts and picture
 * sizes.
 */
#include "windows/Popup.h"

#include "display/ScreenAdaptation.h"
#include "platform/DesktopActivity.h"
#include "platform/HttpClient.h"
#include "platform/SilentServer.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Texture.h"
#include "runtime/Tween.h"
#include "support/TempDir.h"
#include "windows/PromoFixture.h"
#include "windows/winImageload.h"

#include <cmath>
#include <filesystem>

using namespace glint;

namespace {

// World units: at 100 design px to a unit this is a hundredth of a pixel.
constexpr float EPS = 1e-4f;

// Popups on the menu page, over the scene's own templates, with a recommended app whose icon the server
// has.
struct Popups : PromoFixture {
    Popups() {
        serve("example.png", png(48, 48));
        build();
        GameData::NetAvailable = 1;
        GameData::tujian_icon = "example";
        GameData::tujian_appId = "io.example.app";
        GameData::RateAppId = "123456789";
    }

    // A popup of any list, opened as the page opens its own.
    Popup& open(const std::vector<poppara>& list) {
        // The popup and the page must know each other before init: shown() and PopUpCloseHandle
        // work through PopupObj, and the popup reaches its page through Game.
        SceneObject& o = rt.instantiate(*rt.templateNamed("PopUp_link"), &menu().object());
        Popup& popup = *o.get<Popup>();
        menu().PopupObj = &popup;
        popup.Game = &menu();
        popup.init(list);
        return popup;
    }
    Popup* shown() { return menu().PopupObj.get(); }
    // Elements stand in the order of the list, without entries of an unknown kind. An index past
    // the end throws.
    SceneObject& element(std::size_t i) { return *shown()->ObjAry.at(i).get(); }
    // What an element's init added under it last: the picture it shows.
    static SceneObject& picture(SceneObject& element) { return *element.children().back(); }
    // Holds only for the recommended-app popup, whose second element is the one that loads an
    // image.
    PictureRenderer& icon() { return *element(1).get<winImageload>()->Images.get()->get<PictureRenderer>(); }

    // The two extra steps take the clock past the tween's end, so positions are read at full
    // scale.
    void entrance() { run(WindowsBase::TWEEN_TIME + 2 * DT); }
    // Takes design px. The step between press and release lets the runtime handle them in separate
    // frames.
    void tapDesign(float x, float y) {
        rt.pointerDown(x, y);
        rt.step(DT);
        rt.pointerUp(x, y);
        rt.step(DT);
    }
    // Counts requests for this one app's store page, so other commands in the record don't matter.
    int storeOpenings() {
        int n = 0;
        for (const auto& c : DesktopActivity::running(rt).commands())
            n += c.command == "OpenGooglePlay" && c.argument == "io.example.app";
        return n;
    }
};

// The first number is the kind, which sets the height; the second picks the picture, so {3, 2}
// shows PopBottom_2; the text is the name the page receives from a button.
const poppara TITLE{0, 0, ""}, MESSAGE{1, 0, ""}, CENTRE{2, 0, "like"}, BOTTOM{3, 2, "close"};

} // namespace

// The rise is half the stack's height rounded up to a whole unit, that is total / 200 rounded up:
// 192 and 200 give 1, 201 gives 2, and an empty list 0. Short stacks therefore sit above the true
// centre.
TEST_F(Popups, TheStackIsCentredOnThePageInWholeUnits) {
    const struct {
        const char* what;
        std::vector<poppara> list;
        float total; // design px
        float s;     // world units the stack rises by
        std::vector<int> heights;
    } cases[] = {
        {"rate", {TITLE, MESSAGE, CENTRE, {2, 1, "nolike"}, BOTTOM}, 192, 1, {42, 40, 35, 35, 40}},
        {"thanks", {TITLE, {1, 1, ""}, BOTTOM}, 122, 1, {42, 40, 40}},
        {"recommended app", {{0, 2, ""}, {4, 0, ""}, {2, 3, "view"}, BOTTOM}, 197, 1, {42, 80, 35, 40}},
        {"exactly 200", {MESSAGE, MESSAGE, MESSAGE, MESSAGE, MESSAGE}, 200, 1, {40, 40, 40, 40, 40}},
        {"201", {TITLE, TITLE, TITLE, CENTRE, MESSAGE}, 201, 2, {42, 42, 42, 35, 40}},
        {"an unknown kind is skipped", {TITLE, {7, 0, ""}, {-1, 0, ""}, BOTTOM}, 82, 1, {42, 40}},
        {"empty", {}, 0, 0, {}},
    };
    // Away from the origin, so that world and local positions differ.
    menu().object().setPosition({0.5f, -0.25f, 0});
    const Vec3 P = menu().object().position();
    for (const auto& c : cases) {
        Popup& popup = open(c.list);
        EXPECT_TRUE(Tween::running(popup.object(), Tween::Property::Scale))
            << c.what << ": the entrance plays";
        entrance();
        EXPECT_FLOAT_EQ(popup.init_y, c.total) << c.what;
        ASSERT_EQ(popup.ObjAry.size(), c.heights.size()) << c.what;
        float above = 0;
        for (std::size_t i = 0; i < c.heights.size(); ++i) {
            const Vec3 at = popup.ObjAry[i].get()->position();
            EXPECT_NEAR(at.x, P.x - 1.1f, EPS) << c.what << " #" << i;
            // Each element starts where the ones above it end. In the first case the third has 42
            // + 40 = 82 px above it and stands at 1 - 0.82 = 0.18 over the page's centre.
            EXPECT_NEAR(at.y, P.y + c.s - above / 100, EPS) << c.what << " #" << i;
            above += static_cast<float>(c.heights[i]);
        }
        // Called on the page directly, this closes the popup without waiting for an exit tween, so
        // the next case starts with none open.
        menu().PopUpCloseHandle("close");
        rt.step(DT);
    }
}

TEST_F(Popups, EachElementShowsItsPictureOnThePageCentreLine) {
    menu().object().setPosition({-0.3f, 0.4f, 0});
    const Vec3 P = menu().object().position();
    GameData::Platform = GameConfig::IPHONE;
    menu().ShowPopUpRate(true);
    ASSERT_NE(shown(), nullptr);
    entrance();
    // The origins are the running sums of the heights 42, 40, 35 and 35 taken from 1. The buttons'
    // pictures hang by half their height, 0.175 for 35 px and 0.2 for 40; the title's and
    // message's hang lower than half.
    const struct {
        float origin; // world y above P
        float below;  // of the picture under its element
        const char* picture;
    } expected[] = {{1, 0.28f, "PopTitle_0"},
                    {0.58f, 0.26f, "PopMessage_0"},
                    {0.18f, 0.175f, "PopCentre_0"},
                    {-0.17f, 0.175f, "PopCentre_1"},
                    {-0.52f, 0.2f, "PopBottom_2"}};
    ASSERT_EQ(shown()->ObjAry.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SceneObject& e = element(i);
        SceneObject& p = picture(e);
        EXPECT_EQ(p.name(), expected[i].picture) << i;
        EXPECT_NEAR(e.position().y, P.y + expected[i].origin, EPS) << i;
        EXPECT_NEAR(p.position().y, e.position().y - expected[i].below, EPS) << i;
        // The element itself is 1.1 to the left, so its picture has to be offset by as much to the
        // right.
        EXPECT_NEAR(p.position().x, P.x, EPS) << i;
    }
}

// The server's icon is 48 px wide and the cached one 32, so the width tells where the shown
// texture came from.
TEST_F(Popups, ThePictureShowsTheIconOnceItHasArrived) {
    const test::TempDir data;
    const struct {
        const char* what;
        bool onServer;
        bool cached;
        bool shows;
    } cases[] = {
        {"downloaded", true, false, true},
        {"from the cache", false, true, true},
        {"missing", false, false, false},
    };
    for (const auto& c : cases) {
        c.onServer ? serve("example.png", png(48, 48)) : withdraw("example.png");
        // Without this the icon downloaded in the first case could serve the later ones from the
        // cache.
        std::filesystem::remove_all(data.path() / "Resources");
        UHttp::setDataFolder(data.path().string());
        if (c.cached) {
            std::filesystem::create_directories(data.path() / "Resources");
            data.write("Resources/example.png", png(32, 32));
        }
        // The server's count runs on through all cases, so only the difference belongs to this
        // one.
        const int asked = hits("example.png");

        menu().showTuijianApp(true);
        ASSERT_NE(shown(), nullptr) << c.what;
        const Texture* placeholder = icon().material.mainTexture;
        EXPECT_EQ(icon().sortingLayer, "PopWin") << c.what << ": the template's picture until then";
        // The change of layer marks the icon's arrival. In the missing case the wait has to run
        // out and return false.
        const bool arrived = until([&] { return icon().sortingLayer == "PopWin1"; });
        EXPECT_EQ(arrived, c.shows) << c.what;
        if (c.shows) {
            EXPECT_EQ(icon().order, 1) << c.what;
            EXPECT_EQ(icon().material.mainTexture, element(1).get<winImageload>()->Http->texture) << c.what;
            EXPECT_EQ(icon().material.mainTexture->width, c.cached ? 32 : 48) << c.what;
        } else {
            EXPECT_EQ(icon().material.mainTexture, placeholder) << c.what;
        }
        EXPECT_EQ(hits("example.png") - asked, c.cached ? 0 : 1) << c.what;

        menu().PopUpCloseHandle("close");
        GameData::SaveIntPrefs("LastPopTuiTimes", 0);
        rt.step(DT);
    }
}

TEST_F(Popups, AButtonClosesThePopupThenThePageActsOnItsName) {
    menu().showTuijianApp(true);
    entrance();
    // Taken before the press, as PopupObj is empty once the popup has gone, while this reference
    // still tells whether the object lives.
    const ObjectRef popup = menu().PopupObj.objectRef();
    click("view");
    // Stops just short of the exit's end: the popup is already under half size, yet the page must
    // not have acted.
    run(WindowsBase::TWEEN_TIME - 3 * DT);
    EXPECT_TRUE(popup.get()) << "the exit is still playing";
    EXPECT_LT(popup.get()->localScale().x, 0.5f);
    EXPECT_EQ(GameData::ReadIntPrefs("io.example.app_tui", 0), 0);
    EXPECT_EQ(storeOpenings(), 0);

    run(4 * DT);
    EXPECT_FALSE(popup.get());
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(GameData::ReadIntPrefs("io.example.app_tui", 0), 1);
    EXPECT_EQ(storeOpenings(), 1);
}

// The second press replaces the first one's name. Had "view" been reported as well, the stored
// mark and the store count would both be 1.
TEST_F(Popups, APressDuringTheExitDecidesInsteadAndThePageHearsOnce) {
    menu().showTuijianApp(true);
    entrance();
    const ObjectRef popup = menu().PopupObj.objectRef();
    click("view");
    click("close");
    run(WindowsBase::TWEEN_TIME + 2 * DT);
    EXPECT_FALSE(popup.get());
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(GameData::ReadIntPrefs("io.example.app_tui", 0), 0);
    EXPECT_EQ(storeOpenings(), 0);
}

TEST_F(Popups, TouchesBesideThePopupReachNothingBehindIt) {
    const bool sound = GameData::sound;
    menu().showTuijianApp(true);
    entrance();
    tapDesign(190, 690); // the sound button
    tapDesign(140, 590); // the help button
    EXPECT_EQ(GameData::sound, sound);
    EXPECT_FALSE(control().sliding());
    EXPECT_NE(shown(), nullptr);

    menu().PopUpCloseHandle("close");
    rt.step(DT);
    // Also proves that the spot really is the sound button, without which the unchanged setting
    // above would mean nothing.
    tapDesign(190, 690);
    EXPECT_NE(GameData::sound, sound) << "the same tap reaches the page once the popup has gone";
}

TEST_F(Popups, DisposingDuringTheIconsLoadEndsIt) {
    const test::SilentServer silent; // takes the request and never answers
    GameData::ServerHost = silent.url("/");
    menu().showTuijianApp(true);
    ASSERT_NE(shown(), nullptr);
    // A few steps let the request start, so that there is a transfer to drop.
    run(3 * DT);
    const ObjectRef loader = element(1).get<winImageload>()->Http.objectRef();
    ASSERT_TRUE(loader.get());
    EXPECT_TRUE(HttpClient::of(rt).busy());
    // Copied before closing, because shown() returns null afterwards and the list can no longer be
    // reached through it.
    std::vector<ObjectRef> elements = shown()->ObjAry;

    menu().PopUpCloseHandle("close");
    run(2 * DT);
    EXPECT_FALSE(loader.get());
    EXPECT_FALSE(HttpClient::of(rt).busy()) << "the transfer is dropped with its loader";
    for (const ObjectRef& e : elements)
        EXPECT_FALSE(e.get());
    EXPECT_EQ(shown(), nullptr);
}
