#include "program/CommandLine.h"

#include <gtest/gtest.h>

#include <map>

using namespace glint;

namespace {

struct Env {
    std::map<std::string, std::string> vars{{"HOME", "/home/ada"}};
    std::function<const char*(const char*)> lookup() const {
        return [this](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
};

std::optional<CommandLine> parse(std::vector<std::string> args, std::string* error = nullptr,
                                 const Env& env = Env{}) {
    std::string e;
    auto result = CommandLine::parse(args, e, env.lookup());
    if (error)
        *error = e;
    return result;
}

TEST(CommandLine, DefaultsSuitAWindowedGame) {
    const auto cl = parse({});
    ASSERT_TRUE(cl);
    EXPECT_FALSE(cl->headless);
    EXPECT_FALSE(cl->demo);
    EXPECT_FALSE(cl->seedGiven);
    EXPECT_EQ(cl->seed, 1u);
    EXPECT_EQ(cl->screenWidth, 480);
    EXPECT_EQ(cl->screenHeight, 800);
    EXPECT_EQ(cl->platform, "android");
    EXPECT_EQ(cl->dataDir, "/home/ada/.local/share/glintfall");
}

TEST(CommandLine, ReadsEveryFlagInBothForms) {
    const auto cl = parse({"--headless", "--seed", "42", "--screen=1080x1920", "--data-dir", "/tmp/d",
                           "--platform=iphone", "--server", "http://example.test", "--server-port=8000",
                           "--demo", "--debug", "--fullscreen", "--seconds=2.5"});
    ASSERT_TRUE(cl);
    EXPECT_TRUE(cl->headless);
    EXPECT_TRUE(cl->demo);
    EXPECT_TRUE(cl->debug);
    EXPECT_TRUE(cl->fullscreen);
    EXPECT_TRUE(cl->seedGiven);
    EXPECT_EQ(cl->seed, 42u);
    EXPECT_EQ(cl->screenWidth, 1080);
    EXPECT_EQ(cl->screenHeight, 1920);
    EXPECT_EQ(cl->dataDir, "/tmp/d");
    EXPECT_EQ(cl->platform, "iphone");
    EXPECT_EQ(cl->server, "http://example.test/");
    EXPECT_EQ(cl->serverPort, 8000);
    EXPECT_FLOAT_EQ(cl->seconds, 2.5f);
}

TEST(CommandLine, AScriptImpliesHeadless) {
    const auto cl = parse({"--script", "-"});
    ASSERT_TRUE(cl);
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(cl->script, "-");
}

// The saved data and the cache (what can be made again) live apart; a data folder given on the command
// line holds both, so that a run touches nothing outside it.
TEST(CommandLine, TheDataAndCacheFoldersFollowXdgUnlessADataFolderIsGiven) {
    const struct {
        std::map<std::string, std::string> vars;
        std::vector<std::string> args;
        const char* data;
        const char* cache;
    } cases[] = {
        {{{"HOME", "/home/ada"}}, {}, "/home/ada/.local/share/glintfall", "/home/ada/.cache/glintfall"},
        {{{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "/data/xdg"}, {"XDG_CACHE_HOME", "/cache/xdg"}},
         {},
         "/data/xdg/glintfall",
         "/cache/xdg/glintfall"},
        {{{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "relative/is/ignored"}, {"XDG_CACHE_HOME", "so/is/this"}},
         {},
         "/home/ada/.local/share/glintfall",
         "/home/ada/.cache/glintfall"},
        {{{"HOME", "/home/ada"}, {"XDG_CACHE_HOME", "/cache/xdg"}},
         {"--data-dir", "/tmp/d"},
         "/tmp/d",
         "/tmp/d/cache"},
        {{}, {}, ".glintfall", ".glintfall/cache"},
    };
    for (const auto& c : cases) {
        Env env;
        env.vars = c.vars;
        const auto cl = parse(c.args, nullptr, env);
        ASSERT_TRUE(cl);
        EXPECT_EQ(cl->dataDir, c.data);
        EXPECT_EQ(cl->cacheDir, c.cache) << c.data;
    }
}

TEST(CommandLine, BadFlagsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option"},
        {{"headless"}, "unknown option"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "abc"}, "whole number"},
        {{"--seed", "-3"}, "whole number"},
        {{"--screen", "480"}, "WIDTHxHEIGHT"},
        {{"--screen", "0x800"}, "WIDTHxHEIGHT"},
        {{"--screen", "480x800x2"}, "WIDTHxHEIGHT"},
        {{"--screen=99999x800"}, "WIDTHxHEIGHT"},
        {{"--screen=4097x800"}, "at most 4096 a side"},
        {{"--platform", "windows"}, "android or iphone"},
        {{"--seconds", "-1"}, "number of seconds"},
        {{"--seconds", "nan"}, "number of seconds"},
        {{"--seconds", "86401"}, "up to 86400"},
        {{"--server-port", "0"}, "from 1 to 65535"},
        {{"--server-port", "65536"}, "from 1 to 65535"},
        {{"--script", ""}, "--script needs a file"},
        {{"--script", "-", "--seconds", "3"}, "without a script"},
        {{"--demo=yes"}, "takes no value"},
        {{"--data-dir="}, "needs a folder"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, &error)) << c.args[0];
        EXPECT_NE(error.find(c.says), std::string::npos) << c.args[0] << ": " << error;
    }
}

TEST(CommandLine, TheServerAddressIsNormalisedOrRefused) {
    struct Case {
        std::string given;
        std::string server; // empty: refused
        std::string says;
    };
    const Case cases[] = {
        {"http://example.com/", "http://example.com/", ""},
        {"http://example.com", "http://example.com/", ""},
        {"HTTPS://Example.COM", "https://example.com/", ""},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/", ""},
        {"http://[::1]/", "http://[::1]/", ""},
        {"http://[2001:db8::7]:8080", "http://[2001:db8::7]:8080/", ""},
        {"http://game-server.example.org:7538/", "http://game-server.example.org:7538/", ""},
        {"file:///some/file", "", "http:// or https://"},
        {"ftp://example.com/", "", "http:// or https://"},
        {"example.com", "", "http:// or https://"},
        {"", "", "http:// or https://"},
        {"http://example.com/game/", "", "base address alone"},
        {"http://example.com/game", "", "base address alone"},
        {"http://example.com//", "", "base address alone"},
        {"http://example.com/?x=1", "", "base address alone"},
        {"http://example.com#top", "", "base address alone"},
        {"http://ada:secret@example.com/", "", "base address alone"},
        {"http://example.com:0/", "", "from 1 to 65535"},
        {"http://example.com:65536/", "", "from 1 to 65535"},
        {"http://example.com:80x/", "", "from 1 to 65535"},
        {"http://example.com:/", "", "from 1 to 65535"},
        {"http:///", "", "no valid host name"},
        {"http://exa mple.com/", "", "no valid host name"},
        {"http://-example.com/", "", "no valid host name"},
        {"http://[::1/", "", "IPv6"},
        {"http://[zz]/", "", "IPv6"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto cl = parse({"--server", c.given}, &error);
        if (c.server.empty()) {
            EXPECT_FALSE(cl) << c.given;
            EXPECT_NE(error.find(c.says), std::string::npos) << c.given << ": " << error;
            EXPECT_NE(error.find("'" + c.given + "'"), std::string::npos) << c.given << ": " << error;
        } else {
            ASSERT_TRUE(cl) << c.given << ": " << error;
            EXPECT_EQ(cl->server, c.server) << c.given;
        }
    }
}

TEST(CommandLine, UsageNamesEveryFlagAndCommand) {
    const std::string usage = CommandLine::usage("glintfall");
    for (const char* word : {"--help",    "--version",    "--debug",  "--data-dir",    "--headless", "--seed",
                             "--screen",  "--platform",   "--server", "--server-port", "--script",   "--demo",
                             "--seconds", "--fullscreen", "wait",     "tap",           "press",      "drag",
                             "release",   "click",        "key",      "background",    "foreground", "quit",
                             "board",     "state",        "prefs",    "screenshot"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

} // namespace
