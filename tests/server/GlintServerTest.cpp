/*
 * Runs the server as a separate process for each test, with a database in a temporary folder, and
 * talks to it over HTTP as a client would. Posts go to the root path as URL-encoded forms and are
 * judged by status and JSON body. Some tests also work through files the server shares with them:
 * the database, an icon folder, a list of canned replies and a record of the posts received.
 */
#include "server/GlintServer.h"

#include "support/ServerProcess.h"
#include "support/Shell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace glint::server {
namespace {

using json = nlohmann::json;
using test::ServerProcess;
using test::TempDir;

const std::string FORM = "application/x-www-form-urlencoded";
const std::string CONFIG = "synctype=branddata&appId=22&phoneType=android&ver=0";
// The order of the fields matters: the recording test finds them by index, with phoneId as number
// 3 counting from zero.
const std::string REGISTER =
    "synctype=updatedata&appId=22&phoneType=android&phoneId=p1&Ratio=480x800&PName=&Emails=";

json bodyOf(const httplib::Result& result) {
    EXPECT_TRUE(result);
    // Parsing runs with exceptions off, so text that is not JSON does not throw here. A failed
    // request is reported above and gives null, whose members read as null and so fail the
    // comparison that follows.
    return result ? json::parse(result->body, nullptr, false) : json();
}

TEST(GlintServer, AnswersTheThreePostsOnLoopbackAndStopsOnSigterm) {
    // Locals are destroyed in reverse order, so the folder is declared before the server that
    // keeps its database there; the same holds in the other tests.
    TempDir dir;
    ServerProcess server({"--db", (dir / "s.db").string()});
    httplib::Client client(server.url());
    const httplib::Result registered = client.Post("/", REGISTER, FORM);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->status, 200);
    EXPECT_EQ(registered->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(bodyOf(registered)["type"], 1);
    EXPECT_EQ(bodyOf(client.Post("/", CONFIG, FORM))["type"], 1);
    // Zero means that the stop signal led to an ordinary exit.
    EXPECT_EQ(server.stop(), 0);
}

TEST(GlintServer, ASettingChangedWhileItServesReachesTheNextReply) {
    TempDir dir;
    const std::string db = (dir / "s.db").string();
    ServerProcess server({"--db", db});
    httplib::Client client(server.url());
    // Asking once before the change matters: a server that kept the setting from its first reply
    // would pass without this request but fail with it.
    EXPECT_EQ(bodyOf(client.Post("/", CONFIG, FORM))["TuiRate"], 0);
    // A second process changes the setting in the same database file while the server has it in
    // use.
    const test::ShellResult set =
        test::shell(GLINT_BINARY_DIR "/src/server/glintfall-server config set TuiRate 7 --db " + db);
    ASSERT_EQ(set.code, 0) << set.out;
    EXPECT_EQ(bodyOf(client.Post("/", CONFIG, FORM))["TuiRate"], 7);
}

TEST(GlintServer, RefusesLargeBodiesAndOtherPathsWithJson) {
    TempDir dir;
    ServerProcess server({"--db", (dir / "s.db").string()});
    httplib::Client client(server.url());

    const std::string limit = "synctype=branddata&appId=22&phoneType=android&ver=0&pad=";
    // The padding brings the whole body to exactly MAX_BODY bytes, the largest size accepted. One
    // more letter takes it over the limit.
    const std::string fits = limit + std::string(GlintServer::MAX_BODY - limit.size(), 'a');
    EXPECT_EQ(client.Post("/", fits, FORM)->status, 200);
    const httplib::Result large = client.Post("/", fits + "a", FORM);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 413);
    EXPECT_EQ(bodyOf(large)["state"], "error");
    // Sent in chunks, with no length announced.
    const httplib::Result chunked = client.Post(
        "/",
        [&fits](std::size_t offset, httplib::DataSink& sink) {
            // The client calls this repeatedly with the number of bytes sent so far, and one byte
            // more than fits is sent in all. At offset fits.size() one byte is left, which is the
            // null that ends the string and may be read through data(). At fits.size() + 1 the
            // sink is closed. With no length given in advance, the server can find the excess only
            // by counting what arrives.
            if (offset <= fits.size())
                sink.write(fits.data(), std::min<std::size_t>(4096, fits.size() + 1 - offset));
            else
                sink.done();
            return true;
        },
        FORM);
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->status, 413);

    // One request has an unknown path, the other a method the root does not serve. The exact
    // status is left open, but the error must still be JSON.
    for (const httplib::Result& refused : {client.Post("/register", REGISTER, FORM), client.Get("/")}) {
        ASSERT_TRUE(refused);
        EXPECT_GE(refused->status, 400);
        EXPECT_EQ(bodyOf(refused)["state"], "error");
    }
    const httplib::Result malformed = client.Post("/", "synctype=%%%", FORM);
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 400);
    EXPECT_EQ(bodyOf(malformed)["error_type"], 1);
    // Still serving after all that.
    EXPECT_EQ(bodyOf(client.Post("/", CONFIG, FORM))["state"], "success");
}

TEST(GlintServer, ServesIconsFromTheFolderAndNothingOutsideIt) {
    TempDir dir;
    std::filesystem::create_directory(dir / "icons");
    dir.write("icons/tui_1.png", "\x89PNG fake");
    // This file and secret.txt really exist, so a 404 for them shows that they were refused and
    // not merely missing.
    dir.write("icons/.hidden.png", "hidden");
    dir.write("secret.txt", "secret");
    // Port 0 lets the system choose a free port, which the test then has to read from the banner.
    ServerProcess server(
        {"--db", (dir / "s.db").string(), "--icons", (dir / "icons").string(), "--icon-port", "0"});
    const std::size_t at = server.banner().find("icons also on 127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << server.banner();
    // 24 is the length of the text searched for above, so the two must change together. The number
    // ends at the first character that is not a digit.
    const int iconPort = std::stoi(server.banner().substr(at + 24));

    for (const int port : {server.port(), iconPort}) {
        httplib::Client client("127.0.0.1", port);
        const httplib::Result icon = client.Get("/images/icon/tui_1.png");
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->status, 200);
        EXPECT_EQ(icon->body, "\x89PNG fake");
        EXPECT_EQ(icon->get_header_value("Content-Type"), "image/png");
        // %2F stands for a slash and %2E for a dot, so some of these paths leave the folder only
        // after decoding. A dot file, a missing file and the folder itself must get the same 404.
        for (const char* path :
             {"/images/icon/..%2Fsecret.txt", "/images/icon/../secret.txt", "/images/icon/.hidden.png",
              "/images/icon/missing.png", "/images/icon/", "/images/icon/%2E%2E"}) {
            const httplib::Result refused = client.Get(path);
            ASSERT_TRUE(refused) << path;
            EXPECT_EQ(refused->status, 404) << path;
            EXPECT_EQ(refused->body.find("secret"), std::string::npos) << path;
        }
    }
    EXPECT_EQ(httplib::Client("127.0.0.1", iconPort).Post("/", CONFIG, FORM)->status, 404)
        << "the icon port serves icons alone";
}

TEST(GlintServer, GivesCannedRepliesInOrderAndRecordsEveryPost) {
    TempDir dir;
    // An entry with a synctype answers only posts of that type, one without answers any, and each
    // is used once. The register post therefore passes over the first two entries and takes the
    // third. The config posts then get "not json" and the 503 in file order, and the third config
    // post finds nothing left.
    dir.write("replies.json", json::array({
                                              {{"synctype", "branddata"}, {"body", "not json"}},
                                              {{"synctype", "branddata"}, {"status", 503}, {"body", "{}"}},
                                              {{"body", R"({"state":7})"}},
                                          })
                                  .dump());
    ServerProcess server({"--db", (dir / "s.db").string(), "--replies", (dir / "replies.json").string(),
                          "--record", (dir / "record.jsonl").string()});
    httplib::Client client(server.url());
    EXPECT_EQ(client.Post("/", REGISTER, FORM)->body, R"({"state":7})") << "the entry for any synctype";
    EXPECT_EQ(client.Post("/", CONFIG, FORM)->body, "not json");
    const httplib::Result unavailable = client.Post("/", CONFIG, FORM);
    EXPECT_EQ(unavailable->status, 503);
    EXPECT_EQ(unavailable->body, "{}");
    EXPECT_EQ(bodyOf(client.Post("/", CONFIG, FORM))["type"], 1) << "then the real answers";
    client.Post("/", "a=%", FORM);

    // The server is still running here, so each record must have reached the file by the time its
    // reply arrives. Every line is a JSON document of its own.
    std::istringstream lines(dir.read("record.jsonl"));
    std::vector<json> records;
    for (std::string line; std::getline(lines, line);)
        records.push_back(json::parse(line));
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0]["path"], "/");
    EXPECT_EQ(records[0]["body"], REGISTER);
    // Fields are recorded as pairs in an array, which keeps their order as sent.
    EXPECT_EQ(records[0]["fields"][0], json::array({"synctype", "updatedata"}));
    EXPECT_EQ(records[0]["fields"][3], json::array({"phoneId", "p1"}));
    EXPECT_EQ(records[1]["fields"].size(), 4u);
    // A form that cannot be parsed is recorded too, with null for its fields and the raw body
    // kept.
    EXPECT_TRUE(records[4]["fields"].is_null());
    EXPECT_EQ(records[4]["body"], "a=%");
}

TEST(GlintServer, ABadCannedReplyFileStopsTheStart) {
    TempDir dir;
    // The entry has a status but no body, which makes the list invalid. The server then does not
    // come up, and the ServerProcess constructor reports that by throwing.
    dir.write("replies.json", R"([{"status": 200}])");
    EXPECT_THROW(
        ServerProcess({"--db", (dir / "s.db").string(), "--replies", (dir / "replies.json").string()}),
        std::runtime_error);
}

} // namespace
} // namespace glint::server
