/*
 * Holds the table of settings and the rules for writing and reading them. A new value goes through
 * check, which finds the key and tests the value by its kind, using parseInteger, isFileName or a
 * walk over its UTF-8 characters. Reading goes through text or integer, which put the key's
 * fallback in place of a value that is not stored. The table is constant and the functions keep no
 * state of their own, so what they return depends on their arguments and the store.
 */
#include "server/ConfigKeys.h"

#include "server/ServerStore.h"

#include <array>
#include <cassert>
#include <cctype>
#include <charconv>

namespace glint::server {

namespace {
using Kind = ConfigKeys::Kind;
// A member left out keeps its default from Key, so an Integer without least and most accepts the
// whole int range. The fallback of an Integer key must itself parse, because integer()
// dereferences that result without a test.
constexpr std::array KEYS = {
    ConfigKeys::Key{.name = "app_id",
                    .kind = Kind::Integer,
                    .fallback = "22",
                    .meaning = "the game's id; requests for another app get error_type 3",
                    .least = 0},
    ConfigKeys::Key{.name = "welcome_gems",
                    .kind = Kind::Integer,
                    .fallback = "0",
                    .meaning = "gems granted to a device at its registration",
                    .least = 0},
    // A game that has never had the configuration sends ver=0, so 0 would never reach it; a game takes a
    // version only when it is above the one it has.
    ConfigKeys::Key{.name = "CongfigVersion",
                    .kind = Kind::Integer,
                    .fallback = "1",
                    .meaning =
                        "version of the online configuration, 1 or more; raise it after a change so that "
                        "games fetch it",
                    .least = 1},
    ConfigKeys::Key{.name = "iosid",
                    .kind = Kind::Text,
                    .fallback = "",
                    .meaning = "the game's own store id, for rating"},
    ConfigKeys::Key{.name = "Submit_Cha",
                    .kind = Kind::Integer,
                    .fallback = "1",
                    .meaning = "score submission interval setting",
                    .replyMember = true},
    ConfigKeys::Key{.name = "InAdShow",
                    .kind = Kind::Integer,
                    .fallback = "0",
                    .meaning = "in-app advert flag",
                    .replyMember = true},
    ConfigKeys::Key{.name = "TuiRate",
                    .kind = Kind::Integer,
                    .fallback = "0",
                    .meaning = "chance in tenths, 0 to 10, of offering the recommended app",
                    .replyMember = true,
                    .least = 0,
                    .most = 10},
    ConfigKeys::Key{.name = "TuiIcon",
                    .kind = Kind::FileName,
                    .fallback = "",
                    .meaning = "icon file of the recommended app, without \".png\"",
                    .replyMember = true},
    ConfigKeys::Key{.name = "TuiAppId",
                    .kind = Kind::Text,
                    .fallback = "",
                    .meaning = "store id of the recommended app",
                    .replyMember = true},
    ConfigKeys::Key{.name = "IAd_Show",
                    .kind = Kind::Integer,
                    .fallback = "0",
                    .meaning = "advert flag",
                    .replyMember = true},
    ConfigKeys::Key{.name = "IAd_Unit",
                    .kind = Kind::Text,
                    .fallback = "",
                    .meaning = "advert unit id",
                    .replyMember = true},
    ConfigKeys::Key{.name = "FlowTuiIcon",
                    .kind = Kind::FileName,
                    .fallback = "",
                    .meaning = "icon file of the promotion badge's app, without \".png\"",
                    .replyMember = true},
    ConfigKeys::Key{.name = "FlowTuiAppleId",
                    .kind = Kind::Text,
                    .fallback = "",
                    .meaning = "store id of the promotion badge's app",
                    .replyMember = true},
};
// Below MAX_TEXT, so a name that passes isFileName also passes the length test in check.
constexpr std::size_t MAX_FILE_NAME = 128;

// The length of the UTF-8 sequence at the start of `text` that encodes one character other than a control
// character (C0, DEL or C1); 0 when there is none.
std::size_t printableCharacter(std::string_view text) {
    // The text must not be empty, since the lead byte is read at once. The cast keeps bytes from
    // 0x80 up from comparing as negative numbers where char is signed.
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    // Leads 0x80 to 0xc1 give 0: they are continuation bytes, or could only start an overlong form
    // of an ASCII character.
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || text.size() < length)
        return 0;
    // The mask keeps the lead's payload: 5 bits for length 2, 4 for 3, and 3 for 4. Each further
    // byte adds 6 bits, so C3 A9 gives 3, then 3 << 6 | 0x29 = 0xe9.
    char32_t code = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (byte(i) & 0x3f);
    }
    // The smallest code that needs each length, indexed by length. E0 9F BF decodes to 0x7ff,
    // below 0x800, and is refused as overlong; surrogates and codes above 0x10ffff are refused as
    // well.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = code >= least[length] && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    // ASCII has already returned above, so this test only has to keep out the C1 controls, 0x80 to
    // 0x9f.
    return valid && code > 0x9f ? length : 0;
}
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
    // from_chars takes a leading minus but no plus sign or blanks, and reports overflow in ec. It
    // stops quietly at the first foreign character, as in "12a", which is why the end is compared
    // too.
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || at != end)
        return std::nullopt;
    return value;
}

std::optional<std::string> ConfigKeys::check(std::string_view name, std::string_view value) {
    const Key* key = find(name);
    if (!key)
        return "unknown setting \"" + std::string(name) + "\"";
    const std::string label(name);
    // Integers are settled in this branch and never reach the text tests. For TuiRate, "11" parses
    // but exceeds 10 and gives "TuiRate takes a number from 0 to 10"; a key with no upper limit
    // gets the "or more" wording.
    if (key->kind == Kind::Integer) {
        const std::optional<int> number = parseInteger(value);
        if (!number)
            return label + " takes a whole number";
        if (*number < key->least || *number > key->most) {
            const std::string range = key->most == INT_MAX ? std::to_string(key->least) + " or more"
                                                           : "from " + std::to_string(key->least) + " to " +
                                                                 std::to_string(key->most);
            return label + " takes a number " + range;
        }
        return std::nullopt;
    }
    // An empty value is let through, so an icon can be cleared, although isFileName itself refuses
    // an empty name.
    if (key->kind == Kind::FileName && !value.empty() && !isFileName(value))
        return label + " takes a plain file name (letters, digits, '.', '_' and '-')";
    if (value.size() > MAX_TEXT)
        return label + " is longer than " + std::to_string(MAX_TEXT) + " bytes";
    // Each pass removes at least one byte, so the loop ends, and printableCharacter is never given
    // an empty text.
    for (std::string_view rest = value; !rest.empty();) {
        const std::size_t length = printableCharacter(rest);
        if (length == 0)
            return label + " takes UTF-8 text without control characters";
        rest.remove_prefix(length);
    }
    return std::nullopt;
}

bool ConfigKeys::isFileName(std::string_view name) {
    // Refusing a leading dot also rules out "." and "..", and the character test below leaves no
    // room for a path separator.
    if (name.empty() || name.size() > MAX_FILE_NAME || name.front() == '.')
        return false;
    // isalnum is undefined for negative values other than EOF, hence the cast.
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

std::string ConfigKeys::text(ServerStore& store, std::string_view name) {
    const Key* key = find(name);
    assert(key);
    const std::optional<std::string> stored = store.config(std::string(name));
    // A stored empty text counts as a value and is returned; the fallback serves only when nothing
    // is stored.
    return stored ? *stored : std::string(key->fallback);
}

// Works like the overload above, but searches entries already read, so reading several settings
// needs no further store access.
std::string ConfigKeys::text(const Stored& stored, std::string_view name) {
    const Key* key = find(name);
    assert(key);
    for (const auto& [storedName, value] : stored)
        if (storedName == name)
            return value;
    return std::string(key->fallback);
}

// An unparsable stored value such as "abc" for CongfigVersion reads as its fallback, 1. Only the
// form is tested here; least and most are applied in check. The name must be in the table, as
// find's result is used directly.
int ConfigKeys::integer(const Stored& stored, std::string_view name) {
    const std::optional<int> value = parseInteger(text(stored, name));
    return value ? *value : *parseInteger(find(name)->fallback);
}

} // namespace glint::server
