// The finished games that the saved data keeps for the leaderboard: in the SQLite store a table of their
// own beside the keys (the store's second format, which a store of the first is brought to), and in memory
// where the store cannot be written.
#include "StoreFiles.h"
#include "data/MemoryPrefStore.h"
#include "data/PrefStore.h"
#include "data/SqlitePrefStore.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

using namespace glint;
using namespace glint::test;

namespace {

const DateTime NOW{2024, 6, 1, 12, 0, 0};
using Game = PrefStore::Game;
using Games = std::vector<Game>;

// The games table as the game makes it.
constexpr const char* GAMES_TABLE =
    "CREATE TABLE games ( id INTEGER PRIMARY KEY, score INTEGER NOT NULL CHECK (typeof(score) = 'integer' "
    "AND score BETWEEN -2147483648 AND 2147483647), level INTEGER NOT NULL CHECK (typeof(level) = 'integer' "
    "AND level BETWEEN -2147483648 AND 2147483647), played TEXT NOT NULL CHECK (typeof(played) = 'text'))";

std::string tags(int format) {
    return "; PRAGMA application_id = " + std::to_string(SqlitePrefStore::APPLICATION_ID) +
           "; PRAGMA user_version = " + std::to_string(format);
}

template <class Store> class GamesContract : public ::testing::Test {
protected:
    GamesContract() {
        log.setSink(nullptr);
        if constexpr (std::is_same_v<Store, MemoryPrefStore>)
            store = std::make_unique<MemoryPrefStore>();
        else
            store = PrefStore::open(temp.path / "data", log, NOW);
    }
    TempFolder temp;
    Log log;
    std::unique_ptr<PrefStore> store;
};

using Stores = ::testing::Types<MemoryPrefStore, SqlitePrefStore>;
TYPED_TEST_SUITE(GamesContract, Stores);

TYPED_TEST(GamesContract, KeepsEveryFinishedGameAndListsTheBestFirst) {
    PrefStore& store = *this->store;
    EXPECT_EQ(store.gamesPlayed(), 0);
    EXPECT_TRUE(store.bestGames(10).empty());
    const Games played = {{300, 1, {2024, 5, 30, 9, 0, 1}},
                          {900, 3, {2024, 5, 31, 23, 59, 59}},
                          {300, 2, {2024, 6, 1, 8, 5, 0}},
                          {0, 1, {2024, 6, 1, 8, 6, 0}}};
    for (const Game& game : played)
        store.addGame(game);
    EXPECT_EQ(store.gamesPlayed(), 4);
    // Of two equal scores, the earlier first.
    EXPECT_EQ(store.bestGames(3), (Games{played[1], played[0], played[2]}));
    EXPECT_EQ(store.bestGames(10), (Games{played[1], played[0], played[2], played[3]}));
    EXPECT_TRUE(store.bestGames(0).empty());
}

class GamesFile : public ::testing::Test {
protected:
    void SetUp() override {
        log.setSink(nullptr);
        log.startCapture();
        fs::create_directory(data);
    }
    std::unique_ptr<PrefStore> open() { return PrefStore::open(data, log, NOW); }

    TempFolder temp;
    fs::path data = temp.path / "glintfall";
    fs::path file = data / "prefs.db";
    // The store logs what happens after it is open to the run time's log.
    Runtime rt;
    Log& log = rt.log();
};

TEST_F(GamesFile, TheGamesOutliveTheRunInATableOfTheirOwn) {
    const Game game{5230, 7, {2024, 6, 1, 12, 0, 0}};
    open()->addGame(game);
    auto store = open();
    EXPECT_EQ(store->gamesPlayed(), 1);
    EXPECT_EQ(store->bestGames(10), Games{game});
    OtherConnection other(file);
    EXPECT_EQ(other.value("SELECT played FROM games"), "2024-06-01 12:00:00");
    EXPECT_EQ(other.value("PRAGMA user_version"), "2");
    EXPECT_TRUE(log.captured().empty());
}

// A store of the first format, tagged or from before the tags, holds the keys alone: it keeps them, gains
// the games' table and is tagged with the second format.
TEST_F(GamesFile, AStoreOfTheFirstFormatIsBroughtToTheSecond) {
    for (const std::string& tagging : {tags(1), std::string()}) {
        TempFolder folder;
        data = folder.path / "glintfall";
        file = data / "prefs.db";
        fs::create_directory(data);
        OtherConnection(file).exec(std::string(GAME_TABLE) +
                                   "; INSERT INTO prefs VALUES ('HIGHSCORES_0', 900)" + tagging);
        {
            auto store = open();
            EXPECT_TRUE(store->persistent());
            EXPECT_EQ(store->getInt("HIGHSCORES_0"), 900);
            EXPECT_EQ(store->gamesPlayed(), 0);
            store->addGame({900, 4, NOW});
        }
        OtherConnection other(file);
        EXPECT_EQ(other.value("PRAGMA user_version"), std::to_string(SqlitePrefStore::FORMAT));
        EXPECT_EQ(other.value("PRAGMA application_id"), std::to_string(SqlitePrefStore::APPLICATION_ID));
        EXPECT_EQ(other.value("SELECT count(*) FROM games"), "1");
        EXPECT_EQ(open()->bestGames(1), (Games{{900, 4, NOW}}));
        EXPECT_TRUE(log.captured().empty()) << log.captured().front().text;
        EXPECT_EQ(filesIn(data).size(), 3U) << "nothing set aside";
    }
}

// Shapes that no version of the game makes: the file is another program's, and is set aside.
TEST_F(GamesFile, TablesThatDoNotMatchTheirFormatAreSetAside) {
    std::string otherGames = GAMES_TABLE;
    otherGames.replace(otherGames.find("played TEXT"), 11, "played BLOB");
    const struct {
        const char* what;
        std::string sql;
    } cases[] = {
        {"the second format without its games", std::string(GAME_TABLE) + tags(2)},
        {"the first format with games", std::string(GAME_TABLE) + "; " + GAMES_TABLE + tags(1)},
        {"games of another shape", std::string(GAME_TABLE) + "; " + otherGames + tags(2)},
        {"games without keys", std::string(GAMES_TABLE) + tags(2)},
        {"untagged games", std::string(GAME_TABLE) + "; " + GAMES_TABLE},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        data = folder.path / "glintfall";
        file = data / "prefs.db";
        fs::create_directory(data);
        ASSERT_EQ(OtherConnection(file).exec(c.sql), SQLITE_OK) << c.what;
        log.startCapture();
        auto store = open();
        EXPECT_TRUE(store->persistent()) << c.what;
        ASSERT_EQ(log.captured().size(), 1U) << c.what;
        EXPECT_NE(log.captured()[0].text.find("damaged"), std::string::npos) << c.what;
        EXPECT_TRUE(fs::exists(data / "prefs.db.damaged-20240601-120000")) << c.what;
        store->addGame({10, 1, NOW});
        EXPECT_EQ(store->gamesPlayed(), 1) << c.what;
    }
    // The sound shape, for contrast.
    TempFolder folder;
    data = folder.path / "glintfall";
    fs::create_directory(data);
    OtherConnection(data / "prefs.db").exec(std::string(GAME_TABLE) + "; " + GAMES_TABLE + tags(2));
    log.startCapture();
    open();
    EXPECT_TRUE(log.captured().empty());
}

// Another game holds the file when a game ends: the game is kept back as a write is, counted and listed
// already, and stored once the file is free.
TEST_F(GamesFile, AGameThatFindsTheFileHeldIsKeptBackAndStoredLater) {
    auto store = open();
    store->addGame({100, 1, NOW});
    OtherConnection other(file);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    store->addGame({700, 2, NOW});
    EXPECT_EQ(store->gamesPlayed(), 2);
    EXPECT_EQ(store->bestGames(1), (Games{{700, 2, NOW}}));
    EXPECT_EQ(store->flush(0), 1U);
    ASSERT_EQ(log.captured().size(), 1U);
    EXPECT_NE(log.captured()[0].text.find("a finished game not stored yet"), std::string::npos)
        << log.captured()[0].text;
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    EXPECT_EQ(store->flush(0), 0U);
    EXPECT_EQ(other.value("SELECT count(*) FROM games"), "2");
    EXPECT_EQ(store->gamesPlayed(), 2) << "counted once";
}

// A store that may not be written, or one of a later format: its games are read, this run's are kept in
// memory beside them, and the file is left as it was.
TEST_F(GamesFile, AStoreThatCannotBeWrittenListsItsGamesAndKeepsTheSessionsInMemory) {
    for (const bool later : {false, true}) {
        TempFolder folder;
        const fs::path dir = folder.path / "glintfall";
        const std::string found = asUser(folder.path, [&]() -> std::string {
            Log quiet;
            quiet.setSink(nullptr);
            PrefStore::open(dir, quiet, NOW)->addGame({400, 2, {2024, 5, 1, 10, 0, 0}});
            if (later)
                OtherConnection(dir / "prefs.db").exec("PRAGMA user_version = 3");
            else
                ::chmod(dir.c_str(), 0500);
            const auto before = snapshot(dir);
            auto store = PrefStore::open(dir, quiet, NOW);
            std::string wrong;
            if (store->persistent())
                wrong += " persistent;";
            store->addGame({900, 5, NOW});
            if (store->gamesPlayed() != 2)
                wrong += " played " + std::to_string(store->gamesPlayed()) + ";";
            if (store->bestGames(10) != Games{{900, 5, NOW}, {400, 2, {2024, 5, 1, 10, 0, 0}}})
                wrong += " another list;";
            store.reset();
            if (snapshot(dir) != before)
                wrong += " the folder changed;";
            ::chmod(dir.c_str(), 0700);
            return wrong;
        });
        EXPECT_EQ(found, "") << (later ? "a later format" : "a read-only folder");
    }
}

} // namespace
