/*
 * Runs the server's command line inside the test process, with string streams in place of the
 * terminal. The tests go through ServerProgram::parse() alone, or through run(), which also
 * carries out the command and returns its exit status and both outputs. Status 2 means refused
 * arguments or values, 1 a database that cannot be used. Between two runs only the database file
 * named by --db remains, so a value set by one run is checked by a second or through SqliteStore.
 * Serving is parsed here but not started.
 */
#include "server/ServerProgram.h"

#include "server/ConfigKeys.h"
#include "server/SqliteStore.h"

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

// A refusal by parse() gets its status 2 here, with the message as `err`, so callers check it just
// as they check a status from the program's own run().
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
    // An option's value may follow an equals sign or come as the next argument. The host is not
    // given, so it must come out as the default.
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

    // Options may also come after the words of a command.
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
        // Cleared for each case, so that a message left by the one before cannot pass for this
        // one's.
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

    // A key with no stored value is listed with its default and marked so. TuiRate among them
    // shows that the refused "often" was not stored.
    const Outcome show = run({"config", "show", "--db", db});
    EXPECT_EQ(show.status, 0);
    EXPECT_NE(show.out.find("TuiAppId = com.example.app\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("CongfigVersion = 3\n"), std::string::npos);
    EXPECT_NE(show.out.find("TuiRate = 0 (default)\n"), std::string::npos);
    EXPECT_NE(show.out.find("TuiIcon =  (default)\n"), std::string::npos);
    EXPECT_NE(show.out.find("app_id = 22 (default)\n"), std::string::npos);
}

TEST(ServerProgram, ConfigSetRefusesValuesThatWouldBreakGames) {
    struct Case {
        const char* key;
        std::string value;
        bool stored;
    };
    // Limits are tried from both sides: TuiRate takes 0 and 10 but not -1 or 11, and a text may
    // have MAX_TEXT bytes but not one more.
    const Case cases[] = {
        // A fresh game sends ver=0, so version 0 never reaches it; a negative one is fetched at every start.
        {"CongfigVersion", "0", false},
        {"CongfigVersion", "-3", false},
        {"CongfigVersion", "1", true},
        {"app_id", "-1", false},
        {"app_id", "0", true},
        {"welcome_gems", "-5", false},
        {"welcome_gems", "0", true},
        {"TuiRate", "-1", false},
        {"TuiRate", "11", false},
        {"TuiRate", "0", true},
        {"TuiRate", "10", true},
        {"Submit_Cha", "-1", true}, // a game keeps its own value for one of 0 or less
        {"TuiIcon", "../../etc/passwd", false},
        {"FlowTuiIcon", "icons/tui", false},
        {"FlowTuiIcon", ".hidden", false},
        {"TuiIcon", "tui_icon-2", true},
        {"TuiIcon", "", true},
        {"TuiAppId", "com.example\napp", false},
        {"TuiAppId", "com.example\x1b[31m", false},
        {"IAd_Unit", "unit\tid", false},
        {"iosid", "123\x7f", false},
        {"FlowTuiAppleId", "\xc2\x85", false}, // a control character of Unicode's own
        {"FlowTuiAppleId", "\xff\xfe", false}, // not UTF-8
        {"TuiAppId", std::string(ConfigKeys::MAX_TEXT + 1, 'a'), false},
        {"TuiAppId", std::string(252, 'a'), false}, // a game refuses a text of more than 251 bytes
        {"TuiAppId", std::string(ConfigKeys::MAX_TEXT, 'a'), true},
        {"FlowTuiAppleId", "caf\xc3\xa9 \xe2\x98\x85", true},
        {"IAd_Unit", "ca-app-pub-3940256099942544/6300978111", true},
    };
    for (const Case& c : cases) {
        // A new database for each case, as many share a key and a value stored by an earlier one
        // would hide a refusal.
        TempDir dir;
        const std::string db = (dir / "s.db").string();
        const Outcome set = run({"config", "set", c.key, c.value, "--db", db});
        EXPECT_EQ(set.status, c.stored ? 0 : 2) << c.key << " " << c.value << ": " << set.err;
        EXPECT_EQ(set.err.empty(), c.stored) << c.key;
        // Looks in the database itself, since a status of 2 alone would not prove that nothing was
        // written. An empty text still counts as a stored value.
        SqliteStore store(db);
        EXPECT_EQ(store.config(c.key).has_value(), c.stored) << c.key << " " << c.value;
    }
}

TEST(ServerProgram, ConfigShowEscapesWhatTheDatabaseHolds) {
    TempDir dir;
    const std::string db = (dir / "s.db").string();
    // Written through the store because `config set` refuses control characters. The temporary
    // store is gone at the end of this statement, before the command opens the file.
    SqliteStore(db).setConfig("TuiAppId", "evil\x1b]0;title\x07\nglintfall-server: forged");
    const Outcome show = run({"config", "show", "--db", db});
    EXPECT_EQ(show.status, 0);
    // The line break inside the value comes out as \x0a, so the forged text stays on the line of
    // its key; the last \n here is the listing's own.
    EXPECT_NE(show.out.find("TuiAppId = evil\\x1b]0;title\\x07\\x0aglintfall-server: forged\n"),
              std::string::npos)
        << show.out;
    EXPECT_EQ(show.out.find('\x1b'), std::string::npos);
}

TEST(ServerProgram, ADamagedDatabaseStopsTheCommandWithAReason) {
    TempDir dir;
    // A file of 4096 letters lacks the header that an SQLite database starts with.
    dir.write("s.db", std::string(4096, 'x'));
    const Outcome show = run({"config", "show", "--db", (dir / "s.db").string()});
    // Status 1, not 2: the arguments are accepted and the failure comes when the command uses the
    // file.
    EXPECT_EQ(show.status, 1);
    EXPECT_NE(show.err.find("not a usable server database"), std::string::npos) << show.err;
}

} // namespace
} // namespace glint::server
