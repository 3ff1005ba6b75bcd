#pragma once

#include "runtime/DateTime.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace glint {

class Log;

// The key-value preference store: each key holds a 32-bit integer or a string. A key never written, or
// holding the other kind, reads as 0 or "". A write replaces the key's value and kind, and is kept at once.
class PrefStore {
public:
    struct Entry {
        std::string key;
        std::variant<int, std::string> value;
    };

    PrefStore() = default;
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;
    virtual ~PrefStore() = default;

    virtual int getInt(std::string_view key) = 0;
    virtual std::string getString(std::string_view key) = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    // Every key with its value, by key.
    virtual std::vector<Entry> entries() = 0;
    // True when what is written outlives the process.
    virtual bool persistent() const = 0;

    // The store in `dataDir`, made with owner-only access when missing. A damaged store is kept aside under
    // a name stamped with `now` and a fresh one is made; a folder that cannot be made or written gives an
    // in-memory store. Either case writes one line to `log`.
    static std::unique_ptr<PrefStore> open(const std::filesystem::path& dataDir, Log& log,
                                           const DateTime& now);
};

} // namespace glint
