/*
 * Starts real server processes on one PostgreSQL database and posts to them over HTTP, so that the
 * command line, the request handling and the store are tested together. The cases that need a
 * database create one and hand its URI to the servers with --db. What is stored is mostly seen by
 * registering a device again, because the answer for a known device carries its score and gems.
 * Connections of the test's own hold a lock and watch for a waiting server where the order of
 * events matters.
 */
#include "server/PostgresConnection.h"

#include "support/PostgresCluster.h"
#include "support/ServerProcess.h"
#include "support/Shell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <future>
#include <numeric>
#include <random>
#include <thread>

namespace glint::server {
namespace {

using json = nlohmann::json;
using test::PostgresCluster;
using test::ServerProcess;
using test::shell;

const std::string SERVER = GLINT_BINARY_DIR "/src/server/glintfall-server";

// Like upload() but without gems, score and level strings, which makes it a registration. The id
// goes into the form as it is, so it must need no percent-encoding.
std::string registration(const std::string& id) {
    return "synctype=updatedata&appId=22&phoneType=android&phoneId=" + id + "&Ratio=480x800&PName=&Emails=";
}
std::string upload(const std::string& id, int score, int gems) {
    return "synctype=updatedata&appId=22&phoneType=android&phoneId=" + id + "&gems=" + std::to_string(gems) +
           "&score=" + std::to_string(score) + "&lStarString=1&lScoreString=1&Ratio=480x800&PName=&Emails=";
}

// Makes a client for each call, so threads can post at the same time without sharing one. Without
// an answer it records a failure and returns a null value, whose fields are null too, so the
// caller's comparison fails instead of crashing.
json post(const ServerProcess& server, const std::string& body) {
    httplib::Client client(server.url());
    const httplib::Result result = client.Post("/", body, "application/x-www-form-urlencoded");
    if (!result) {
        ADD_FAILURE() << "no answer from " << server.url() << " to " << body;
        return json();
    }
    EXPECT_EQ(result->status, 200) << body << " -> " << result->body;
    return json::parse(result->body, nullptr, false);
}

// The expected answer for a device already stored. The score travels as a string and the gems as a
// number, and Gems is left out altogether when there are none.
json known(int score, int gems) {
    json reply = {{"state", "success"}, {"type", 2}, {"score", std::to_string(score)}};
    reply["LevelScoreString"] = "1";
    reply["LevelStarString"] = "1";
    reply["iosid"] = "";
    if (gems > 0)
        reply["Gems"] = gems;
    return reply;
}

TEST(SharedDatabase, TwoServersKeepTheHigherBestScoreOfADeviceThatUsesBoth) {
    const std::string db = PostgresCluster::shared().createDatabase();
    ServerProcess a({"--db", db});
    ServerProcess b({"--db", db});

    EXPECT_EQ(post(a, registration("p1"))["type"], 1);
    EXPECT_EQ(post(b, registration("p1"))["type"], 2) << "registered through the other server";
    post(b, upload("p1", 3000, 5));
    post(a, upload("p1", 1000, 6));
    // The 3000 came through b and the later 1000 through a: the best stays 3000, while the gems
    // are those of the last upload, 6. Both servers must agree.
    EXPECT_EQ(post(a, registration("p1")), known(3000, 6));
    EXPECT_EQ(post(b, registration("p1")), known(3000, 6));

    // Several clients at once, each turn to both servers: first all register one new device, then all upload.
    constexpr int CLIENTS = 6;
    constexpr int UPLOADS = 15;
    std::vector<int> scores(CLIENTS * UPLOADS);
    // Fills in 100 to 189, one score for each of the 6 * 15 uploads, so the expected best is 189.
    std::iota(scores.begin(), scores.end(), 100);
    std::shuffle(scores.begin(), scores.end(), std::mt19937(11));
    std::atomic<int> newDevice = 0;
    // Used twice by each client. The second wait keeps uploads back until all registrations are
    // answered; an upload that came first would add the device itself, and no registration might
    // count as new.
    std::barrier phase(CLIENTS);
    std::vector<std::thread> clients;
    for (int c = 0; c < CLIENTS; ++c)
        clients.emplace_back([&, c] {
            phase.arrive_and_wait();
            // Type 1 is the answer to a new device. Odd clients register through a and even ones
            // through b, so the race runs across the two processes.
            newDevice += post(c % 2 ? a : b, registration("p2"))["type"] == 1;
            phase.arrive_and_wait();
            for (int i = 0; i < UPLOADS; ++i)
                post((c + i) % 2 ? a : b, upload("p2", scores[static_cast<std::size_t>(c * UPLOADS + i)], 1));
        });
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(newDevice, 1) << "one registration adds the device; the others find it";
    const int best = *std::max_element(scores.begin(), scores.end());
    EXPECT_EQ(post(a, registration("p2")), known(best, 1));
    EXPECT_EQ(post(b, registration("p2")), known(best, 1));
    EXPECT_EQ(a.stop(), 0);
    EXPECT_EQ(b.stop(), 0);
}

TEST(SharedDatabase, ASettingChangedWhileTwoServersRunReachesBoth) {
    const std::string db = PostgresCluster::shared().createDatabase();
    ServerProcess a({"--db", db});
    ServerProcess b({"--db", db});
    const std::string config = "synctype=branddata&appId=22&phoneType=android&ver=1";
    // No version has been stored yet, so the servers go by version 1, and a game that sends ver=1
    // has nothing to fetch.
    EXPECT_EQ(post(a, config)["type"], 0) << "the game has version 1 already";

    // The setting is written by a third process straight into the database, so the running servers
    // learn of it only by reading there. The quotes keep the shell from interpreting the URI.
    ASSERT_EQ(shell(SERVER + " config set TuiAppId com.example.next --db '" + db + "' 2>&1").code, 0);
    // The version has to rise as well: while it stayed at 1, a game sending ver=1 would still get
    // type 0 and never see the new TuiAppId.
    ASSERT_EQ(shell(SERVER + " config set CongfigVersion 2 --db '" + db + "' 2>&1").code, 0);
    for (const ServerProcess* server : {&a, &b}) {
        const json reply = post(*server, config);
        EXPECT_EQ(reply["type"], 1);
        EXPECT_EQ(reply["CongfigVersion"], 2);
        EXPECT_EQ(reply["TuiAppId"], "com.example.next");
    }
}

// A post that waits for the database (another transaction holds the devices) leaves the server's other
// event loops to answer: on PostgreSQL a server runs as many as it opens connections.
TEST(SharedDatabase, AServerAnswersWhileOneOfItsPostsWaitsForTheDatabase) {
    const std::string db = PostgresCluster::shared().createDatabase();
    ServerProcess server({"--db", db});
    PostgresConnection holder(db);
    // EXCLUSIVE mode blocks writes to devices but lets plain reads through. The lock lasts until
    // the COMMIT below.
    holder.execute("BEGIN; LOCK TABLE devices IN EXCLUSIVE MODE");
    std::future<json> waiting =
        std::async(std::launch::async, [&] { return post(server, upload("p1", 20, 2)); });
    // A connection outside the holder's transaction, because within a transaction PostgreSQL keeps
    // showing the first snapshot of pg_stat_activity.
    PostgresConnection watcher(db);
    // Polls until a backend of this database waits for a lock, which shows that the upload has
    // reached it. The second condition ends the loop if the post returns without having waited.
    while (
        watcher.run(PostgresQuery("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                  "AND wait_event_type = 'Lock'"))
                .number(0, 0) == 0 &&
        waiting.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    }
    // Fails after the client's time-out when no loop is free.
    EXPECT_EQ(post(server, "synctype=branddata&appId=22&phoneType=android&ver=1")["state"], "success");
    // Has to come before waiting.get(), which would otherwise wait for an upload that cannot
    // finish.
    holder.execute("COMMIT");
    EXPECT_EQ(waiting.get()["state"], "success");
    EXPECT_EQ(post(server, registration("p1"))["score"], "20");
}

TEST(SharedDatabase, AServerWhoseDatabaseCannotBeReachedSaysWhyAndExits) {
    test::TempDir dir;
    const std::string db = "postgresql:///glint?host=" + (dir / "missing").string();
    // The shell call returns only because the server gives up by itself. Its error output is
    // joined to the output so that both can be searched.
    const test::ShellResult serve = shell(SERVER + " --port 0 --db '" + db + "' 2>&1");
    EXPECT_EQ(serve.code, 1);
    EXPECT_NE(serve.out.find("glintfall-server: cannot connect to PostgreSQL: "), std::string::npos)
        << serve.out;
    // The database has to be opened before the server announces itself, so a failed start must
    // never claim to listen.
    EXPECT_EQ(serve.out.find("listening"), std::string::npos) << serve.out;
}

} // namespace
} // namespace glint::server
