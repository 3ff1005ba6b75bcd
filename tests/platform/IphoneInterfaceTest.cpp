#include "platform/IphoneInterface.h"

#include "platform/BridgeFixture.h"
#include "platform/GameCenter.h"

namespace glint {
namespace {

class IphoneInterfaceTest : public test::BridgeFixture {
protected:
    IphoneInterfaceTest() {
        // Set before startRun, so that the run comes up with the iPhone bridge and without an
        // Android one.
        GameData::Platform = GameConfig::IPHONE;
        startRun();
    }
};

TEST_F(IphoneInterfaceTest, InitMakesTheGameCenterFromItsTemplateOrPlain) {
    ASSERT_TRUE(iphone().GameCenterObj) << "the controller's init made one";
    EXPECT_EQ(iphone().GameCenterObj->object().parent(), &iphone().object());
    EXPECT_EQ(IphoneInterface::current(), &iphone());
    EXPECT_EQ(AndroidInterface::current(), nullptr);

    IphoneInterface& linked = rt().create("other").add<IphoneInterface>();
    EXPECT_FALSE(linked.GameCenterObj);
    // The link has to be in place before init, which makes the object from it.
    linked.GameCenter_link =
        &rt().addTemplate({"GameCenter_link", [](SceneObject& root) { root.add<GameCenter>(); }});
    linked.init();
    ASSERT_TRUE(linked.GameCenterObj);
    EXPECT_EQ(linked.GameCenterObj->object().name(), "GameCenter_link");
    EXPECT_EQ(linked.GameCenterObj->object().parent(), &linked.object());
}

TEST_F(IphoneInterfaceTest, SubmitScoreAutoRecordsANewBestScoreAndSendsNothing) {
    IphoneInterface& uninitialised = rt().create("other").add<IphoneInterface>();
    GameData::saveHighSore(0, 1500, false);
    uninitialised.SubmitScoreAuto(0, GameData::getHighScore(0));
    EXPECT_EQ(GameData::SubmitHighScore[0], 0) << "no Game Center before init";

    IphoneInterface& phone = iphone();
    GameData::saveHighSore(0, 1500, true);
    EXPECT_EQ(GameData::SubmitHighScore[0], 1500);
    EXPECT_TRUE(GameData::CanSubmitToServer[0]);
    EXPECT_EQ(rt().find(DesktopActivity::OBJECT_NAME), nullptr) << "no phone was reached";

    // Cleared by hand, so a second submission of 1500 would show by setting it again.
    GameData::CanSubmitToServer[0] = false;
    phone.SubmitScoreAuto(0, GameData::getHighScore(0));
    EXPECT_FALSE(GameData::CanSubmitToServer[0]) << "1500 went already";
}

TEST_F(IphoneInterfaceTest, StorePagesOnlyCheckTheirIds) {
    for (const bool debug : {false, true}) {
        GameData::IsDebug = debug;
        startRun();
        IphoneInterface& phone = iphone();
        rt().log().startCapture();
        // Five characters are refused and six accepted; the rate page below refuses five as well.
        EXPECT_FALSE(phone.OpenAppleAppPage("12345"));
        EXPECT_TRUE(phone.OpenAppleAppPage("123456"));
        EXPECT_EQ(rt().log().contains("OpenAppleAppPage===123456"), debug);
        phone.ShowMoreGame();
        EXPECT_EQ(rt().log().contains("ShowMoreGame"), debug);
        GameData::RateAppId = "12345";
        EXPECT_FALSE(phone.OpenRatePage());
        GameData::RateAppId = "1234567";
        EXPECT_TRUE(phone.OpenRatePage());
        phone.SaveScoreData("score text");
        // Logged in both modes, unlike the two calls above, which log under debug only.
        EXPECT_TRUE(rt().log().contains("score text"));
        // The rest are the base's, and do nothing.
        phone.ShowLeaderBoard();
        phone.ShowInterstitial();
        phone.ShowWindows("t", "c");
        phone.GetNetWorkState();
        EXPECT_EQ(rt().find(DesktopActivity::OBJECT_NAME), nullptr);
    }
}

} // namespace
} // namespace glint
