/*
 * Keeps devices and settings in PostgreSQL through a small pool of connections. The constructor
 * opens the first connection, migrates the schema on it and puts it into the pool. Each data call
 * passes its work to withConnection(), which borrows a connection with acquire(), returns it with
 * release(), and after a loss calls reconnecting() and runs the work a second time. For that
 * reason the work must give the same outcome when repeated from the start. `mutex_` guards the
 * idle list and the count of open connections, and is not held while a statement runs.
 */
#include "server/PostgresStore.h"

#include "server/PostgresConnection.h"

#include <array>
#include <ostream>
#include <stdexcept>

namespace glint::server {

namespace {
// Step N takes the schema from version N to N + 1. A released step is never changed; a change of schema
// is a new step. Texts are bytea: phones send any bytes, and a text column refuses a NUL or text that is
// not UTF-8.
constexpr std::array<const char*, PostgresStore::SCHEMA_VERSION> MIGRATIONS = {R"(
CREATE TABLE devices (
    phone_id bytea PRIMARY KEY,
    phone_type bytea NOT NULL,
    ratio bytea NOT NULL,
    phone_name bytea NOT NULL,
    emails bytea NOT NULL,
    best_score integer NOT NULL,
    gems integer NOT NULL,
    star_data bytea NOT NULL,
    score_data bytea NOT NULL
);
CREATE TABLE config (
    key bytea PRIMARY KEY,
    value bytea NOT NULL
);
)",
                                                                               R"(
ALTER TABLE devices ADD COLUMN player_name bytea NOT NULL DEFAULT ''::bytea;
CREATE INDEX devices_best_score ON devices (best_score);
)"};

// Held for the migration's transaction by every glintfall-server on the database ("glintfal").
constexpr const char* MIGRATION_LOCK = "SELECT pg_advisory_xact_lock(7452447406511513964)";

// The column order must match the order of the binds in deviceQuery(). Both addDevice() and
// saveScore() append their own ON CONFLICT clause, so a new column also needs a place in
// saveScore()'s update list and in device()'s column numbers.
constexpr const char* INSERT_DEVICE =
    "INSERT INTO devices (phone_id, phone_type, ratio, phone_name, emails, best_score, gems, star_data, "
    "score_data, player_name) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)";

// bind() copies each value, so the query does not depend on `d` afterwards.
PostgresQuery deviceQuery(const std::string& sql, const ServerStore::Device& d) {
    PostgresQuery query(sql);
    query.bind(d.phoneId)
        .bind(d.phoneType)
        .bind(d.ratio)
        .bind(d.phoneName)
        .bind(d.emails)
        .bind(d.bestScore)
        .bind(d.gems)
        .bind(d.starData)
        .bind(d.scoreData)
        .bind(d.playerName);
    return query;
}
} // namespace

PostgresStore::PostgresStore(std::string conninfo, std::ostream& log)
    : conninfo_(std::move(conninfo)), log_(log) {
    // If migrate() throws, `first` is destroyed on the way out, which closes the connection.
    std::unique_ptr<PostgresConnection> first = acquire();
    migrate(*first);
    release(std::move(first));
}

// Defined here because the header only declares PostgresConnection, and destroying the pool's
// unique_ptrs needs the complete type.
PostgresStore::~PostgresStore() = default;

void PostgresStore::migrate(PostgresConnection& connection) {
    // A failure leaves the transaction open; the caller's connection is then dropped, which rolls it back.
    connection.execute("BEGIN");
    // Taken before the version is read: a server that had to wait then reads the version the other
    // one committed, and skips the steps already done. The lock ends with the transaction.
    connection.execute(MIGRATION_LOCK);
    connection.execute("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)");
    const PostgresResult stored = connection.run(PostgresQuery("SELECT max(version) FROM schema_version"));
    // max() over an empty table still gives one row, holding NULL, so row 0 exists and a new
    // database counts as version 0.
    const long long version = stored.isNull(0, 0) ? 0 : stored.number(0, 0);
    if (version > SCHEMA_VERSION)
        throw std::runtime_error("the database's schema is version " + std::to_string(version) +
                                 ", newer than this server's " + std::to_string(SCHEMA_VERSION) +
                                 ": run a newer glintfall-server");
    if (version < SCHEMA_VERSION) {
        // Version 0 runs both steps, version 1 only MIGRATIONS[1]. Steps and version number commit
        // together, so a failure halfway leaves the old schema with its old number.
        for (long long step = version; step < SCHEMA_VERSION; ++step)
            connection.execute(MIGRATIONS[static_cast<std::size_t>(step)]);
        connection.execute("DELETE FROM schema_version");
        connection.run(
            PostgresQuery("INSERT INTO schema_version (version) VALUES ($1)").bind(SCHEMA_VERSION));
    }
    connection.execute("COMMIT");
}

// Gives an idle connection if there is one, else opens a new one, else waits. Each connection
// obtained must go back through release(), or its place in the pool stays taken.
std::unique_ptr<PostgresConnection> PostgresStore::acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !idle_.empty() || open_ < POOL_SIZE; });
    if (!idle_.empty()) {
        std::unique_ptr<PostgresConnection> connection = std::move(idle_.back());
        idle_.pop_back();
        return connection;
    }
    // The place is claimed before the lock is dropped, so that other threads count it, and
    // connecting, which may take seconds, does not hold them up.
    ++open_;
    lock.unlock();
    try {
        return std::make_unique<PostgresConnection>(conninfo_);
    } catch (...) {
        // The claimed place is given back and one waiting thread woken to try in its turn; without
        // this, failed attempts would use up the pool.
        lock.lock();
        --open_;
        available_.notify_one();
        throw;
    }
}

void PostgresStore::release(std::unique_ptr<PostgresConnection> connection) {
    const std::lock_guard lock(mutex_);
    // A connection that is lost or still inside a transaction is not pooled: it leaves the count
    // and closes when the parameter is destroyed. Either way one more caller can go on, hence the
    // notification below.
    if (connection->reusable())
        idle_.push_back(std::move(connection));
    else
        --open_;
    available_.notify_one();
}

// Called after the lost connection went through release(), which has already taken it off `open_`;
// only the idle ones remain to be subtracted.
void PostgresStore::reconnecting(const std::string& why) {
    const std::lock_guard lock(mutex_);
    // The idle connections were most likely lost with it (a restarted server): open new ones.
    open_ -= idle_.size();
    idle_.clear();
    // Several places may have come free at once, so all waiting threads look again.
    available_.notify_all();
    log_ << "glintfall-server: lost the connection to PostgreSQL (" << why << "); reconnecting" << std::endl;
}

// Runs `work` at most twice. acquire() stands outside the try, so a failure to connect goes
// straight to the caller without another attempt.
template <class Work> void PostgresStore::withConnection(const Work& work) {
    for (bool again = false;; again = true) {
        std::unique_ptr<PostgresConnection> connection = acquire();
        try {
            work(*connection);
            release(std::move(connection));
            return;
        } catch (const std::runtime_error& e) {
            // Asked before release() takes the connection away.
            const bool lost = connection->lost();
            release(std::move(connection));
            // A statement refused on a sound connection is reported at once. Only a loss earns the
            // second run, and a failure of that run is thrown whatever its cause.
            if (!lost || again)
                throw;
            reconnecting(e.what());
        }
    }
}

std::optional<ServerStore::Device> PostgresStore::device(const std::string& phoneId) {
    std::optional<Device> found;
    withConnection([&](PostgresConnection& connection) {
        const PostgresResult row = connection.run(
            PostgresQuery("SELECT phone_type, ratio, phone_name, emails, best_score, gems, "
                          "star_data, score_data, player_name FROM devices WHERE phone_id = $1")
                .bind(phoneId));
        // No row leaves `found` empty, which tells the caller that the phone is unknown.
        if (row.rows() == 0)
            return;
        found = Device{
            .phoneId = phoneId,
            .phoneType = row.bytes(0, 0),
            .ratio = row.bytes(0, 1),
            .phoneName = row.bytes(0, 2),
            .emails = row.bytes(0, 3),
            .bestScore = static_cast<int>(row.number(0, 4)),
            .gems = static_cast<int>(row.number(0, 5)),
            .starData = row.bytes(0, 6),
            .scoreData = row.bytes(0, 7),
            .playerName = row.bytes(0, 8),
        };
    });
    return found;
}

bool PostgresStore::addDevice(const Device& device) {
    bool added = false;
    withConnection([&](PostgresConnection& connection) {
        // For a phone already stored, DO NOTHING changes 0 rows: the stored row stays as it was
        // and the answer is false. Of two servers adding the same phone, one gets 1 and the other
        // 0.
        added =
            connection
                .run(deviceQuery(std::string(INSERT_DEVICE) + " ON CONFLICT (phone_id) DO NOTHING", device))
                .changed() == 1;
    });
    return added;
}

// In the update, `devices` is the stored row and `excluded` the uploaded one. With 9000 stored, an
// upload of 5230 keeps 9000 but replaces the gems, and an upload without a player name keeps the
// stored name. Running it twice gives the same row, so the retry does no harm.
void PostgresStore::saveScore(const Device& device) {
    const PostgresQuery upsert = deviceQuery(
        std::string(INSERT_DEVICE) +
            " ON CONFLICT (phone_id) DO UPDATE SET phone_type = excluded.phone_type, ratio = excluded.ratio, "
            "phone_name = excluded.phone_name, emails = excluded.emails, "
            "best_score = GREATEST(devices.best_score, excluded.best_score), gems = excluded.gems, "
            "star_data = excluded.star_data, score_data = excluded.score_data, player_name = CASE WHEN "
            "excluded.player_name = ''::bytea THEN devices.player_name ELSE excluded.player_name END",
        device);
    withConnection([&](PostgresConnection& connection) { connection.run(upsert); });
}

ServerStore::Standings PostgresStore::standings(std::size_t count) {
    Standings standings;
    withConnection([&](PostgresConnection& connection) {
        // A first run may have filled `top` before the connection was lost; without the reset its
        // rows would appear twice.
        standings = {};
        // One snapshot: the places are counted from the same scores as the top. A failure leaves the
        // transaction open; the connection is then dropped, which rolls it back.
        connection.execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        // phone_id settles the order of equal scores, so players who tie do not change places from
        // one read to the next.
        const PostgresResult top = connection.run(
            PostgresQuery("SELECT phone_id, player_name, best_score FROM devices WHERE best_score > 0 "
                          "ORDER BY best_score DESC, phone_id LIMIT $1")
                .bind(static_cast<long long>(count)));
        for (int row = 0; row < top.rows(); ++row)
            standings.top.push_back({.phoneId = top.bytes(row, 0),
                                     .playerName = top.bytes(row, 1),
                                     .bestScore = static_cast<int>(top.number(row, 2))});
        // One pair for each distinct score, highest first: scores of 9000, 5230 and 5230 give
        // (9000, 1) and (5230, 2). The number of players above a score is the sum of the counts
        // before it.
        const PostgresResult scores =
            connection.run(PostgresQuery("SELECT best_score, count(*) FROM devices WHERE best_score > 0 "
                                         "GROUP BY best_score ORDER BY best_score DESC"));
        for (int row = 0; row < scores.rows(); ++row)
            standings.scores.emplace_back(static_cast<int>(scores.number(row, 0)), scores.number(row, 1));
        // Also brings the connection back to idle; release() would otherwise drop it instead of
        // pooling it.
        connection.execute("COMMIT");
    });
    return standings;
}

std::optional<std::string> PostgresStore::config(const std::string& key) {
    std::optional<std::string> value;
    withConnection([&](PostgresConnection& connection) {
        const PostgresResult row =
            connection.run(PostgresQuery("SELECT value FROM config WHERE key = $1").bind(key));
        // A setting stored as an empty value stays distinct from one that is not stored. The
        // primary key allows one row at most.
        value = row.rows() ? std::optional(row.bytes(0, 0)) : std::nullopt;
    });
    return value;
}

void PostgresStore::setConfig(const std::string& key, const std::string& value) {
    withConnection([&](PostgresConnection& connection) {
        // Insert and overwrite are one statement, so two servers setting the same new key do not
        // fail on the primary key; the later write stands.
        connection.run(PostgresQuery("INSERT INTO config (key, value) VALUES ($1, $2) "
                                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value")
                           .bind(key)
                           .bind(value));
    });
}

std::vector<std::pair<std::string, std::string>> PostgresStore::configEntries() {
    std::vector<std::pair<std::string, std::string>> entries;
    withConnection([&](PostgresConnection& connection) {
        // bytea sorts by its bytes, as SQLite sorts its texts.
        const PostgresResult rows =
            connection.run(PostgresQuery("SELECT key, value FROM config ORDER BY key"));
        // Each run starts from an empty list, since withConnection() may repeat the work.
        entries.clear();
        for (int row = 0; row < rows.rows(); ++row)
            entries.emplace_back(rows.bytes(row, 0), rows.bytes(row, 1));
    });
    return entries;
}

} // namespace glint::server
