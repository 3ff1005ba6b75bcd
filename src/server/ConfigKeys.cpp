#include "server/ConfigKeys.h"

#include "server/ServerStore.h"

#include <array>
#include <cassert>
#include <cctype>
#include <charconv>

namespace glint::server {

namespace {
using Kind = ConfigKeys::Kind;
constexpr std::array KEYS = {
    ConfigKeys::Key{"app_id", Kind::Integer, "22",
                    "the game's id; requests for another app get error_type 3"},
    ConfigKeys::Key{"welcome_gems", Kind::Integer, "0", "gems granted to a device at its registration"},
    ConfigKeys::Key{"CongfigVersion", Kind::Integer, "1",
                    "version of the online configuration; raise it after a change so that games fetch it"},
    ConfigKeys::Key{"iosid", Kind::Text, "", "the game's own store id, for rating; sent when not empty"},
    ConfigKeys::Key{"Submit_Cha", Kind::Integer, "1", "score submission interval setting", true},
    ConfigKeys::Key{"InAdShow", Kind::Integer, "0", "in-app advert flag", true},
    ConfigKeys::Key{"TuiRate", Kind::Integer, "0", "chance in tenths of offering the recommended app", true},
    ConfigKeys::Key{"TuiIcon", Kind::FileName, "", "icon file of the recommended app, without \".png\"",
                    true},
    ConfigKeys::Key{"TuiAppId", Kind::Text, "", "store id of the recommended app", true},
    ConfigKeys::Key{"IAd_Show", Kind::Integer, "0", "advert flag", true},
    ConfigKeys::Key{"IAd_Unit", Kind::Text, "", "advert unit id", true},
    ConfigKeys::Key{"FlowTuiIcon", Kind::FileName, "",
                    "icon file of the promotion badge's app, without \".png\"", true},
    ConfigKeys::Key{"FlowTuiAppleId", Kind::Text, "", "store id of the promotion badge's app", true},
};
// A stored text goes into every configuration reply.
constexpr std::size_t MAX_TEXT = 1024;
constexpr std::size_t MAX_FILE_NAME = 128;
} // namespace

std::span<const ConfigKeys::Key> ConfigKeys::all() {
    return KEYS;
}

const ConfigKeys::Key* ConfigKeys::find(std::string_view name) {
    for (const Key& key : KEYS)
        if (key.name == name)
            return &key;
    return nullptr;
}

std::optional<int> ConfigKeys::parseInteger(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || at != end)
        return std::nullopt;
    return value;
}

std::optional<std::string> ConfigKeys::check(std::string_view name, std::string_view value) {
    const Key* key = find(name);
    if (!key)
        return "unknown setting \"" + std::string(name) + "\"";
    if (key->kind == Kind::Integer && !parseInteger(value))
        return std::string(name) + " takes a whole number";
    if (key->kind == Kind::FileName && !value.empty() && !isFileName(value))
        return std::string(name) + " takes a plain file name (letters, digits, '.', '_' and '-')";
    if (value.size() > MAX_TEXT)
        return std::string(name) + " is longer than " + std::to_string(MAX_TEXT) + " characters";
    return std::nullopt;
}

bool ConfigKeys::isFileName(std::string_view name) {
    if (name.empty() || name.size() > MAX_FILE_NAME || name.front() == '.')
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

std::string ConfigKeys::text(ServerStore& store, std::string_view name) {
    const Key* key = find(name);
    assert(key);
    const std::optional<std::string> stored = store.config(std::string(name));
    return stored ? *stored : std::string(key->fallback);
}

int ConfigKeys::integer(ServerStore& store, std::string_view name) {
    // A value that no longer parses (written by hand into the database) reads as the fallback.
    const std::optional<int> value = parseInteger(text(store, name));
    return value ? *value : *parseInteger(find(name)->fallback);
}

} // namespace glint::server
