#include "platform/UrlOpener.h"

#include "runtime/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace glint {
namespace {

using Schemes = UrlOpener::Schemes;

TEST(UrlOpener, LetsThroughOnlyWebAddressesAndMailWhereAskedFor) {
    const struct {
        std::string url;
        bool web;
        bool mail;
    } cases[] = {
        {"https://glintfall.example/apps/com.example.tui", true, true},
        {"http://127.0.0.1:8080/games/?a=1&b=%7E#top", true, true},
        {"HTTPS://Glintfall.Example/", true, true},
        {"https://user@host.example/", true, true},
        {"mailto:feedback@glintfall.example", false, true},
        {"mailto:feedback@glintfall.example?subject=Glintfall", false, true},
        {"MAILTO:a@b", false, true},
        // Not a page, or not one of the web at all.
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"JavaScript:alert(1)", false, false},
        {"data:text/html,hi", false, false},
        {"ftp://host.example/", false, false},
        {"market://details?id=x", false, false},
        {"com.example.app", false, false},
        {"", false, false},
        // A web address without a host, or with what a desktop's handler could read otherwise.
        {"https://", false, false},
        {"https:///etc/passwd", false, false},
        {"https://user@/x", false, false},
        {"http://:80/", false, false},
        {"https:/host.example", false, false},
        {"https://host.example/a b", false, false},
        {"https://host.example/\"$(reboot)\"", false, false},
        {"https://host.example/`id`", false, false},
        {"https://host.example/<x>", false, false},
        {"https://host.example/\\x", false, false},
        {"https://host.example/%zz", false, false},
        {"https://host.example/%4", false, false},
        {"https://host.example/\n", false, false},
        {"https://h\xc3\xa9.example/", false, false},
        {"https://host.example/" + std::string(UrlOpener::LONGEST, 'a'), false, false},
        {"mailto:", false, false},
        {"mailto:@host", false, false},
        {"mailto:nobody", false, false},
        {"mailto:a@", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlOpener::allowed(c.url, Schemes::Web), c.web) << c.url;
        EXPECT_EQ(UrlOpener::allowed(c.url, Schemes::WebOrMail), c.mail) << c.url;
    }
    EXPECT_TRUE(UrlOpener::allowed("https://h/" + std::string(UrlOpener::LONGEST - 10, 'a'), Schemes::Web));
}

TEST(UrlOpener, HandsWhatItLetsThroughToTheDesktopAndSaysWhatWentWrong) {
    ::unsetenv(UrlOpener::RECORD_VARIABLE);
    UrlOpener opener;
    Log log;
    log.setSink(nullptr);
    log.startCapture();
    std::vector<std::string> handed;
    std::string fails;
    opener.setHandler([&](const std::string& url) {
        handed.push_back(url);
        return fails;
    });
    EXPECT_TRUE(opener.open("https://glintfall.example/", Schemes::Web, log));
    EXPECT_FALSE(opener.open("mailto:a@b.c", Schemes::Web, log)) << "no mail where a page is asked for";
    EXPECT_FALSE(opener.open("file:///etc/passwd", Schemes::WebOrMail, log));
    fails = "no browser";
    EXPECT_FALSE(opener.open("https://glintfall.example/2", Schemes::Web, log));
    EXPECT_EQ(handed,
              (std::vector<std::string>{"https://glintfall.example/", "https://glintfall.example/2"}));
    EXPECT_EQ(opener.opened(), std::vector<std::string>{"https://glintfall.example/"});
    ASSERT_EQ(log.captured().size(), 3U);
    EXPECT_NE(
        log.captured()[1].text.find("refused to open \"file:///etc/passwd\": only http, https and mailto"),
        std::string::npos)
        << log.captured()[1].text;
    EXPECT_NE(log.captured()[2].text.find("cannot open \"https://glintfall.example/2\" (no browser)"),
              std::string::npos)
        << log.captured()[2].text;
}

TEST(UrlOpener, RecordsToTheFileTheEnvironmentNamesInsteadOfOpening) {
    test::TempDir dir;
    const std::string file = (dir / "urls.txt").string();
    ::setenv(UrlOpener::RECORD_VARIABLE, file.c_str(), 1);
    UrlOpener opener;
    ::unsetenv(UrlOpener::RECORD_VARIABLE);
    bool handed = false;
    opener.setHandler([&](const std::string&) {
        handed = true;
        return std::string();
    });
    Log log;
    log.setSink(nullptr);
    EXPECT_TRUE(opener.open("https://a.example/", Schemes::Web, log));
    EXPECT_FALSE(opener.open("javascript:alert(1)", Schemes::Web, log));
    EXPECT_TRUE(opener.open("mailto:a@b.c", Schemes::WebOrMail, log));
    EXPECT_EQ(dir.read("urls.txt"), "https://a.example/\nmailto:a@b.c\n");
    EXPECT_FALSE(handed) << "recorded, never opened";

    opener.recordTo((dir / "missing" / "urls.txt").string());
    log.startCapture();
    EXPECT_FALSE(opener.open("https://b.example/", Schemes::Web, log));
    EXPECT_TRUE(log.contains("cannot record the address"));
}

} // namespace
} // namespace glint
