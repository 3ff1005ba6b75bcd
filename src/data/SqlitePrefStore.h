#pragma once

#include "data/PrefStore.h"

#include <cstdint>
#include <map>

struct sqlite3;
struct sqlite3_stmt;

namespace glint {

// The preference store in an SQLite file: one table of keys, each holding an integer or a text, and one of
// the finished games, tagged with the game's application id and format number (a store of the first
// format, the keys alone, gets the games' table when it is opened). The journal is a write-ahead log and
// every write is committed at once, synced to the disk before it returns, so a best score outlives a power
// loss or a crash of the system right after it. The file and its journal are for the owner alone.
//
// Two games on one file see each other's writes; the last write wins. A write waits a few milliseconds at
// most for another game's lock, so that a frame never stalls on the store. A write that fails (the file is
// held, the disk is full) is kept, reads back as written, and is stored with the next write or flush; so is
// the making of the table when another game held the file while this one opened it.
class SqlitePrefStore : public PrefStore {
public:
    enum class Failure {
        None,
        // Not a store of this game, or it fails its check: to be set aside.
        Damaged,
        // It cannot be opened or written here.
        Unusable,
        // Written by a later version of the game, in a format this one does not know: to be left alone.
        Newer,
    };

    // Marks the file as the game's (PRAGMA application_id), and its format (PRAGMA user_version).
    static constexpr std::int32_t APPLICATION_ID = 0x476c6e66; // "Glnf"
    static constexpr int FORMAT = 2;

    // Opens the store at `file`, making it when missing, and checks it. On failure gives null, with the kind
    // in `failure` and SQLite's words in `reason`.
    static std::unique_ptr<SqlitePrefStore> open(const std::filesystem::path& file, Failure& failure,
                                                 std::string& reason);
    // Reads every entry and finished game of the store at `file` (games in the order played) without
    // writing to it or making any file beside it, for a store that cannot be written. A missing file holds
    // nothing. False, with the reason, when the file cannot be read or is not a store of this game.
    static bool read(const std::filesystem::path& file, std::vector<Entry>& entries, std::vector<Game>& games,
                     std::string& reason);
    ~SqlitePrefStore() override;

    int getInt(std::string_view key) override;
    std::string getString(std::string_view key) override;
    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    std::vector<Entry> entries() override;
    void addGame(const Game& game) override;
    std::vector<Game> bestGames(std::size_t count) override;
    int gamesPlayed() override;
    bool persistent() const override { return true; }
    std::size_t flush(int waitMs) override;

private:
    enum class State { Waiting, Ready, Lost };

    SqlitePrefStore(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}
    // One try at making the file ready for use: checked, tagged, its table made. Waiting while another
    // connection holds the file; Lost, with `failure` and `reason`, when it cannot be used.
    State setUp(Failure& failure, std::string& reason);
    int exec(const char* sql);
    // Prepares the statements of the keys once, and those of the games once when `games` (the file has
    // their table).
    int prepare(bool games);
    // Steps a bound `select_`: true with a row, else false (an error is reported); the caller resets it.
    bool find(std::string_view key);
    void write(std::string_view key, std::variant<int, std::string> value);
    // Stores every pending write in one transaction.
    void storePending();
    void reportRead(std::string_view what);
    void log(bool warning, const std::string& text) const;

    sqlite3* db_;
    std::filesystem::path file_;
    State state_ = State::Waiting;
    bool checked_ = false;
    // The statements are ready once the file is known to hold the game's tables.
    bool prepared_ = false;
    bool gamesPrepared_ = false;
    // Writes not stored yet, which reads see first.
    std::map<std::string, std::variant<int, std::string>, std::less<>> pending_;
    std::vector<Game> pendingGames_;
    bool reportedWrite_ = false;
    bool reportedRead_ = false;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    sqlite3_stmt* insertGame_ = nullptr;
    sqlite3_stmt* bestGames_ = nullptr;
    sqlite3_stmt* countGames_ = nullptr;
};

} // namespace glint
