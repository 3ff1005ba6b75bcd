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
// holding the other kind, reads as 0 or "". A write replaces the key's value and kind, and is kept at once;
// where the file is held by another game it is kept back and stored by a later write or flush().
class PrefStore {
public:
    // How long the main thread waits for a store another game holds: within a frame, and at quit.
    static constexpr int FRAME_WAIT_MS = 5;
    static constexpr int QUIT_WAIT_MS = 2000;

    struct Entry {
        std::string key;
        std::variant<int, std::string> value;
    };
    // A finished game, as the leaderboard lists it.
    struct Game {
        int score = 0;
        int level = 0;
        DateTime played;

        friend bool operator==(const Game& a, const Game& b) {
            const DateTime& s = a.played;
            const DateTime& t = b.played;
            return a.score == b.score && a.level == b.level && s.year == t.year && s.month == t.month &&
                   s.day == t.day && s.hour == t.hour && s.minute == t.minute && s.second == t.second;
        }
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
    // Keeps a finished game, as a write is kept.
    virtual void addGame(const Game& game) = 0;
    // The `count` best games kept, best first; of two with one score, the earlier first.
    virtual std::vector<Game> bestGames(std::size_t count) = 0;
    // How many games are kept.
    virtual int gamesPlayed() = 0;
    // True when what is written outlives the process.
    virtual bool persistent() const = 0;
    // Stores the writes kept back so far, waiting up to `waitMs` for the file. Gives how many are still
    // not stored.
    virtual std::size_t flush(int /*waitMs*/) { return 0; }

    // The store in `dataDir`, made with owner-only access when missing (the folder and its missing parents
    // too). A damaged store, or one of another program, is kept aside under a name stamped with `now` and
    // a fresh one is made. A store that cannot be written (a read-only file or folder, one of a later
    // version of the game) is read and left as it is, and this run's writes are kept in memory; a folder
    // that cannot be made gives an empty in-memory store. Each of these cases writes one line to `log`.
    static std::unique_ptr<PrefStore> open(const std::filesystem::path& dataDir, Log& log,
                                           const DateTime& now);
};

} // namespace glint
