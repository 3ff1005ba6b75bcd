#include "data/PrefStore.h"

#include "data/GameData.h"
#include "data/MemoryPrefStore.h"
#include "data/SqlitePrefStore.h"
#include "runtime/Log.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>

using namespace glint;
namespace fs = std::filesystem;

namespace {

const DateTime NOW{2024, 1, 31, 23, 59, 59};

// A temporary folder for the test's data folders, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "glintfall-prefs-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        path = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(path, error))
            if (entry.is_directory(error))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(path, error);
    }
    fs::path path;
};

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

unsigned mode(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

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
    TempFolder temp;
    Log log;
    std::unique_ptr<PrefStore> store;
};

using Stores = ::testing::Types<MemoryPrefStore, SqlitePrefStore>;
TYPED_TEST_SUITE(PrefStoreContract, Stores);

TYPED_TEST(PrefStoreContract, AnAbsentKeyReadsAsZeroOrTheEmptyString) {
    EXPECT_EQ(this->store->getInt("never"), 0);
    EXPECT_EQ(this->store->getString("never"), "");
    EXPECT_TRUE(this->store->entries().empty());
}

TYPED_TEST(PrefStoreContract, KeepsEveryIntegerAndTextAsWritten) {
    PrefStore& store = *this->store;
    for (int value : {0, -1, 1, INT_MIN, INT_MAX}) {
        store.setInt("n", value);
        EXPECT_EQ(store.getInt("n"), value);
    }
    // Texts that would change SQL pasted into it, other scripts, and a NUL inside.
    const std::string texts[] = {"", "it's \"quoted\"", "x'); DROP TABLE prefs; --", "Glänzend 宝石",
                                 std::string("a\0b", 3)};
    for (const std::string& text : texts) {
        store.setString(text.empty() ? "empty" : text, text);
        EXPECT_EQ(store.getString(text.empty() ? "empty" : text), text);
    }
    EXPECT_EQ(store.getString("x'); DROP TABLE prefs; --"), "x'); DROP TABLE prefs; --");
    EXPECT_EQ(store.getInt("n"), INT_MAX) << "the table is still there";
}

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

TYPED_TEST(PrefStoreContract, ListsEveryKeyInOrderWithItsValue) {
    PrefStore& store = *this->store;
    store.setString("b", "two");
    store.setInt("c", -3);
    store.setInt("a", 1);
    store.setInt("a", 10);
    const std::vector<PrefStore::Entry> all = store.entries();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "a");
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

    std::unique_ptr<PrefStore> open() { return PrefStore::open(data, log, NOW); }
    std::size_t lines() const { return log.captured().size(); }

    TempFolder temp;
    fs::path data = temp.path / "glintfall";
    Log log;
};

TEST_F(SqliteStore, MakesItsFolderForTheOwnerAloneAndKeepsValuesAcrossRuns) {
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
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Only the folders the path really needs are made: a part that ".." takes back is not one of them, and a
// link leads where the system takes it.
TEST_F(SqliteStore, MakesOnlyTheFoldersThatThePathNeeds) {
    fs::create_directories(temp.path / "real" / "deep");
    fs::create_directory_symlink(temp.path / "real" / "deep", temp.path / "link");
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
    fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    open();
    EXPECT_EQ(mode(data), 0750u);
}

TEST_F(SqliteStore, TwoGamesOnOneStoreSeeEachOthersWritesAndTheLastWins) {
    auto first = open();
    auto second = open();
    first->setInt("HIGHSCORES_0", 500);
    second->setInt("HIGHSCORES_0", 700);
    EXPECT_EQ(first->getInt("HIGHSCORES_0"), 700);
    first->setString("RateAppId", "1234567");
    EXPECT_EQ(second->getString("RateAppId"), "1234567");
    EXPECT_EQ(lines(), 0u);
}

// Damage of three kinds: bytes that are no database, a database whose pages are smashed, and a database of
// another program that happens to have the name.
TEST_F(SqliteStore, ADamagedStoreIsKeptAsideAndAFreshOneIsMadeWithOneLogLine) {
    const auto garbage = [](const fs::path& file) { writeFile(file, std::string(3000, 'x')); };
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
    const auto foreign = [](const fs::path& file) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, score INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    const std::function<void(const fs::path&)> damages[] = {garbage, smashed, foreign};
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

        store.reset();
        store = open();
        EXPECT_EQ(store->getInt("HIGHSCORES_0"), 300);
        EXPECT_EQ(lines(), 1u) << "the fresh store is sound";
    }
}

TEST_F(SqliteStore, ASecondDamageInTheSameSecondDoesNotOverwriteTheFirst) {
    fs::create_directory(data);
    writeFile(data / "prefs.db", "first damage, not a database at all..........................");
    open();
    writeFile(data / "prefs.db", "second damage, not a database either.........................");
    open();
    EXPECT_EQ(contents(data / "prefs.db.damaged-20240131-235959").substr(0, 5), "first");
    EXPECT_EQ(contents(data / "prefs.db.damaged-20240131-235959-2").substr(0, 6), "second");
}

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

// The checks run in a child process; as root it gives up its rights first, since root writes anywhere.
// The exit code is the number of the first check that failed.
int openReadOnly(const fs::path& data, bool withStore) {
    constexpr unsigned NOBODY = 65534;
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0))
        return 10;
    Log log;
    log.setSink(nullptr);
    log.startCapture();
    auto store = PrefStore::open(data, log, NOW);
    if (store->persistent())
        return 1;
    store->setInt("HIGHSCORES_0", 90);
    if (store->getInt("HIGHSCORES_0") != 90)
        return 2;
    if (log.captured().size() != 1 || !log.contains("scores will not be kept"))
        return 3;
    // An unwritable store is no damaged one: it stays where it is.
    const std::vector<fs::path> expected =
        withStore ? std::vector<fs::path>{"prefs.db"} : std::vector<fs::path>{};
    if (filesIn(data) != expected)
        return 4;
    return 0;
}

TEST_F(SqliteStore, AReadOnlyFolderGivesAnInMemoryStoreAndLeavesTheStoreAlone) {
    GTEST_FLAG_SET(death_test_style, "fast");
    for (bool withStore : {false, true}) {
        TempFolder folder;
        fs::permissions(folder.path, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        const fs::path readOnly = folder.path / "glintfall";
        if (withStore) {
            auto store = PrefStore::open(readOnly, log, NOW);
            store->setInt("HIGHSCORES_0", 1200);
        } else {
            fs::create_directory(readOnly);
        }
        ::chmod(readOnly.c_str(), 0555);
        EXPECT_EXIT(std::exit(openReadOnly(readOnly, withStore)), ::testing::ExitedWithCode(0), "")
            << (withStore ? "with a store" : "empty");
        EXPECT_EQ(lines(), 0u);
    }
}

// The child saves a best score through the saved data, says so on a pipe and waits; it is killed at once.
TEST_F(SqliteStore, ABestScoreSavedJustBeforeTheProcessIsKilledIsThereOnTheNextStart) {
    int saved[2];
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
        const char done = GameData::store().persistent() ? 'y' : 'n';
        [[maybe_unused]] const auto written = ::write(saved[1], &done, 1);
        char nothing;
        [[maybe_unused]] const auto read = ::read(never[0], &nothing, 1);
        ::_exit(1);
    }
    char done = 0;
    ASSERT_EQ(::read(saved[0], &done, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {saved[0], saved[1], never[0], never[1]})
        ::close(fd);
    EXPECT_EQ(done, 'y');
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    GameData::setStore(open());
    GameData::InitAry();
    EXPECT_EQ(GameData::getHighScore(0), 4321);
    EXPECT_EQ(lines(), 0u);
    GameData::setStore(nullptr);
}

} // namespace
