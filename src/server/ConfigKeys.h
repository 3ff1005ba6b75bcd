#pragma once

#include <climits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace glint::server {

class ServerStore;

// The settings a maker can change with `config set`: the app the server answers for, what a new device is
// given, and the online configuration. The configuration keys are named after the reply members that
// carry them.
class ConfigKeys {
public:
    enum class Kind { Integer, Text, FileName };
    struct Key {
        std::string_view name;
        Kind kind;
        std::string_view fallback; // the value while the store holds none
        std::string_view meaning;
        bool replyMember = false; // sent as it is in a configuration reply of type 1
        int least = INT_MIN;      // the range of an integer
        int most = INT_MAX;
    };

    static std::span<const Key> all();
    static const Key* find(std::string_view name);
    // Why `value` cannot be stored under `name`; nothing when it can. Every value goes to games as it is:
    // an integer must lie in its key's range, a text be UTF-8 of at most MAX_TEXT bytes with no control
    // characters, an icon a plain file name.
    static std::optional<std::string> check(std::string_view name, std::string_view value);
    // A game refuses a longer text member, and with it the rest of the reply (ids go into its file names).
    static constexpr std::size_t MAX_TEXT = 251;

    // Every stored setting, as ServerStore::configEntries() gives them: read once for a whole request.
    using Stored = std::vector<std::pair<std::string, std::string>>;

    // The stored value, or the key's fallback; the caller names a key of the list. An integer that no
    // longer parses (written by hand into the database) reads as the fallback.
    static std::string text(ServerStore& store, std::string_view name);
    static std::string text(const Stored& stored, std::string_view name);
    static int integer(const Stored& stored, std::string_view name);
    // A name of a file in one folder, safe on every system: letters, digits, '.', '_' and '-', not
    // starting with '.', at most 128 characters.
    static bool isFileName(std::string_view name);
    // A decimal 32-bit integer taking the whole text.
    static std::optional<int> parseInteger(std::string_view text);
};

} // namespace glint::server
