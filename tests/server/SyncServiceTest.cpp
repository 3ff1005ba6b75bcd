/*
 * Tests the sync protocol at SyncService::handle(): a form-encoded body goes in, a status and a
 * JSON text come out, and the store is then asked directly what was kept. Most cases share a
 * fixture whose in-memory SQLite store is new for each of them, and write settings straight into
 * it. Two cases outside the fixture are about timing: one slips another server's upload in behind
 * a lookup, the other holds an upload inside PostgreSQL while a second thread posts.
 */
#include "server/SyncService.h"

#include "server/PostgresConnection.h"
#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

#include "support/PostgresCluster.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <future>
#include <sstream>
#include <utility>

namespace glint::server {
namespace {

using json = nlohmann::json;

class SyncServiceTest : public ::testing::Test {
protected:
    // Refused posts must answer with a JSON object as well, so that is checked whatever the
    // status. Parsing is told not to throw; a broken body gives a discarded value, which is no
    // object and fails the check.
    json post(const std::string& body, int status = 200) {
        const SyncService::Reply reply = service.handle(body);
        EXPECT_EQ(reply.status, status) << body << " -> " << reply.body;
        const json parsed = json::parse(reply.body, nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << reply.body;
        return parsed;
    }
    // The %40 in Emails lets a case see that fields are decoded before they are stored.
    static std::string registration(const std::string& id) {
        return "synctype=updatedata&appId=22&phoneType=android&phoneId=" + id +
               "&Ratio=480x800&PName=Pixel&Emails=a%40b.c";
    }
    // The two level strings differ, so an answer that swapped them would be noticed.
    static std::string upload(const std::string& id, int score, int gems) {
        return "synctype=updatedata&appId=22&phoneType=android&phoneId=" + id +
               "&gems=" + std::to_string(gems) + "&score=" + std::to_string(score) +
               "&lStarString=s&lScoreString=t&Ratio=480x800&PName=&Emails=";
    }

    // Declared before the service that is built on it, so it is constructed first and destroyed
    // last.
    SqliteStore store{":memory:"};
    SyncService service{store};
};

TEST_F(SyncServiceTest, ANewDeviceIsRegisteredWithTheWelcomeGems) {
    store.setConfig("welcome_gems", "3");
    store.setConfig("iosid", "1234567");
    const json reply = post(registration("p1"));
    // Settings are stored as text, but the gems go out as the number 3, while iosid remains a
    // string.
    EXPECT_EQ(reply, json({{"state", "success"}, {"type", 1}, {"Gems", 3}, {"iosid", "1234567"}}));
    ASSERT_TRUE(store.device("p1"));
    EXPECT_EQ(store.device("p1")->emails, "a@b.c");
    EXPECT_EQ(store.device("p1")->gems, 3);
}

TEST_F(SyncServiceTest, AKnownDeviceGetsType2WithItsBestScoreAndGems) {
    post(registration("p1"));
    // Without a welcome_gems setting the first post stored 0 gems, and an answer leaves Gems out
    // when there are none.
    EXPECT_FALSE(post(registration("p1")).contains("Gems")) << "no gems stored, none granted";
    post(upload("p1", 2400, 6));
    post(upload("p1", 1000, 7));
    // The best of 2400 and 1000 goes back as a string, with the gems of the later upload, 7.
    const json reply = post(registration("p1"));
    EXPECT_EQ(reply, json({{"state", "success"},
                           {"type", 2},
                           {"score", "2400"},
                           {"Gems", 7},
                           {"LevelScoreString", "t"},
                           {"LevelStarString", "s"},
                           {"iosid", ""}}));
}

TEST_F(SyncServiceTest, ConfigurationIsType1UntilTheGameHasTheVersion) {
    store.setConfig("CongfigVersion", "4");
    store.setConfig("TuiAppId", "com.example.tui");
    store.setConfig("TuiIcon", "tui_icon");
    store.setConfig("TuiRate", "3");
    store.setConfig("IAd_Unit", "unit-123456789");
    // The game has version 0 and the store 4, so the whole configuration is sent. Keys that were
    // never set appear with defaults, such as 1 for Submit_Cha and an empty FlowTuiIcon, and
    // updateVer repeats the version.
    const json full = post("synctype=branddata&appId=22&phoneType=iphone&ver=0");
    EXPECT_EQ(full, json({{"state", "success"},
                          {"type", 1},
                          {"CongfigVersion", 4},
                          {"updateVer", 4},
                          {"Submit_Cha", 1},
                          {"InAdShow", 0},
                          {"TuiRate", 3},
                          {"TuiIcon", "tui_icon"},
                          {"TuiAppId", "com.example.tui"},
                          {"IAd_Show", 0},
                          {"IAd_Unit", "unit-123456789"},
                          {"FlowTuiIcon", ""},
                          {"FlowTuiAppleId", ""},
                          {"iosid", ""}}));
    // Once the versions are equal the answer shrinks to type 0 and the settings are left out.
    EXPECT_EQ(post("synctype=branddata&appId=22&phoneType=android&ver=4"),
              json({{"state", "success"}, {"type", 0}, {"CongfigVersion", 4}, {"iosid", ""}}));
}

TEST_F(SyncServiceTest, EveryAnswerCarriesTheRatingIdEvenWhenItIsEmpty) {
    // The order matters: the first registration adds p1 and the second finds it, so both kinds of
    // answer are covered. The last two get the full and the short configuration answer.
    const std::string posts[] = {registration("p1"), registration("p1"), upload("p1", 10, 0),
                                 "synctype=branddata&appId=22&phoneType=android&ver=0",
                                 "synctype=branddata&appId=22&phoneType=android&ver=1"};
    for (const std::string& body : posts)
        EXPECT_EQ(post(body).value("iosid", "missing"), "") << body;
    store.setConfig("iosid", "1234567");
    for (const std::string& body : posts)
        EXPECT_EQ(post(body).value("iosid", "missing"), "1234567") << body;
}

TEST_F(SyncServiceTest, AnotherAppGetsErrorType3AsAnAnswer) {
    // The post is well formed, so it is answered with status 200 and the error stands only in the
    // JSON, unlike the malformed posts below, which get 400.
    const json reply = post("synctype=branddata&appId=21&phoneType=android&ver=0", 200);
    EXPECT_EQ(reply["state"], "error");
    EXPECT_EQ(reply["error_type"], 3);
    EXPECT_FALSE(store.device("p1"));
}

TEST_F(SyncServiceTest, MalformedPostsGetAJsonErrorAndChangeNothing) {
    // Each entry breaks one rule, among them a number beyond a 32-bit int (99999999999), a score
    // without gems, a field sent twice and a lone percent sign. In the names, "+" decodes to a
    // space, %C3%89 is an accented letter in UTF-8 and %00 a NUL; the others have 2 and 13
    // characters.
    const std::string bad[] = {
        "",
        "synctype=nothing&appId=22&phoneType=android",
        "synctype=branddata&appId=x&phoneType=android&ver=0",
        "synctype=branddata&appId=22&phoneType=windows&ver=0",
        "synctype=branddata&appId=22&phoneType=android",
        "synctype=branddata&appId=22&phoneType=android&ver=-1",
        "synctype=updatedata&appId=22&phoneType=android&phoneId=" + std::string(129, 'i'),
        "synctype=updatedata&appId=22&phoneType=android&phoneId=p&PName=" + std::string(5000, 'n'),
        "synctype=updatedata&appId=22&phoneType=android&phoneId=p&score=12x&gems=1",
        "synctype=updatedata&appId=22&phoneType=android&phoneId=p&score=99999999999&gems=1",
        "synctype=updatedata&appId=22&phoneType=android&phoneId=p&score=5&gems=-2",
        "synctype=updatedata&appId=22&phoneType=android&phoneId=p&score=5",
        "synctype=updatedata&appId=22&appId=22&phoneType=android&phoneId=p",
        "synctype=updatedata&appId=22&phoneType=android&phoneId=%",
        upload("p", 5, 0) + "&PlayerName=AB",
        upload("p", 5, 0) + "&PlayerName=ABCDEFGHIJKLM",
        upload("p", 5, 0) + "&PlayerName=ANN+A",
        upload("p", 5, 0) + "&PlayerName=%C3%89MILE",
        upload("p", 5, 0) + "&PlayerName=ANNA%00",
    };
    for (const std::string& body : bad) {
        const json reply = post(body, 400);
        EXPECT_EQ(reply["state"], "error") << body;
        EXPECT_TRUE(reply["error_type"].is_number_integer()) << body;
    }
    // The posts with a bad name are otherwise complete uploads for p, so this shows that all
    // fields are checked before anything is stored.
    EXPECT_FALSE(store.device("p"));
}

TEST_F(SyncServiceTest, AnUploadCarriesThePlayersNameWhenOneWasChosen) {
    post(upload("p1", 100, 0));
    EXPECT_EQ(store.device("p1")->playerName, "");
    post(upload("p1", 100, 0) + "&PlayerName=Ann");
    EXPECT_EQ(store.device("p1")->playerName, "Ann");
    post(upload("p1", 100, 0) + "&PlayerName=");
    EXPECT_EQ(store.device("p1")->playerName, "Ann") << "an empty name keeps the one chosen";
    // Twelve characters with digits are still a valid name; the 13 letters in the case above are
    // refused.
    post(upload("p1", 100, 0) + "&PlayerName=ABCDEFGH1234");
    EXPECT_EQ(store.device("p1")->playerName, "ABCDEFGH1234");
}

TEST_F(SyncServiceTest, ADeviceWithoutAnIdIsAnsweredButNothingIsKept) {
    // Set so that granting the gems would show: a device that sends no id could collect them again
    // with each post, so neither answer below may carry any.
    store.setConfig("welcome_gems", "5");
    const std::string iphone =
        "synctype=updatedata&appId=22&phoneType=iphone&phoneId=&Ratio=640x1136&PName=&Emails=";
    EXPECT_EQ(post(iphone), json({{"state", "success"}, {"type", 1}, {"iosid", ""}}));
    EXPECT_EQ(post(iphone), json({{"state", "success"}, {"type", 1}, {"iosid", ""}}))
        << "no gems for a device that cannot be told";
    // The upload is acknowledged like others, but a score without an id has no device to belong
    // to.
    EXPECT_EQ(post(upload("", 900, 2)), json({{"state", "success"}, {"iosid", ""}}));
    EXPECT_FALSE(store.device(""));
}

TEST_F(SyncServiceTest, TextsThatAreNotUtf8GoBackWithoutFailing) {
    post(upload("p%FF", 10, 0));
    // The level strings decode to 0xC3 0x28 and 0xFE, neither of which is valid UTF-8. The JSON
    // library by default throws when it writes such a string, so the service has to deal with it
    // when it answers.
    post("synctype=updatedata&appId=22&phoneType=android&phoneId=p%FF&gems=0&score=10&lStarString=%C3%28&"
         "lScoreString=%FE&Ratio=&PName=&Emails=");
    const json reply = post(registration("p%FF"));
    EXPECT_EQ(reply["type"], 2);
    // Only that a string comes back is fixed, not what stands in for the invalid bytes.
    EXPECT_TRUE(reply["LevelStarString"].is_string());
}

// A store on which another server's call lands right after a device is looked up.
class RacedStore : public SqliteStore {
public:
    using SqliteStore::SqliteStore;
    std::optional<Device> device(const std::string& phoneId) override {
        std::optional<Device> found = SqliteStore::device(phoneId);
        // The exchange empties the member before the call is made, so it runs once and later
        // lookups are plain ones. The caller still gets the result from before the call, which is
        // by then out of date.
        if (meanwhile)
            std::exchange(meanwhile, {})();
        return found;
    }
    // While empty, the class behaves as SqliteStore does.
    std::function<void()> meanwhile;
};

TEST(SyncServiceRace, ARegistrationOvertakenByAnotherServersUploadAnswersWithTheStoredDevice) {
    // A file rather than ":memory:", because two stores have to work on the same database.
    test::TempDir dir;
    RacedStore store(dir / "s.db");
    SqliteStore otherServer(dir / "s.db");
    store.setConfig("welcome_gems", "3");
    // Runs inside the service's first lookup of p1: that lookup finds nothing, then the other
    // server stores 5000 points and 40 gems, and the registration comes too late. The answer has
    // to be type 2 with those values, not type 1 with the 3 welcome gems.
    store.meanwhile = [&otherServer] {
        otherServer.saveScore({.phoneId = "p1",
                               .phoneType = "android",
                               .bestScore = 5000,
                               .gems = 40,
                               .starData = "s",
                               .scoreData = "t"});
    };
    SyncService service(store);
    const SyncService::Reply reply =
        service.handle("synctype=updatedata&appId=22&phoneType=android&phoneId=p1&Ratio=&PName=&Emails=");
    EXPECT_EQ(json::parse(reply.body), json({{"state", "success"},
                                             {"type", 2},
                                             {"score", "5000"},
                                             {"Gems", 40},
                                             {"LevelScoreString", "t"},
                                             {"LevelStarString", "s"},
                                             {"iosid", ""}}));
    // The late registration must not have overwritten the 40 gems with the welcome gems.
    EXPECT_EQ(store.device("p1")->gems, 40);
}

// A post that waits for the database leaves the service to the other threads' posts: the server's event
// loops share one service, and PostgreSQL serves each from a connection of its own.
TEST(SyncServiceThreads, APostWaitingForTheDatabaseHoldsUpNoOther) {
    const std::string uri = test::PostgresCluster::shared().createDatabase();
    std::ostringstream log;
    PostgresStore store(uri, log);
    SyncService service(store);
    const std::string upload = "synctype=updatedata&appId=22&phoneType=android&phoneId=p1&gems=2&score=20"
                               "&lStarString=&lScoreString=&Ratio=&PName=&Emails=";
    // Declared outside the block that holds the lock. A future from std::async waits for its
    // thread when it is destroyed, so if the block is left early, the holder's connection has to
    // go first.
    std::future<SyncService::Reply> waiting;
    std::future<SyncService::Reply> other;
    {
        // Another transaction holds the devices: the upload waits for it inside the store.
        PostgresConnection holder(uri);
        // Blocks writes to devices until the COMMIT, while other tables such as config stay free.
        holder.execute("BEGIN; LOCK TABLE devices IN EXCLUSIVE MODE");
        waiting = std::async(std::launch::async, [&] { return service.handle(upload); });
        PostgresConnection watcher(uri);
        // Goes on once a backend is seen waiting for a lock, or once the upload is done, so the
        // loop also ends when the upload never waits.
        while (watcher.run(PostgresQuery("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                         "current_database() AND wait_event_type = 'Lock'"))
                       .number(0, 0) == 0 &&
               waiting.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        }
        // Calls the same service object from a second thread. It needs only the settings, so the
        // lock on devices does not concern it.
        other = std::async(std::launch::async, [&] {
            return service.handle("synctype=branddata&appId=22&phoneType=android&ver=0");
        });
        // Only a failure waits this long.
        EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "the configuration waited for the upload";
        // Without this the case could pass although the upload had finished early and had held up
        // nobody.
        EXPECT_NE(waiting.wait_for(std::chrono::seconds(0)), std::future_status::ready)
            << "the upload did not wait for the lock";
        holder.execute("COMMIT");
    }
    EXPECT_EQ(other.get().status, 200);
    EXPECT_EQ(waiting.get().status, 200);
    ASSERT_TRUE(store.device("p1"));
    // The upload was only delayed: once the lock is gone, its score of 20 is stored.
    EXPECT_EQ(store.device("p1")->bestScore, 20);
}

} // namespace
} // namespace glint::server
