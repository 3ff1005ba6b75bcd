// The items of the server's replies as the bridge applies them, fed to its reply handlers directly: what a
// reply may name without holding, how long its texts may be, and what a change of the promoted app resets.
#include "platform/BridgeFixture.h"

#include <nlohmann/json.hpp>

#include <map>
#include <variant>

namespace glint {
namespace {

using json = nlohmann::json;
using Stored = std::map<std::string, std::variant<int, std::string>>;

// In the tables of cases each round begins with reinstall() and startRun(), so that what one case
// stored does not count for the next. stored() before a step, stored() after it and written() on
// the two show what the step put into the store.
class ReplyItemsTest : public test::BridgeFixture {
protected:
    static HttpClient::Reply reply(const std::string& body) {
        return {.error = "", .progress = 1, .status = 200, .body = body};
    }
    // Every key of the store with its value.
    static Stored stored() {
        Stored out;
        for (const PrefStore::Entry& e : GameData::store().entries())
            out[e.key] = e.value;
        return out;
    }
    // The keys whose value a step wrote anew or changed.
    static Stored written(const Stored& before, const Stored& after) {
        // Compares values, so a key written again with the value it had does not show, and neither
        // does one that was removed: {a:1, b:2} before and {a:1, b:0, c:0} after give {b:0, c:0}.
        // An int and a text under the same key count as different.
        Stored out;
        for (const auto& [key, value] : after)
            if (const auto it = before.find(key); it == before.end() || it->second != value)
                out[key] = value;
        return out;
    }
    static const json& fullConfiguration() {
        // Built once and shared, so tests copy it before they change a member. The odd spellings
        // are the keys the reply uses and must stay. The types count as well: iosid is a text of
        // digits, while the versions are numbers.
        static const json full = {{"state", "success"},    {"type", 1},
                                  {"CongfigVersion", 5},   {"iosid", "9876543"},
                                  {"updateVer", 4},        {"Submit_Cha", 6},
                                  {"InAdShow", 1},         {"TuiRate", 3},
                                  {"TuiIcon", "tui"},      {"TuiAppId", "com.t"},
                                  {"IAd_Show", 1},         {"IAd_Unit", "unit-12345"},
                                  {"FlowTuiIcon", "flow"}, {"FlowTuiAppleId", "com.f"}};
        return full;
    }
    bool succeeded() {
        return events().size() == 1 && events()[0].state == "success" && events()[0].type == 1;
    }
};

// The handlers must look members up by key. A search through the reply's text would find iosid
// inside com.iosidea.app and take a rate id that is not there.
TEST_F(ReplyItemsTest, AWordInAnotherValueIsNoMember) {
    struct Case {
        const char* name;
        json change; // merged into the full configuration; a null member is taken out
    };
    const Case cases[] = {
        {"an app id with iosid in it, no iosid", {{"TuiAppId", "com.iosidea.app"}, {"iosid", nullptr}}},
        {"an icon named CongfigVersion, no version",
         {{"TuiIcon", "CongfigVersion"}, {"CongfigVersion", nullptr}}},
    };
    for (const Case& c : cases) {
        reinstall();
        startRun();
        GameData::RateAppId = "1234567";
        json body = fullConfiguration();
        // A null is erased rather than assigned: a member holding null would still be there for
        // contains("iosid") below and for the handler.
        for (const auto& [key, value] : c.change.items())
            if (value.is_null())
                body.erase(key);
            else
                body[key] = value;
        requestConfiguration(); // only for the listener: the reply is handed over below
        bridge().configurationReply(reply(body.dump()));
        EXPECT_TRUE(succeeded()) << c.name;
        EXPECT_EQ(GameData::flowtui_appleId, "com.f") << c.name << ": every item after it is applied";
        // The first case has no iosid, so 1234567 stays; the second lacks the version alone and
        // still brings 9876543.
        EXPECT_EQ(GameData::RateAppId, body.contains("iosid") ? "9876543" : "1234567") << c.name;
    }

    // A registration whose reply names gems only inside a text registers the device, with no gems.
    startRun();
    GameData::activate_bool = 0;
    bridge().registrationReply(reply(
        R"({"state":"success","type":2,"score":"10","LevelScoreString":"Gems","LevelStarString":"1"})"));
    EXPECT_EQ(storedInt("activate"), 1);
    EXPECT_EQ(GameConfig::GemsNum, 0);
    EXPECT_EQ(GameData::getHighScore(0), 10) << "and the rest of the reply is applied";

    // A member of another type still ends the reply's handling.
    startRun();
    // Without the listener this sets up, the empty event list at the end would prove nothing.
    requestConfiguration();
    json body = fullConfiguration();
    body["iosid"] = 9876543;
    bridge().configurationReply(reply(body.dump()));
    EXPECT_TRUE(events().empty());
}

TEST_F(ReplyItemsTest, AnEmptyRateIdClearsTheOneKept) {
    startRun();
    // The order matters: the id must be set first, or the empty values checked after the second
    // reply could be there without its doing.
    for (const char* id : {"9876543", ""}) {
        json body = fullConfiguration();
        body["iosid"] = id;
        bridge().configurationReply(reply(body.dump()));
        EXPECT_EQ(GameData::RateAppId, id);
        EXPECT_EQ(storedString("RateAppId"), id);
    }
    // A second run without a reinstall keeps the store, so an id cleared in memory alone would
    // show up again.
    startRun();
    EXPECT_EQ(GameData::RateAppId, "") << "cleared for good";
}

TEST_F(ReplyItemsTest, TextsPastTheBoundAreRefusedLikeAMemberOfAnotherType) {
    // A text of exactly the bound is accepted and one byte more is refused. The log check below
    // spells the bound out as 251, so it has to change along with the constant.
    const std::string longest(PhoneInterface::LONGEST_TEXT, 'a');
    const std::string tooLong = longest + 'a';
    for (const char* name : {"iosid", "TuiIcon", "TuiAppId", "IAd_Unit", "FlowTuiIcon", "FlowTuiAppleId"}) {
        for (const std::string* text : {&longest, &tooLong}) {
            reinstall();
            startRun();
            requestConfiguration();
            rt().log().startCapture();
            json body = fullConfiguration();
            body[name] = *text;
            const Stored before = stored();
            bridge().configurationReply(reply(body.dump()));
            const bool refused = text == &tooLong;
            EXPECT_EQ(succeeded(), !refused) << name << " of " << text->size();
            EXPECT_EQ(GameData::flowtui_appleId, refused ? "" : body["FlowTuiAppleId"].get<std::string>())
                << name << ": nothing after a refused text is applied";
            // An app id can also end up inside a key, with _tui or the longer _flowtui behind it.
            // The latter has 8 characters, so a key may reach 251 + 8 = 259.
            for (const auto& [key, value] : written(before, stored()))
                if (const auto* s = std::get_if<std::string>(&value))
                    EXPECT_LE(s->size(), PhoneInterface::LONGEST_TEXT) << name << ": " << key;
                else
                    EXPECT_LE(key.size(), PhoneInterface::LONGEST_TEXT + 8) << name;
            EXPECT_EQ(rt().log().contains("longer than 251 bytes"), refused) << name;
        }
    }

    // The registration's and the upload's texts are bounded as well.
    struct Case {
        const char* what;
        json body;
        bool registration;
    };
    const Case cases[] = {
        {"a registration's state", {{"state", tooLong}, {"type", 1}}, true},
        {"a registration's rate id", {{"state", "success"}, {"type", 1}, {"iosid", tooLong}}, true},
        {"an upload's rate id", {{"state", "success"}, {"iosid", tooLong}}, false},
    };
    for (const Case& c : cases) {
        reinstall();
        startRun();
        if (c.registration)
            bridge().registrationReply(reply(c.body.dump()));
        else
            bridge().uploadReply(reply(c.body.dump()));
        EXPECT_EQ(GameData::RateAppId, "") << c.what;
        EXPECT_EQ(storedInt("activate"), 0) << c.what << ": the reply's handling ended there";
    }
}

TEST_F(ReplyItemsTest, AChangeOfThePromotedAppResetsWhatThePlayerAnsweredForTheOldOne) {
    struct Case {
        const char* key;    // the item
        const char* member; // its member in the reply
        std::string from, to;
        Stored writes;
    };
    // The old app's answer is kept under its id, so going from com.a to com.b zeroes com.a_tui.
    // With no old app the key is the bare _tui or _flowtui. The same id again writes nothing, and
    // a change of the flow app leaves LastPopTuiTimes as it is.
    const Case cases[] = {
        {"TuiAppId",
         "TuiAppId",
         "com.a",
         "com.b",
         {{"com.a_tui", 0}, {"LastPopTuiTimes", 0}, {"tujian_appId", "com.b"}}},
        {"TuiAppId", "TuiAppId", "com.a", "com.a", {}},
        {"TuiAppId",
         "TuiAppId",
         "",
         "com.a",
         {{"_tui", 0}, {"LastPopTuiTimes", 0}, {"tujian_appId", "com.a"}}},
        {"FlowTuiAppleId",
         "FlowTuiAppleId",
         "com.f",
         "com.g",
         {{"com.f_flowtui", 0}, {"flowtui_appleId", "com.g"}}},
        {"FlowTuiAppleId", "FlowTuiAppleId", "com.f", "com.f", {}},
        {"FlowTuiAppleId", "FlowTuiAppleId", "", "com.f", {{"_flowtui", 0}, {"flowtui_appleId", "com.f"}}},
    };
    for (const Case& c : cases) {
        reinstall();
        startRun();
        // The player has answered for both apps, and the popup was last shown at 5.
        for (const char* answered : {"com.a_tui", "com.f_flowtui", "_tui", "_flowtui"})
            GameData::SaveIntPrefs(answered, 1);
        // The seeds are not 0, since written() would not show a 0 put over a 0.
        GameData::SaveIntPrefs("LastPopTuiTimes", 5);
        (std::string(c.key) == "TuiAppId" ? GameData::tujian_appId : GameData::flowtui_appleId) = c.from;
        // The old id was set in memory and not in the store. Comparing the complete set of changes
        // also catches a reset of the other app's answer.
        const Stored before = stored();
        // The inner braces make the pair an object of one member; json{c.member, c.to} would be an
        // array of two texts.
        EXPECT_TRUE(bridge().SaveKeyValue(c.key, "", json{{c.member, c.to}}));
        EXPECT_EQ(written(before, stored()), c.writes) << c.key << " " << c.from << " -> " << c.to;
    }
}

TEST_F(ReplyItemsTest, TheUploadReplySetsTheRateIdOfAnyState) {
    struct Case {
        const char* name;
        HttpClient::Reply reply;
        std::string rateId;
    };
    // The id is taken whatever the state says, but a state must be there. The failed transfer
    // carries a body that would set the id to 7, which shows that the body is not used when there
    // is an error.
    const Case cases[] = {
        {"success", reply(R"({"state":"success","iosid":"7654321"})"), "7654321"},
        {"error", reply(R"({"state":"error","error_type":2,"iosid":"7654321"})"), "7654321"},
        {"none", reply(R"({"state":"success"})"), "1234567"},
        {"a word only", reply(R"({"state":"success","note":"iosid"})"), "1234567"},
        {"no state", reply(R"({"iosid":"7654321"})"), "1234567"},
        {"not json", reply("iosid"), "1234567"},
        {"failed",
         {.error = "HTTP 503", .progress = 1, .status = 503, .body = R"({"state":"success","iosid":"7"})"},
         "1234567"},
    };
    for (const Case& c : cases) {
        reinstall();
        startRun();
        GameData::RateAppId = "1234567";
        GameData::NetAvailable = 1;
        bridge().uploadReply(c.reply);
        EXPECT_EQ(GameData::RateAppId, c.rateId) << c.name;
        // 1234567 was set in memory alone, so where the reply changes nothing the store has no
        // rate id to return.
        EXPECT_EQ(storedString("RateAppId"), c.rateId == "1234567" ? "" : c.rateId) << c.name;
        EXPECT_EQ(GameData::NetAvailable, 1) << c.name << ": an upload says nothing of the network";
    }
}

} // namespace
} // namespace glint
