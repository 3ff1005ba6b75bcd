// The SQLite store beside other games and versions: writes that find the file held by another game are
// kept back and stored later, a store is opened whatever another game does with the file, and the file
// says whose it is and in which format.
#include "data/SqlitePrefStore.h"

#include "StoreFiles.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

using namespace glint;
using namespace glint::test;

namespace {

const DateTime NOW{2024, 6, 1, 12, 0, 0};

class SqliteSharing : public ::testing::Test {
protected:
    void SetUp() override {
        rt.log().setSink(nullptr);
        rt.log().startCapture();
    }

    std::unique_ptr<PrefStore> open() { return PrefStore::open(data, rt.log(), NOW); }
    const std::vector<Log::Line>& lines() { return rt.log().captured(); }

    TempFolder temp;
    fs::path data = temp.path / "glintfall";
    fs::path file = data / "prefs.db";
    // The store logs what happens after it is open to the run time's log.
    Runtime rt;
};

// Another game holds the write lock across a best-score save (for seconds: a long checkpoint, a stalled
// disk). The save waits only a few milliseconds, reads back as written, and is stored once the file is
// free: with the next write, or when the game pauses or quits.
TEST_F(SqliteSharing, AWriteThatFindsTheFileHeldIsKeptAndStoredOnceItIsFree) {
    const struct {
        const char* storedBy;
        std::function<std::size_t(PrefStore&)> step;
    } cases[] = {
        {"the next write",
         [](PrefStore& store) {
             store.setInt("Rated", 1);
             return store.flush(0);
         }},
        {"a flush", [](PrefStore& store) { return store.flush(PrefStore::FRAME_WAIT_MS); }},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        data = folder.path / "glintfall";
        file = data / "prefs.db";
        rt.log().startCapture();
        auto store = open();
        store->setInt("HIGHSCORES_0", 1000);
        OtherConnection other(file);
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);

        store->setInt("HIGHSCORES_0", 4321);
        EXPECT_EQ(store->getInt("HIGHSCORES_0"), 4321) << c.storedBy;
        EXPECT_EQ(store->entries().front().value, (std::variant<int, std::string>(4321))) << c.storedBy;
        EXPECT_EQ(store->flush(0), 1u) << "still held: " << c.storedBy;
        ASSERT_EQ(lines().size(), 1u) << c.storedBy;
        EXPECT_NE(lines()[0].text.find("\"HIGHSCORES_0\" not stored yet"), std::string::npos)
            << lines()[0].text;

        ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
        EXPECT_EQ(other.stored("HIGHSCORES_0"), "1000") << c.storedBy;
        EXPECT_EQ(c.step(*store), 0u) << c.storedBy;
        EXPECT_EQ(other.stored("HIGHSCORES_0"), "4321") << c.storedBy;
        EXPECT_EQ(lines().size(), 2u) << "and once that it is stored now: " << c.storedBy;
    }
}

// Four games started at once on a new folder: one of them may find the file held while it makes the table
// or tags an earlier store. It opens all the same, keeps its writes back, and makes the store once the
// file is free. Held for reading too (an exclusive lock), or only for writing.
TEST_F(SqliteSharing, AStoreOpenedWhileAnotherGameHoldsTheFileIsMadeOnceItIsFree) {
    const struct {
        const char* what;
        const char* before; // what the file holds before the other game takes its lock
        const char* lock;
        int readWhileHeld; // the best score the store reads while the file is held
    } cases[] = {
        {"a new file, held for all", "", "BEGIN EXCLUSIVE", 0},
        {"a new file, held for writing", "", "BEGIN IMMEDIATE", 0},
        {"an earlier store, held for writing",
         "PRAGMA journal_mode = WAL; {TABLE}; INSERT INTO prefs VALUES ('HIGHSCORES_0', 700)",
         "BEGIN IMMEDIATE", 700},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        data = folder.path / "glintfall";
        file = data / "prefs.db";
        fs::create_directory(data);
        rt.log().startCapture();
        OtherConnection other(file);
        std::string before = c.before;
        if (const std::size_t at = before.find("{TABLE}"); at != std::string::npos)
            before.replace(at, 7, GAME_TABLE);
        ASSERT_EQ(other.exec(before), SQLITE_OK) << c.what;
        ASSERT_EQ(other.exec(c.lock), SQLITE_OK) << c.what;

        auto store = open();
        ASSERT_TRUE(store->persistent()) << c.what;
        EXPECT_EQ(store->getInt("HIGHSCORES_0"), c.readWhileHeld) << c.what;
        store->setInt("LastTimes", 500);
        EXPECT_EQ(store->getInt("LastTimes"), 500) << c.what;

        ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK) << c.what;
        EXPECT_EQ(store->flush(PrefStore::FRAME_WAIT_MS), 0u) << c.what;
        EXPECT_EQ(other.stored("LastTimes"), "500") << c.what;
        EXPECT_EQ(other.value("PRAGMA application_id"), std::to_string(SqlitePrefStore::APPLICATION_ID))
            << c.what;
        EXPECT_EQ(other.value("PRAGMA journal_mode"), "wal") << c.what;
        store.reset();
        store = open();
        EXPECT_EQ(store->getInt("HIGHSCORES_0"), c.readWhileHeld) << c.what;
        EXPECT_EQ(store->getInt("LastTimes"), 500) << c.what;
        for (const Log::Line& line : lines())
            EXPECT_EQ(line.text.find("will not be kept"), std::string::npos) << c.what << ": " << line.text;
    }
}

// A store of an earlier version holds the game's table but no tags: it is the game's, and is tagged.
TEST_F(SqliteSharing, AnUntaggedStoreOfAnEarlierVersionIsAdoptedAndTagged) {
    fs::create_directory(data);
    {
        OtherConnection earlier(file);
        earlier.exec(
            std::string("PRAGMA journal_mode = WAL; ") + GAME_TABLE +
            "; INSERT INTO prefs VALUES ('HIGHSCORES_0', 900), ('UserEmails', 'player@example.org')");
    }
    auto store = open();
    EXPECT_EQ(store->getInt("HIGHSCORES_0"), 900);
    EXPECT_EQ(store->getString("UserEmails"), "player@example.org");
    EXPECT_TRUE(lines().empty());
    OtherConnection other(file);
    EXPECT_EQ(other.value("PRAGMA application_id"), std::to_string(SqlitePrefStore::APPLICATION_ID));
    EXPECT_EQ(other.value("PRAGMA user_version"), std::to_string(SqlitePrefStore::FORMAT));
    EXPECT_FALSE(fs::exists(data / "prefs.db.damaged-20240601-120000"));
}

// A later version may change the format: its store is read where its table is still the game's, and left
// exactly as it is, so that the later version finds it again.
TEST_F(SqliteSharing, AStoreOfALaterFormatIsReadAndLeftAsItIs) {
    for (const bool sameTable : {true, false}) {
        TempFolder folder;
        data = folder.path / "glintfall";
        file = data / "prefs.db";
        fs::create_directory(data);
        {
            OtherConnection later(file);
            const std::string table = sameTable ? std::string(GAME_TABLE)
                                                : "CREATE TABLE prefs (key TEXT PRIMARY KEY, value, kind)";
            later.exec(
                "PRAGMA journal_mode = WAL; " + table +
                "; INSERT INTO prefs (key, value) VALUES ('HIGHSCORES_0', 900); PRAGMA application_id = " +
                std::to_string(SqlitePrefStore::APPLICATION_ID) +
                "; PRAGMA user_version = " + std::to_string(SqlitePrefStore::FORMAT + 1));
        }
        const auto before = snapshot(data);
        rt.log().startCapture();
        auto store = open();
        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(store->getInt("HIGHSCORES_0"), sameTable ? 900 : 0);
        store->setInt("HIGHSCORES_0", 1000);
        store.reset();
        EXPECT_EQ(snapshot(data), before) << (sameTable ? "same table" : "another table");
        ASSERT_EQ(lines().size(), 1u);
        EXPECT_NE(lines()[0].text.find("later version"), std::string::npos) << lines()[0].text;
    }
}

// A read that fails gives what an absent key gives, and says so once, not at every read.
TEST_F(SqliteSharing, AReadThatFailsIsReportedOnce) {
    auto store = open();
    store->setInt("HIGHSCORES_0", 900);
    // Another program takes the table away under the running game.
    OtherConnection other(file);
    ASSERT_EQ(other.exec("DROP TABLE prefs"), SQLITE_OK);
    EXPECT_EQ(store->getInt("HIGHSCORES_0"), 0);
    EXPECT_EQ(store->getString("UserEmails"), "");
    EXPECT_TRUE(store->entries().empty());
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].text.find("cannot read \"HIGHSCORES_0\""), std::string::npos) << lines()[0].text;

    ASSERT_EQ(other.exec(std::string(GAME_TABLE) + "; INSERT INTO prefs VALUES ('HIGHSCORES_0', 900)"),
              SQLITE_OK);
    EXPECT_EQ(store->getInt("HIGHSCORES_0"), 900);
}

} // namespace
