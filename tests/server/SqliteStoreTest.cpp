/*
 * Exercises SqliteStore by its own constructor, without the choice of backend that
 * ServerStore::open() makes. The cases check that data outlives a store, that SQL inside values
 * stays text and that a foreign file is refused unchanged.
 */
#include "server/SqliteStore.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace glint::server {
namespace {

using test::TempDir;

// playerName is not named here and so takes its default.
ServerStore::Device device(const std::string& id, int score, int gems) {
    return {.phoneId = id,
            .phoneType = "android",
            .ratio = "480x800",
            .phoneName = "n",
            .emails = "e",
            .bestScore = score,
            .gems = gems,
            .starData = "1",
            .scoreData = "1"};
}

TEST(SqliteStore, KeepsDevicesAndSettingsAcrossOpenings) {
    TempDir dir;
    {
        SqliteStore store(dir / "s.db");
        EXPECT_TRUE(store.addDevice(device("phone-1", 0, 4)));
        EXPECT_FALSE(store.addDevice(device("phone-1", 900, 9))) << "a known device is not added again";
        store.saveScore(device("phone-1", 1500, 7));
        store.saveScore(device("phone-1", 1200, 8)); // a lower score keeps the best, takes the gems
        store.saveScore(device("phone-2", 300, 0));  // an upload before any registration adds the device
        store.setConfig("TuiAppId", "com.a");
        store.setConfig("TuiAppId", "com.b");
    }
    // The first store was closed at the end of the block, so these values come from the file.
    SqliteStore store(dir / "s.db");
    const std::optional<ServerStore::Device> one = store.device("phone-1");
    ASSERT_TRUE(one);
    // The highest of 1500 and 1200, with the gems of the last upload.
    EXPECT_EQ(one->bestScore, 1500);
    EXPECT_EQ(one->gems, 8);
    ASSERT_TRUE(store.device("phone-2"));
    EXPECT_EQ(store.device("phone-2")->bestScore, 300);
    EXPECT_FALSE(store.device("phone-3"));
    EXPECT_EQ(store.config("TuiAppId"), "com.b");
    EXPECT_FALSE(store.config("TuiIcon"));
    EXPECT_EQ(store.configEntries(),
              (std::vector<std::pair<std::string, std::string>>{{"TuiAppId", "com.b"}}));
}

TEST(SqliteStore, TakesSqlInValuesAsPlainText) {
    // SQLite keeps such a database in memory for this one connection, which is enough for a case
    // that never reopens it.
    SqliteStore store(":memory:");
    const std::string id = "x'); DROP TABLE devices; --";
    ASSERT_TRUE(store.addDevice(device(id, 5, 0)));
    // The length of 3 carries the NUL and the w after it into the value.
    store.setConfig("k' OR '1'='1", std::string("v\0w", 3));
    ASSERT_TRUE(store.device(id));
    EXPECT_EQ(store.device(id)->phoneId, id);
    EXPECT_FALSE(store.device("x"));
    EXPECT_EQ(store.config("k' OR '1'='1"), std::string("v\0w", 3));
    EXPECT_FALSE(store.config("other"));
}

TEST(SqliteStore, RefusesAFileThatIsNotADatabaseAndLeavesItAlone) {
    TempDir dir;
    const std::string garbage(8192, 'g');
    dir.write("s.db", garbage);
    EXPECT_THROW(SqliteStore(dir / "s.db"), std::runtime_error);
    // The refusal must come before anything is written, so the 8192 bytes have to be as they were.
    EXPECT_EQ(dir.read("s.db"), garbage);
}

} // namespace
} // namespace glint::server
