/*
 * Puts query strings straight into LeaderboardService::handle(), with no socket, over an in-memory
 * store and a clock that moves only when a test moves it. A test stores rows with scored(), sends
 * a query through ask(), and compares the parsed JSON. The store counts its standings reads, which
 * tells an answer from cached standings from one that went back to the database. Scores stored
 * after a successful read stay unseen until `now` has moved on by CACHE_TIME.
 */
#include "server/LeaderboardService.h"

#include "server/SqliteStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace glint::server {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// The real store, counting its standings reads; it can be told to fail as a lost database does.
class CountingStore : public SqliteStore {
public:
    CountingStore() : SqliteStore(":memory:") {}
    Standings standings(std::size_t count) override {
        // Counted before the throw, so a failed read counts too; the last test relies on that.
        ++reads;
        if (failing)
            throw std::runtime_error("disk I/O error");
        return SqliteStore::standings(count);
    }
    int reads = 0;
    bool failing = false;
};

class LeaderboardServiceTest : public ::testing::Test {
protected:
    LeaderboardServiceTest() { store.setConfig("app_id", "22"); }

    // Parsing without exceptions turns a body that is no JSON into a failed expectation that shows
    // the body, not into an exception.
    json ask(const std::string& query, int status = 200) {
        const SyncService::Reply reply = service.handle(query);
        EXPECT_EQ(reply.status, status) << query << " -> " << reply.body;
        const json parsed = json::parse(reply.body, nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << reply.body;
        return parsed;
    }
    void scored(const std::string& id, int score, const std::string& name = "") {
        store.saveScore({.phoneId = id, .phoneType = "android", .bestScore = score, .playerName = name});
    }

    // `store` and `now` are declared before `service`, which uses both, so they are built first
    // and destroyed last.
    CountingStore store;
    std::chrono::steady_clock::time_point now{1000s};
    LeaderboardService service{store, [this] { return now; }};
};

TEST_F(LeaderboardServiceTest, AnswersTheTopTenThePlayersAndTheAskersPlace) {
    // Scores run from 100 to 1200; the odd ones have names, so p11 is NAME11 with 1100 and p12 has
    // none with 1200.
    for (int i = 1; i <= 12; ++i)
        scored("p" + std::to_string(i), i * 100, i % 2 ? "NAME" + std::to_string(i) : "");
    scored("tie", 1100, "TIE");
    scored("never", 0, "ZERO");
    // The place follows the score in the query, not p12's stored 1200: only one score is above
    // 1100, which gives 2. The phone id only marks p12's row with "me".
    const json reply = ask("appId=22&score=1100&phoneId=p12");
    EXPECT_EQ(reply["state"], "success");
    EXPECT_EQ(reply["players"], 13) << "a device that never scored is no player";
    EXPECT_EQ(reply["place"], 2) << "an equal score shares the place";
    ASSERT_EQ(reply["top"].size(), LeaderboardService::TOP);
    EXPECT_EQ(reply["top"][0], json({{"place", 1}, {"name", ""}, {"score", 1200}, {"me", true}}));
    EXPECT_EQ(reply["top"][1], json({{"place", 2}, {"name", "NAME11"}, {"score", 1100}}));
    EXPECT_EQ(reply["top"][2], json({{"place", 2}, {"name", "TIE"}, {"score", 1100}}));
    // Places after a tie skip: 1, 2, 2, 4 and so on, so the tenth row has nine scores above it and
    // place 10.
    EXPECT_EQ(reply["top"][9], json({{"place", 10}, {"name", ""}, {"score", 400}}));
    EXPECT_EQ(reply.dump().find("p12"), std::string::npos) << "no phone id goes out";

    // A place is one more than the number of higher scores: 12 are above 100, which gives 13, and
    // all 13 are above 99, which gives 14. No score, or 0, gets place 0.
    struct Case {
        const char* query;
        int place;
    } places[] = {{"appId=22", 0},
                  {"appId=22&score=0", 0},
                  {"appId=22&score=5000", 1},
                  {"appId=22&score=1199", 2},
                  {"appId=22&score=100", 13},
                  {"appId=22&score=99", 14}};
    for (const Case& c : places)
        EXPECT_EQ(ask(c.query)["place"], c.place) << c.query;
}

TEST_F(LeaderboardServiceTest, AnEmptyBoardHasNoPlayersAndNoPlaces) {
    EXPECT_EQ(ask("appId=22&score=50"),
              json({{"state", "success"}, {"players", 0}, {"place", 1}, {"top", json::array()}}));
}

TEST_F(LeaderboardServiceTest, ReadsTheStoreAtMostOnceAMinuteWhoeverAsks) {
    scored("a", 500, "ANNA");
    for (int i = 0; i < 1000; ++i)
        ask("appId=22&score=" + std::to_string(i) + "&phoneId=x" + std::to_string(i));
    EXPECT_EQ(store.reads, 1);
    scored("b", 900, "BOB");
    now += LeaderboardService::CACHE_TIME - 1s;
    EXPECT_EQ(ask("appId=22")["top"].size(), 1U) << "still the standings of a minute ago";
    EXPECT_EQ(store.reads, 1);
    // The standings are now exactly CACHE_TIME old, which is enough for a new read.
    now += 1s;
    const json reply = ask("appId=22");
    EXPECT_EQ(store.reads, 2);
    ASSERT_EQ(reply["top"].size(), 2U);
    EXPECT_EQ(reply["top"][0]["name"], "BOB");
}

TEST_F(LeaderboardServiceTest, RefusesMalformedQueriesAndAnswersForItsOwnAppOnly) {
    const std::string malformed[] = {"",
                                     "score=5",
                                     "appId=x",
                                     "appId=22&score=-1",
                                     "appId=22&score=1x",
                                     "appId=22&appId=22",
                                     "appId=22&phoneId=" + std::string(129, 'i'),
                                     "appId=%"};
    for (const std::string& query : malformed) {
        const json reply = ask(query, 400);
        EXPECT_EQ(reply["state"], "error") << query;
        EXPECT_EQ(reply["error_type"], SyncService::MALFORMED) << query;
    }
    // An unknown app is answered with status 200, unlike a malformed query, and it accounts for
    // the single read counted below.
    EXPECT_EQ(ask("appId=23")["error_type"], SyncService::UNKNOWN_APP);
    EXPECT_EQ(store.reads, 1) << "a malformed query reads nothing";
}

TEST_F(LeaderboardServiceTest, AStoreThatFailsGetsA500AndIsAskedAgainNextTime) {
    store.failing = true;
    EXPECT_EQ(ask("appId=22", 500)["error_type"], SyncService::STORE_FAILED);
    store.failing = false;
    scored("a", 500);
    // The clock has not moved since the failure, so this answer shows that a failed read is not
    // kept as cached standings.
    EXPECT_EQ(ask("appId=22")["players"], 1);
    EXPECT_EQ(store.reads, 2);
}

} // namespace
} // namespace glint::server
