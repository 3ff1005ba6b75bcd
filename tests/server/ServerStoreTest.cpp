/*
 * Holds the two ServerStore backends to one contract: the parameterized cases run once on a SQLite
 * file and once on a PostgreSQL database, through ServerStore::open() and the abstract interface.
 * The plain tests after them cover what belongs to one backend or to its schema: refusing a
 * foreign file or a newer schema, migrating old tables, racing migrations and reconnecting.
 * Devices come from one helper with fixed texts, so comparing whole structs checks all their
 * fields at once. Stores opened on the same location share their data, which is how the cases
 * imitate restarts and several servers.
 */
#include "server/PostgresConnection.h"
#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

#include "support/PostgresCluster.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <numeric>
#include <random>
#include <sstream>
#include <thread>

namespace glint::server {
namespace {

using test::PostgresCluster;
using test::TempDir;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Takes only the fields the cases vary. The fixed texts are also those of the rows inserted by the
// old schemas further down, so a migrated row can be compared with device("p", 700, 3) as a whole.
ServerStore::Device device(const std::string& id, int score, int gems, const std::string& name = "") {
    return {.phoneId = id,
            .phoneType = "android",
            .ratio = "480x800",
            .phoneName = "n",
            .emails = "e",
            .bestScore = score,
            .gems = gems,
            .starData = "1",
            .scoreData = "1",
            .playerName = name};
}

enum class Backend { Sqlite, Postgres };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Backend; without it a failure would show the parameter as raw bytes.
void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::Sqlite ? "Sqlite" : "Postgres");
}

// Every case runs against a SQLite file and a PostgreSQL database of its own; each store that open()
// gives stands for a server of its own on that database.
class ServerStoreTest : public ::testing::TestWithParam<Backend> {
protected:
    // GoogleTest builds a new fixture for each case, so no case meets rows left by another. The
    // SQLite file does not exist yet; the first open() creates it.
    void SetUp() override {
        where = GetParam() == Backend::Sqlite ? (dir / "s.db").string()
                                              : PostgresCluster::shared().createDatabase();
    }
    // May be called several times in one case. Stores are locals of the test bodies and so are
    // destroyed before log, to which a store may write long after it was opened.
    std::unique_ptr<ServerStore> open() { return ServerStore::open(where, log); }

    TempDir dir;
    std::string where;
    std::ostringstream log;
};

TEST_P(ServerStoreTest, KeepsDevicesAndSettingsAcrossOpenings) {
    {
        // The inner block ends this store's life, so the expectations after it are read by a
        // second store from what was really written out.
        const std::unique_ptr<ServerStore> store = open();
        // The text of the location alone picks the backend: a PostgreSQL URI has to give a
        // PostgresStore, a file path must not.
        EXPECT_EQ(dynamic_cast<PostgresStore*>(store.get()) != nullptr, GetParam() == Backend::Postgres);
        EXPECT_TRUE(store->addDevice(device("phone-1", 0, 4)));
        EXPECT_FALSE(store->addDevice(device("phone-1", 900, 9))) << "a known device is not added again";
        store->saveScore(device("phone-1", 1500, 7));
        store->saveScore(device("phone-1", 1200, 8)); // a lower score keeps the best, takes the gems
        store->saveScore(device("phone-2", 300, 0));  // an upload before any registration adds the device
        store->setConfig("TuiAppId", "com.a");
        store->setConfig("TuiAppId", "com.b");
        // Keys in mixed case tell the byte order from a language's order: 'I' (0x49) and 'T'
        // (0x54) come before 'a' (0x61), while a collation that ignores case would put app_id
        // first.
        store->setConfig("app_id", "22");
        store->setConfig("IAd_Unit", "u");
    }
    const std::unique_ptr<ServerStore> store = open();
    // The best score is the highest uploaded, 1500 of 1500 and 1200, and the gems are the last
    // sent, 8. Nothing of the refused registration, neither its 900 nor its 9, may show.
    EXPECT_EQ(store->device("phone-1"), device("phone-1", 1500, 8));
    EXPECT_EQ(store->device("phone-2"), device("phone-2", 300, 0));
    EXPECT_FALSE(store->device("phone-3"));
    EXPECT_EQ(store->config("TuiAppId"), "com.b");
    EXPECT_FALSE(store->config("TuiIcon"));
    // In the order of their bytes, whatever the database's collation.
    EXPECT_EQ(store->configEntries(), (Entries{{"IAd_Unit", "u"}, {"TuiAppId", "com.b"}, {"app_id", "22"}}));
    // Creating, using and reopening a store has to log nothing; the log is for trouble such as a
    // lost connection.
    EXPECT_EQ(log.str(), "");
}

TEST_P(ServerStoreTest, KeepsAnyBytesAndTakesSqlInValuesAsPlainText) {
    const std::unique_ptr<ServerStore> store = open();
    ServerStore::Device odd = device("x'); DROP TABLE devices; --", 5, 0);
    // The length is given because building from the pointer alone would stop at the NUL. The 27
    // bytes are 19 before it, the NUL itself and the 7 of " inside".
    odd.phoneName = std::string("\xff\xfe name with a NUL \0 inside", 27);
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it. A text column of a UTF-8
    // PostgreSQL database would refuse these bytes, so the values have to be kept as plain bytes.
    odd.emails = "\xc3\x28";
    odd.starData = "";
    ASSERT_TRUE(store->addDevice(odd));
    store->setConfig("k' OR '1'='1", std::string("v\0w\x80", 4));
    EXPECT_EQ(store->device(odd.phoneId), odd);
    // Would find a device if the id had been cut at its quote when it was put into the statement.
    EXPECT_FALSE(store->device("x"));
    EXPECT_EQ(store->config("k' OR '1'='1"), std::string("v\0w\x80", 4));
    EXPECT_FALSE(store->config("other"));
    EXPECT_EQ(store->configEntries(), (Entries{{"k' OR '1'='1", std::string("v\0w\x80", 4)}}));
}

// Neither store is reopened between the steps, so a store that answered from a copy of its own
// would fail here.
TEST_P(ServerStoreTest, TwoServersOnOneDatabaseSeeEachOthersChangesAtOnce) {
    const std::unique_ptr<ServerStore> a = open();
    const std::unique_ptr<ServerStore> b = open();
    EXPECT_TRUE(a->addDevice(device("p", 0, 4)));
    EXPECT_FALSE(b->addDevice(device("p", 0, 4)));
    EXPECT_EQ(b->device("p"), device("p", 0, 4));
    b->saveScore(device("p", 1500, 7));
    // Store a has not seen the 1500 that b just saved, so the higher score has to be picked in the
    // database: 1500 stays, and the gems become 8.
    a->saveScore(device("p", 1200, 8));
    EXPECT_EQ(b->device("p"), device("p", 1500, 8));
    a->saveScore(device("p", 1600, 2));
    EXPECT_EQ(b->device("p"), device("p", 1600, 2));

    a->setConfig("TuiAppId", "com.a");
    EXPECT_EQ(b->config("TuiAppId"), "com.a");
    b->setConfig("TuiAppId", "com.b");
    EXPECT_EQ(a->config("TuiAppId"), "com.b");
    EXPECT_EQ(a->configEntries(), (Entries{{"TuiAppId", "com.b"}}));
}

TEST_P(ServerStoreTest, ConcurrentCallsFromManyThreadsResolveInTheDatabase) {
    const std::unique_ptr<ServerStore> stores[] = {open(), open()};
    constexpr int THREADS = 8;
    constexpr int CALLS = 40;
    // Holds 1 to 320 once each, in an order fixed by the seed. Whatever way the threads
    // interleave, the best score must end as 320; one lost update of the maximum would show as
    // less.
    std::vector<int> scores(THREADS * CALLS);
    std::iota(scores.begin(), scores.end(), 1);
    std::shuffle(scores.begin(), scores.end(), std::mt19937(7));
    std::atomic<int> added = 0;
    // Releases the threads together once the eighth arrives, so that their first registrations
    // overlap.
    std::latch start(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // An exception that left the thread's function would end the whole test program
            // through std::terminate, so it is turned into a failure of this case.
            try {
                for (int i = 0; i < CALLS; ++i) {
                    // Each thread changes store with every call, and at any i half the threads use
                    // each one: thread 0 starts on stores[0], thread 1 on stores[1]. The races
                    // therefore run within a store as well as between the two.
                    ServerStore& store = *stores[(t + i) % 2];
                    // The bool counts as 0 or 1, so the sum over all 320 calls is the number of
                    // registrations that were told they added the device.
                    added += store.addDevice(device("p", 0, 3));
                    // Each thread takes a slice of its own: thread 2 at call 5 uploads scores[85].
                    // The gems carry the thread's number.
                    store.saveScore(device("p", scores[static_cast<std::size_t>(t * CALLS + i)], t));
                    store.setConfig("TuiRate", std::to_string(t));
                    EXPECT_TRUE(store.device("p"));
                }
            } catch (const std::runtime_error& e) {
                ADD_FAILURE() << e.what();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(added, 1) << "one registration wins";
    const std::optional<ServerStore::Device> stored = stores[0]->device("p");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->bestScore, THREADS * CALLS);
    // Which upload came last is left open, so the gems may be any thread number from 0 to 7.
    EXPECT_GE(stored->gems, 0);
    EXPECT_LT(stored->gems, THREADS);
    // 320 writes of one key from both stores have to leave a single row.
    EXPECT_EQ(stores[1]->configEntries().size(), 1U);
}

TEST_P(ServerStoreTest, KeepsThePlayersNameUntilAnotherIsSent) {
    const std::unique_ptr<ServerStore> store = open();
    store->saveScore(device("p", 100, 0));
    EXPECT_EQ(store->device("p")->playerName, "") << "no name chosen yet";
    store->saveScore(device("p", 200, 0, "ANNA"));
    store->saveScore(device("p", 150, 0)); // an upload without a name keeps the one chosen
    EXPECT_EQ(store->device("p"), device("p", 200, 0, "ANNA"));
    // The score of 150 does not beat 200, yet the name changes: the name follows the latest upload
    // that carries one, independently of the best score.
    store->saveScore(device("p", 150, 0, "ANNA2"));
    EXPECT_EQ(store->device("p")->playerName, "ANNA2");
    EXPECT_TRUE(store->addDevice(device("q", 0, 0, "BOB")));
    EXPECT_EQ(store->device("q")->playerName, "BOB");
}

TEST_P(ServerStoreTest, StandingsHoldTheBestDevicesAndHowManyHoldEachScore) {
    const std::unique_ptr<ServerStore> store = open();
    EXPECT_TRUE(store->standings(3).top.empty()) << "an empty board";
    EXPECT_TRUE(store->standings(3).scores.empty());
    store->addDevice(device("none", 0, 0, "ZERO")); // registered, never scored: not on the board
    // Saved before p-a on purpose, so that the order of insertion cannot pass for the order of the
    // ids.
    store->saveScore(device("p-b", 1500, 0, "BEA"));
    store->saveScore(device("p-a", 1500, 0, "AL"));
    store->saveScore(device("p-c", 900, 0));
    store->saveScore(device("p-d", 300, 0, "DEE"));
    store->saveScore(device("p-e", 900, 0, "EVE"));
    // The limit cuts only the list of devices. With 900 held by p-c and p-e, the third place goes
    // to p-c by its id, while the counts still cover all five scored devices: 2 + 2 + 1.
    const ServerStore::Standings standings = store->standings(3);
    using Ranked = ServerStore::Ranked;
    // An equal score in the order of the phone ids.
    EXPECT_EQ(standings.top,
              (std::vector<Ranked>{{"p-a", "AL", 1500}, {"p-b", "BEA", 1500}, {"p-c", "", 900}}));
    EXPECT_EQ(standings.scores, (std::vector<std::pair<int, long long>>{{1500, 2}, {900, 2}, {300, 1}}));
    // Asking for more than there are gives the five that scored; the device registered with a
    // score of 0 stays out.
    EXPECT_EQ(store->standings(10).top.size(), 5U);
}

TEST_P(ServerStoreTest, ADatabaseThatCannotBeReachedThrowsWithTheReason) {
    where = GetParam() == Backend::Sqlite ? (dir / "missing" / "s.db").string()
                                          : "postgresql:///glint?host=" + (dir / "missing").string();
    // Both locations point into a directory that does not exist. SQLite cannot create a file
    // there, and libpq takes a host that is a path as the directory of the server's Unix socket.
    try {
        open();
        FAIL() << "opened " << where;
    } catch (const std::runtime_error& e) {
        EXPECT_NE(
            std::string(e.what()).find(GetParam() == Backend::Sqlite ? "cannot open" : "cannot connect"),
            std::string::npos)
            << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerStoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             // Gives names such as
                             // Stores/ServerStoreTest.KeepsDevicesAndSettingsAcrossOpenings/Sqlite
                             // in place of an index. GoogleTest needs these to be unique within
                             // the suite.
                             return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
                         });

TEST(SqliteStore, RefusesAFileThatIsNotADatabaseAndLeavesItAlone) {
    TempDir dir;
    const std::string garbage(8192, 'g');
    dir.write("s.db", garbage);
    // sqlite3_open() does not look at the content of a file, so the constructor has to read from
    // the database itself to notice that this is none.
    EXPECT_THROW(SqliteStore(dir / "s.db"), std::runtime_error);
    EXPECT_EQ(dir.read("s.db"), garbage);
}

// What the schema holds, read straight from the database.
long long schemaVersions(const std::string& uri, const std::string& what) {
    PostgresConnection connection(uri);
    // The expression is pasted into the statement as SQL. An aggregate such as count(*) or
    // max(version) gives exactly one row, whose first column is read.
    return connection.run(PostgresQuery("SELECT " + what + " FROM schema_version")).number(0, 0);
}

TEST(PostgresStore, ServersStartingTogetherMigrateOnce) {
    const std::string uri = PostgresCluster::shared().createDatabase();
    constexpr int SERVERS = 6;
    std::ostringstream log;
    std::latch start(SERVERS);
    std::atomic<int> failed = 0;
    std::vector<std::thread> servers;
    for (int i = 0; i < SERVERS; ++i)
        servers.emplace_back([&] {
            start.arrive_and_wait();
            try {
                // Constructing the store is what migrates; it is dropped at once because nothing
                // else is tested.
                PostgresStore store(uri, log);
            } catch (const std::runtime_error& e) {
                ++failed;
                ADD_FAILURE() << e.what();
            }
        });
    for (std::thread& server : servers)
        server.join();
    EXPECT_EQ(failed, 0);
    // A server that set up the schema a second time would leave a second row, even if the tables
    // themselves came out right.
    EXPECT_EQ(schemaVersions(uri, "count(*)"), 1);
    EXPECT_EQ(schemaVersions(uri, "max(version)"), PostgresStore::SCHEMA_VERSION);
}

TEST(PostgresStore, RefusesASchemaNewerThanItKnowsAndLeavesItAlone) {
    const std::string uri = PostgresCluster::shared().createDatabase();
    std::ostringstream log;
    // The temporary store creates the current schema, adds one device and is gone at the end of
    // the statement, before the version is changed behind its back.
    PostgresStore(uri, log).addDevice(device("p", 10, 1));
    PostgresConnection(uri).execute("UPDATE schema_version SET version = 99");
    try {
        PostgresStore store(uri, log);
        FAIL() << "opened a database of schema 99";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("version 99, newer than this server's " +
                                             std::to_string(PostgresStore::SCHEMA_VERSION)),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(schemaVersions(uri, "max(version)"), 99);
    // Putting the version back makes the database usable again, which shows that the refusal
    // touched neither the tables nor the device.
    PostgresConnection(uri).execute("UPDATE schema_version SET version = " +
                                    std::to_string(PostgresStore::SCHEMA_VERSION));
    EXPECT_EQ(PostgresStore(uri, log).device("p"), device("p", 10, 1));
}

// The tables as the first released server made them, with one device that has scored.
constexpr const char* FIRST_SQLITE_SCHEMA = R"(
CREATE TABLE devices (phone_id TEXT PRIMARY KEY, phone_type TEXT NOT NULL, ratio TEXT NOT NULL,
    phone_name TEXT NOT NULL, emails TEXT NOT NULL, best_score INTEGER NOT NULL, gems INTEGER NOT NULL,
    star_data TEXT NOT NULL, score_data TEXT NOT NULL);
CREATE TABLE config (key TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT INTO devices VALUES ('p', 'android', '480x800', 'n', 'e', 700, 3, '1', '1');
)";
// As in the SQLite tables above, devices has no column for the player's name. Here the age of the
// schema is also recorded, as version 1 in schema_version.
constexpr const char* FIRST_POSTGRES_SCHEMA = R"(
CREATE TABLE schema_version (version integer NOT NULL);
INSERT INTO schema_version VALUES (1);
CREATE TABLE devices (phone_id bytea PRIMARY KEY, phone_type bytea NOT NULL, ratio bytea NOT NULL,
    phone_name bytea NOT NULL, emails bytea NOT NULL, best_score integer NOT NULL, gems integer NOT NULL,
    star_data bytea NOT NULL, score_data bytea NOT NULL);
CREATE TABLE config (key bytea PRIMARY KEY, value bytea NOT NULL);
INSERT INTO devices VALUES ('p', 'android', '480x800', 'n', 'e', 700, 3, '1', '1');
)";

TEST(ServerStoreMigration, AnEarlierServersDataGainsNamesAndKeepsItsDevices) {
    TempDir dir;
    const std::string file = (dir / "s.db").string();
    sqlite3* db = nullptr;
    // Uses the SQLite library directly, so that no code of the store has a hand in making the old
    // tables. The handle is closed before a store opens the file.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, FIRST_SQLITE_SCHEMA, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string uri = PostgresCluster::shared().createDatabase();
    PostgresConnection(uri).execute(FIRST_POSTGRES_SCHEMA);

    std::ostringstream log;
    for (const std::string& where : {file, uri}) {
        SCOPED_TRACE(where);
        // Twice: a migrated store opens again as it is.
        for (int opening = 0; opening < 2; ++opening) {
            const std::unique_ptr<ServerStore> store = ServerStore::open(where, log);
            // device() leaves the name empty here, so the column gained by the migration has to
            // read as an empty text for rows that existed before it.
            EXPECT_EQ(store->device("p"), device("p", 700, 3));
            EXPECT_EQ(store->standings(10).top, (std::vector<ServerStore::Ranked>{{"p", "", 700}}));
        }
        const std::unique_ptr<ServerStore> store = ServerStore::open(where, log);
        store->saveScore(device("p", 800, 3, "ANNA"));
        EXPECT_EQ(store->device("p"), device("p", 800, 3, "ANNA"));
    }
    EXPECT_EQ(schemaVersions(uri, "max(version)"), PostgresStore::SCHEMA_VERSION);
    // Three openings, one of which migrated, must still leave one version row.
    EXPECT_EQ(schemaVersions(uri, "count(*)"), 1);
    EXPECT_EQ(log.str(), "");
}

TEST(PostgresStore, ReconnectsAfterADroppedConnectionWithOneLogLine) {
    const std::string uri = PostgresCluster::shared().createDatabase();
    std::ostringstream log;
    // The other URI scheme names the same database.
    PostgresStore store("postgres://" + uri.substr(std::string("postgresql://").size()), log);
    store.saveScore(device("p", 10, 1));
    // As a restarted or failed-over database server does: every other connection to the database goes.
    PostgresConnection(uri).execute("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                    "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    // The termination above waited up to 10000 milliseconds for each backend to end, so this call
    // meets a dead connection. It has to connect again and repeat its query without the caller
    // noticing.
    EXPECT_EQ(store.device("p"), device("p", 10, 1));
    store.saveScore(device("p", 20, 2));
    EXPECT_EQ(store.device("p"), device("p", 20, 2));
    const std::string lines = log.str();
    // Three calls follow the drop, but only the first finds the connection lost, hence one line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    // The reason in the parentheses is left unchecked; only the text around it is fixed.
    EXPECT_NE(lines.find("glintfall-server: lost the connection to PostgreSQL ("), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("); reconnecting\n"), std::string::npos) << lines;
}

} // namespace
} // namespace glint::server
