/*
 * Drives the badge of a whole built scene with a served icon and checks when the icon loads, when
 * the badge shows and what a press leaves behind. Settings and served files are put in place
 * first, then build() makes the scene. Loading and showing are separate steps: a finished load
 * sets loadAds, and a later ShowFlowAds makes the badge visible. The platform decides the start,
 * since on iPhone the load begins during build(), while on Android it waits for a network.
 */
#include "windows/FlowAds.h"

#include "display/GameButton.h"
#include "platform/DesktopActivity.h"
#include "platform/HttpClient.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Texture.h"
#include "windows/PromoFixture.h"

using namespace glint;

namespace {

// In world units of 100 design px each, so 1e-4 is a hundredth of a design px.
constexpr float EPS = 1e-4f;
const char* const APP = "io.example.flow";

// The badge of the whole scene, with the settings the online configuration would have stored, and its icon
// on the server.
struct Badge : PromoFixture {
    Badge() {
        GameData::SaveStringPrefs("flowtujian_icon", "flow");
        GameData::SaveStringPrefs("flowtui_appleId", APP);
        serve("flow.png", png(40, 40));
    }

    FlowAds& badge() { return *control().FlowAdsObject; }
    SceneObject& image() { return *badge().Image.get(); }
    // Asks for the whole hierarchy, so an inactive parent counts as hidden too.
    bool shown() { return image().activeInHierarchy(); }
    // Design px.
    Vec3 at(float x, float y) { return {(x - 240) / 100, (400 - y) / 100, 0}; }
    bool loaded() {
        return until([&] { return badge().loadAds; });
    }
    // Both the command and its argument must match, so a store page opened for another app is not
    // counted.
    int storeOpenings() {
        int n = 0;
        for (const auto& c : DesktopActivity::running(rt).commands())
            n += c.command == "OpenGooglePlay" && c.argument == APP;
        return n;
    }
};

} // namespace

TEST_F(Badge, WithoutIconAppIdNetworkOrWithItsMarkNoLoadStarts) {
    build(); // on Android, where the network is unknown at start-up: nothing loads
    ASSERT_FALSE(badge().Http);
    const struct {
        const char* what;
        void (*refuse)();
    } cases[] = {
        {"no icon", [] { GameData::flowtujian_icon.clear(); }},
        {"no app id", [] { GameData::flowtui_appleId.clear(); }},
        {"pressed before", [] { GameData::SaveIntPrefs(std::string(APP) + "_flowtui", 1); }},
        {"no network", [] { GameData::NetAvailable = 0; }},
    };
    for (const auto& c : cases) {
        // All four conditions are met again before each case spoils one, so a refusal has a single
        // cause.
        GameData::flowtujian_icon = "flow";
        GameData::flowtui_appleId = APP;
        GameData::SaveIntPrefs(std::string(APP) + "_flowtui", 0);
        GameData::NetAvailable = 1;
        c.refuse();
        EXPECT_FALSE(badge().CanShow()) << c.what;
        // CanShow() alone would not reveal a load started by the request itself.
        badge().ShowFlowAds(410, 60);
        EXPECT_FALSE(badge().Http) << c.what;
        EXPECT_FALSE(shown()) << c.what;
    }
    GameData::SaveIntPrefs(std::string(APP) + "_flowtui", 0);
    // The last case left the network at 0.
    GameData::NetAvailable = 1;
    EXPECT_TRUE(badge().CanShow()) << "every condition met";
}

TEST_F(Badge, ItShowsAtTheNextRequestAfterItsIconHasLoaded) {
    GameData::Platform = GameConfig::IPHONE; // a network from the start: the load starts at start-up
    build();
    ASSERT_TRUE(badge().Http);
    EXPECT_FALSE(shown()) << "the menu asked before the icon was there";
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(shown()) << "the badge does not show itself";
    const auto& picture = *image().get<PictureRenderer>();
    EXPECT_EQ(picture.sortingLayer, "FlowAd");
    ASSERT_NE(picture.material.mainTexture, nullptr);
    // The same pointer: the badge draws the loader's own texture, 40 px wide as served.
    EXPECT_EQ(picture.material.mainTexture, badge().Http->texture);
    EXPECT_EQ(picture.material.mainTexture->width, 40);
    EXPECT_EQ(badge().Anim_Type, BaseSpriteAnim::PULSE);
    EXPECT_FLOAT_EQ(badge().ScaleBig, 0.08f);
    EXPECT_FLOAT_EQ(badge().ScaleSmall, 0.12f);

    badge().ShowFlowAds(410, 60);
    EXPECT_TRUE(shown());
    // at(410, 60) is (1.7, 3.4), from (410 - 240) / 100 and (400 - 60) / 100; at(70, 60) mirrors
    // it to x = -1.7.
    EXPECT_NEAR(badge().object().position().x, at(410, 60).x, EPS);
    EXPECT_NEAR(badge().object().position().y, at(410, 60).y, EPS);
    badge().ShowFlowAds(70, 60);
    EXPECT_NEAR(badge().object().position().x, at(70, 60).x, EPS) << "a second show moves it";

    // A page change hides it; the help page shows it in its own place.
    click("HelpBtn");
    // Four frames beyond the slide, so that the page change is over before the state is read.
    run(GameControl::SLIDE_TIME + 4 * DT);
    ASSERT_EQ(GameControl::GAME_STATE, GameControl::HELP_INDEX);
    EXPECT_TRUE(shown());
    EXPECT_NEAR(badge().object().position().x, at(70, 60).x, EPS);
    EXPECT_EQ(hits("flow.png"), 1) << "one download per run";

    // Hidden first, so the check is whether a request without a network brings the badge back.
    badge().HideFlowAds();
    GameData::NetAvailable = 0;
    badge().ShowFlowAds(410, 60);
    EXPECT_FALSE(shown()) << "no network, no badge";
}

TEST_F(Badge, TheFirstPageAfterTheNetworkHasComeStartsTheLoad) {
    build();
    EXPECT_FALSE(badge().Http);
    // The phone reports a network (the server is there), then the player changes page.
    ASSERT_TRUE(until([] { return GameData::NetAvailable == 1; }));
    click("HelpBtn");
    run(GameControl::SLIDE_TIME + 4 * DT);
    EXPECT_TRUE(badge().Http);
    ASSERT_TRUE(loaded());
    // The page change came before the icon had arrived, so showing the badge takes another
    // request.
    EXPECT_FALSE(shown());
}

TEST_F(Badge, APressOpensTheStorePageOnceAndRetiresTheBadgeForGood) {
    build();
    GameData::NetAvailable = 1;
    // build() ran without a known network, so the load is started by hand now that there is one.
    badge().Init();
    ASSERT_TRUE(loaded());
    badge().ShowFlowAds(410, 60);
    badge().ShowFlowAds(410, 60); // shown twice with no hide between
    // Kept for comparison: a different object in Http later would mean a second load.
    const ObjectRef loader = badge().Http.objectRef();
    click("FlowAdsImage");
    // A press handler added anew at each show would open the page twice here.
    EXPECT_EQ(storeOpenings(), 1);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(badge().loadAds);
    EXPECT_EQ(GameData::ReadIntPrefs(std::string(APP) + "_flowtui", 0), 1);

    badge().ShowFlowAds(410, 60);
    EXPECT_FALSE(shown()) << "retired for the rest of the run";
    EXPECT_EQ(badge().Http.objectRef(), loader) << "and no second load";
    EXPECT_FALSE(badge().CanShow()) << "nor at the next launch";
    // The mark's key begins with the app id, so the 1 stored under io.example.flow_flowtui does
    // not count for io.example.other.
    GameData::flowtui_appleId = "io.example.other";
    EXPECT_TRUE(badge().CanShow()) << "unless another app is named";
}

TEST_F(Badge, OnIphoneAPressOpensTheAppStorePage) {
    GameData::Platform = GameConfig::IPHONE;
    build();
    ASSERT_TRUE(loaded());
    badge().ShowFlowAds(410, 60);
    GameData::IsDebug = true; // the iPhone bridge only writes the request to the log
    click("FlowAdsImage");
    EXPECT_TRUE(logged(std::string("OpenAppleAppPage===") + APP));
    // OpenGooglePlay is the Android route and must stay unused here, while the mark is saved on
    // both platforms.
    EXPECT_EQ(storeOpenings(), 0);
    EXPECT_EQ(GameData::ReadIntPrefs(std::string(APP) + "_flowtui", 0), 1);
}

TEST_F(Badge, AFailedLoadKeepsItHiddenForTheRun) {
    // Must come before build(), where the iPhone load starts and would otherwise find the icon the
    // fixture serves.
    withdraw("flow.png");
    GameData::Platform = GameConfig::IPHONE;
    build();
    const ObjectRef loader = badge().Http.objectRef();
    ASSERT_TRUE(loader.get());
    // Both parts are needed: the client can be idle before the request goes out, and the server
    // can count the hit before the answer is back.
    ASSERT_TRUE(until([&] { return hits("flow.png") == 1 && !HttpClient::of(rt).busy(); }));
    // A few more frames let the badge take in the failed result before it is asked to show.
    run(3 * DT);
    badge().ShowFlowAds(410, 60);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(badge().loadAds);
    EXPECT_EQ(badge().Http.objectRef(), loader) << "no second try in this run";
    EXPECT_EQ(GameData::ReadIntPrefs(std::string(APP) + "_flowtui", 0), 0)
        << "and no mark: the next launch tries again";
}
