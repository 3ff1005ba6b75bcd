#include "data/SqlitePrefStore.h"

#include "data/MemoryPrefStore.h"
#include "runtime/Runtime.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <system_error>

namespace glint {

namespace {

namespace fs = std::filesystem;

// How long opening waits for another game that holds the file; start-up, not a frame, so a little longer
// than a write. Beyond it the store opens all the same and finishes its set-up with a later write.
constexpr int OPEN_WAIT_MS = 100;

// The tables as the game makes them. SQLite keeps these texts in its schema, and a store is the game's only
// when it holds exactly these: a table of another shape would refuse or lose what is written to it. The
// first format had the table of keys alone; the second adds the finished games, one row each, in the
// order they were played.
constexpr const char* CREATE_TABLE =
    "CREATE TABLE prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value NOT NULL CHECK (typeof(value) = 'text' OR (typeof(value) = 'integer'"
    " AND value BETWEEN -2147483648 AND 2147483647))"
    ") WITHOUT ROWID";
constexpr const char* CREATE_GAMES =
    "CREATE TABLE games ("
    " id INTEGER PRIMARY KEY,"
    " score INTEGER NOT NULL CHECK (typeof(score) = 'integer' AND score BETWEEN -2147483648 AND 2147483647),"
    " level INTEGER NOT NULL CHECK (typeof(level) = 'integer' AND level BETWEEN -2147483648 AND 2147483647),"
    " played TEXT NOT NULL CHECK (typeof(played) = 'text')"
    ")";

// Answers of our own beside SQLite's codes: a file that fails its check, one that is another program's, one
// of a later format, and one that cannot keep a write-ahead log here.
constexpr int FAILS_CHECK = -1;
constexpr int FOREIGN = -2;
constexpr int NEWER = -3;
constexpr int NO_LOG = -4;

bool isDamage(int code) {
    const int primary = code & 0xff;
    return code == FAILS_CHECK || code == FOREIGN || primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string describe(int code, sqlite3* db) {
    switch (code) {
    case FAILS_CHECK:
        return "it fails its integrity check";
    case FOREIGN:
        return "it is not a store of this game";
    case NEWER:
        return "it was written by a later version of the game";
    case NO_LOG:
        return "it cannot keep a write-ahead log";
    default:
        return sqlite3_errmsg(db);
    }
}

bool isBusy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Runs SQL that returns no rows, or rows whose first column is checked against `expect` when given: without
// that answer it gives `unexpected`.
int run(sqlite3* db, const char* sql, const char* expect = nullptr, int unexpected = SQLITE_ERROR) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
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
    return code == SQLITE_OK && !answered ? unexpected : code;
}

// Whose the file is, from its tags and its schema.
struct Shape {
    bool empty = true;  // no table or other object at all
    bool prefs = false; // the game's table of keys
    bool games = false; // the game's table of finished games
    bool other = false; // anything else
    sqlite3_int64 id = 0;
    sqlite3_int64 format = 0;

    // SQLITE_OK for the game's store, ready or to be brought to this format, or for an empty file; else
    // FOREIGN or NEWER.
    int verdict() const {
        if (id != 0 && id != SqlitePrefStore::APPLICATION_ID) {
            return FOREIGN;
        }
        if (id == SqlitePrefStore::APPLICATION_ID && format > SqlitePrefStore::FORMAT) {
            return NEWER;
        }
        if (empty) {
            return id == 0 && format == 0 ? SQLITE_OK : FOREIGN;
        }
        if (other || !prefs) {
            return FOREIGN;
        }
        // An earlier format (tagged or not) holds the keys alone; this one holds the games too.
        return (games ? format == SqlitePrefStore::FORMAT : format < SqlitePrefStore::FORMAT) ? SQLITE_OK
                                                                                              : FOREIGN;
    }
    bool tagged() const { return id == SqlitePrefStore::APPLICATION_ID && format == SqlitePrefStore::FORMAT; }
};

int shapeOf(sqlite3* db, Shape& shape) {
    shape = {};
    const struct {
        const char* sql;
        sqlite3_int64* out;
    } tags[] = {{"PRAGMA application_id", &shape.id}, {"PRAGMA user_version", &shape.format}};
    for (const auto& [sql, out] : tags) {
        sqlite3_stmt* statement = nullptr;
        int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(statement);
            *out = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
        if (code != SQLITE_ROW) {
            return code == SQLITE_OK ? SQLITE_ERROR : code;
        }
    }
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &statement, nullptr);
    while (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto text = [statement](int column) {
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return std::string_view(value ? value : "");
        };
        shape.empty = false;
        const bool table = text(0) == "table";
        if (table && text(1) == "prefs" && text(2) == CREATE_TABLE && !shape.prefs) {
            shape.prefs = true;
        } else if (table && text(1) == "games" && text(2) == CREATE_GAMES && !shape.games) {
            shape.games = true;
        } else {
            shape.other = true;
        }
        code = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// The text a game's time is kept as, and back.
std::string playedText(const DateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

DateTime playedTime(const unsigned char* text) {
    DateTime t;
    if (!text || std::sscanf(reinterpret_cast<const char*>(text), "%d-%d-%d %d:%d:%d", &t.year, &t.month,
                             &t.day, &t.hour, &t.minute, &t.second) != 6) {
        return {};
    }
    return t;
}

// Steps `games` (score, level, played) to its end into `out`; gives SQLITE_DONE when every row was read.
int readGames(sqlite3_stmt* games, std::vector<PrefStore::Game>& out) {
    int code;
    while ((code = sqlite3_step(games)) == SQLITE_ROW) {
        out.push_back({static_cast<int>(sqlite3_column_int64(games, 0)),
                       static_cast<int>(sqlite3_column_int64(games, 1)),
                       playedTime(sqlite3_column_text(games, 2))});
    }
    sqlite3_reset(games);
    return code;
}

// Steps `all` to its end into `entries`; gives SQLITE_DONE when every row was read.
int readAll(sqlite3_stmt* all, std::vector<PrefStore::Entry>& entries) {
    int code;
    while ((code = sqlite3_step(all)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        PrefStore::Entry entry{std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(all, 0))), 0};
        if (sqlite3_column_type(all, 1) == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
            entry.value = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(all, 1)));
        } else {
            entry.value = static_cast<int>(sqlite3_column_int64(all, 1));
        }
        entries.push_back(std::move(entry));
    }
    sqlite3_reset(all);
    return code;
}

constexpr const char* SELECT_ALL = "SELECT key, value FROM prefs ORDER BY key";
constexpr const char* SELECT_GAMES = "SELECT score, level, played FROM games ORDER BY id";
constexpr const char* SELECT_BEST = "SELECT score, level, played FROM games ORDER BY score DESC, id LIMIT ?1";

// The file as an SQLite address, every byte that could be taken for part of the address escaped.
std::string fileAddress(const fs::path& file, bool immutable) {
    std::string address = "file:";
    for (const unsigned char ch : fs::absolute(file).string()) {
        if (std::isalnum(ch) || std::strchr("/-._~", ch)) {
            address += static_cast<char>(ch);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", ch);
            address += escaped;
        }
    }
    return address + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
}

// The store's files are for the owner alone: a store made by an earlier version (or its journal) is
// brought to that. A journal file left unwritable by a failed earlier open would keep the store from
// being written at all.
void ownerOnly(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 07777) != 0600) {
        ::chmod(path.c_str(), 0600);
    }
}

// Makes a missing store file for the owner alone before SQLite opens it; its journal files then take the
// same access.
bool makePrivately(const fs::path& file, std::string& reason) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) {
        return true;
    }
    reason = std::strerror(errno);
    return false;
}

} // namespace

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const fs::path& file, Failure& failure,
                                                       std::string& reason) {
    failure = Failure::None;
    if (!makePrivately(file, reason)) {
        failure = Failure::Unusable;
        return nullptr;
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        ownerOnly(file.string() + suffix);
    }
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<SqlitePrefStore> store(db ? new SqlitePrefStore(db, file) : nullptr);
    if (opened != SQLITE_OK) {
        failure = isDamage(opened) ? Failure::Damaged : Failure::Unusable;
        reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
        return nullptr;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        failure = Failure::Unusable;
        reason = "the file is read-only";
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, OPEN_WAIT_MS);
    store->state_ = store->setUp(failure, reason);
    if (store->state_ == State::Lost) {
        return nullptr;
    }
    sqlite3_busy_timeout(db, FRAME_WAIT_MS);
    return store;
}

bool SqlitePrefStore::read(const fs::path& file, std::vector<Entry>& entries, std::vector<Game>& games,
                           std::string& reason) {
    std::error_code error;
    if (!fs::exists(file, error)) {
        return true;
    }
    // A log with its index can be read as it is. Without both there is nothing SQLite may read that is
    // not in the file itself, and an immutable file is read without making either.
    const bool journal =
        fs::exists(file.string() + "-wal", error) && fs::exists(file.string() + "-shm", error);
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(fileAddress(file, !journal).c_str(), &db,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, OPEN_WAIT_MS);
        code = run(db, "PRAGMA quick_check", "ok", FAILS_CHECK);
    }
    Shape shape;
    if (code == SQLITE_OK) {
        code = shapeOf(db, shape);
    }
    if (code == SQLITE_OK) {
        code = shape.verdict();
        // A later format that kept the tables as they were can still be read.
        if (code == NEWER && shape.prefs) {
            code = SQLITE_OK;
        }
    }
    if (code == SQLITE_OK && !shape.empty) {
        sqlite3_stmt* all = nullptr;
        code = sqlite3_prepare_v2(db, SELECT_ALL, -1, &all, nullptr);
        if (code == SQLITE_OK) {
            code = readAll(all, entries);
            code = code == SQLITE_DONE ? SQLITE_OK : code;
        }
        sqlite3_finalize(all);
    }
    if (code == SQLITE_OK && shape.games) {
        sqlite3_stmt* all = nullptr;
        code = sqlite3_prepare_v2(db, SELECT_GAMES, -1, &all, nullptr);
        if (code == SQLITE_OK) {
            code = readGames(all, games);
            code = code == SQLITE_DONE ? SQLITE_OK : code;
        }
        sqlite3_finalize(all);
    }
    if (code != SQLITE_OK) {
        entries.clear();
        games.clear();
        reason = db ? describe(code, db) : sqlite3_errstr(code);
    }
    sqlite3_close(db);
    return code == SQLITE_OK;
}

SqlitePrefStore::State SqlitePrefStore::setUp(Failure& failure, std::string& reason) {
    int code = SQLITE_OK;
    // Nothing in a file that is not a sound store of ours is changed before it is set aside.
    if (!checked_) {
        code = run(db_, "PRAGMA quick_check", "ok", FAILS_CHECK);
        checked_ = code == SQLITE_OK;
    }
    Shape shape;
    if (code == SQLITE_OK) {
        code = shapeOf(db_, shape);
    }
    if (code == SQLITE_OK) {
        code = shape.verdict();
    }
    // What the store holds can be read while another game keeps it from being tagged.
    if (code == SQLITE_OK && shape.prefs) {
        code = prepare(shape.games);
    }
    // Outside any transaction; a file that keeps a log already is not touched.
    if (code == SQLITE_OK) {
        code = run(db_, "PRAGMA journal_mode = WAL", "wal", NO_LOG);
    }
    // With a write-ahead log, NORMAL already keeps every commit through a crash of the process; FULL also
    // syncs the log at each commit, so that a best score outlives a power loss or a crash of the system.
    // The game writes a few keys a minute, so the sync costs nothing that matters.
    if (code == SQLITE_OK) {
        code = exec("PRAGMA synchronous = FULL");
    }
    // A new file gets its tables, a store of the first format gets the games, and a store of an earlier
    // version without tags is adopted. Another game may be doing the same: the write lock comes first,
    // then a second look.
    if (code == SQLITE_OK && !shape.tagged()) {
        code = exec("BEGIN IMMEDIATE");
        if (code == SQLITE_OK) {
            code = shapeOf(db_, shape);
        }
        if (code == SQLITE_OK) {
            code = shape.verdict();
        }
        if (code == SQLITE_OK && shape.empty) {
            code = exec(CREATE_TABLE);
        }
        if (code == SQLITE_OK && !shape.games) {
            code = exec(CREATE_GAMES);
        }
        if (code == SQLITE_OK && !shape.tagged()) {
            const std::string tag = "PRAGMA application_id = " + std::to_string(APPLICATION_ID);
            code = exec(tag.c_str());
        }
        if (code == SQLITE_OK && !shape.tagged()) {
            const std::string format = "PRAGMA user_version = " + std::to_string(FORMAT);
            code = exec(format.c_str());
        }
        if (code == SQLITE_OK) {
            code = exec("COMMIT");
        }
    }
    if (code == SQLITE_OK) {
        code = prepare(true);
    }
    if (code == SQLITE_OK) {
        return State::Ready;
    }
    const std::string message = describe(code, db_);
    if (!sqlite3_get_autocommit(db_)) {
        exec("ROLLBACK");
    }
    if (isBusy(code)) {
        return State::Waiting;
    }
    failure = isDamage(code) ? Failure::Damaged : code == NEWER ? Failure::Newer : Failure::Unusable;
    reason = message;
    return State::Lost;
}

SqlitePrefStore::~SqlitePrefStore() {
    for (sqlite3_stmt* statement : {select_, upsert_, all_, insertGame_, bestGames_, countGames_}) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
}

int SqlitePrefStore::exec(const char* sql) {
    return run(db_, sql);
}

int SqlitePrefStore::prepare(bool games) {
    struct Statement {
        sqlite3_stmt** statement;
        const char* sql;
    };
    const Statement keys[] = {
        {&select_, "SELECT value FROM prefs WHERE key = ?1"},
        {&upsert_, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
                   "excluded.value"},
        {&all_, SELECT_ALL},
    };
    const Statement played[] = {
        {&insertGame_, "INSERT INTO games (score, level, played) VALUES (?1, ?2, ?3)"},
        {&bestGames_, SELECT_BEST},
        {&countGames_, "SELECT count(*) FROM games"},
    };
    const auto prepareAll = [this](std::span<const Statement> statements, bool& prepared) {
        if (prepared) {
            return SQLITE_OK;
        }
        for (const auto& [statement, sql] : statements) {
            const int code = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
            if (code != SQLITE_OK) {
                for (const auto& made : statements) {
                    sqlite3_finalize(*made.statement);
                    *made.statement = nullptr;
                }
                return code;
            }
        }
        prepared = true;
        return SQLITE_OK;
    };
    const int code = prepareAll(keys, prepared_);
    return code == SQLITE_OK && games ? prepareAll(played, gamesPrepared_) : code;
}

bool SqlitePrefStore::find(std::string_view key) {
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int code = sqlite3_step(select_);
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        std::string quoted = "\"";
        reportRead(quoted.append(key).append("\""));
    }
    return code == SQLITE_ROW;
}

int SqlitePrefStore::getInt(std::string_view key) {
    if (const auto waiting = pending_.find(key); waiting != pending_.end()) {
        const int* value = std::get_if<int>(&waiting->second);
        return value ? *value : 0;
    }
    int value = 0;
    if (prepared_ && find(key) && sqlite3_column_type(select_, 0) == SQLITE_INTEGER) {
        const sqlite3_int64 stored = sqlite3_column_int64(select_, 0);
        if (stored >= std::numeric_limits<int>::min() && stored <= std::numeric_limits<int>::max()) {
            value = static_cast<int>(stored);
        }
    }
    sqlite3_reset(select_);
    return value;
}

std::string SqlitePrefStore::getString(std::string_view key) {
    if (const auto waiting = pending_.find(key); waiting != pending_.end()) {
        const std::string* value = std::get_if<std::string>(&waiting->second);
        return value ? *value : std::string();
    }
    std::string value;
    if (prepared_ && find(key) && sqlite3_column_type(select_, 0) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
        value.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(select_, 0)));
    }
    sqlite3_reset(select_);
    return value;
}

void SqlitePrefStore::setInt(std::string_view key, int value) {
    write(key, value);
}

void SqlitePrefStore::setString(std::string_view key, std::string_view value) {
    write(key, std::string(value));
}

void SqlitePrefStore::write(std::string_view key, std::variant<int, std::string> value) {
    pending_.insert_or_assign(std::string(key), std::move(value));
    storePending();
}

std::size_t SqlitePrefStore::flush(int waitMs) {
    sqlite3_busy_timeout(db_, waitMs);
    storePending();
    sqlite3_busy_timeout(db_, FRAME_WAIT_MS);
    return pending_.size() + pendingGames_.size();
}

void SqlitePrefStore::addGame(const Game& game) {
    pendingGames_.push_back(game);
    storePending();
}

std::vector<PrefStore::Game> SqlitePrefStore::bestGames(std::size_t count) {
    std::vector<Game> games;
    if (gamesPrepared_) {
        sqlite3_bind_int64(bestGames_, 1, static_cast<sqlite3_int64>(count));
        if (readGames(bestGames_, games) != SQLITE_DONE) {
            reportRead("the finished games");
        }
    }
    // Those kept back were played after every stored one.
    games.insert(games.end(), pendingGames_.begin(), pendingGames_.end());
    return MemoryPrefStore::best(std::move(games), count);
}

int SqlitePrefStore::gamesPlayed() {
    int stored = 0;
    if (gamesPrepared_) {
        const int code = sqlite3_step(countGames_);
        if (code == SQLITE_ROW) {
            stored = sqlite3_column_int(countGames_, 0);
        } else {
            reportRead("the finished games");
        }
        sqlite3_reset(countGames_);
    }
    return stored + static_cast<int>(pendingGames_.size());
}

void SqlitePrefStore::storePending() {
    if ((pending_.empty() && pendingGames_.empty()) || state_ == State::Lost) {
        return;
    }
    if (state_ == State::Waiting) {
        Failure failure = Failure::None;
        std::string reason;
        state_ = setUp(failure, reason);
        if (state_ == State::Lost) {
            log(true, "saved data: " + file_.string() + " cannot be used (" + reason +
                          "); the scores will not be kept after this run");
            return;
        }
    }
    int code = state_ == State::Ready ? exec("BEGIN IMMEDIATE") : SQLITE_BUSY;
    for (auto at = pending_.begin(); code == SQLITE_OK && at != pending_.end(); ++at) {
        sqlite3_bind_text(upsert_, 1, at->first.data(), static_cast<int>(at->first.size()), SQLITE_STATIC);
        if (const int* number = std::get_if<int>(&at->second)) {
            sqlite3_bind_int(upsert_, 2, *number);
        } else {
            const std::string& text = std::get<std::string>(at->second);
            sqlite3_bind_text(upsert_, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        code = sqlite3_step(upsert_);
        code = code == SQLITE_DONE ? SQLITE_OK : code;
        sqlite3_reset(upsert_);
    }
    for (auto at = pendingGames_.begin(); code == SQLITE_OK && at != pendingGames_.end(); ++at) {
        const std::string played = playedText(at->played);
        sqlite3_bind_int(insertGame_, 1, at->score);
        sqlite3_bind_int(insertGame_, 2, at->level);
        sqlite3_bind_text(insertGame_, 3, played.data(), static_cast<int>(played.size()), SQLITE_TRANSIENT);
        code = sqlite3_step(insertGame_);
        code = code == SQLITE_DONE ? SQLITE_OK : code;
        sqlite3_reset(insertGame_);
    }
    if (code == SQLITE_OK) {
        code = exec("COMMIT");
    }
    if (code == SQLITE_OK) {
        pending_.clear();
        pendingGames_.clear();
        if (reportedWrite_) {
            log(false, "saved data: what was kept back is stored now");
        }
        reportedWrite_ = false;
        return;
    }
    const std::string message = isBusy(code) ? "another program holds the file" : sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) {
        exec("ROLLBACK");
    }
    if (!reportedWrite_) {
        const std::size_t waiting = pending_.size() + pendingGames_.size();
        const std::string first =
            pending_.empty() ? "a finished game" : "\"" + pending_.begin()->first + "\"";
        const std::string more =
            waiting > 1 ? " and " + std::to_string(waiting - 1) + " more" : std::string();
        log(true, "saved data: " + first + more + " not stored yet (" + message +
                      "); kept to be stored with the next write, at pause or at quit");
    }
    reportedWrite_ = true;
}

void SqlitePrefStore::reportRead(std::string_view what) {
    if (!reportedRead_) {
        log(true, "saved data: cannot read " + std::string(what) + " from " + file_.string() + " (" +
                      sqlite3_errmsg(db_) + "); it reads as unset");
    }
    reportedRead_ = true;
}

std::vector<PrefStore::Entry> SqlitePrefStore::entries() {
    std::vector<Entry> stored;
    if (prepared_) {
        const int code = readAll(all_, stored);
        if (code != SQLITE_DONE) {
            reportRead("the saved data");
        }
    }
    std::map<std::string, std::variant<int, std::string>, std::less<>> all;
    for (Entry& entry : stored) {
        all.emplace(std::move(entry.key), std::move(entry.value));
    }
    for (const auto& [key, value] : pending_) {
        all.insert_or_assign(key, value);
    }
    std::vector<Entry> merged;
    for (auto& [key, value] : all) {
        merged.push_back({key, std::move(value)});
    }
    return merged;
}

void SqlitePrefStore::log(bool warning, const std::string& text) const {
    if (Runtime* runtime = Runtime::current()) {
        if (warning) {
            runtime->log().warning(text);
        } else {
            runtime->log().info(text);
        }
    }
}

} // namespace glint
