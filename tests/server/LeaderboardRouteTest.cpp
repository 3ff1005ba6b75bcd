#include "support/ServerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace glint::server {
namespace {

using json = nlohmann::json;
using test::ServerProcess;
using test::TempDir;

json getJson(httplib::Client& client, const std::string& target, int status = 200) {
    const httplib::Result result = client.Get(target);
    EXPECT_TRUE(result) << target;
    if (!result)
        return {};
    EXPECT_EQ(result->status, status) << target << " -> " << result->body;
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    return json::parse(result->body, nullptr, false);
}

// What the game relies on, through the real program: an upload's name and score show on the board at once
// for a server that has just started, and the query is read as the game writes it.
TEST(LeaderboardRoute, ListsTheUploadedScoresWithTheirNames) {
    TempDir dir;
    ServerProcess server({"--db", (dir / "s.db").string()});
    httplib::Client client(server.url());
    const std::string form = "application/x-www-form-urlencoded";
    for (const auto& [id, score, name] : {std::tuple{"p1", 5230, "&PlayerName=Anna"}, {"p2", 900, ""}}) {
        const std::string upload =
            "synctype=updatedata&appId=22&phoneType=android&phoneId=" + std::string(id) +
            "&gems=0&score=" + std::to_string(score) +
            "&lStarString=1&lScoreString=1&Ratio=&PName=&Emails=" + name;
        ASSERT_EQ(client.Post("/", upload, form)->status, 200);
    }
    const json board = getJson(client, "/leaderboard?appId=22&score=1000&phoneId=p%32");
    EXPECT_EQ(board, json({{"state", "success"},
                           {"players", 2},
                           {"place", 2},
                           {"top",
                            {{{"place", 1}, {"name", "Anna"}, {"score", 5230}},
                             {{"place", 2}, {"name", ""}, {"score", 900}, {"me", true}}}}}));
    EXPECT_EQ(getJson(client, "/leaderboard?appId=%", 400)["error_type"], 1);
    EXPECT_EQ(getJson(client, "/leaderboard", 400)["state"], "error");
}

} // namespace
} // namespace glint::server
