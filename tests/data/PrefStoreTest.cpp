/*
 * Exercises the key store through its public interface, against real files in temporary folders
 * wherever SQLite is concerned. A typed fixture first runs one set of reads and writes against
 * both the in-memory and the SQLite store; the SqliteStore fixture then reopens the same folder
 * again and again, so that what a later store reads must have come from disk. Its captured log is
 * part of the result: a sound store adds no line, a damaged or unwritable one adds exactly one.
 * The later tests prepare files through raw SQLite connections, changed access modes or a killed
 * child process before they open the store.
 */
#include "data/PrefStore.h"

#include "StoreFiles.h"
#include "data/GameData.h"
#include "data/MemoryPrefStore.h"
#include "data/SqlitePrefStore.h"
#include "runtime/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>

using namespace glint;
using namespace glint::test;

namespace {

// Fixed, because the name of a damaged file set aside is made from it: here the suffix is
// 20240131-235959. Two opens in one test therefore fall in the same second.
const DateTime NOW{2024, 1, 31, 23, 59, 59};

// The store's contract, the same for the in-memory and the SQLite store.
template <class Store> class PrefStoreContract : public ::testing::Test {
protected:
    PrefStoreContract() {
        if constexpr (std::is_same_v<Store, MemoryPrefStore>) {
            store = std::make_unique<MemoryPrefStore>();
        } else {
            store = PrefStore::open(temp.path / "data", log, NOW);
        }
    }
    // The order of the members matters: they are destroyed from the last to the first, so the
    // store goes while its log and folder still exist.
    TempFolder temp;
    Log log;
    std::unique_ptr<PrefStore> store;
};

using Stores = ::testing::Types<MemoryPrefStore, SqlitePrefStore>;
// Each TYPED_TEST below runs once for each type in Stores. The fixture is a template, so its
// members have to be reached through this->.
TYPED_TEST_SUITE(PrefStoreContract, Stores);

// Reading must not create a key either: after two reads of an absent one, the list is still empty.
TYPED_TEST(PrefStoreContract, AnAbsentKeyReadsAsZeroOrTheEmptyString) {
    EXPECT_EQ(this->store->getInt("never"), 0);
    EXPECT_EQ(this->store->getString("never"), "");
    EXPECT_TRUE(this->store->entries().empty());
}

TYPED_TEST(PrefStoreContract, KeepsEveryIntegerAndTextAsWritten) {
    PrefStore& store = *this->store;
    // INT_MAX comes last on purpose, since the check at the end of the test expects to find it
    // under "n".
    for (int value : {0, -1, 1, INT_MIN, INT_MAX}) {
        store.setInt("n", value);
        EXPECT_EQ(store.getInt("n"), value);
    }
    // Texts that would change SQL pasted into it, other scripts, and a NUL inside.
    const std::string texts[] = {"", "it's \"quoted\"", "x'); DROP TABLE prefs; --", "Glänzend 宝石",
                                 std::string("a\0b", 3)};
    // The length 3 keeps the NUL and the b after it; built from the bare literal, the string would
    // end at "a".
    for (const std::string& text : texts) {
        // Each text serves as its own key too, so keys pass through the same awkward characters as
        // values. The empty text is stored under "empty" instead.
        store.setString(text.empty() ? "empty" : text, text);
        EXPECT_EQ(store.getString(text.empty() ? "empty" : text), text);
    }
    EXPECT_EQ(store.getString("x'); DROP TABLE prefs; --"), "x'); DROP TABLE prefs; --");
    EXPECT_EQ(store.getInt("n"), INT_MAX) << "the table is still there";
}

// Asking for the other kind gives that kind's default and never converts: after the text "42" is
// written, getInt gives 0, not 42. One key has one value, so the old number does not come back
// once the text has replaced it.
TYPED_TEST(PrefStoreContract, AKeyHoldsOneKindAndAWriteReplacesIt) {
    PrefStore& store = *this->store;
    store.setInt("k", 42);
    EXPECT_EQ(store.getString("k"), "");
    store.setString("k", "42");
    EXPECT_EQ(store.getInt("k"), 0) << "a text is not a number";
    EXPECT_EQ(store.getString("k"), "42");
    store.setInt("k", 7);
    EXPECT_EQ(store.getString("k"), "");
    EXPECT_EQ(store.getInt("k"), 7);
}

// Written in the order b, c, a, a, the keys must come back as a, b, c. The second write to "a"
// replaces the first, so there are three entries, not four, and "a" holds 10.
TYPED_TEST(PrefStoreContract, ListsEveryKeyInOrderWithItsValue) {
    PrefStore& store = *this->store;
    store.setString("b", "two");
    store.setInt("c", -3);
    store.setInt("a", 1);
    store.setInt("a", 10);
    const std::vector<PrefStore::Entry> all = store.entries();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "a");
    // Comparing variants compares the kind as well as the value, so a 10 that came back as the
    // text "10" would fail.
    EXPECT_EQ(all[0].value, (std::variant<int, std::string>(10)));
    EXPECT_EQ(all[1].key, "b");
    EXPECT_EQ(all[1].value, (std::variant<int, std::string>("two")));
    EXPECT_EQ(all[2].key, "c");
    EXPECT_EQ(all[2].value, (std::variant<int, std::string>(-3)));
}

class SqliteStore : public ::testing::Test {
protected:
    void SetUp() override {
        log.setSink(nullptr);
        log.startCapture();
    }

    // A new store on whatever folder data names at the moment; tests point data elsewhere before
    // calling this. The folder itself is not made by the fixture.
    std::unique_ptr<PrefStore> open() { return PrefStore::open(data, log, NOW); }
    // Counts the lines since the last startCapture, which tests with several cases call again to
    // start from zero.
    std::size_t lines() const { return log.captured().size(); }

    TempFolder temp;
    fs::path data = temp.path / "glintfall";
    Log log;
};

TEST_F(SqliteStore, MakesItsFolderForTheOwnerAloneAndKeepsValuesAcrossRuns) {
    // Two missing levels, so that the access of the parent folder made on the way is checked as
    // well as that of the last one.
    data = temp.path / "share" / "glintfall";
    {
        auto store = open();
        EXPECT_TRUE(store->persistent());
        store->setInt("HIGHSCORES_0", 1200);
        store->setString("UserEmails", "player@example.org");
    }
    EXPECT_EQ(mode(temp.path / "share"), 0700u);
    EXPECT_EQ(mode(data), 0700u);
    auto store = open();
    EXPECT_EQ(store->getInt("HIGHSCORES_0"), 1200);
    EXPECT_EQ(store->getString("UserEmails"), "player@example.org");
    EXPECT_EQ(lines(), 0u) << "a sound store says nothing";

    // The journal is a write-ahead log, so another game can read while this one writes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((data / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The text belongs to the statement, so it has to be compared before the statement is
    // finalized.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Only the folders the path really needs are made: a part that ".." takes back is not one of them, and a
// link leads where the system takes it.
TEST_F(SqliteStore, MakesOnlyTheFoldersThatThePathNeeds) {
    fs::create_directories(temp.path / "real" / "deep");
    fs::create_directory_symlink(temp.path / "real" / "deep", temp.path / "link");
    // The link case tells the two readings of ".." apart: link leads to real/deep, whose parent is
    // real, so link/../e is real/e. Merely striking out "link/.." from the text would give e
    // beside the link, which must stay absent.
    const struct {
        fs::path given;
        fs::path made;
        std::vector<fs::path> absent;
    } cases[] = {
        {"a/../b", "b", {"a"}},
        {"a/./c/../../d/", "d", {"a"}},
        {"link/../e", "real/e", {"e"}},
        {"f/g/..", "f", {"f/g"}},
    };
    for (const auto& c : cases) {
        data = temp.path / c.given;
        EXPECT_TRUE(open()->persistent()) << c.given;
        EXPECT_TRUE(fs::exists(temp.path / c.made / "prefs.db")) << c.given;
        EXPECT_EQ(mode(temp.path / c.made), 0700u) << c.given;
        for (const fs::path& absent : c.absent)
            EXPECT_FALSE(fs::exists(temp.path / absent)) << c.given << ": " << absent;
    }
    EXPECT_EQ(lines(), 0u);
}

TEST_F(SqliteStore, AnExistingFolderKeepsItsAccess) {
    fs::create_directory(data);
    // Set explicitly, since the access of a newly created folder depends on the process's umask.
    fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    open();
    EXPECT_EQ(mode(data), 0750u);
}

TEST_F(SqliteStore, TwoGamesOnOneStoreSeeEachOthersWritesAndTheLastWins) {
    auto first = open();
    auto second = open();
    first->setInt("HIGHSCORES_0", 500);
    second->setInt("HIGHSCORES_0", 700);
    // Both stores were open before either write, so a store that only kept a copy from its opening
    // would still answer 500 here.
    EXPECT_EQ(first->getInt("HIGHSCORES_0"), 700);
    first->setString("RateAppId", "1234567");
    EXPECT_EQ(second->getString("RateAppId"), "1234567");
    EXPECT_EQ(lines(), 0u);
}

// Damage of several kinds: bytes that are no database, a database whose pages are smashed, and databases
// of another program (or of another shape) that happen to have the name.
TEST_F(SqliteStore, ADamagedStoreIsKeptAsideAndAFreshOneIsMadeWithOneLogLine) {
    const auto garbage = [](const fs::path& file) { writeFile(file, std::string(3000, 'x')); };
    // The 2000 rows of 100 digits fill far more than five pages of 4096 bytes. Only the bytes from
    // 12288 to 16383 are overwritten, so the header stays intact and the file still looks like a
    // database; the damage shows only when its pages are examined.
    const auto smashed = [](const fs::path& file) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY, value);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                     "INSERT INTO prefs SELECT 'key' || i, printf('%0100d', i) FROM n;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::string bytes = contents(file);
        ASSERT_GT(bytes.size(), 5u * 4096);
        bytes.replace(3 * 4096, 4096, std::string(4096, '\x5a'));
        writeFile(file, bytes);
    };
    // The table has the right name but other columns, so finding a table called prefs is not
    // enough to accept the file.
    const auto foreign = [](const fs::path& file) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, score INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    // The game's table but for one character: every integer but the largest could be kept...
    const auto oneOff = [](const fs::path& file) {
        std::string table = GAME_TABLE;
        table.replace(table.find("2147483647"), 10, "2147483646");
        // The 900 is bait: the test later expects 0 for this key, which shows that nothing is
        // carried over from a file set aside.
        OtherConnection(file).exec(table + "; INSERT INTO prefs VALUES ('HIGHSCORES_0', 900)");
    };
    // ... the game's table with a trigger that drops every write, and the game's table tagged by another
    // program.
    const auto trigger = [](const fs::path& file) {
        OtherConnection(file).exec(
            std::string(GAME_TABLE) +
            "; CREATE TRIGGER drop_all AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END");
    };
    const auto tagged = [](const fs::path& file) {
        OtherConnection(file).exec(std::string(GAME_TABLE) + "; PRAGMA application_id = 1234");
    };
    const std::function<void(const fs::path&)> damages[] = {garbage, smashed, foreign,
                                                            oneOff,  trigger, tagged};
    for (const auto& damage : damages) {
        TempFolder folder;
        data = folder.path / "glintfall";
        fs::create_directory(data);
        damage(data / "prefs.db");
        const std::string before = contents(data / "prefs.db");
        log.startCapture();

        auto store = open();
        ASSERT_TRUE(store->persistent());
        EXPECT_EQ(store->getInt("HIGHSCORES_0"), 0);
        store->setInt("HIGHSCORES_0", 300);
        EXPECT_EQ(store->getInt("HIGHSCORES_0"), 300);
        ASSERT_EQ(lines(), 1u);
        const fs::path aside = data / "prefs.db.damaged-20240131-235959";
        EXPECT_NE(log.captured()[0].text.find("damaged"), std::string::npos) << log.captured()[0].text;
        EXPECT_NE(log.captured()[0].text.find(aside.string()), std::string::npos) << log.captured()[0].text;
        EXPECT_EQ(contents(aside), before) << "the damaged file is kept as it was";

        // Closed before reopening; a plain assignment would run open() while the old store still
        // had the file open.
        store.reset();
        store = open();
        EXPECT_EQ(store->getInt("HIGHSCORES_0"), 300);
        EXPECT_EQ(lines(), 1u) << "the fresh store is sound";
    }
}

// Both opens use the same NOW, so the second file finds its name already taken and gets "-2"
// added. Each open() result is dropped at once, which closes the fresh store before the next
// garbage is written over it.
TEST_F(SqliteStore, ASecondDamageInTheSameSecondDoesNotOverwriteTheFirst) {
    fs::create_directory(data);
    writeFile(data / "prefs.db", "first damage, not a database at all..........................");
    open();
    writeFile(data / "prefs.db", "second damage, not a database either.........................");
    open();
    EXPECT_EQ(contents(data / "prefs.db.damaged-20240131-235959").substr(0, 5), "first");
    EXPECT_EQ(contents(data / "prefs.db.damaged-20240131-235959-2").substr(0, 6), "second");
}

// A regular file stands where the parent folder should be, so making the folder fails whoever runs
// the test, with no need to change any access.
TEST_F(SqliteStore, AFolderThatCannotBeMadeGivesAnInMemoryStoreAndOneLogLine) {
    writeFile(temp.path / "file", "a file where a folder should be");
    data = temp.path / "file" / "glintfall";
    auto store = open();
    EXPECT_FALSE(store->persistent());
    store->setInt("HIGHSCORES_0", 50);
    EXPECT_EQ(store->getInt("HIGHSCORES_0"), 50);
    ASSERT_EQ(lines(), 1u);
    EXPECT_NE(log.captured()[0].text.find("scores will not be kept"), std::string::npos);
}

// A store this run may not write, on a disk as the player left it: the folder or the file read-only, with
// or without a log that still holds the last writes. Its saved data is read, the run's writes are kept in
// memory, and nothing is made or changed beside it; once it is writable again it is used as ever.
TEST_F(SqliteStore, AStoreThatCannotBeWrittenIsReadAndLeftAsItWas) {
    const struct {
        const char* what;
        bool store;
        bool logLeft; // the last write is still in the write-ahead log
        unsigned fileMode;
        unsigned folderMode;
    } cases[] = {
        {"read-only folder", true, false, 0600, 0500},
        {"read-only folder, log left", true, true, 0600, 0500},
        {"read-only file", true, false, 0400, 0700},
        {"read-only file, log left", true, true, 0400, 0700},
        {"read-only file and folder", true, false, 0400, 0500},
        {"read-only folder, no store", false, false, 0600, 0500},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const fs::path dir = folder.path / "glintfall";
        const fs::path file = dir / "prefs.db";
        // The checks add words to a string instead of using EXPECT, and the string is compared
        // once asUser has returned; one case can thus report several faults together.
        const std::string found = asUser(folder.path, [&]() -> std::string {
            Log quiet;
            quiet.setSink(nullptr);
            if (c.store) {
                auto store = PrefStore::open(dir, quiet, NOW);
                store->setInt("HIGHSCORES_0", 1200);
                store->setString("UserEmails", "player@example.org");
            } else if (!fs::create_directory(dir)) {
                return "no folder";
            }
            if (c.logLeft) {
                // Another game's last write, still in the log when it ended.
                OtherConnection other(file);
                // The last connection to close normally copies the log into the database and
                // deletes it. This switch prevents that, so the update to 1500 stays in the log
                // while the main file still says 1200.
                sqlite3_db_config(other.db(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                other.exec("UPDATE prefs SET value = 1500 WHERE key = 'HIGHSCORES_0'");
            }
            // With the log left, an answer of 1200 would mean that the log was ignored; without a
            // store, the absent key reads as 0.
            const int best = !c.store ? 0 : c.logLeft ? 1500 : 1200;
            if (c.store)
                ::chmod(file.c_str(), c.fileMode);
            ::chmod(dir.c_str(), c.folderMode);
            // Taken after the access modes are set, so that those changes do not count as the
            // store's. With a log left there must be three files: the database, its -wal and its
            // -shm.
            const auto before = snapshot(dir);
            if (c.logLeft && before.size() != 3)
                return "the log was not left";

            Log log;
            log.setSink(nullptr);
            log.startCapture();
            auto store = PrefStore::open(dir, log, NOW);
            std::string wrong;
            if (store->persistent())
                wrong += " takes itself for persistent;";
            if (store->getInt("HIGHSCORES_0") != best)
                wrong += " best " + std::to_string(store->getInt("HIGHSCORES_0")) + ";";
            if (c.store && store->getString("UserEmails") != "player@example.org")
                wrong += " the account name is lost;";
            store->setInt("HIGHSCORES_0", 2000);
            if (store->getInt("HIGHSCORES_0") != 2000)
                wrong += " forgets this run's write;";
            if (log.captured().size() != 1 || !log.contains("scores will not be kept"))
                wrong += " says " + std::to_string(log.captured().size()) + " lines;";
            // Closed before the folder is compared, so that anything done on closing is covered
            // too.
            store.reset();
            if (snapshot(dir) != before)
                wrong += " changed the folder;";

            // Writable again: a store like any other.
            ::chmod(dir.c_str(), 0700);
            if (c.store)
                ::chmod(file.c_str(), 0600);
            store = PrefStore::open(dir, log, NOW);
            store->setInt("Rated", 1);
            store = PrefStore::open(dir, log, NOW);
            // The best score is again the one on disk, not the 2000 written while the store was
            // unwritable: that write lived in memory and ended with its store.
            if (!store->persistent() || store->getInt("HIGHSCORES_0") != best || store->getInt("Rated") != 1)
                wrong += " is not used again once writable;";
            if (log.captured().size() != 1)
                wrong += " complains once writable: " + log.captured().back().text;
            return wrong;
        });
        EXPECT_EQ(found, "") << c.what;
    }
}

// A journal that an earlier run made while the file was read-only takes the file's access; once the file
// is writable again, the journal must not keep the store from being written.
TEST_F(SqliteStore, AJournalLeftUnwritableByAnEarlierRunDoesNotKeepTheStoreFromWriting) {
    const fs::path file = data / "prefs.db";
    const std::string found = asUser(temp.path, [&]() -> std::string {
        Log quiet;
        quiet.setSink(nullptr);
        PrefStore::open(data, quiet, NOW)->setInt("HIGHSCORES_0", 1200);
        ::chmod(file.c_str(), 0444);
        {
            sqlite3* db = nullptr;
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            // SQLite opens the journal files only at the first read, so without this query the
            // connection would leave none behind. It gives new ones the database file's access,
            // here 0444.
            sqlite3_exec(db, "SELECT * FROM prefs", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        // Makes sure the starting point was really reached; otherwise the test could pass without
        // meeting a read-only journal.
        if (mode(file.string() + "-shm") != 0444 || mode(file.string() + "-wal") != 0444)
            return "no read-only journal to start from";
        ::chmod(file.c_str(), 0600);
        auto store = PrefStore::open(data, quiet, NOW);
        store->setInt("HIGHSCORES_0", 1300);
        store = PrefStore::open(data, quiet, NOW);
        return store->persistent() && store->getInt("HIGHSCORES_0") == 1300 ? "" : "the write was not kept";
    });
    EXPECT_EQ(found, "");
}

// The saved data holds the player's account names: in a folder that others may read, the store and its
// journal are still the owner's alone, whether made now or by an earlier version with open access.
TEST_F(SqliteStore, TheStoreAndItsJournalAreForTheOwnerAlone) {
    for (const bool earlier : {false, true}) {
        TempFolder folder;
        data = folder.path / "glintfall";
        fs::create_directory(data);
        ::chmod(data.c_str(), 0755);
        const fs::path file = data / "prefs.db";
        if (earlier) {
            OtherConnection other(file);
            other.exec(std::string("PRAGMA journal_mode = WAL;") + GAME_TABLE + ";");
            ::chmod(file.c_str(), 0644);
        }
        auto store = open();
        store->setString("UserEmails", "player@example.org");
        // Checked while the store is still open, because closing the last connection normally
        // removes the -wal and -shm files. The empty suffix stands for the database itself.
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(mode(file.string() + suffix), 0600u) << suffix << (earlier ? ", earlier store" : "");
        EXPECT_EQ(mode(data), 0755u) << "a folder that was there keeps its access";
    }
}

// The child saves a best score through the saved data, says so on a pipe and waits; it is killed at once.
TEST_F(SqliteStore, ABestScoreSavedJustBeforeTheProcessIsKilledIsThereOnTheNextStart) {
    int saved[2];
    // Nothing is ever written to this pipe, so the child's read blocks until the kill and the
    // child never gets as far as closing its store.
    int never[2];
    ASSERT_EQ(::pipe(saved), 0);
    ASSERT_EQ(::pipe(never), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log childLog;
        GameData::setStore(PrefStore::open(data, childLog, NOW));
        GameData::InitAry();
        GameData::saveHighSore(0, 4321, true);
        // Tells the parent whether the score went to a file: an in-memory store would report 'n'
        // and fail the test for that reason, not as a lost score.
        const char done = GameData::store().persistent() ? 'y' : 'n';
        [[maybe_unused]] const auto written = ::write(saved[1], &done, 1);
        char nothing;
        [[maybe_unused]] const auto read = ::read(never[0], &nothing, 1);
        ::_exit(1);
    }
    char done = 0;
    // Waits for the child's byte, so the kill cannot come before saveHighSore has returned.
    ASSERT_EQ(::read(saved[0], &done, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {saved[0], saved[1], never[0], never[1]})
        ::close(fd);
    EXPECT_EQ(done, 'y');
    // Confirms that the signal ended the child, and not an exit of its own.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // The same order as in the child: the store is set first, then InitAry runs, and only then is
    // a score asked for.
    GameData::setStore(open());
    GameData::InitAry();
    EXPECT_EQ(GameData::getHighScore(0), 4321);
    EXPECT_EQ(lines(), 0u);
    // GameData holds the store statically, beyond this test, so it is released here while the
    // fixture's log and folder still exist.
    GameData::setStore(nullptr);
}

} // namespace
