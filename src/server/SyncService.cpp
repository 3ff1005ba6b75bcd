#include "server/SyncService.h"

#include "server/ConfigKeys.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace glint::server {

namespace {
using json = nlohmann::json;
// Longest phone id and longest other text kept for a device.
constexpr std::size_t MAX_ID = 128;
constexpr std::size_t MAX_TEXT = 4096;

// A field's name in quotes. Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on a chain of `+`
// that starts with a literal.
std::string quoted(std::string_view name) {
    std::string text = "\"";
    text.append(name).append("\"");
    return text;
}

SyncService::Reply reply(const json& body) {
    // Texts came from phones: anything that is not UTF-8 goes out replaced, never as an exception.
    return {200, body.dump(-1, ' ', false, json::error_handler_t::replace)};
}

// A missing, non-numeric or negative number is malformed.
bool readCount(const FormFields& form, std::string_view name, int& out, std::string& why) {
    const std::string* text = FormParser::find(form, name);
    const std::optional<int> value = text ? ConfigKeys::parseInteger(*text) : std::nullopt;
    if (!value || *value < 0) {
        why = quoted(name) + " must be a whole number of 0 or more";
        return false;
    }
    out = *value;
    return true;
}

bool readText(const FormFields& form, std::string_view name, std::size_t limit, std::string& out,
              std::string& why) {
    const std::string* text = FormParser::find(form, name);
    if (text && text->size() > limit) {
        why = quoted(name) + " is longer than " + std::to_string(limit) + " bytes";
        return false;
    }
    out = text ? *text : std::string();
    return true;
}

// Sent when empty too, so that clearing the setting clears the games' rating id.
void addRateId(json& body, const ConfigKeys::Stored& settings) {
    body["iosid"] = ConfigKeys::text(settings, "iosid");
}

// The name a player shows on the leaderboard: 3 to 12 letters and digits of ASCII, or none at all.
bool readPlayerName(const FormFields& form, std::string& out, std::string& why) {
    const std::string* name = FormParser::find(form, "PlayerName");
    out = name ? *name : std::string();
    const bool plain = std::all_of(out.begin(), out.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
    if (out.empty() ||
        (plain && out.size() >= SyncService::SHORTEST_NAME && out.size() <= SyncService::LONGEST_NAME))
        return true;
    why = "\"PlayerName\" must be " + std::to_string(SyncService::SHORTEST_NAME) + " to " +
          std::to_string(SyncService::LONGEST_NAME) + " letters and digits";
    return false;
}
} // namespace

SyncService::Reply SyncService::error(int status, int errorType, const std::string& message) {
    Reply r = reply({{"state", "error"}, {"error_type", errorType}, {"error", message}});
    r.status = status;
    return r;
}

SyncService::Reply SyncService::handle(std::string_view body) {
    std::string why;
    const std::optional<FormFields> form = FormParser::parse(body, why);
    return form ? handle(*form) : error(400, MALFORMED, why);
}

SyncService::Reply SyncService::handle(const FormFields& form) {
    try {
        const std::string* synctype = FormParser::find(form, "synctype");
        if (!synctype || (*synctype != "branddata" && *synctype != "updatedata"))
            return error(400, UNKNOWN_SYNCTYPE, "\"synctype\" must be \"branddata\" or \"updatedata\"");
        const std::string* appId = FormParser::find(form, "appId");
        const std::optional<int> app = appId ? ConfigKeys::parseInteger(*appId) : std::nullopt;
        if (!app)
            return error(400, MALFORMED, "\"appId\" must be a whole number");
        const std::string* phoneType = FormParser::find(form, "phoneType");
        if (!phoneType || (*phoneType != "android" && *phoneType != "iphone"))
            return error(400, MALFORMED, "\"phoneType\" must be \"android\" or \"iphone\"");
        // One read of the settings for the whole request.
        const ConfigKeys::Stored settings = store_.configEntries();
        if (*app != ConfigKeys::integer(settings, "app_id"))
            return error(200, UNKNOWN_APP, "this server does not serve app " + std::to_string(*app));
        if (*synctype == "branddata")
            return configuration(form, settings);
        return FormParser::find(form, "score") ? upload(form, settings) : registration(form, settings);
    } catch (const std::runtime_error& e) {
        return error(500, STORE_FAILED, std::string("the store failed: ") + e.what());
    }
}

SyncService::Reply SyncService::configuration(const FormFields& form, const ConfigKeys::Stored& settings) {
    int ver = 0;
    std::string why;
    if (!readCount(form, "ver", ver, why))
        return error(400, MALFORMED, why);
    const int version = ConfigKeys::integer(settings, "CongfigVersion");
    json body = {{"state", "success"}, {"CongfigVersion", version}};
    addRateId(body, settings);
    if (ver == version) {
        body["type"] = 0; // the game has this version already
        return reply(body);
    }
    body["type"] = 1;
    body["updateVer"] = version;
    for (const ConfigKeys::Key& key : ConfigKeys::all()) {
        if (!key.replyMember)
            continue;
        if (key.kind == ConfigKeys::Kind::Integer)
            body[std::string(key.name)] = ConfigKeys::integer(settings, key.name);
        else
            body[std::string(key.name)] = ConfigKeys::text(settings, key.name);
    }
    return reply(body);
}

bool SyncService::readDevice(const FormFields& form, ServerStore::Device& device, std::string& why) {
    if (!readText(form, "phoneId", MAX_ID, device.phoneId, why))
        return false;
    device.phoneType = *FormParser::find(form, "phoneType");
    return readText(form, "Ratio", MAX_TEXT, device.ratio, why) &&
           readText(form, "PName", MAX_TEXT, device.phoneName, why) &&
           readText(form, "Emails", MAX_TEXT, device.emails, why);
}

SyncService::Reply SyncService::registration(const FormFields& form, const ConfigKeys::Stored& settings) {
    ServerStore::Device device;
    std::string why;
    if (!readDevice(form, device, why))
        return error(400, MALFORMED, why);
    json body = {{"state", "success"}};
    addRateId(body, settings);
    if (device.phoneId.empty()) {
        // An iPhone sends no id: nothing can be kept for it, and it gets no gems (it could ask again).
        body["type"] = 1;
        return reply(body);
    }
    std::optional<ServerStore::Device> known = store_.device(device.phoneId);
    if (!known) {
        device.gems = std::max(0, ConfigKeys::integer(settings, "welcome_gems"));
        if (store_.addDevice(device)) {
            body["type"] = 1;
            if (device.gems > 0)
                body["Gems"] = device.gems;
            return reply(body);
        }
        // Another server (or thread) registered it or took an upload from it since the look-up: the
        // database has it.
        known = store_.device(device.phoneId);
        if (!known)
            throw std::runtime_error("a device that another server added is gone");
    }
    // A device seen before (the game was installed again): its best score and gems come back.
    body["type"] = 2;
    body["score"] = std::to_string(known->bestScore);
    body["LevelScoreString"] = known->scoreData;
    body["LevelStarString"] = known->starData;
    if (known->gems > 0)
        body["Gems"] = known->gems;
    return reply(body);
}

SyncService::Reply SyncService::upload(const FormFields& form, const ConfigKeys::Stored& settings) {
    ServerStore::Device device;
    std::string why;
    if (!readDevice(form, device, why) || !readCount(form, "score", device.bestScore, why) ||
        !readCount(form, "gems", device.gems, why) ||
        !readText(form, "lStarString", MAX_TEXT, device.starData, why) ||
        !readText(form, "lScoreString", MAX_TEXT, device.scoreData, why) ||
        !readPlayerName(form, device.playerName, why))
        return error(400, MALFORMED, why);
    if (!device.phoneId.empty())
        store_.saveScore(device);
    json body = {{"state", "success"}};
    addRateId(body, settings);
    return reply(body);
}

} // namespace glint::server
