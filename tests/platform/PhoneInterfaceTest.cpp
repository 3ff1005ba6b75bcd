/*
 * Runs the game's exchanges with a real server process and compares what was posted, which events
 * came back, and what GameData and the store then hold. A typical test fills the database or
 * scripts the replies, starts the server, starts a run, makes a request and calls settle before it
 * looks at the results. startServer comes before startRun, since it ends the current run and sets
 * the port that requests use. The store outlasts a run, so a second startRun acts as the next
 * launch, while reinstall gives an empty store and leaves the server's database as it is.
 */
#include "platform/PhoneInterface.h"

#include "platform/BridgeFixture.h"
#include "platform/SilentServer.h"
#include "support/ServerProcess.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <sstream>

namespace glint {
namespace {

using json = nlohmann::json;
using test::serverConfig;
using test::ServerProcess;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The game against a real glintfall-server on loopback that records what it receives.
class PhoneInterfaceTest : public test::BridgeFixture {
protected:
    // The game's connections close first: a server does not stop while one is open.
    ~PhoneInterfaceTest() override { endRun(); }

    std::string db() { return (data / "server.db").string(); }
    std::string record() { return (data / "record.jsonl").string(); }

    // Adds the two paths to the caller's options and replaces the running server. The run ends
    // first because an open connection would keep the old server from stopping. The reset matters
    // too: plain assignment would build the new process while the old one still held the same
    // database and record file. The port is a static, so it stays set for the runs that follow.
    ServerProcess& startServer(std::vector<std::string> options = {}) {
        options.insert(options.end(), {"--db", db(), "--record", record()});
        endRun();
        server_.reset();
        server_ = std::make_unique<ServerProcess>(options);
        PhoneInterface::serverPort = server_->port();
        return *server_;
    }
    // A server whose next replies are these, in order, for any post.
    void startServerWithReplies(const json& replies) {
        data.write("replies.json", replies.dump());
        startServer({"--replies", (data / "replies.json").string()});
    }
    // Wraps each text as a reply with a body and no status; a test that needs a status passes the
    // JSON list itself. The list made here is json, so the last call picks the other overload.
    void startServerWithReplies(const std::vector<std::string>& bodies) {
        json list = json::array();
        for (const std::string& body : bodies)
            list.push_back({{"body", body}});
        startServerWithReplies(list);
    }

    // The posts the server received, oldest first.
    std::vector<Fields> received() {
        // Parses the whole record again on each call. Fields is a list of pairs, not a map, so the
        // order of the fields and any repeated name are kept.
        std::vector<Fields> posts;
        std::istringstream lines(data.read("record.jsonl"));
        for (std::string line; std::getline(lines, line);)
            posts.push_back(json::parse(line)["fields"].get<Fields>());
        return posts;
    }
    static std::string field(const Fields& post, const std::string& name) {
        for (const auto& [key, value] : post)
            if (key == name)
                return value;
        return "<none>";
    }
    static std::vector<std::string> names(const Fields& post) {
        std::vector<std::string> out;
        for (const auto& entry : post)
            out.push_back(entry.first);
        return out;
    }

    // Destroyed after the fixture's destructor body, so endRun has closed the connections by then.
    std::unique_ptr<ServerProcess> server_;
};

// Three runs share one store. With activate at 0 the first registers, which raises no event and
// applies no configuration; the second finds activate at 1 and asks with ver 0; the third asks
// with the stored ver 3.
TEST_F(PhoneInterfaceTest, TheFirstRunRegistersAndTheNextFetchesTheConfiguration) {
    serverConfig(db(), "TuiAppId", "com.example.tui");
    serverConfig(db(), "CongfigVersion", "3");
    startServer();

    startRun();
    checkServiceData();
    ASSERT_TRUE(settle());
    ASSERT_EQ(received().size(), 1u);
    const Fields registration = received()[0];
    EXPECT_EQ(names(registration), (std::vector<std::string>{"synctype", "appId", "phoneType", "phoneId",
                                                             "Ratio", "PName", "Emails"}));
    EXPECT_EQ(field(registration, "synctype"), "updatedata");
    EXPECT_EQ(field(registration, "appId"), "22");
    EXPECT_EQ(field(registration, "phoneType"), "android");
    EXPECT_EQ(field(registration, "phoneId"), "phone-1");
    EXPECT_EQ(field(registration, "Ratio"), "480x800");
    EXPECT_EQ(storedInt("activate"), 1);
    EXPECT_EQ(GameData::NetAvailable, 1);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(GameData::tujian_appId, "");

    startRun();
    EXPECT_EQ(GameData::activate_bool, 1);
    checkServiceData();
    ASSERT_TRUE(settle());
    ASSERT_EQ(received().size(), 2u);
    const Fields configuration = received()[1];
    EXPECT_EQ(configuration,
              (Fields{{"synctype", "branddata"}, {"appId", "22"}, {"phoneType", "android"}, {"ver", "0"}}));
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].state, "success");
    EXPECT_EQ(events()[0].type, 1);
    EXPECT_EQ(GameData::tujian_appId, "com.example.tui");
    EXPECT_EQ(storedString("tujian_appId"), "com.example.tui");
    // CongfigVersion in the reply fills this value and updateVer fills updateVersion, which is
    // sent as ver. The one server setting of 3 arrives in both.
    EXPECT_EQ(GameData::web_config_version, 3);
    EXPECT_EQ(storedInt("updateVersion"), 3);

    startRun();
    checkServiceData();
    ASSERT_TRUE(settle());
    EXPECT_EQ(field(received()[2], "ver"), "3") << "the version received is asked for next";
    ASSERT_EQ(events().size(), 1u) << "a configuration the game has still ends with success";
    EXPECT_EQ(events()[0].state, "success");
}

TEST_F(PhoneInterfaceTest, AnAppIdThatSpellsIosidIsNoRateId) {
    // The server leaves the rate id out while it has none; the promoted app's id holds the word.
    serverConfig(db(), "TuiAppId", "com.iosidea.app");
    serverConfig(db(), "FlowTuiAppleId", "com.example.flow");
    startServer();
    startRun();
    checkServiceData();
    ASSERT_TRUE(settle());
    for (int start = 0; start < 2; ++start) {
        startRun();
        checkServiceData();
        ASSERT_TRUE(settle());
        ASSERT_EQ(events().size(), 1u) << "start " << start;
        EXPECT_EQ(events()[0].state, "success");
        EXPECT_EQ(storedString("tujian_appId"), "com.iosidea.app");
        EXPECT_EQ(storedString("flowtui_appleId"), "com.example.flow") << "the items after it are applied";
        EXPECT_EQ(GameData::RateAppId, "");
    }
}

TEST_F(PhoneInterfaceTest, TheDesktopSendsNoAccountNameToTheServer) {
    startServer();
    startRun();
    checkServiceData(); // asks the stand-in for the network, which answers the account question too
    ASSERT_TRUE(settle());
    bridge().SaveLeveStarAndScore(10, "1", "1");
    ASSERT_TRUE(settle());
    ASSERT_EQ(received().size(), 2u);
    for (const Fields& post : received())
        EXPECT_EQ(field(post, "Emails"), "") << field(post, "synctype");
}

TEST_F(PhoneInterfaceTest, GemsAreGrantedOnceAndAKnownDeviceGetsItsBestScoreBack) {
    serverConfig(db(), "welcome_gems", "5");
    startServer();
    startRun();
    checkServiceData();
    ASSERT_TRUE(settle());
    // The welcome gems come with the registration and are saved as GemNum, so the next run still
    // has 5 without a new grant.
    EXPECT_EQ(GameConfig::GemsNum, 5);
    EXPECT_EQ(storedInt("GemNum"), 5);

    // The next run fetches the configuration only: no more gems.
    startRun();
    checkServiceData();
    ASSERT_TRUE(settle());
    EXPECT_EQ(GameConfig::GemsNum, 5);

    // A best score handed to the leaderboard goes to the server at the next background switch.
    GameData::saveHighSore(0, 2400, true);
    EXPECT_TRUE(GameData::CanSubmitToServer[0]);
    GameData::SaveDataToServer();
    ASSERT_TRUE(settle());

    // Installed again on the same phone, with a lower best score of its own.
    reinstall();
    startRun();
    ASSERT_EQ(GameData::activate_bool, 0) << "a fresh store";
    GameData::saveHighSore(0, 1000, false);
    checkServiceData();
    ASSERT_TRUE(settle());
    EXPECT_EQ(GameData::getHighScore(0), 2400);
    EXPECT_EQ(storedInt("HIGHSCORES_0"), 2400);
    // Counts 2400 as submitted already, which is why the saveHighSore below adds no command and
    // sets no flag.
    EXPECT_EQ(GameData::SubmitHighScore[0], 2400);
    EXPECT_EQ(GameConfig::GemsNum, 5) << "the stored gems come back, not the welcome gems again";
    const std::size_t before = commands().size();
    GameData::saveHighSore(0, true);
    EXPECT_EQ(commands().size(), before) << "a score from the server is not handed to the leaderboard";
    EXPECT_FALSE(GameData::CanSubmitToServer[0]);
}

TEST_F(PhoneInterfaceTest, AnIphoneRegistersAsOneWithoutADeviceId) {
    startServer();
    // Changed while no run is active: startServer has ended the last one and startRun comes after.
    // The empty id is still sent as a field.
    GameData::Platform = GameConfig::IPHONE;
    GameData::Phone_UUID.clear();
    startRun();
    checkServiceData();
    ASSERT_TRUE(settle());
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(field(received()[0], "phoneType"), "iphone");
    EXPECT_EQ(field(received()[0], "phoneId"), "");
    EXPECT_EQ(GameData::activate_bool, 1);
    EXPECT_EQ(rt().find(DesktopActivity::OBJECT_NAME), nullptr) << "no network question on an iPhone";
}

TEST_F(PhoneInterfaceTest, TheUploadSendsItsFieldsInOrderAndAFailedOneIsNotRepeated) {
    startServer();
    startRun();
    GameData::Phone_Name = "Pixel";
    GameData::UserEmails = "a@b.c";
    GameConfig::GemsNum = 7;
    GameData::saveHighSore(0, 1500, true);
    GameData::SaveDataToServer();
    ASSERT_TRUE(settle());
    ASSERT_EQ(received().size(), 1u);
    // The whole list is compared, so an extra field, a missing one or a changed order fails. The
    // synctype is the same as a registration's; gems, score and the two level strings set this
    // post apart.
    EXPECT_EQ(received()[0], (Fields{{"synctype", "updatedata"},
                                     {"appId", "22"},
                                     {"phoneType", "android"},
                                     {"phoneId", "phone-1"},
                                     {"gems", "7"},
                                     {"score", "1500"},
                                     {"lStarString", "1"},
                                     {"lScoreString", "1"},
                                     {"Ratio", "480x800"},
                                     {"PName", "Pixel"},
                                     {"Emails", "a@b.c"}}));

    // With the server gone the upload fails; the flags that would send it again are already clear.
    endRun();
    EXPECT_EQ(server_->stop(), 0);
    startRun();
    GameData::saveHighSore(0, 1800, true);
    GameConfig::GemChange = true;
    // A failed upload leaves the network state as it was, whereas a failed configuration request
    // sets it to 0.
    const int net = GameData::NetAvailable;
    GameData::SaveDataToServer();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(GameData::CanSubmitToServer[0]);
    EXPECT_FALSE(GameConfig::GemChange);
    EXPECT_EQ(GameData::NetAvailable, net);
}

TEST_F(PhoneInterfaceTest, TheUploadCarriesTheLeaderboardNameOnceOneIsChosen) {
    startServer();
    startRun();
    GameData::saveHighSore(0, 1500, true);
    GameData::SaveDataToServer();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(GameData::savePlayerName("Anna7"));
    GameData::SaveDataToServer();
    ASSERT_TRUE(settle());
    ASSERT_EQ(received().size(), 2u);
    // Hides the fixture's helper of the same name, so that an absent field is nullopt and cannot
    // be mistaken for a text.
    const auto field = [](const Fields& fields, const std::string& name) {
        const auto it =
            std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
        return it == fields.end() ? std::optional<std::string>() : std::optional(it->second);
    };
    EXPECT_EQ(field(received()[0], "PlayerName"), std::nullopt) << "no name before one is chosen";
    EXPECT_EQ(field(received()[1], "PlayerName"), "Anna7");
    EXPECT_EQ(received()[1].back().first, "PlayerName") << "after the fields the phones send";
}

TEST_F(PhoneInterfaceTest, TheAddressTakesThePortWithOrWithoutTheFinalSlash) {
    EXPECT_EQ(PhoneInterface::adaptationHost("http://example.com/", "7538"), "http://example.com:7538");
    EXPECT_EQ(PhoneInterface::adaptationHost("http://example.com", "7538"), "http://example.com:7538");
    EXPECT_EQ(PhoneInterface::adaptationHost("http://example.com/api/", "7538"),
              "http://example.com/api:7538");
    EXPECT_EQ(PhoneInterface::adaptationHost("", "7538"), ":7538");
    // A base address with a port of its own has it replaced, not followed by a second one.
    PhoneInterface::serverPort = PhoneInterface::SERVER_PORT; // the program's, not the tests' closed port
    for (const auto& [host, address] : std::vector<std::pair<std::string, std::string>>{
             {"http://127.0.0.1:8080/", "http://127.0.0.1:7538"},
             {"http://127.0.0.1:8080", "http://127.0.0.1:7538"},
             {"http://example.com/api:9/", "http://example.com/api:9:7538"},
             {"http://[::1]/", "http://[::1]:7538"},
             {"http://[::1]:8080/", "http://[::1]:7538"},
             {"http://[2001:db8::7]", "http://[2001:db8::7]:7538"},
         }) {
        GameData::ServerHost = host;
        EXPECT_EQ(PhoneInterface::requestAddress(), address) << host;
    }

    // Also puts a live port back in serverPort, which was set to SERVER_PORT for the table above.
    startServer();
    for (const std::string host : {"http://127.0.0.1/", "http://127.0.0.1"}) {
        startRun();
        GameData::ServerHost = host;
        // Taken as registered, so checkServiceData asks for the configuration and one event comes
        // back; a registration would raise none.
        GameData::activate_bool = 1;
        checkServiceData();
        ASSERT_TRUE(settle());
        ASSERT_EQ(events().size(), 1u) << host;
        EXPECT_EQ(events()[0].state, "success") << host;
    }
}

TEST_F(PhoneInterfaceTest, DebugModeAsksForVersion0) {
    startServer();
    for (const bool debug : {false, true}) {
        startRun();
        GameData::IsDebug = debug;
        GameData::updateVersion = 7;
        bridge().UpdateOnlineConfig();
        ASSERT_TRUE(settle());
    }
    ASSERT_EQ(received().size(), 2u);
    EXPECT_EQ(field(received()[0], "ver"), "7");
    EXPECT_EQ(field(received()[1], "ver"), "0");
}

// The saved values a configuration reply can change, as one comparable record.
struct Settings {
    // The initialisers in now() and in the test's fresh and all records go by position. Two
    // integers swapped here alone would still compile and give wrong comparisons.
    int web_config_version, updateVersion, update_time_cha, InAdShow, tuijian_Rate, IAd_Show;
    std::string RateAppId, tujian_icon, tujian_appId, IAd_Unit, flowtujian_icon, flowtui_appleId;
    static Settings now() {
        return {GameData::web_config_version, GameData::updateVersion,   GameData::update_time_cha,
                GameData::InAdShow,           GameData::tuijian_Rate,    GameData::IAd_Show,
                GameData::RateAppId,          GameData::tujian_icon,     GameData::tujian_appId,
                GameData::IAd_Unit,           GameData::flowtujian_icon, GameData::flowtui_appleId};
    }
    friend bool operator==(const Settings&, const Settings&) = default;
};

// A reply is applied member by member, and a bad one ends the work while the earlier values stay.
// With a state that is not a text, or a version that is one, nothing changes. Otherwise the
// version is taken, and state and type decide whether the rest is read. The order is fixed from
// there, so a missing TuiIcon leaves the rate at 3 and the app id empty. The success event comes
// at the end, hence none after a reply that broke off.
TEST_F(PhoneInterfaceTest, ConfigurationRepliesApplyUpToTheFirstBadMember) {
    const json full = {{"state", "success"},    {"type", 1},
                       {"CongfigVersion", 5},   {"iosid", "9876543"},
                       {"updateVer", 4},        {"Submit_Cha", 6},
                       {"InAdShow", 1},         {"TuiRate", 3},
                       {"TuiIcon", "tui"},      {"TuiAppId", "com.t"},
                       {"IAd_Show", 1},         {"IAd_Unit", "unit-12345"},
                       {"FlowTuiIcon", "flow"}, {"FlowTuiAppleId", "com.f"}};
    auto with = [&](const char* name, const json& value) {
        json reply = full;
        reply[name] = value;
        return reply.dump();
    };
    auto without = [&](const char* name) {
        json reply = full;
        reply.erase(name);
        return reply.dump();
    };
    // What GameData holds after reinstall and startRun; the two 1s are the defaults of
    // web_config_version and update_time_cha.
    const Settings fresh{1, 0, 1, 0, 0, 0, "", "", "", "", "", ""};
    const Settings all{5, 4, 6, 1, 3, 1, "9876543", "tui", "com.t", "unit-12345", "flow", "com.f"};
    Settings versionOnly = fresh;
    versionOnly.web_config_version = 5;
    // Built from the full result by clearing what is applied after TuiRate, while upToIosid adds
    // one value to versionOnly.
    Settings upToTuiRate = all;
    upToTuiRate.tujian_icon = upToTuiRate.tujian_appId = upToTuiRate.IAd_Unit = "";
    upToTuiRate.flowtujian_icon = upToTuiRate.flowtui_appleId = "";
    upToTuiRate.IAd_Show = 0;
    Settings upToIosid = versionOnly;
    upToIosid.RateAppId = "9876543";

    struct Case {
        std::string name;
        std::string body;
        Settings after;
        std::vector<std::pair<std::string, int>> events;
    };
    // The order matters: the server hands out the bodies in sequence, one for each case's single
    // request, so an extra request would shift the later replies. Types 0 and 2 still end in
    // ("success", 1), but only the version is applied; for an error the event carries error_type,
    // here 3.
    const std::vector<Case> cases = {
        {"all", full.dump(), all, {{"success", 1}}},
        {"type 0", with("type", 0), versionOnly, {{"success", 1}}},
        {"type 2", with("type", 2), versionOnly, {{"success", 1}}},
        {"error 3",
         R"({"state":"error","error_type":3,"CongfigVersion":5,"TuiAppId":"x"})",
         versionOnly,
         {{"error", 3}}},
        {"other state", with("state", "later"), versionOnly, {}},
        {"state not a text", with("state", 1), fresh, {}},
        {"no state", without("state"), fresh, {}},
        {"not json", "<html>busy</html>", fresh, {}},
        {"not an object", "[1,2]", fresh, {}},
        {"version as text", with("CongfigVersion", "5"), fresh, {}},
        {"version 0",
         with("CongfigVersion", 0),
         [&] {
             // A version of 0 is not taken and the default 1 stays, but the reply goes on to its
             // end.
             Settings s = all;
             s.web_config_version = 1;
             return s;
         }(),
         {{"success", 1}}},
        {"type missing", without("type"), versionOnly, {}},
        {"error without type", R"({"state":"error","CongfigVersion":5})", versionOnly, {}},
        {"iosid a number", with("iosid", 9876543), versionOnly, {}},
        {"TuiIcon missing", without("TuiIcon"), upToTuiRate, {}},
        {"TuiIcon a number", with("TuiIcon", 12), upToTuiRate, {}},
        {"TuiIcon null", with("TuiIcon", nullptr), upToTuiRate, {}},
        {"a rate of 2.5",
         with("TuiRate", 2.5),
         [&] {
             Settings s = upToTuiRate;
             // 2.5 is not a whole number, so the rate stays 0 and the reply ends there; iosid to
             // InAdShow are already applied.
             s.tuijian_Rate = 0;
             return s;
         }(),
         {}},
        {"a rate past 32 bits",
         with("TuiRate", 4294967296LL),
         [&] {
             Settings s = upToTuiRate;
             // 4294967296 is 2 to the power 32 and would be 0 if cut to 32 bits, the same as the
             // untouched rate. The icon staying empty shows that the reply was refused at this
             // member and not cut.
             s.tuijian_Rate = 0;
             return s;
         }(),
         {}},
        {"updateVer missing", without("updateVer"), upToIosid, {}},
        {"IAd_Unit null keeps the unit",
         with("IAd_Unit", nullptr),
         [&] {
             // Null here is passed over and the reply goes on to success, while null for TuiIcon
             // above ends it. After a reinstall the unit that is kept is the empty one.
             Settings s = all;
             s.IAd_Unit = "";
             return s;
         }(),
         {{"success", 1}}},
        {"IAd_Unit empty keeps the unit",
         with("IAd_Unit", ""),
         [&] {
             Settings s = all;
             s.IAd_Unit = "";
             return s;
         }(),
         {{"success", 1}}},
        {"Submit_Cha 0 keeps it",
         with("Submit_Cha", 0),
         [&] {
             // Zero leaves the default of 1 in place and does not end the reply.
             Settings s = all;
             s.update_time_cha = 1;
             return s;
         }(),
         {{"success", 1}}},
    };
    std::vector<std::string> bodies;
    for (const Case& c : cases)
        bodies.push_back(c.body);
    startServerWithReplies(bodies);

    for (const Case& c : cases) {
        // Each case needs an empty store, otherwise values applied by the case before could pass
        // for its own.
        reinstall();
        startRun();
        GameData::NetAvailable = 0;
        requestConfiguration();
        ASSERT_TRUE(settle()) << c.name;
        EXPECT_EQ(Settings::now(), c.after) << c.name;
        std::vector<std::pair<std::string, int>> got;
        for (const UpdateEvent& e : events())
            got.emplace_back(e.state, e.type);
        EXPECT_EQ(got, c.events) << c.name;
        EXPECT_EQ(GameData::NetAvailable, 1) << c.name << ": any reply with a body means the network is up";
        // What was applied is stored too.
        EXPECT_EQ(GameData::ReadIntPrefs("web_config_version", 1), c.after.web_config_version) << c.name;
        // This is the last member to be applied, so it is filled only for replies that were read
        // to their end.
        EXPECT_EQ(storedString("flowtui_appleId"), c.after.flowtui_appleId) << c.name;
    }
}

TEST_F(PhoneInterfaceTest, AFailedOrEmptyConfigurationReplyTakesTheNetworkAsDown) {
    for (const bool debug : {false, true}) {
        // The 503 carries a body that would do by itself, so the status alone must fail it. Each
        // server gets two replies, and the inner loop has to run in the same order, error status
        // first.
        startServerWithReplies(
            json::array({{{"status", 503}, {"body", R"({"state":"success","type":1})"}}, {{"body", ""}}}));
        for (const bool errorStatus : {true, false}) {
            const char* reply = errorStatus ? "an error status" : "an empty body";
            startRun();
            GameData::IsDebug = debug;
            rt().log().startCapture();
            GameData::NetAvailable = 1;
            requestConfiguration();
            ASSERT_TRUE(settle());
            EXPECT_EQ(GameData::NetAvailable, 0) << reply;
            // Only debug mode turns the failure into an event, ("error", 1); without it the
            // network state dropping to 0 is what shows. The log line needs an error status as
            // well.
            if (debug) {
                ASSERT_EQ(events().size(), 1u) << reply;
                EXPECT_EQ(events()[0].state, "error");
                EXPECT_EQ(events()[0].type, 1);
            } else {
                EXPECT_TRUE(events().empty()) << reply;
            }
            EXPECT_EQ(rt().log().contains("error :"), debug && errorStatus) << reply;
        }
    }
}

TEST_F(PhoneInterfaceTest, RegistrationRepliesOfEveryStateRegisterButNotOnesThatAreNotJson) {
    struct Case {
        const char* body;
        int activate;
        int best;
    };
    // The local best is 1000. A type 2 reply with "2400" and both level strings raises it; "24x0"
    // and "-5" leave it, but the device still registers. activate stays 0 in three cases: Gems as
    // a text, no JSON at all, and no state.
    const Case cases[] = {
        {R"({"state":"success","type":1})", 1, 1000},
        {R"({"state":"error"})", 1, 1000},
        {R"({"state":"success","type":2,"score":"2400","LevelScoreString":"","LevelStarString":""})", 1,
         2400},
        {R"({"state":"success","type":2,"score":"24x0","LevelScoreString":"","LevelStarString":""})", 1,
         1000},
        {R"({"state":"success","type":2,"score":"-5","LevelScoreString":"","LevelStarString":""})", 1, 1000},
        {R"({"state":"success","type":2,"score":2400})", 1, 1000},
        {R"({"state":"error","Gems":"many"})", 0, 1000},
        {"not json", 0, 1000},
        {R"({"type":2,"score":"2400"})", 0, 1000},
    };
    std::vector<std::string> bodies;
    for (const Case& c : cases)
        bodies.push_back(c.body);
    startServerWithReplies(bodies);
    for (const Case& c : cases) {
        reinstall();
        startRun();
        GameData::saveHighSore(0, 1000, false);
        GameData::NetAvailable = 0;
        bridge().RequestGameData();
        ASSERT_TRUE(settle()) << c.body;
        EXPECT_EQ(GameData::activate_bool, c.activate) << c.body;
        // Memory and store are compared apart, as a value set but not saved would be lost at the
        // next start.
        EXPECT_EQ(storedInt("activate"), c.activate) << c.body;
        EXPECT_EQ(GameData::getHighScore(0), c.best) << c.body;
        EXPECT_EQ(storedInt("HIGHSCORES_0"), c.best) << c.body;
        EXPECT_EQ(GameData::NetAvailable, 1) << c.body;
        EXPECT_TRUE(events().empty()) << c.body;
    }
}

TEST_F(PhoneInterfaceTest, AServerThatNeverAnswersHoldsNoFrameUpAndFailsAtTheTimeLimit) {
    test::SilentServer silent;
    startRun();
    // Takes the port from the end of the address: for one ending in ":5000", rfind finds the last
    // colon, not the one after "http", and stoi reads 5000.
    PhoneInterface::serverPort = std::stoi(silent.url().substr(silent.url().rfind(':') + 1));
    GameData::NetAvailable = 1;
    HttpClient& client = HttpClient::of(rt());
    // Short, so that settle ends soon, yet the 120 frames below have to fit within it for busy to
    // hold.
    client.setTimeout(1);
    requestConfiguration();
    const std::uint64_t start = rt().frame();
    for (int i = 0; i < 120; ++i)
        rt().step();
    EXPECT_EQ(rt().frame() - start, 120u);
    EXPECT_TRUE(client.busy()) << "still waiting, and no frame waited for it";
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(GameData::NetAvailable, 1);

    // Runs on until the client gives up. The failure then counts as a lost network and raises no
    // event, as with an error status outside debug mode.
    ASSERT_TRUE(settle());
    EXPECT_EQ(GameData::NetAvailable, 0) << "past the time limit the request has failed";
    EXPECT_TRUE(events().empty());
}

} // namespace
} // namespace glint
