/*
 * Keeps devices and settings in one SQLite file through a single connection. The constructor opens
 * the file, checks it, sets its journal mode and then migrates it, so the other methods can rely
 * on the current tables. Each public call holds the mutex from before it prepares its statement
 * until its result is read, and its statements are local, so they are finalized before the lock is
 * released. Errors leave as std::runtime_error, from SqliteStatement or from execute().
 */
#include "server/SqliteStore.h"

#include "server/SqliteStatement.h"

#include <sqlite3.h>

#include <stdexcept>

namespace glint::server {

namespace {
constexpr const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS devices (
    phone_id TEXT PRIMARY KEY,
    phone_type TEXT NOT NULL,
    ratio TEXT NOT NULL,
    phone_name TEXT NOT NULL,
    emails TEXT NOT NULL,
    best_score INTEGER NOT NULL,
    gems INTEGER NOT NULL,
    star_data TEXT NOT NULL,
    score_data TEXT NOT NULL,
    player_name TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS config (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)";

// What a file made by an earlier server lacks: the player's name, and the index that the leaderboard
// reads in score order.
constexpr const char* HAS_PLAYER_NAME =
    "SELECT 1 FROM pragma_table_info('devices') WHERE name = 'player_name'";
// SQLite accepts a new NOT NULL column only with a non-null default; rows already in the table
// then read as having no name.
constexpr const char* ADD_PLAYER_NAME = "ALTER TABLE devices ADD COLUMN player_name TEXT NOT NULL DEFAULT ''";
constexpr const char* SCORE_INDEX = "CREATE INDEX IF NOT EXISTS devices_best_score ON devices (best_score)";

// The numbers ?1 to ?10 must match those in bindDevice(). addDevice() and saveScore() each append
// their own ON CONFLICT clause.
constexpr const char* INSERT_DEVICE =
    "INSERT INTO devices (phone_id, phone_type, ratio, phone_name, emails, best_score, gems, star_data, "
    "score_data, player_name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";

void bindDevice(SqliteStatement& statement, const ServerStore::Device& d) {
    statement.bind(1, d.phoneId)
        .bind(2, d.phoneType)
        .bind(3, d.ratio)
        .bind(4, d.phoneName)
        .bind(5, d.emails)
        .bind(6, d.bestScore)
        .bind(7, d.gems)
        .bind(8, d.starData)
        .bind(9, d.scoreData)
        .bind(10, d.playerName);
}
} // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file) {
    const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and that handle holds the
        // message; it is null when there was no memory for one. The message is copied before the
        // close frees it.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    try {
        // Set first, so that the check and the migration also wait for another server's lock.
        sqlite3_busy_timeout(db_, 2000);
        if (!passesCheck())
            throw std::runtime_error("the integrity check failed");
        // Comes after the check because switching to WAL writes to the file, and a damaged one
        // must stay untouched.
        execute("PRAGMA journal_mode = WAL");
        // With WAL, NORMAL does not sync at each commit: a power cut may lose the latest commits
        // but does not corrupt the file.
        execute("PRAGMA synchronous = NORMAL");
        migrate();
    } catch (const std::runtime_error& e) {
        // The destructor does not run for a constructor that throws, so the connection is closed
        // here.
        sqlite3_close(db_);
        throw std::runtime_error(file.string() + " is not a usable server database (" + e.what() + ")");
    }
}

SqliteStore::~SqliteStore() {
    sqlite3_close(db_);
}

// SQLite answers with the single row "ok" or with rows that describe the damage. A file that is no
// database makes the statement throw instead, and the constructor turns both into its own error.
bool SqliteStore::passesCheck() {
    SqliteStatement check(db_, "PRAGMA quick_check");
    return check.step() && check.text(0) == "ok";
}

void SqliteStore::migrate() {
    // Under the write lock, so that two servers opening one earlier file add the column once.
    execute("BEGIN IMMEDIATE");
    // IF NOT EXISTS leaves an earlier file's devices table as it was, so the column still has to
    // be looked for afterwards.
    execute(SCHEMA);
    if (!SqliteStatement(db_, HAS_PLAYER_NAME).step())
        execute(ADD_PLAYER_NAME);
    execute(SCORE_INDEX);
    execute("COMMIT");
}

// Accepts several statements in one string, as SCHEMA has. The error text belongs to SQLite, so it
// is copied and freed before the throw.
void SqliteStore::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

std::optional<ServerStore::Device> SqliteStore::device(const std::string& phoneId) {
    const std::lock_guard lock(mutex_);
    SqliteStatement query(db_, "SELECT phone_type, ratio, phone_name, emails, best_score, gems, star_data, "
                               "score_data, player_name FROM devices WHERE phone_id = ?1");
    query.bind(1, phoneId);
    // Result columns count from 0 in the order of the SELECT list, unlike parameters, which count
    // from 1.
    if (!query.step())
        return std::nullopt;
    return Device{
        .phoneId = phoneId,
        .phoneType = query.text(0),
        .ratio = query.text(1),
        .phoneName = query.text(2),
        .emails = query.text(3),
        .bestScore = static_cast<int>(query.number(4)),
        .gems = static_cast<int>(query.number(5)),
        .starData = query.text(6),
        .scoreData = query.text(7),
        .playerName = query.text(8),
    };
}

bool SqliteStore::addDevice(const Device& device) {
    const std::lock_guard lock(mutex_);
    SqliteStatement insert(db_, std::string(INSERT_DEVICE) + " ON CONFLICT (phone_id) DO NOTHING");
    bindDevice(insert, device);
    insert.run();
    // The change count belongs to the connection, so it is read under the same lock: 1 for a new
    // row, 0 when the conflict clause skipped the insert.
    return sqlite3_changes(db_) == 1;
}

void SqliteStore::saveScore(const Device& device) {
    const std::lock_guard lock(mutex_);
    // In the update, a bare column is the stored value and `excluded` the sent one. With 900
    // points and 50 gems stored, an upload of 700 and 20 leaves 900 and 20. Doing this in one
    // statement leaves no gap between reading and writing for another server's upload.
    SqliteStatement upsert(db_, std::string(INSERT_DEVICE) +
                                    " ON CONFLICT (phone_id) DO UPDATE SET phone_type = excluded.phone_type, "
                                    "ratio = excluded.ratio, phone_name = excluded.phone_name, "
                                    "emails = excluded.emails, best_score = max(best_score, "
                                    "excluded.best_score), gems = excluded.gems, star_data = "
                                    "excluded.star_data, score_data = excluded.score_data, player_name = "
                                    "CASE WHEN excluded.player_name = '' THEN player_name ELSE "
                                    "excluded.player_name END");
    bindDevice(upsert, device);
    upsert.run();
}

ServerStore::Standings SqliteStore::standings(std::size_t count) {
    const std::lock_guard lock(mutex_);
    Standings standings;
    // One read transaction: the places are counted from the same scores as the top.
    execute("BEGIN");
    try {
        SqliteStatement top(db_, "SELECT phone_id, player_name, best_score FROM devices WHERE best_score > 0 "
                                 "ORDER BY best_score DESC, phone_id LIMIT ?1");
        top.bind(1, static_cast<long long>(count));
        while (top.step())
            standings.top.push_back({.phoneId = top.text(0),
                                     .playerName = top.text(1),
                                     .bestScore = static_cast<int>(top.number(2))});
        // Not limited by `count`: scores of 50, 50 and 30 give the pairs (50, 2) and (30, 1) even
        // when `top` holds one device.
        SqliteStatement scores(db_, "SELECT best_score, count(*) FROM devices WHERE best_score > 0 "
                                    "GROUP BY best_score ORDER BY best_score DESC");
        while (scores.step())
            standings.scores.emplace_back(static_cast<int>(scores.number(0)), scores.number(1));
    } catch (const std::runtime_error&) {
        // Without this the connection would stay inside the transaction and the next BEGIN would
        // fail.
        execute("ROLLBACK");
        throw;
    }
    execute("COMMIT");
    return standings;
}

std::optional<std::string> SqliteStore::config(const std::string& key) {
    const std::lock_guard lock(mutex_);
    SqliteStatement query(db_, "SELECT value FROM config WHERE key = ?1");
    query.bind(1, key);
    // No row means the key was never stored, which differs from a stored empty value.
    if (!query.step())
        return std::nullopt;
    return query.text(0);
}

void SqliteStore::setConfig(const std::string& key, const std::string& value) {
    const std::lock_guard lock(mutex_);
    SqliteStatement upsert(db_, "INSERT INTO config (key, value) VALUES (?1, ?2) "
                                "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    upsert.bind(1, key).bind(2, value).run();
}

std::vector<std::pair<std::string, std::string>> SqliteStore::configEntries() {
    const std::lock_guard lock(mutex_);
    SqliteStatement query(db_, "SELECT key, value FROM config ORDER BY key");
    std::vector<std::pair<std::string, std::string>> entries;
    while (query.step())
        entries.emplace_back(query.text(0), query.text(1));
    return entries;
}

} // namespace glint::server
