/*
 * Posts forms to the server and applies the JSON replies to the game's saved data. A request
 * extends baseForm and passes through send(), and its reply handler parses the body and hands
 * items one at a time to SaveKeyValue. The first item that returns false ends the handling, but
 * items applied before it stay applied, so the order of keys in the handlers matters. Member
 * lookups go through member(), which makes a body that is not a JSON object look like one with no
 * members.
 */
#include "platform/PhoneInterface.h"

#include "data/GameConfig.h"
#include "data/GameData.h"
#include "display/UpdateEvent.h"
#include "runtime/Runtime.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <climits>
#include <initializer_list>

namespace glint {

namespace {
using json = nlohmann::json;

// Every platform other than IPHONE is reported as "android".
const std::string& phoneType() {
    static const std::string iphone = "iphone";
    static const std::string android = "android";
    return GameData::Platform == GameConfig::IPHONE ? iphone : android;
}

HttpClient::Form baseForm(const std::string& synctype) {
    return {{"synctype", synctype}, {"appId", std::to_string(GameData::appId)}, {"phoneType", phoneType()}};
}

const json* member(const json& data, const char* name) {
    // A body that failed to parse is a discarded value, not an object, so it ends here as well.
    if (!data.is_object())
        return nullptr;
    const auto it = data.find(name);
    return it == data.end() ? nullptr : &*it;
}

// A JSON integer that fits 32 bits.
bool readInt(const json& data, const char* name, int& out) {
    const json* m = member(data, name);
    if (!m || !m->is_number_integer())
        return false;
    // The library keeps non-negative integers as unsigned. Read as signed 64-bit,
    // 18446744073709551615 would turn into -1 and pass the range check below, so unsigned values
    // are compared before any conversion. A number such as 5.0 is a float and was already refused
    // above. `out` is written only on success.
    if (m->is_number_unsigned()) {
        const auto v = m->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT_MAX))
            return false;
        out = static_cast<int>(v);
        return true;
    }
    const auto v = m->get<std::int64_t>();
    if (v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

// Whether an item that is applied only when the reply text names it is there: a text that names it
// without holding the member (the word inside another value, such as an app id "com.iosidea.app") has none.
bool named(std::string_view text, const json& data, const char* name) {
    return contains(text, name) && member(data, name);
}

// A decimal text that is not a whole 32-bit number counts as 0.
int parseScore(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign and stops at the first character that does
    // not fit: "120" gives 120, while "12a" stops early, and " 5" and "99999999999" set an error,
    // so all three count as 0.
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && at == end ? value : 0;
}

// Sets an integer setting and its preference when the reply's value differs.
bool applyInt(const json& data, const char* name, int& target, const char* prefKey) {
    // An equal value returns true without a write to the preferences; false means only that the
    // member is missing or is no 32-bit integer.
    int value = 0;
    if (!readInt(data, name, value))
        return false;
    if (value != target) {
        target = value;
        GameData::SaveIntPrefs(prefKey, value);
    }
    return true;
}

} // namespace

int PhoneInterface::serverPort = PhoneInterface::SERVER_PORT;

bool PhoneInterface::readText(const json& data, const char* name, std::string& out) const {
    const json* m = member(data, name);
    if (!m || !m->is_string())
        return false;
    const auto& text = m->get_ref<const std::string&>();
    if (text.size() > LONGEST_TEXT) {
        runtime().log().warning("server: the reply's \"" + std::string(name) + "\" is longer than " +
                                std::to_string(LONGEST_TEXT) + " bytes: refused");
        return false;
    }
    out = text;
    return true;
}

bool PhoneInterface::applyText(const json& data, const char* name, std::string& target, const char* prefKey,
                               std::initializer_list<std::string> resets) const {
    // Read into a local first, so a refused member leaves both the setting and its preference as
    // they were.
    std::string value;
    if (!readText(data, name, value))
        return false;
    if (value != target) {
        // The reset keys are copies built by the caller before `target` changes, so they still
        // name the old value: going from "111" to "222" with the suffix "_tui" writes 0 under
        // "111_tui".
        for (const std::string& reset : resets)
            GameData::SaveIntPrefs(reset, 0);
        target = value;
        GameData::SaveStringPrefs(prefKey, value);
    }
    return true;
}

PhoneInterface* PhoneInterface::current() {
    return dynamic_cast<PhoneInterface*>(GameData::GameInterface.get());
}

void PhoneInterface::debugLog(std::string_view text) const {
    if (GameData::IsDebug)
        runtime().log().info(text);
}

std::string PhoneInterface::adaptationHost(std::string hostStr, const std::string& part) {
    if (!hostStr.empty() && hostStr.back() == '/')
        hostStr.pop_back();
    return hostStr + ":" + part;
}

std::string PhoneInterface::requestAddress() {
    // A base address with a port of its own (a local server that also serves the icons) takes the posts'
    // port in place of it; appending a second port would make no address at all.
    std::string host = GameData::ServerHost;
    const std::size_t scheme = host.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = std::min(host.find('/', start), host.size());
    // The colons of an IPv6 literal ("[::1]") are not a port's.
    const std::size_t close = host.compare(start, 1, "[") == 0 ? host.find(']', start) : std::string::npos;
    // For a bracketed host the search begins at the closing bracket, so in "[::1]:8000" the first
    // colon found is the one before 8000. Only a non-empty run of digits reaching the end of the
    // host counts as a port and is removed.
    const std::size_t colon = host.find(':', close < end ? close : start);
    if (colon < end && colon + 1 < end && host.find_first_not_of("0123456789", colon + 1) >= end)
        host.erase(colon, end - colon);
    return adaptationHost(host, std::to_string(serverPort));
}

// The index must fit both lists, since both are written. Only a better score counts: with 120
// recorded, 120 and 90 return false, while 150 is stored and flagged for the server.
bool PhoneInterface::recordSubmission(int index, int best) {
    if (best == 0 || index < 0 || index >= static_cast<int>(GameData::SubmitHighScore.size()) ||
        index >= static_cast<int>(GameData::CanSubmitToServer.size()))
        return false;
    if (GameData::SubmitHighScore[index] >= best)
        return false;
    GameData::SubmitHighScore[index] = best;
    GameData::CanSubmitToServer[index] = true;
    return true;
}

// ---- the three requests --------------------------------------------------------------------------------

void PhoneInterface::UpdateOnlineConfig() {
    GET_UPDATE();
}
void PhoneInterface::RequestGameData() {
    GET();
}
void PhoneInterface::SaveLeveStarAndScore(int score, const std::string& stardata,
                                          const std::string& scoredata) {
    PostLeveStarAndScore(score, stardata, scoredata);
}

// The lambda holds a bare `this`. That works because the bridge's own object is the transfer's
// owner: if it is destroyed first, the client drops the transfer without calling back.
void PhoneInterface::send(HttpClient::Form form, void (PhoneInterface::*handler)(const HttpClient::Reply&)) {
    HttpClient::of(runtime()).post(
        object(), requestAddress(), form, HttpClient::JSON_LIMIT,
        [this, handler](const HttpClient::Reply& reply) { (this->*handler)(reply); });
}

void PhoneInterface::GET_UPDATE() {
    HttpClient::Form form = baseForm("branddata");
    // Debug mode sends version 0 in place of the stored one. The stored number comes from
    // "updateVer" in an earlier configuration reply.
    form.emplace_back("ver", std::to_string(GameData::IsDebug ? 0 : GameData::updateVersion));
    send(std::move(form), &PhoneInterface::configurationReply);
}

// Sends a POST in spite of its name. It shares the synctype "updatedata" with the score upload;
// the upload differs by its additional gems, score and level fields.
void PhoneInterface::GET() {
    HttpClient::Form form = baseForm("updatedata");
    form.insert(form.end(), {{"phoneId", GameData::Phone_UUID},
                             {"Ratio", GameData::PhoneRatio},
                             {"PName", GameData::Phone_Name},
                             {"Emails", GameData::UserEmails}});
    send(std::move(form), &PhoneInterface::registrationReply);
}

void PhoneInterface::PostLeveStarAndScore(int score, const std::string& stardata,
                                          const std::string& scoredata) {
    HttpClient::Form form = baseForm("updatedata");
    form.insert(form.end(), {{"phoneId", GameData::Phone_UUID},
                             {"gems", std::to_string(GameConfig::GemsNum)},
                             {"score", std::to_string(score)},
                             {"lStarString", stardata},
                             {"lScoreString", scoredata},
                             {"Ratio", GameData::PhoneRatio},
                             {"PName", GameData::Phone_Name},
                             {"Emails", GameData::UserEmails}});
    // The leaderboard's name, once the player has chosen one; the server keeps the last one sent.
    if (const std::string name = GameData::playerName(); !name.empty())
        form.emplace_back("PlayerName", name);
    send(std::move(form), &PhoneInterface::uploadReply);
}

// ---- replies -------------------------------------------------------------------------------------------

void PhoneInterface::configurationReply(const HttpClient::Reply& reply) {
    // Outside debug mode a failed request only clears NetAvailable, and listeners get no event. In
    // debug mode they get "error" with code 1, for an empty body too.
    if (!reply.error.empty() || reply.body.empty()) {
        if (GameData::IsDebug) {
            if (!reply.error.empty())
                runtime().log().info("error :" + reply.error);
            dispatchEvent(EVENT_UPDATE_COMPLETE, UpdateEvent("error", 1));
        }
        GameData::NetAvailable = 0;
        return;
    }
    debugLog(reply.body);
    // Set before parsing: any non-empty body proves the network works, even one that is not JSON.
    GameData::NetAvailable = 1;
    const json data = json::parse(reply.body, nullptr, false);
    std::string state;
    // The configuration version is applied before the state is compared, so a reply with state
    // "error" can raise it too. Without a readable state nothing is applied.
    if (!readText(data, "state", state) || !SaveKeyValue("CongfigVersion", reply.body, data))
        return;
    if (state == "success") {
        int type = 0;
        if (!readInt(data, "type", type))
            return;
        // Only type 1 carries settings. Any other integer type goes straight to the success event.
        if (type == 1) {
            if (!SaveKeyValue("iosid", reply.body, data))
                return;
            // These keys get no reply text because their branches do not search it: their members
            // are required. If "TuiRate" is missing, the three items before it are already saved,
            // the later ones are skipped and no success event is sent.
            for (const char* key : {"updateVersion", "Submit_Cha", "InAdShow", "TuiRate", "TuiIcon",
                                    "TuiAppId", "IAdShow", "IAdUnit", "FlowTuiIcon", "FlowTuiAppleId"})
                if (!SaveKeyValue(key, "", data))
                    return;
        }
        dispatchEvent(EVENT_UPDATE_COMPLETE, UpdateEvent("success", 1));
    } else if (state == "error") {
        // An error reply without a readable error_type sends no event.
        int errorType = 0;
        if (readInt(data, "error_type", errorType))
            dispatchEvent(EVENT_UPDATE_COMPLETE, UpdateEvent("error", errorType));
    }
}

void PhoneInterface::registrationReply(const HttpClient::Reply& reply) {
    if (!reply.error.empty()) {
        debugLog("error :" + reply.error);
        GameData::NetAvailable = 0;
        return;
    }
    if (reply.body.empty()) {
        debugLog("error============================");
        GameData::NetAvailable = 0;
        return;
    }
    GameData::NetAvailable = 1;
    debugLog(reply.body);
    const json data = json::parse(reply.body, nullptr, false);
    std::string state;
    // The left-to-right order counts: "iosid" and "activate" are applied whatever the state says,
    // and a malformed "iosid" stops the chain before the activation is marked. Only then does the
    // state decide whether to go on.
    if (!readText(data, "state", state) || !SaveKeyValue("iosid", reply.body, data) ||
        !SaveKeyValue("activate", reply.body, data) || state != "success")
        return;
    int type = 0;
    // Type 2 is the reply that brings back stored progress; for other types the handling ends
    // here.
    if (!readInt(data, "type", type) || type != 2)
        return;
    for (const char* key : {"score", "LevelScoreString", "LevelStarString"})
        if (!SaveKeyValue(key, "", data))
            return;
}

void PhoneInterface::uploadReply(const HttpClient::Reply& reply) {
    if (!reply.error.empty() || reply.body.empty())
        return;
    // The state has to be a text, but its value is not compared. Unlike the other two handlers,
    // this one leaves NetAvailable alone.
    const json data = json::parse(reply.body, nullptr, false);
    std::string state;
    if (!readText(data, "state", state))
        return;
    debugLog(reply.body);
    SaveKeyValue("iosid", reply.body, data);
}

bool PhoneInterface::SaveKeyValue(const std::string& key, std::string_view JsonStr,
                                  const nlohmann::json& data) {
    if (key == "CongfigVersion") {
        int value = 0;
        if (!named(JsonStr, data, "CongfigVersion"))
            return true;
        if (!readInt(data, "CongfigVersion", value))
            return false;
        // The version only rises: with 3 stored, a reply of 2 or 3 changes nothing and 4 is saved.
        // All three count as handled.
        if (value >= 1 && value > GameData::web_config_version) {
            GameData::web_config_version = value;
            GameData::SaveIntPrefs("web_config_version", value);
        }
        return true;
    }
    if (key == "iosid")
        return !named(JsonStr, data, "iosid") || applyText(data, "iosid", GameData::RateAppId, "RateAppId");
    if (key == "activate") {
        // The gems are credited once, guarded by activate_bool. An unreadable "Gems" returns
        // before the flag is set, so a later reply can still credit them; a reply without "Gems"
        // sets the flag all the same. The sum is made in 64 bits and clamped: 2147483000 plus 1000
        // gives 2147483647.
        if (GameData::activate_bool == 0 && named(JsonStr, data, "Gems")) {
            int gems = 0;
            if (!readInt(data, "Gems", gems))
                return false;
            // A server's number may not wrap the count round.
            GameConfig::GemsNum = static_cast<int>(
                std::clamp<long long>(static_cast<long long>(GameConfig::GemsNum) + gems, INT_MIN, INT_MAX));
            GameData::SaveGemNum(false);
        }
        GameData::activate_bool = 1;
        GameData::SaveIntPrefs("activate", 1);
        return true;
    }
    if (key == "updateVersion") {
        // The member is "updateVer", not the key's own name. Reading straight into the setting is
        // possible because readInt leaves it untouched on failure.
        if (!readInt(data, "updateVer", GameData::updateVersion))
            return false;
        GameData::SaveIntPrefs("updateVersion", GameData::updateVersion);
        return true;
    }
    if (key == "Submit_Cha") {
        int value = 0;
        if (!readInt(data, "Submit_Cha", value))
            return false;
        // Zero or a negative number is accepted but ignored, so the old value stays and the
        // following items are still handled.
        if (value > 0) {
            GameData::update_time_cha = value;
            GameData::SaveIntPrefs("updateTimeCha", value);
        }
        return true;
    }
    if (key == "InAdShow")
        return applyInt(data, "InAdShow", GameData::InAdShow, "InAdShow");
    if (key == "TuiRate")
        return applyInt(data, "TuiRate", GameData::tuijian_Rate, "tuijian_Rate");
    if (key == "TuiIcon")
        return applyText(data, "TuiIcon", GameData::tujian_icon, "tujian_icon");
    // A new app id zeroes the old id's "_tui" entry and "LastPopTuiTimes"; the same id again
    // leaves both alone.
    if (key == "TuiAppId")
        return applyText(data, "TuiAppId", GameData::tujian_appId, "tujian_appId",
                         {GameData::tujian_appId + "_tui", "LastPopTuiTimes"});
    if (key == "IAdShow")
        return applyInt(data, "IAd_Show", GameData::IAd_Show, "IAdShow");
    // Null and an empty text both keep the current unit and let the reply go on, whereas a missing
    // member stops it.
    if (key == "IAdUnit") {
        const json* unit = member(data, "IAd_Unit");
        if (unit && unit->is_null())
            return true; // none: the unit stays
        std::string value;
        if (!readText(data, "IAd_Unit", value))
            return false;
        if (!value.empty() && value != GameData::IAd_Unit) {
            GameData::IAd_Unit = value;
            GameData::SaveStringPrefs("IAdUnit", value);
        }
        return true;
    }
    if (key == "FlowTuiIcon")
        return applyText(data, "FlowTuiIcon", GameData::flowtujian_icon, "flowtujian_icon");
    if (key == "FlowTuiAppleId")
        return applyText(data, "FlowTuiAppleId", GameData::flowtui_appleId, "flowtui_appleId",
                         {GameData::flowtui_appleId + "_flowtui"});
    if (key == "score") {
        std::string text;
        if (!readText(data, "score", text))
            return false;
        const int value = parseScore(text);
        const int index = GameData::levelMode_Index;
        // A score text that parses to 0 still returns true, so the level strings after it are
        // applied.
        if (value < 1 || index >= static_cast<int>(GameData::SubmitHighScore.size()) ||
            index >= static_cast<int>(GameData::HIGHSCORE.size()))
            return true;
        // Both records only rise: with 500 held, a reply of 300 leaves 500. Raising
        // SubmitHighScore makes recordSubmission refuse scores the server already has, and
        // CanSubmitToServer is not set because this value came from there.
        GameData::SubmitHighScore[index] = std::max(GameData::SubmitHighScore[index], value);
        if (GameData::getHighScore(index) < value)
            GameData::HIGHSCORE[index] = value;
        GameData::saveHighSore(index, false);
        return true;
    }
    if (key == "LevelScoreString" || key == "LevelStarString") {
        std::string text;
        if (!readText(data, key.c_str(), text))
            return false;
        // The current mode's data is loaded from the text; the key only selects whether it is
        // taken as scores or as stars.
        GameData::LoadGameData(GameData::levelMode_Index, key == "LevelScoreString" ? "score" : "star", text);
        return true;
    }
    // An unknown key counts as handled, so it does not stop a reply.
    return true;
}

} // namespace glint
