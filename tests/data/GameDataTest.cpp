/*
 * Checks how GameData starts up, stores values and talks to the platform, using a store in memory
 * and a bridge that only records its calls. The fixture puts a fresh store in place before each
 * test; a test then usually writes some keys, runs startUp and compares the static members, the
 * store or the recorded calls. Since those members belong to the process, many tests are loops
 * over a table that set back whatever the previous row changed. A test that needs a bridge adds it
 * with addBridge, and without one the wrappers have nothing to call.
 */
#include "data/GameData.h"
#include "data/DataStatics.h"

#include "data/MemoryPrefStore.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

using namespace glint;

namespace {

// Stands in for the platform layer's bridge and writes down what reached it.
class BridgeLog : public PlatformBridge {
public:
    void ShowLeaderBoard() override { calls.push_back("ShowLeaderBoard"); }
    void ShowMoreGame() override { calls.push_back("ShowMoreGame"); }
    void HideAd() override { calls.push_back("HideAd"); }
    void ShowAd() override { calls.push_back("ShowAd"); }
    void ShowInterstitial() override { calls.push_back("ShowInterstitial"); }
    void TostMessage(const std::string& msg) override { calls.push_back("TostMessage " + msg); }
    void ShowWindows(const std::string& title, const std::string& content) override {
        calls.push_back("ShowWindows " + title + "/" + content);
    }
    // The best score is recorded as well as the index, so a test can tell whether the old or the
    // new best was sent, as in "SubmitScoreAuto 0 best 1500".
    void SubmitScoreAuto(int index, int best) override {
        calls.push_back("SubmitScoreAuto " + std::to_string(index) + " best " + std::to_string(best));
    }
    void RequestGameData() override { calls.push_back("RequestGameData"); }
    void GetNetWorkState() override { calls.push_back("GetNetWorkState"); }
    void SaveLeveStarAndScore(int score, const std::string& stardata, const std::string& scoredata) override {
        calls.push_back("SaveLeveStarAndScore " + std::to_string(score) + " " + stardata + " " + scoredata);
    }

    // Kept in the order of arrival and compared as a whole, so an extra, missing or misplaced call
    // fails the test. Loops clear it before each row.
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// Time stamps of the local clock (second + 60 minute + 3600 hour + 86400 day + 2592000 month): the last
// second of January, and the first of February, which is lower because every month counts 30 days.
constexpr int END_OF_JANUARY = 59 + 60 * 59 + 3600 * 23 + 86400 * 31 + 2592000 * 1;
// This gives 5270400 against 5356799 for the end of January: one second later on the clock, the
// stamp is 86399 lower.
constexpr int START_OF_FEBRUARY = 86400 * 1 + 2592000 * 2;

// A fresh process: a run time, an empty store and the members that start-up does not set back. Each test
// leaves the process-wide state as it found it.
class GameDataTest : public test::FreshProcessState, public ::testing::Test {
protected:
    // Puts back by hand what start-up leaves alone. The two names are read from the store only
    // while empty, and a sign-in turns LogSign off, so leftovers would change the next test's
    // result.
    void SetUp() override {
        auto memory = std::make_unique<MemoryPrefStore>();
        // The pointer is taken before the move, as GameData owns the store afterwards. It refers
        // to this store only, so tests that put another one in place work through GameData
        // instead.
        prefs = memory.get();
        GameData::setStore(std::move(memory));
        GameData::Phone_Name.clear();
        GameData::UserEmails.clear();
        GameData::LogSign = true;
        GameData::needUpdateOnline = true;
        GameConfig::GemChange = false;
    }

    // Runs while the runtime member still exists, so the bridge reference is dropped before the
    // object behind it goes.
    void TearDown() override {
        GameData::setStore(nullptr);
        GameData::Platform = GameConfig::ANDROID;
        GameData::IsDebug = false;
        GameData::check_sign = true;
        GameData::GameInterface.reset();
    }

    // Runs the two halves of start-up in their order. The default stamp serves tests that do not
    // care about the time; on an empty store it also causes a sign-in, which writes LastTimes.
    void startUp(int times = END_OF_JANUARY) {
        GameData::InitAry();
        GameData::InitGameData(times);
    }

    // The runtime owns the bridge through its object, while GameData only refers to it. The
    // returned reference is good until that object is destroyed.
    BridgeLog& addBridge() {
        BridgeLog& bridge = rt.create("AndroidManager").add<BridgeLog>();
        GameData::GameInterface = &bridge;
        return bridge;
    }

    // As a member it is built after the FreshProcessState base and destroyed before it, so the
    // base's work encloses the runtime's whole life.
    Runtime rt;
    PrefStore* prefs = nullptr;
};

TEST_F(GameDataTest, AFirstStartOnAnEmptyStoreGivesTheDefaultsAndSignsIn) {
    startUp(END_OF_JANUARY);
    EXPECT_EQ(GameData::web_config_version, 1);
    EXPECT_EQ(GameData::InterAd_rate, 5);
    EXPECT_EQ(GameData::update_time_cha, 1);
    EXPECT_EQ(GameData::activate_bool, 0);
    EXPECT_EQ(GameData::local_config_version, 0);
    EXPECT_EQ(GameData::Rated, 0);
    EXPECT_EQ(GameConfig::GemsNum, 0);
    EXPECT_EQ(GameData::tujian_appId, "");
    EXPECT_EQ(GameData::NetAvailable, 0) << "Android waits for the phone's network state";
    // The lists have one entry because there is a single score type, index 0.
    EXPECT_EQ(GameData::SubmitHighScore, std::vector<int>{0});
    EXPECT_EQ(GameData::CanSubmitToServer, std::vector<bool>{false});
    EXPECT_EQ(GameData::getHighScore(0), 0);
    EXPECT_FALSE(GameData::LogSign);
    // The sign-in stamp is the one key a first start writes.
    const std::vector<PrefStore::Entry> stored = prefs->entries();
    // An assertion that ends the test, because the lines below index the first entry.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].key, "LastTimes");
    EXPECT_EQ(std::get<int>(stored[0].value), END_OF_JANUARY);
}

TEST_F(GameDataTest, ReadIntPrefsGivesTheDefaultUnlessTheStoredValueIsAboveZero) {
    struct Case {
        bool written;
        int stored;
        int expected;
    };
    // The first two rows show that a stored 0 cannot be told from an absent key: both give 9.
    // INT_MIN and INT_MAX cover the ends of the range.
    const Case cases[] = {{false, 0, 9}, {true, 0, 9}, {true, -1, 9},           {true, INT_MIN, 9},
                          {true, 1, 1},  {true, 3, 3}, {true, INT_MAX, INT_MAX}};
    for (const Case& c : cases) {
        // A new store for each row keeps the value written by the row before from being read.
        GameData::setStore(std::make_unique<MemoryPrefStore>());
        if (c.written)
            GameData::SaveIntPrefs("k", c.stored);
        EXPECT_EQ(GameData::ReadIntPrefs("k", 9), c.expected) << c.stored;
    }
    // The key still holds INT_MAX from the last row, so the default also shows that saving a text
    // replaces the number.
    GameData::SaveStringPrefs("k", "7");
    EXPECT_EQ(GameData::ReadIntPrefs("k", 9), 9) << "a text is not read as a number";
}

TEST_F(GameDataTest, ReadStringPrefsGivesTheDefaultForAnAbsentOrEmptyString) {
    EXPECT_EQ(GameData::ReadStringPrefs("s", "none"), "none");
    GameData::SaveStringPrefs("s", "");
    EXPECT_EQ(GameData::ReadStringPrefs("s", "none"), "none");
    GameData::SaveStringPrefs("s", "id123");
    EXPECT_EQ(GameData::ReadStringPrefs("s", "none"), "id123");
    // The number takes the place of "id123" under the same key, so neither the old text nor "5"
    // may come back.
    GameData::SaveIntPrefs("s", 5);
    EXPECT_EQ(GameData::ReadStringPrefs("s", "none"), "none") << "a number is not read as a text";
}

TEST_F(GameDataTest, StartUpReadsEveryIntegerKeyIntoItsMemberWithItsBound) {
    struct Case {
        const char* key;
        int* member;
        int stored;
        int expected;
    };
    // Values above zero come through unchanged, and others give the member's own default: a stored
    // -3 for InterAd_rate gives 5, and a stored 0 for web_config_version gives 1. Where the
    // default is 0, a stored 0 looks the same either way.
    const Case cases[] = {
        {"local_config_version", &GameData::local_config_version, -3, 0},
        {"local_config_version", &GameData::local_config_version, 4, 4},
        {"web_config_version", &GameData::web_config_version, 0, 1},
        {"web_config_version", &GameData::web_config_version, 1, 1},
        {"web_config_version", &GameData::web_config_version, 6, 6},
        {"activate", &GameData::activate_bool, 1, 1},
        {"activate", &GameData::activate_bool, -1, 0},
        {"earn_gem", &GameData::earn_gem, 1, 1},
        {"InterAd_rate", &GameData::InterAd_rate, 0, 5},
        {"InterAd_rate", &GameData::InterAd_rate, -3, 5},
        {"InterAd_rate", &GameData::InterAd_rate, 3, 3},
        {"showhelp", &GameData::showhelp, 2, 2},
        {"GemNum", &GameConfig::GemsNum, 12, 12},
        {"GemNum", &GameConfig::GemsNum, -4, 0},
        {"updateVersion", &GameData::updateVersion, 8, 8},
        {"updateTimeCha", &GameData::update_time_cha, 1, 1},
        {"updateTimeCha", &GameData::update_time_cha, -2, 1},
        {"updateTimeCha", &GameData::update_time_cha, 30, 30},
        {"Rated", &GameData::Rated, 1, 1},
        {"InAdShow", &GameData::InAdShow, 1, 1},
        {"IAdShow", &GameData::IAd_Show, 1, 1},
        {"tuijian_Rate", &GameData::tuijian_Rate, 7, 7},
        {"tuijian_Rate", &GameData::tuijian_Rate, 0, 0},
    };
    for (const Case& c : cases) {
        // With a fresh store, only this row's key is set. The -99 put into the member is expected
        // by no row, so a member that start-up failed to write would show.
        GameData::setStore(std::make_unique<MemoryPrefStore>());
        *c.member = -99;
        GameData::SaveIntPrefs(c.key, c.stored);
        startUp();
        EXPECT_EQ(*c.member, c.expected) << c.key << " holding " << c.stored;
    }
}

TEST_F(GameDataTest, StartUpReadsEveryStringKeyIntoItsMember) {
    struct Case {
        const char* key;
        std::string* member;
    };
    const Case cases[] = {
        {"IAdUnit", &GameData::IAd_Unit},
        {"RateAppId", &GameData::RateAppId},
        {"tujian_icon", &GameData::tujian_icon},
        {"tujian_appId", &GameData::tujian_appId},
        {"flowtujian_icon", &GameData::flowtujian_icon},
        {"flowtui_appleId", &GameData::flowtui_appleId},
        {"PhoneName", &GameData::Phone_Name},
        {"UserEmails", &GameData::UserEmails},
    };
    for (const Case& c : cases) {
        GameData::setStore(std::make_unique<MemoryPrefStore>());
        // The text contains the key's own name, so two keys read into each other's members would
        // be noticed.
        GameData::SaveStringPrefs(c.key, std::string("value of ") + c.key);
        startUp();
        EXPECT_EQ(*c.member, std::string("value of ") + c.key);
        // A key that is absent or empty clears what an earlier start-up left.
        GameData::SaveStringPrefs(c.key, "");
        // These two are read only while empty, so without clearing them the second start-up would
        // keep the first one's text and the check below would fail for their rows.
        GameData::Phone_Name.clear();
        GameData::UserEmails.clear();
        startUp();
        EXPECT_EQ(*c.member, "") << c.key;
    }
}

TEST_F(GameDataTest, TheAccountNamesAndPhoneNameAreReadOnlyWhileEmpty) {
    GameData::SaveStringPrefs("UserEmails", "stored@example.org");
    GameData::SaveStringPrefs("PhoneName", "stored phone");
    // Set before start-up, as the platform would do by reporting them early. Both the store and
    // the members hold a text, so the test shows which one wins.
    GameData::UserEmails = "reported@example.org";
    GameData::Phone_Name = "reported phone";
    startUp();
    EXPECT_EQ(GameData::UserEmails, "reported@example.org");
    EXPECT_EQ(GameData::Phone_Name, "reported phone");
}

TEST_F(GameDataTest, DebugModeEarnsAGemAndTakesTheNetworkAsUp) {
    // Has to be set before start-up, which reads it. The store is empty, so the gem flag cannot
    // come from a saved value.
    GameData::IsDebug = true;
    startUp();
    EXPECT_EQ(GameData::earn_gem, 1);
    EXPECT_EQ(GameData::NetAvailable, 1);
    GameData::IsDebug = false;
    GameData::Platform = GameConfig::IPHONE;
    GameData::InitAry();
    EXPECT_EQ(GameData::NetAvailable, 1) << "only Android waits for the phone's answer";
}

TEST_F(GameDataTest, TheScreenSizeIsReadAndAZeroSideGivesTheDesignFrame) {
    struct Case {
        int width, height;
        int expectedWidth, expectedHeight;
        const char* ratio;
    };
    // One zero side replaces both, so 0 by 1280 gives 480 by 800 and not 480 by 1280. The ratio
    // text still shows the sizes as they were read.
    const Case cases[] = {
        {1080, 1920, 1080, 1920, "1080x1920"}, {0, 1280, 480, 800, "0x1280"}, {720, 0, 480, 800, "720x0"}};
    for (const Case& c : cases) {
        rt.setScreenSize(c.width, c.height);
        startUp();
        EXPECT_EQ(GameData::ScreenWidth, c.expectedWidth) << c.ratio;
        EXPECT_EQ(GameData::ScreeHeight, c.expectedHeight) << c.ratio;
        EXPECT_EQ(GameData::PhoneRatio, c.ratio);
    }
}

TEST_F(GameDataTest, TheSignInGemsAreTwoOrThreeAtRandom) {
    std::set<int> seen;
    // With two equally likely values, the chance that 40 draws show only one of them is about 2 in
    // a million million. Only the first start-up signs in, since the others bring the same stamp,
    // yet the number is drawn again.
    for (int i = 0; i < 40; ++i) {
        startUp();
        seen.insert(GameConfig::SignInGemNum);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3}));
}

TEST_F(GameDataTest, TheBestScoreOnlyRisesToTheStoredOne) {
    startUp();
    GameData::SaveIntPrefs("HIGHSCORES_0", 900);
    // The cached 500 lies below the stored 900, so reading lifts the cache. With 1200 cached
    // further down, the cache wins and the store is left as it is.
    GameData::HIGHSCORE[0] = 500;
    EXPECT_EQ(GameData::getHighScore(0), 900);
    EXPECT_EQ(GameData::HIGHSCORE[0], 900);
    GameData::HIGHSCORE[0] = 1200;
    EXPECT_EQ(GameData::getHighScore(0), 1200);
    EXPECT_EQ(prefs->getInt("HIGHSCORES_0"), 900) << "reading does not store a higher cache";
    // A score type that is not kept in the store ignores it.
    GameData::HighscoreType[0] = 0;
    // The store still holds 900, so getting 100 shows that it was not consulted for this type.
    GameData::HIGHSCORE[0] = 100;
    EXPECT_EQ(GameData::getHighScore(0), 100);
}

TEST_F(GameDataTest, AnIndexThatIsNotAScoreTypeGivesZeroAndStoresNothing) {
    // With the lists empty even index 0 is out of range, which is the state before start-up has
    // filled them.
    GameData::HIGHSCORE.clear(); // before start-up
    GameData::HighscoreType.clear();
    GameData::CanSubmitToServer.clear();
    EXPECT_EQ(GameData::getHighScore(0), 0);
    GameData::saveHighSore(0, 700, true);
    GameData::SaveDataToServer();
    startUp();
    // The nearest indexes on either side of the only valid one, 0. Both forms of saveHighSore are
    // tried: the one given a score and the one that uses the cached best.
    for (int index : {-1, 1}) {
        EXPECT_EQ(GameData::getHighScore(index), 0);
        GameData::saveHighSore(index, 700, true);
        GameData::saveHighSore(index, true);
    }
    EXPECT_EQ(prefs->entries().size(), 1u) << "only the sign-in stamp";
}

TEST_F(GameDataTest, SavingAScoreStoresOnlyANewBestButAlwaysAsksTheBridgeToSubmit) {
    startUp();
    BridgeLog& bridge = addBridge();
    GameData::saveHighSore(0, 1000, false);
    EXPECT_EQ(prefs->getInt("HIGHSCORES_0"), 1000);
    EXPECT_TRUE(bridge.calls.empty());

    // A score of 800 is below the best, so neither cache nor store changes, but the bridge is
    // still called and is handed the best, 1000.
    GameData::saveHighSore(0, 800, true);
    EXPECT_EQ(GameData::HIGHSCORE[0], 1000);
    EXPECT_EQ(prefs->getInt("HIGHSCORES_0"), 1000);
    EXPECT_EQ(bridge.calls, Calls{"SubmitScoreAuto 0 best 1000"});

    bridge.calls.clear();
    GameData::saveHighSore(0, 1500, true);
    EXPECT_EQ(prefs->getInt("HIGHSCORES_0"), 1500);
    EXPECT_EQ(bridge.calls, Calls{"SubmitScoreAuto 0 best 1500"}) << "stored before the bridge looks";

    // The game's form submits on any platform; the leaderboard's form only on the two it knows.
    GameData::Platform = 3;
    bridge.calls.clear();
    // Both forms are asked to submit, but only one call is expected: the form with a score does
    // not look at the platform, and the other refuses platform 3.
    GameData::saveHighSore(0, 1500, true);
    GameData::saveHighSore(0, true);
    EXPECT_EQ(bridge.calls, Calls{"SubmitScoreAuto 0 best 1500"});
}

TEST_F(GameDataTest, TheLeaderboardsFormStoresTheBestScoreAndSubmitsOnlyWhenAsked) {
    startUp();
    BridgeLog& bridge = addBridge();
    // This form takes no score, so what it stores is the cached best. The lower 900 already in the
    // store shows that the value really is written.
    GameData::HIGHSCORE[0] = 2500;
    GameData::SaveIntPrefs("HIGHSCORES_0", 900);
    GameData::saveHighSore(0, false);
    EXPECT_EQ(prefs->getInt("HIGHSCORES_0"), 2500);
    EXPECT_TRUE(bridge.calls.empty());
    for (int platform : {GameConfig::ANDROID, GameConfig::IPHONE}) {
        GameData::Platform = platform;
        bridge.calls.clear();
        GameData::saveHighSore(0, true);
        EXPECT_EQ(bridge.calls, Calls{"SubmitScoreAuto 0 best 2500"}) << platform;
    }
}

TEST_F(GameDataTest, WithoutABridgeSavingAndTheWrappersDoNothingMore) {
    startUp();
    GameData::saveHighSore(0, 300, true);
    GameData::saveHighSore(0, true);
    GameData::ShowLeaderBoard();
    GameData::ShowInterstitial();
    GameData::RequestSceneData();
    GameData::SaveDataToServer();
    EXPECT_EQ(prefs->getInt("HIGHSCORES_0"), 300);
    // An empty store means an unregistered device, and for one RequestSceneData turns the
    // configuration poll off, even with no bridge to register through.
    EXPECT_FALSE(GameData::needUpdateOnline);
    // A bridge whose object is gone counts as none.
    BridgeLog& bridge = addBridge();
    bridge.object().destroy();
    // The step lets the destruction be carried out before the reference is tested.
    rt.step();
    EXPECT_FALSE(GameData::GameInterface);
    GameData::ShowAd();
}

TEST_F(GameDataTest, SavingGemsKeepsAChangeMarkUntilTheServerHasThem) {
    startUp();
    GameConfig::GemsNum = 14;
    GameData::SaveGemNum(true);
    EXPECT_TRUE(GameConfig::GemChange);
    GameConfig::GemsNum = 15;
    // False means that this save brings no change of its own. It leaves the mark from the earlier
    // save, because the server has not had that change yet.
    GameData::SaveGemNum(false);
    EXPECT_TRUE(GameConfig::GemChange) << "a change is never cleared here";
    EXPECT_EQ(prefs->getInt("GemNum"), 15);

    BridgeLog& bridge = addBridge();
    GameData::HIGHSCORE[0] = 640;
    GameData::CanSubmitToServer[0] = true;
    // Hands the best score to the bridge and then drops both marks, the one for gems and the one
    // for the score, so the same change is not sent again.
    GameData::SaveDataToServer();
    EXPECT_FALSE(GameConfig::GemChange);
    EXPECT_FALSE(GameData::CanSubmitToServer[0]);
    EXPECT_EQ(bridge.calls, Calls{"SaveLeveStarAndScore 640 1 1"});
}

TEST_F(GameDataTest, TheSignInWaitsForAWholePeriodEvenWhenTheStampFallsBackAtAMonthsEnd) {
    GameData::SaveIntPrefs("LastTimes", END_OF_JANUARY);
    struct Case {
        int now;
        bool signsIn;
    };
    // The sign-in needs now minus the stored stamp to reach DayTimes. The second row is still
    // 86399 seconds short, since the February stamp lies that far below the stored one. The last
    // two rows stand one second before the limit and exactly on it.
    const Case cases[] = {
        {START_OF_FEBRUARY, false},                      // the stamp fell back a day
        {START_OF_FEBRUARY + GameData::DayTimes, false}, // measured from the stored stamp, not yet
        {END_OF_JANUARY + GameData::DayTimes - 1, false},
        {END_OF_JANUARY + GameData::DayTimes, true},
    };
    for (const Case& c : cases) {
        // Raised again for each row, because a sign-in lowers it and it would then say nothing
        // about the next row.
        GameData::LogSign = true;
        GameData::CheckSignIn(c.now);
        EXPECT_EQ(GameData::LogSign, !c.signsIn) << c.now;
        // A refused sign-in must leave the old stamp, or the wait would start anew at each check.
        // Only the last row replaces it, so the rows before all measure from the end of January.
        EXPECT_EQ(prefs->getInt("LastTimes"), c.signsIn ? c.now : END_OF_JANUARY) << c.now;
    }
    // A start-up with the check switched off signs nobody in.
    GameData::check_sign = false;
    GameData::LogSign = true;
    // Ten periods after the old stamp is well past the wait, so only the switched-off check can
    // hold the sign-in back.
    startUp(END_OF_JANUARY + 10 * GameData::DayTimes);
    EXPECT_TRUE(GameData::LogSign);
}

TEST_F(GameDataTest, TheWrappersReachTheBridgeOfAKnownPlatformOnly) {
    startUp();
    BridgeLog& bridge = addBridge();
    const auto callAll = [] {
        GameData::ShowLeaderBoard();
        GameData::ShowMoreGame();
        GameData::HideAd();
        GameData::ShowAd();
        GameData::TostMessage("hi");
        GameData::ShowWindows("Title", "Body");
    };
    struct Case {
        int platform;
        Calls expected;
    };
    // The iPhone row lacks the TostMessage call, which goes through on Android only. Platform 3 is
    // neither of the two, so nothing reaches the bridge although one is there.
    const Case cases[] = {
        {GameConfig::ANDROID,
         {"ShowLeaderBoard", "ShowMoreGame", "HideAd", "ShowAd", "TostMessage hi", "ShowWindows Title/Body"}},
        {GameConfig::IPHONE,
         {"ShowLeaderBoard", "ShowMoreGame", "HideAd", "ShowAd", "ShowWindows Title/Body"}},
        {3, {}},
    };
    for (const Case& c : cases) {
        GameData::Platform = c.platform;
        bridge.calls.clear();
        callAll();
        EXPECT_EQ(bridge.calls, c.expected) << c.platform;
    }
}

TEST_F(GameDataTest, DebugModeLogsTheAdvertRequestsOnEveryPlatform) {
    rt.log().setSink(nullptr);
    rt.log().startCapture();
    GameData::IsDebug = true;
    // No bridge is set and the platform is unknown, so the log lines must come from before either
    // is looked at.
    GameData::Platform = 3;
    GameData::HideAd();
    GameData::ShowAd();
    GameData::RequestSceneData();
    // Ends the test on a wrong count, since the next lines index three entries.
    ASSERT_EQ(rt.log().captured().size(), 3u);
    EXPECT_EQ(rt.log().captured()[0].text, "HideAd");
    EXPECT_EQ(rt.log().captured()[1].text, "ShowAd");
    EXPECT_EQ(rt.log().captured()[2].text, "RequestSceneData");
    GameData::IsDebug = false;
    GameData::ShowAd();
    EXPECT_EQ(rt.log().captured().size(), 3u);
}

TEST_F(GameDataTest, AnInterstitialReachesTheIphoneBridgeWithTheChanceOfItsRate) {
    startUp();
    BridgeLog& bridge = addBridge();
    struct Case {
        int platform;
        int rate;
        int low, high; // of 1000 requests
    };
    // The rate is a chance out of ten and counts on the iPhone only: Android passes on all
    // requests even at rate 0, and platform 3 none even at 10. At rate 5 about 500 of 1000 are
    // expected with a standard deviation near 16, so 450 to 550 allows about three deviations each
    // way.
    const Case cases[] = {{GameConfig::IPHONE, 5, 450, 550},
                          {GameConfig::IPHONE, 10, 1000, 1000},
                          {GameConfig::IPHONE, 0, 0, 0},
                          {GameConfig::ANDROID, 0, 1000, 1000},
                          {3, 10, 0, 0}};
    for (const Case& c : cases) {
        GameData::Platform = c.platform;
        GameData::InterAd_rate = c.rate;
        bridge.calls.clear();
        for (int i = 0; i < 1000; ++i)
            GameData::ShowInterstitial();
        const int shown = static_cast<int>(bridge.calls.size());
        EXPECT_GE(shown, c.low) << c.platform << " rate " << c.rate;
        EXPECT_LE(shown, c.high) << c.platform << " rate " << c.rate;
    }
}

TEST_F(GameDataTest, TheStartUpPollRegistersANewDeviceAndAsksAndroidForTheNetwork) {
    startUp();
    BridgeLog& bridge = addBridge();
    struct Case {
        int platform;
        int registered;
        Calls expected;
        bool pollsConfiguration;
    };
    // Registration is requested only while activate_bool is 0, and the network state is asked for
    // on Android in either case. The configuration poll stays on only for a registered device, so
    // a new one registers first.
    const Case cases[] = {
        {GameConfig::ANDROID, 0, {"RequestGameData", "GetNetWorkState"}, false},
        {GameConfig::ANDROID, 1, {"GetNetWorkState"}, true},
        {GameConfig::IPHONE, 0, {"RequestGameData"}, false},
        {GameConfig::IPHONE, 1, {}, true},
        {3, 0, {}, false},
    };
    for (const Case& c : cases) {
        GameData::Platform = c.platform;
        GameData::activate_bool = c.registered;
        // The call under test can turn this off, so it is raised for each row to show what that
        // row does.
        GameData::needUpdateOnline = true;
        bridge.calls.clear();
        GameData::RequestSceneData();
        EXPECT_EQ(bridge.calls, c.expected) << c.platform << " registered " << c.registered;
        EXPECT_EQ(GameData::needUpdateOnline, c.pollsConfiguration) << c.platform << " " << c.registered;
    }
}

TEST_F(GameDataTest, TheLevelListsThatNothingFillsGiveZero) {
    EXPECT_EQ(GameData::getScoreOflevel(1), 0);
    EXPECT_EQ(GameData::getStarOfLevel(0), 0);
    GameData::levelScoreAry = {70, 80};
    // Scores are counted from level 1, so level 2 reads the second entry, 80, and level 3 lies
    // past the end and gives 0.
    EXPECT_EQ(GameData::getScoreOflevel(2), 80);
    EXPECT_EQ(GameData::getScoreOflevel(3), 0);
    GameData::levelScoreAry.clear();
}

TEST_F(GameDataTest, ThePlayersNameIsThreeToTwelveLettersAndDigitsOrNone) {
    EXPECT_EQ(GameData::playerName(), "") << "none chosen";
    // The lengths 2, 3, 12 and 13 stand on both sides of the two limits. The name with the bytes
    // c3 89 is an accented capital in UTF-8, and its length of six bytes is allowed, so it is
    // refused for its characters: only plain letters and digits count.
    const struct {
        const char* name;
        bool taken;
    } names[] = {
        {"Ann", true},    {"ABCDEFGH1234", true},  {"x9Z", true}, {"AB", false},   {"ABCDEFGH12345", false},
        {"ANN A", false}, {"\xc3\x89MILE", false}, {"", false},   {"ann-1", false}};
    for (const auto& c : names) {
        // Written straight to the store before each row, so a refused name can be seen to leave
        // the earlier one in place.
        prefs->setString("PlayerName", "Before");
        EXPECT_EQ(GameData::savePlayerName(c.name), c.taken) << c.name;
        EXPECT_EQ(GameData::playerName(), c.taken ? c.name : "Before") << c.name;
    }
    // A stored text that is no name (another program's, an earlier fault) counts as none.
    prefs->setString("PlayerName", "a b");
    // The rule is applied on reading as well as on saving, so a text that reached the store by
    // another way does not come out as a name.
    EXPECT_EQ(GameData::playerName(), "");
}

} // namespace
