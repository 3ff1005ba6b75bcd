#pragma once

#include "data/PrefStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace glint {

// The preference store in an SQLite file: one table of keys, each holding an integer or a text. The
// journal is a write-ahead log and every write is its own transaction, synced before it returns, so a
// write outlives a crash of the process right after it. Two games on one file wait for each other's
// writes (busy timeout); the last write wins. A write that still fails (the wait ran out, the disk is full)
// is lost and writes one line to the run time's log.
class SqlitePrefStore : public PrefStore {
public:
    enum class Failure { None, Damaged, Unusable };

    // Opens the store at `file`, making it when missing, and checks it. On failure gives null, with the kind
    // in `failure` and SQLite's words in `reason`: Damaged for a file that is not a store of ours or fails
    // its check, Unusable for one that cannot be opened or written.
    static std::unique_ptr<SqlitePrefStore> open(const std::filesystem::path& file, Failure& failure,
                                                 std::string& reason);
    ~SqlitePrefStore() override;

    int getInt(std::string_view key) override;
    std::string getString(std::string_view key) override;
    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    std::vector<Entry> entries() override;
    bool persistent() const override { return true; }

private:
    explicit SqlitePrefStore(sqlite3* db) : db_(db) {}
    // Runs SQL that returns no rows, or rows whose first column is checked against `expect` when given.
    int exec(const char* sql, const char* expect = nullptr);
    int prepare();
    // Steps a bound `select_`; the caller resets it.
    bool find(std::string_view key);
    void write(std::string_view key);
    void reportWrite(std::string_view key) const;

    sqlite3* db_;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
};

} // namespace glint
