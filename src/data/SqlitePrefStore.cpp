#include "data/SqlitePrefStore.h"

#include "runtime/Runtime.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>

namespace glint {

namespace {

// How long a write waits for another game's write on the same file.
constexpr int BUSY_TIMEOUT_MS = 1000;

constexpr const char* CREATE_TABLE =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value NOT NULL CHECK (typeof(value) = 'text' OR (typeof(value) = 'integer'"
    " AND value BETWEEN -2147483648 AND 2147483647))"
    ") WITHOUT ROWID";

bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A check whose rows were not the expected answer.
constexpr int UNEXPECTED_ANSWER = -1;

} // namespace

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const std::filesystem::path& file, Failure& failure,
                                                       std::string& reason) {
    failure = Failure::None;
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<SqlitePrefStore> store(db ? new SqlitePrefStore(db) : nullptr);
    if (opened != SQLITE_OK) {
        failure = isDamage(opened) ? Failure::Damaged : Failure::Unusable;
        reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    sqlite3_extended_result_codes(db, 1);

    // Nothing in a file that is not a sound store of ours is changed before it is set aside.
    const int checked = store->exec("PRAGMA quick_check", "ok");
    if (checked == UNEXPECTED_ANSWER) {
        failure = Failure::Damaged;
        reason = "it fails its integrity check";
        return nullptr;
    }
    int code = checked == SQLITE_OK ? store->exec(CREATE_TABLE) : checked;
    if (code == SQLITE_OK) {
        code = store->prepare();
        // A plain error here is a table of that name with other columns: not a store of ours.
        if ((code & 0xff) == SQLITE_ERROR) {
            code = SQLITE_NOTADB;
        }
    }
    // The last two take the write lock, so a file or folder that cannot be written is found now.
    const struct {
        const char* sql;
        const char* expect;
    } setup[] = {{"PRAGMA journal_mode = WAL", "wal"},
                 {"PRAGMA synchronous = FULL", nullptr},
                 {"BEGIN IMMEDIATE", nullptr},
                 {"COMMIT", nullptr}};
    for (const auto& [sql, expect] : setup) {
        if (code == SQLITE_OK) {
            code = store->exec(sql, expect);
        }
    }
    if (code != SQLITE_OK) {
        failure = isDamage(code) ? Failure::Damaged : Failure::Unusable;
        reason = code == UNEXPECTED_ANSWER ? "it cannot keep a write-ahead log" : sqlite3_errmsg(db);
        return nullptr;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        failure = Failure::Unusable;
        reason = "the file is read-only";
        return nullptr;
    }
    return store;
}

SqlitePrefStore::~SqlitePrefStore() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(all_);
    sqlite3_close(db_);
}

int SqlitePrefStore::exec(const char* sql, const char* expect) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    bool answered = expect == nullptr;
    while (code == SQLITE_OK) {
        const int row = sqlite3_step(statement);
        if (row == SQLITE_DONE) {
            break;
        }
        if (row != SQLITE_ROW) {
            code = row;
            break;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        answered = answered || (text && std::string_view(text) == expect);
    }
    sqlite3_finalize(statement);
    return code == SQLITE_OK && !answered ? UNEXPECTED_ANSWER : code;
}

int SqlitePrefStore::prepare() {
    const struct {
        sqlite3_stmt** statement;
        const char* sql;
    } statements[] = {
        {&select_, "SELECT value FROM prefs WHERE key = ?1"},
        {&upsert_, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
                   "excluded.value"},
        {&all_, "SELECT key, value FROM prefs ORDER BY key"},
    };
    for (const auto& [statement, sql] : statements) {
        const int code = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (code != SQLITE_OK) {
            return code;
        }
    }
    return SQLITE_OK;
}

bool SqlitePrefStore::find(std::string_view key) {
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(select_) == SQLITE_ROW;
}

int SqlitePrefStore::getInt(std::string_view key) {
    int value = 0;
    if (find(key) && sqlite3_column_type(select_, 0) == SQLITE_INTEGER) {
        const std::int64_t stored = sqlite3_column_int64(select_, 0);
        if (stored >= std::numeric_limits<int>::min() && stored <= std::numeric_limits<int>::max()) {
            value = static_cast<int>(stored);
        }
    }
    sqlite3_reset(select_);
    return value;
}

std::string SqlitePrefStore::getString(std::string_view key) {
    std::string value;
    if (find(key) && sqlite3_column_type(select_, 0) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
        value.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(select_, 0)));
    }
    sqlite3_reset(select_);
    return value;
}

void SqlitePrefStore::setInt(std::string_view key, int value) {
    sqlite3_bind_int(upsert_, 2, value);
    write(key);
}

void SqlitePrefStore::setString(std::string_view key, std::string_view value) {
    sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    write(key);
}

void SqlitePrefStore::write(std::string_view key) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(upsert_) != SQLITE_DONE) {
        reportWrite(key);
    }
    sqlite3_reset(upsert_);
}

void SqlitePrefStore::reportWrite(std::string_view key) const {
    if (Runtime* runtime = Runtime::current()) {
        runtime->log().warning("saved data: \"" + std::string(key) +
                               "\" was not stored: " + sqlite3_errmsg(db_));
    }
}

std::vector<PrefStore::Entry> SqlitePrefStore::entries() {
    std::vector<Entry> all;
    while (sqlite3_step(all_) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all_, 0));
        Entry entry{std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(all_, 0))), 0};
        if (sqlite3_column_type(all_, 1) == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all_, 1));
            entry.value = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(all_, 1)));
        } else {
            entry.value = static_cast<int>(sqlite3_column_int64(all_, 1));
        }
        all.push_back(std::move(entry));
    }
    sqlite3_reset(all_);
    return all;
}

} // namespace glint
