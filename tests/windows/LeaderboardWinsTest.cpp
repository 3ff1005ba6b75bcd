// The desktop's leaderboard window in the whole scene: opened by the rank buttons, the player's own games
// from the saved data, everybody's from the real glintfall-server on loopback, and the name typed into it.
#include "windows/LeaderboardWins.h"

#include "app/PageFixture.h"
#include "board/MainPage.h"
#include "display/GameButton.h"
#include "display/UFont.h"
#include "platform/LoopbackServer.h"
#include "platform/PhoneInterface.h"
#include "platform/StepUntil.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"
#include "windows/OverWins.h"

#include <httplib.h>
#include <sqlite3.h>

#include <cmath>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace glint;

namespace {

// A port that nothing listens on: bound for a moment and let go.
int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

struct Leaderboard : PageFixture {
    Leaderboard() { PhoneInterface::serverPort = closedPort(); }
    ~Leaderboard() override {
        closeConnections();
        server.reset();
        PhoneInterface::serverPort = PhoneInterface::SERVER_PORT;
        GameData::Phone_UUID.clear();
    }

    // The game's client goes with its connections, so that a server stops at once (it waits seconds for a
    // connection kept alive).
    void closeConnections() {
        if (SceneObject* client = rt.find("HttpClient")) {
            client->destroy();
            rt.step(DT);
        }
    }

    void startServer() {
        server =
            std::make_unique<test::ServerProcess>(std::vector<std::string>{"--db", (dir / "s.db").string()});
        PhoneInterface::serverPort = server->port();
    }
    // A score uploaded by another device, as its game would.
    void uploaded(const std::string& id, int score, const std::string& name) {
        httplib::Client client(server->url());
        const std::string form = "synctype=updatedata&appId=22&phoneType=android&phoneId=" + id +
                                 "&gems=0&score=" + std::to_string(score) +
                                 "&lStarString=1&lScoreString=1&Ratio=&PName=&Emails=" +
                                 (name.empty() ? "" : "&PlayerName=" + name);
        const httplib::Result result = client.Post("/", form, "application/x-www-form-urlencoded");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }

    LeaderboardWins* window() { return LeaderboardWins::find(rt); }
    // Opens the window with the page's rank button and waits for it to stand with the server's answer.
    LeaderboardWins& open(const char* button = "RankButton") {
        click(button);
        EXPECT_NE(window(), nullptr);
        EXPECT_TRUE(test::stepUntil(rt, [this] {
            return window() && window()->text().find("status ASKING") == std::string::npos &&
                   window()->text().find("\nstatus ") != std::string::npos;
        }));
        run(0.5f);
        return *window();
    }
    // The window's texts that are not laid out as a line of text is: inside the panel (440 design px wide,
    // at the centre), their glyphs spread over the width the font gives the line, neither more nor less.
    int textsAstray(const LeaderboardWins& shown) {
        int astray = 0;
        std::vector<const SceneObject*> stack = {&shown.object()};
        while (!stack.empty()) {
            const SceneObject* o = stack.back();
            stack.pop_back();
            if (const UFont* font = o->get<UFont>(); font && o->children().size() >= 3) {
                const float first = o->children().front()->position().x;
                const float last = o->children().back()->position().x;
                const float width = font->Width * o->lossyScale().x;
                astray += std::abs(first) > 2.1f || std::abs(last) > 2.1f || last - first > width ||
                          last - first < width / 2;
            }
            for (const auto& child : o->children())
                stack.push_back(child.get());
        }
        return astray;
    }
    void typed(const std::string& text) {
        rt.typeText(text);
        rt.step(DT);
    }
    void key(const char* name) {
        rt.keyDown(name);
        rt.step(DT);
    }

    test::TempDir dir;
    std::unique_ptr<test::ServerProcess> server;
};

TEST_F(Leaderboard, TheRankButtonOpensItOverThePageAndBackOrEscapeClosesIt) {
    build();
    LeaderboardWins& shown = open();
    EXPECT_EQ(shown.object().parent(), &control().CurGameView.get()[0]);
    EXPECT_FALSE(LeaderboardWins::open(rt)) << "one at a time";
    // A touch where the menu's play button is is taken by the window.
    click("PlayButton");
    run(GameControl::SLIDE_TIME + 0.1f);
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
    click("CloseBtn");
    run(0.5f);
    EXPECT_EQ(window(), nullptr);

    open();
    key("escape");
    run(0.5f);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX) << "the back key closed only the window";
}

TEST_F(Leaderboard, ListsThePlayersTenBestGamesTheGamesPlayedAndTheBest) {
    build();
    const int scores[] = {300, 900, 150, 900, 0, 50, 700, 1200, 20, 400, 800, 600};
    for (int i = 0; i < 12; ++i)
        GameData::saveFinishedGame(scores[i], i + 1, {2024, 5, i + 1, 10, 0, 0});
    GameData::saveHighSore(0, 1500, false); // a best that came from the server
    const std::string text = open().text();
    EXPECT_EQ(text, "name PLAYER\n"
                    "played 12 best 1500\n"
                    "mine 1 1200 LV 8 8 MAY 2024\n"
                    "mine 2 900 LV 2 2 MAY 2024\n"
                    "mine 3 900 LV 4 4 MAY 2024\n"
                    "mine 4 800 LV 11 11 MAY 2024\n"
                    "mine 5 700 LV 7 7 MAY 2024\n"
                    "mine 6 600 LV 12 12 MAY 2024\n"
                    "mine 7 400 LV 10 10 MAY 2024\n"
                    "mine 8 300 LV 1 1 MAY 2024\n"
                    "mine 9 150 LV 3 3 MAY 2024\n"
                    "mine 10 50 LV 6 6 MAY 2024\n"
                    "status THE SERVER CANNOT BE REACHED\n")
        << "with no server, one line says so and the own games still show";
    EXPECT_FALSE(logged("CHAR NO FIND")) << "every text is one the bitmap font can draw";
}

TEST_F(Leaderboard, AGameThatEndsIsKeptWithItsLevelAndDate) {
    build();
    control().GoToPage(GameControl::MAIN_INDEX, nullptr);
    run(GameControl::SLIDE_TIME + 0.2f);
    MainPage& game = *page<MainPage>();
    game.gameOver();
    ASSERT_TRUE(test::stepUntil(rt, [&] { return game.OverWins_Obj && game.OverWins_Obj->ready(); }));
    EXPECT_EQ(GameData::store().gamesPlayed(), 1);
    const std::vector<PrefStore::Game> games = GameData::store().bestGames(10);
    ASSERT_EQ(games.size(), 1U);
    EXPECT_EQ(games[0], (PrefStore::Game{game.score(), game.level(), date}));

    // Its rank button opens the leaderboard over it; the back key then closes the leaderboard alone.
    LeaderboardWins& shown = open("RankBtn");
    EXPECT_NE(shown.text().find("mine 1 0 LV 1 10 JUN 2026"), std::string::npos) << shown.text();
    key("escape");
    run(0.5f);
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(game.OverWins_Obj) << "the game-over window is still there";
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::MAIN_INDEX);
}

TEST_F(Leaderboard, ShowsTheBestPlayersOfTheServerAndThePlayersPlace) {
    startServer();
    build();
    GameData::Phone_UUID = "my-phone";
    uploaded("other-1", 9000, "Anna");
    uploaded("other-2", 300, ""); // no name chosen
    uploaded("my-phone", 1200, "");
    for (int i = 0; i < 10; ++i)
        uploaded("crowd-" + std::to_string(i), 100 + i, "Crowd" + std::to_string(i));
    GameData::saveHighSore(0, 1200, false);
    const std::string text = open().text();
    const std::string world = text.substr(text.find("\nall ") + 1);
    EXPECT_EQ(world, "all 1 Anna 9000\n"
                     "all 2 PLAYER 1200 me\n"
                     "all 3 PLAYER 300\n"
                     "all 4 Crowd9 109\n"
                     "all 5 Crowd8 108\n"
                     "all 6 Crowd7 107\n"
                     "all 7 Crowd6 106\n"
                     "all 8 Crowd5 105\n"
                     "all 9 Crowd4 104\n"
                     "all 10 Crowd3 103\n"
                     "status YOUR PLACE 2\n");
    // The answer came while the window grew in; its texts are laid out at the window's full size.
    EXPECT_EQ(textsAstray(*window()), 0);
}

// What a server's reply may hold that the window does not show as it is.
TEST_F(Leaderboard, TakesOnlyWhatAnAnswerHoldsAsALeaderboard) {
    test::LoopbackServer fake;
    std::string body;
    fake.server.Get("/leaderboard", [&body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/json");
    });
    fake.server.Post(
        ".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "text/json"); });
    fake.start();
    PhoneInterface::serverPort = fake.port();
    build();
    const struct {
        std::string reply;
        std::string shows;
    } cases[] = {
        {"not json", "status THE SERVER SENT NO LEADERBOARD\n"},
        {R"({"state":"error","error_type":3})", "status THE SERVER SENT NO LEADERBOARD\n"},
        {R"({"state":"success","players":1,"place":1})", "status THE SERVER SENT NO LEADERBOARD\n"},
        {R"({"state":"success","players":-1,"place":1,"top":[]})", "status THE SERVER SENT NO LEADERBOARD\n"},
        // Names that no player could have chosen show as none; a row without its numbers ends the list.
        {R"({"state":"success","players":3,"place":0,"top":[{"place":1,"name":"Bad Name","score":5},)"
         R"({"place":2,"name":"\u00c9mile","score":4},{"place":3,"name":7,"score":3},{"place":4,"name":"X"}]})",
         "all 1 PLAYER 5\nall 2 PLAYER 4\nall 3 PLAYER 3\nstatus PLAYERS 3\n"},
        {R"({"state":"success","players":12,"place":0,"top":[)" +
             [] {
                 std::string rows;
                 for (int i = 1; i <= 12; ++i)
                     rows += (i > 1 ? "," : "") + std::string(R"({"place":)") + std::to_string(i) +
                             R"(,"name":"Abc","score":)" + std::to_string(100 - i) + "}";
                 return rows;
             }() +
             "]}",
         "all 1 Abc 99\nall 2 Abc 98\nall 3 Abc 97\nall 4 Abc 96\nall 5 Abc 95\nall 6 Abc 94\nall 7 Abc 93\n"
         "all 8 Abc 92\nall 9 Abc 91\nall 10 Abc 90\nstatus PLAYERS 12\n"},
    };
    for (const auto& c : cases) {
        body = c.reply;
        const std::string text = open().text();
        const std::size_t from =
            text.find("\nall ") != std::string::npos ? text.find("\nall ") : text.find("\nstatus");
        EXPECT_EQ(text.substr(from + 1), c.shows) << c.reply;
        click("CloseBtn");
        run(0.5f);
    }
    EXPECT_FALSE(logged("CHAR NO FIND"));
    closeConnections();
}

TEST_F(Leaderboard, TheNameIsTypedIntoItsFieldAndKeptWithEnter) {
    build();
    LeaderboardWins& shown = open();
    EXPECT_FALSE(rt.textInput()) << "no typing asked for before the field is pressed";
    click("NameBtn");
    EXPECT_TRUE(shown.editing());
    EXPECT_TRUE(rt.textInput());
    typed("An n-a!");      // only letters and digits are taken
    key("backspace");      // "Ann"
    typed("a71234567890"); // twelve at most
    key("return");
    EXPECT_FALSE(shown.editing());
    EXPECT_FALSE(rt.textInput());
    EXPECT_EQ(GameData::playerName(), "Anna71234567");
    EXPECT_EQ(GameData::store().getString(GameData::PLAYER_NAME_KEY), "Anna71234567");

    click("NameBtn");
    key("backspace");
    key("backspace");
    typed("XY");
    key("escape"); // leaves the name as it was, and the window open
    EXPECT_EQ(GameData::playerName(), "Anna71234567");
    EXPECT_NE(window(), nullptr);

    click("NameBtn");
    for (int i = 0; i < 12; ++i)
        key("backspace");
    typed("Al");
    key("return");
    EXPECT_TRUE(shown.editing()) << "two letters are no name: the field waits for more";
    typed("f");
    key("return");
    EXPECT_EQ(GameData::playerName(), "Alf");
    EXPECT_EQ(shown.text().substr(0, 9), "name Alf\n");

    click("NameBtn");
    click("CloseBtn");
    run(0.5f);
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(rt.textInput()) << "a window that goes takes its typing with it";
    EXPECT_EQ(GameData::playerName(), "Alf");
}

TEST_F(Leaderboard, AChosenNameGoesUpWithTheBestScoreAndShowsOnTheBoard) {
    startServer();
    build();
    GameData::Phone_UUID = "my-phone";
    GameData::saveHighSore(0, 700, false);
    open();
    click("NameBtn");
    typed("Zed");
    key("return");
    // The upload, which the server's board shows once its standings are read again (a minute at most).
    ASSERT_TRUE(test::stepUntil(rt, [this] { return !HttpClient::of(rt).busy(); }));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir / "s.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT player_name, best_score FROM devices WHERE phone_id = 'my-phone'", -1,
                       &query, nullptr);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)), "Zed");
    EXPECT_EQ(sqlite3_column_int(query, 1), 700);
    sqlite3_finalize(query);
    sqlite3_close(db);
}

} // namespace
