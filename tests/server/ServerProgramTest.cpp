#include "server/ServerProgram.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace glint::server {
namespace {

using test::TempDir;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome run(const std::vector<std::string>& args) {
    std::string error;
    const std::optional<ServerProgram> program = ServerProgram::parse(args, error);
    if (!program)
        return {2, "", error};
    std::ostringstream out;
    std::ostringstream err;
    const int status = program->run(out, err);
    return {status, out.str(), err.str()};
}

TEST(ServerProgram, ParsesOptionsAndCommands) {
    std::string error;
    const auto serve =
        ServerProgram::parse({"--port=9000", "--db", "x.db", "--icons", "ic", "--icon-port", "0"}, error);
    ASSERT_TRUE(serve) << error;
    EXPECT_EQ(serve->mode, ServerProgram::Mode::Serve);
    EXPECT_EQ(serve->port, 9000);
    EXPECT_EQ(serve->iconPort, 0);
    EXPECT_EQ(serve->db, "x.db");
    EXPECT_EQ(serve->host, "127.0.0.1");
    EXPECT_EQ(ServerProgram::parse({}, error)->port, 7538);
    const auto limited = ServerProgram::parse(
        {"--max-connections", "300", "--max-per-address=0", "--timeout", "2", "--threads", "3"}, error);
    ASSERT_TRUE(limited) << error;
    EXPECT_EQ(limited->limits.connections, 300u);
    EXPECT_EQ(limited->limits.perAddress, 0u) << "no limit behind a proxy";
    EXPECT_EQ(limited->limits.timeoutSeconds, 2u);
    EXPECT_EQ(limited->limits.threads, 3u);

    const auto set = ServerProgram::parse({"config", "set", "TuiRate", "4", "--db", "y.db"}, error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->mode, ServerProgram::Mode::ConfigSet);
    EXPECT_EQ(set->key, "TuiRate");
    EXPECT_EQ(set->value, "4");

    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--port", "70000"},
                                               {"--port", "x"},
                                               {"--port"},
                                               {"--timeout", "0"},
                                               {"--max-connections", "0"},
                                               {"--max-per-address", "-1"},
                                               {"--threads", "many"},
                                               {"--nope", "1"},
                                               {"config", "set", "a"},
                                               {"serve"}}) {
        error.clear();
        EXPECT_FALSE(ServerProgram::parse(bad, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(ServerProgram, ConfigSetStoresCheckedValuesAndShowListsThemAll) {
    TempDir dir;
    const std::string db = (dir / "s.db").string();
    EXPECT_EQ(run({"config", "set", "TuiAppId", "com.example.app", "--db", db}).status, 0);
    EXPECT_EQ(run({"config", "set", "CongfigVersion", "3", "--db", db}).status, 0);

    const Outcome wrongType = run({"config", "set", "TuiRate", "often", "--db", db});
    EXPECT_EQ(wrongType.status, 2);
    EXPECT_NE(wrongType.err.find("whole number"), std::string::npos);
    EXPECT_EQ(run({"config", "set", "Nothing", "1", "--db", db}).status, 2);
    EXPECT_EQ(run({"config", "set", "TuiIcon", "../../etc/passwd", "--db", db}).status, 2);

    const Outcome show = run({"config", "show", "--db", db});
    EXPECT_EQ(show.status, 0);
    EXPECT_NE(show.out.find("TuiAppId = com.example.app\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("CongfigVersion = 3\n"), std::string::npos);
    EXPECT_NE(show.out.find("TuiRate = 0 (default)\n"), std::string::npos);
    EXPECT_NE(show.out.find("TuiIcon =  (default)\n"), std::string::npos);
    EXPECT_NE(show.out.find("app_id = 22 (default)\n"), std::string::npos);
}

TEST(ServerProgram, ADamagedDatabaseStopsTheCommandWithAReason) {
    TempDir dir;
    dir.write("s.db", std::string(4096, 'x'));
    const Outcome show = run({"config", "show", "--db", (dir / "s.db").string()});
    EXPECT_EQ(show.status, 1);
    EXPECT_NE(show.err.find("not a usable server database"), std::string::npos) << show.err;
}

} // namespace
} // namespace glint::server
