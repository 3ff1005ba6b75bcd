/*
 * Checks both directions of the bridge between the game and an Android phone. Outward, calls on
 * AndroidInterface are followed to the command and argument pairs that DesktopActivity records;
 * inward, callbacks are made by name on the bridge's scene object and their effect is read back
 * from GameData and the preference store. Two scores tie the directions together: HIGHSCORE is the
 * player's best, SubmitHighScore the highest one the leaderboard is known to have.
 */
#include "platform/AndroidInterface.h"

#include "platform/BridgeFixture.h"

#include <functional>

namespace glint {
namespace {

using Command = DesktopActivity::Command;

class AndroidInterfaceTest : public test::BridgeFixture {
protected:
    AndroidInterfaceTest() { startRun(); }

    // The commands the phone received, as (command, argument) pairs.
    std::vector<std::pair<std::string, std::string>> received() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const Command& c : commands())
            out.emplace_back(c.command, c.argument);
        return out;
    }
    // A callback as the phone makes it: by name, on the object "AndroidManager", between frames.
    void phoneCalls(const std::string& method, const Value& value) {
        // The fixture creates this object as "AndroidBridge", so the lookup depends on the bridge
        // having taken the name that the phone addresses.
        SceneObject* manager = rt().find("AndroidManager");
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->call(method, value));
    }
};

TEST_F(AndroidInterfaceTest, EveryCommandReachesThePhoneWithItsExactStringsUnlessInDebugMode) {
    using Op = std::function<void(AndroidInterface&)>;
    // The explicit length 16 keeps the final NUL: the name has 15 letters, and without a length
    // the constructor would stop there and compare a different command.
    const std::string nul("SubmitScoreAuto\0", 16);
    ASSERT_EQ(AndroidInterface::SUBMIT_SCORE_COMMAND, nul);
    // An operation, then the command and argument expected from it. ShowWindows is given a title
    // and a body, but just the body is expected to arrive.
    const std::vector<std::tuple<Op, std::string, std::string>> table = {
        {[](AndroidInterface& b) { b.ShowMoreGame(); }, "MoreGame", "vesk"},
        {[](AndroidInterface& b) { b.ShowLeaderBoard(); }, "ShowLeaderBoard", "vesk"},
        {[](AndroidInterface& b) { b.SubmitScoreAuto(0, GameData::getHighScore(0)); }, nul, "1500"},
        {[](AndroidInterface& b) { b.OpenGooglePlay("com.example.tui"); }, "OpenGooglePlay",
         "com.example.tui"},
        {[](AndroidInterface& b) { b.TostMessage("Saved"); }, "TostMessage", "Saved"},
        {[](AndroidInterface& b) { b.ShowFeedBack(); }, "FeedBack", "vesk"},
        {[](AndroidInterface& b) { b.ShowFaceBook(); }, "FaceBook", "vesk"},
        {[](AndroidInterface& b) { b.ShowTwitter(); }, "Twitter", "vesk"},
        {[](AndroidInterface& b) { b.ShowShare(); }, "Share", "vesk"},
        {[](AndroidInterface& b) { b.ShowInterstitial(); }, "Interstitial", "vesk"},
        {[](AndroidInterface& b) { b.HideAd(); }, "HideAds", "vesk"},
        {[](AndroidInterface& b) { b.ShowAd(); }, "ShowAds", "vesk"},
        {[](AndroidInterface& b) { b.ShowWindows("Title", "Body text"); }, "ShowWindows", "Body text"},
        {[](AndroidInterface& b) { b.GetNetWorkState(); }, "GetNetWork", "vesk"},
        {[](AndroidInterface& b) { b.SaveStarData("stars"); }, "SaveStarString", "stars"},
        {[](AndroidInterface& b) { b.SaveScoreData("scores"); }, "SaveScoreString", "scores"},
    };
    for (const bool debug : {false, true}) {
        // The mode has to be set before startRun, which builds the bridge: outside debug mode the
        // bridge is expected to hold an activity, in debug mode none.
        GameData::IsDebug = debug;
        startRun();
        rt().log().startCapture();
        rt().step(); // the start step
        EXPECT_EQ(bridge().object().name(), "AndroidManager");
        EXPECT_EQ(static_cast<bool>(android().activity), !debug);
        // Saved before the loop because the SubmitScoreAuto row reads the best score when its
        // operation runs, and without a score it would have nothing new to send. The false saves
        // without submitting.
        GameData::saveHighSore(0, 1500, false);
        for (const auto& [op, command, argument] : table) {
            const std::size_t before = commands().size();
            op(android());
            if (debug) {
                EXPECT_EQ(commands().size(), before) << command;
            } else {
                ASSERT_EQ(commands().size(), before + 1) << command;
                EXPECT_EQ(commands().back().command, command);
                EXPECT_EQ(commands().back().argument, argument) << command;
            }
        }
        EXPECT_TRUE(rt().log().contains("ShowLeaderBoard")) << "logged in both modes";
        EXPECT_EQ(bridge().object().name(), "AndroidManager");
    }
}

TEST_F(AndroidInterfaceTest, SubmitScoreAutoHandsOverOnlyANewBestScore) {
    GameData::SaveDataToServer(); // nothing pending
    GameData::CanSubmitToServer[0] = false;
    android().SubmitScoreAuto(0, GameData::getHighScore(0));
    EXPECT_TRUE(commands().empty()) << "no best score yet";
    EXPECT_FALSE(GameData::CanSubmitToServer[0]);
    EXPECT_EQ(GameData::SubmitHighScore[0], 0);

    GameData::saveHighSore(0, 1200, false);
    android().SubmitScoreAuto(0, GameData::getHighScore(0));
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0], std::make_pair(AndroidInterface::SUBMIT_SCORE_COMMAND, std::string("1200")));
    EXPECT_EQ(GameData::SubmitHighScore[0], 1200);
    EXPECT_TRUE(GameData::CanSubmitToServer[0]);

    GameData::CanSubmitToServer[0] = false;
    android().SubmitScoreAuto(0, GameData::getHighScore(0));
    EXPECT_EQ(received().size(), 1u) << "1200 went already";
    EXPECT_FALSE(GameData::CanSubmitToServer[0]);

    // With true, saveHighSore submits by itself: 1500 is above the submitted 1200, so a second
    // command appears though SubmitScoreAuto is not called here.
    GameData::saveHighSore(0, 1500, true); // the game-over window's call
    ASSERT_EQ(received().size(), 2u);
    EXPECT_EQ(received()[1].second, "1500");
    EXPECT_EQ(GameData::SubmitHighScore[0], 1500);
    EXPECT_TRUE(GameData::CanSubmitToServer[0]);

    android().SubmitScoreAuto(5, GameData::getHighScore(5)); // not a score type
    EXPECT_EQ(received().size(), 2u);
}

TEST_F(AndroidInterfaceTest, LeaderBoardScoreCallbackRaisesTheBestScoreOnlyWithAPositiveNumber) {
    struct Case {
        Value score;
        int bestBefore;
        int submittedBefore;
        int best;
        int submitted;
        bool gemChange;
    };
    // Text counts as a score only if the whole of it is a positive int: "12x" fails despite its
    // leading digits, and 99999999999 is above the 32-bit limit of 2147483647. A valid 2000 is
    // weighed against the two scores separately: over a best of 2500 it still lifts submitted from
    // 0 to 2000, but not from 2600.
    const Case cases[] = {
        {"abc", 1500, 0, 1500, 0, false},
        {"0", 1500, 0, 1500, 0, false},
        {"-5", 1500, 0, 1500, 0, false},
        {"12x", 1500, 0, 1500, 0, false},
        {"", 1500, 0, 1500, 0, false},
        {Value(), 1500, 0, 1500, 0, false},
        {"99999999999", 1500, 0, 1500, 0, false},
        {"2000", 1500, 0, 2000, 2000, true},
        {"2000", 2500, 0, 2500, 2000, false},
        {"2000", 2500, 2600, 2500, 2600, false},
    };
    for (const Case& c : cases) {
        startRun();
        GameData::saveHighSore(0, c.bestBefore, false);
        GameData::SubmitHighScore[0] = c.submittedBefore;
        GameData::store().setInt("HIGHSCORES_0", 0); // shows the store is written again
        // The saved data outlives a run within this test, so the best score is set outright rather
        // than left to what the earlier case stored.
        GameData::HIGHSCORE[0] = c.bestBefore;
        phoneCalls("LeaderBoardScoreCallback", c.score);
        const std::string label = c.score.asString() + " over " + std::to_string(c.bestBefore);
        EXPECT_EQ(GameData::HIGHSCORE[0], c.best) << label;
        EXPECT_EQ(GameData::SubmitHighScore[0], c.submitted) << label;
        EXPECT_EQ(GameConfig::GemChange, c.gemChange) << label;
        // An accepted score writes the store even if it changes neither value, which the last
        // clause covers: 2000 over 2500 with 2600 submitted still puts 2500 back in place of the
        // 0. A rejected one leaves the 0.
        const bool handled =
            c.submitted != c.submittedBefore || c.best != c.bestBefore || c.score.asString() == "2000";
        EXPECT_EQ(storedInt("HIGHSCORES_0"), handled ? c.best : 0) << label;
        EXPECT_TRUE(commands().empty()) << "nothing goes back to the leaderboard";
    }
}

TEST_F(AndroidInterfaceTest, TheOtherCallbacksSetTheNetworkGemsAndAccountNames) {
    // Only "0" means no network; empty, null and unknown text count as connected. The "0" before
    // each of these makes the change to 1 visible.
    for (const auto& [state, net] : std::vector<std::pair<Value, int>>{
             {"0", 0}, {"1", 1}, {"0", 0}, {"", 1}, {"0", 0}, {"wifi", 1}, {"0", 0}, {Value(), 1}}) {
        phoneCalls("CallBackNetState", state);
        EXPECT_EQ(GameData::NetAvailable, net) << state.asString();
    }

    for (const Value& value : {Value("0"), Value("yes"), Value(), Value("")}) {
        phoneCalls("BackUmengData", value);
        EXPECT_EQ(GameData::earn_gem, 0);
    }
    phoneCalls("BackUmengData", "1");
    EXPECT_EQ(GameData::earn_gem, 1);
    EXPECT_EQ(storedInt("earn_gem"), 1);

    phoneCalls("BackUserNameData", "a@b.c,d@e.f");
    EXPECT_EQ(GameData::UserEmails, "a@b.c,d@e.f");
    EXPECT_EQ(storedString("UserEmails"), "a@b.c,d@e.f");
    phoneCalls("BackUserNameData", "");
    phoneCalls("BackUserNameData", Value());
    EXPECT_EQ(GameData::UserEmails, "a@b.c,d@e.f");

    const int best = GameData::getHighScore(0);
    // Both callbacks are accepted but must not touch the best score: no score was saved in this
    // test, so a 900 that got through would show.
    phoneCalls("LoadStarDataCallBack", "3,3,2");
    phoneCalls("LoadScoreDataCallBack", "900");
    EXPECT_EQ(GameData::getHighScore(0), best);
}

} // namespace
} // namespace glint
