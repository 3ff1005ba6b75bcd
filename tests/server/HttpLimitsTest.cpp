// What one client can take of the server: the real glintfall-server on loopback under a header flood,
// Range requests, idle and slow connections, while a game's post still gets its answer. The limits are
// generous: they bound the server's resources and are no speed goals.
#include "server/RawConnection.h"
#include "support/ServerProcess.h"
#include "support/Shell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

namespace glint::server {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using test::RawConnection;
using test::ServerProcess;
using test::TempDir;

const std::string CONFIG = "synctype=branddata&appId=22&phoneType=android&ver=0";
constexpr long MEMORY_LIMIT_KB = 100 * 1024;
constexpr std::size_t ICON_SIZE = 72 * 1024;

// The server's peak resident memory so far, in kB.
long peakMemoryKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return -1;
}

// A game's configuration request from 127.0.0.1, which no attacker below uses: answered within a second.
bool gameIsAnswered(const ServerProcess& server) {
    httplib::Client client(server.url());
    client.set_connection_timeout(1s);
    client.set_read_timeout(1s);
    client.set_write_timeout(1s);
    const httplib::Result result = client.Post("/", CONFIG, "application/x-www-form-urlencoded");
    return result && result->status == 200 &&
           json::parse(result->body, nullptr, false).value("state", "") == "success";
}

// Every attack comes from addresses of its own, no more connections from each than the per-address limit.
constexpr int PER_ADDRESS = 4;
std::string attacker(int n) {
    return "127.0.1." + std::to_string(1 + n / PER_ADDRESS);
}

class HttpLimits : public ::testing::Test {
public: // for the table of cases below
    void SetUp() override {
        std::filesystem::create_directory(dir / "icons");
        dir.write("icons/big.png", std::string(ICON_SIZE, 'i'));
    }
    ServerProcess start() {
        return ServerProcess({"--db", (dir / "s.db").string(), "--icons", (dir / "icons").string(),
                              "--timeout", "1", "--max-per-address", std::to_string(PER_ADDRESS)},
                             dir / "server.log");
    }
    // Runs `attack` on a thread of its own and tries a game's post once it has begun (the attack calls
    // `begun`), while it goes on; then stops it.
    using Attack = std::function<void(const std::atomic<bool>& stop, const std::function<void()>& begun)>;
    static bool answeredDuring(const ServerProcess& server, const Attack& attack) {
        std::atomic<bool> stop = false;
        std::promise<void> started;
        std::once_flag once;
        std::thread attacking(
            [&] { attack(stop, [&] { std::call_once(once, [&] { started.set_value(); }); }); });
        started.get_future().wait();
        const bool answered = gameIsAnswered(server);
        stop = true;
        attacking.join();
        return answered;
    }

    TempDir dir;
};

TEST_F(HttpLimits, AHeaderFloodIsCutOffAndGamesAreStillAnswered) {
    ServerProcess server = start();
    // Each connection sends all its headers, or as many as the server takes.
    const std::string header = "X-Flood: " + std::string(1000, 'h') + "\r\n";
    std::size_t longest = 0; // the most header bytes one connection sent
    EXPECT_TRUE(
        answeredDuring(server, [&](const std::atomic<bool>& stop, const std::function<void()>& begun) {
            do {
                RawConnection flood(server.port(), attacker(0));
                std::size_t sent = 0;
                if (flood.send("GET /images/icon/big.png HTTP/1.1\r\nHost: glintfall\r\n"))
                    for (int i = 0; i < 300'000 && flood.send(header); ++i) {
                        sent += header.size();
                        if (i == 10)
                            begun();
                    }
                longest = std::max(longest, sent);
                begun();
            } while (!stop);
        }));
    // What got in beyond the server's 16 KB sits in the sockets' buffers (a few MB on loopback).
    EXPECT_LT(longest, 32u << 20) << "the server cuts the connection long before this";
    EXPECT_LT(peakMemoryKb(server.pid()), MEMORY_LIMIT_KB);
}

TEST_F(HttpLimits, ARangeRequestGetsNoMoreThanTheWholeIcon) {
    ServerProcess server = start();
    std::string ranges = "Range: bytes=0-";
    for (int i = 1; i < 800; ++i)
        ranges += ",0-";
    const std::string request =
        "GET /images/icon/big.png HTTP/1.1\r\nHost: glintfall\r\n" + ranges + "\r\n\r\n";
    std::vector<RawConnection::Reply> replies;
    EXPECT_TRUE(
        answeredDuring(server, [&](const std::atomic<bool>& stop, const std::function<void()>& begun) {
            do {
                RawConnection client(server.port(), attacker(0));
                client.send(request);
                begun();
                if (const std::optional<RawConnection::Reply> reply = client.reply(10s))
                    replies.push_back(*reply);
                else
                    break;
            } while (!stop);
        }));
    ASSERT_FALSE(replies.empty());
    for (const RawConnection::Reply& reply : replies) {
        EXPECT_EQ(reply.status, 200) << reply.head;
        EXPECT_LE(reply.body.size(), ICON_SIZE);
    }
    EXPECT_LT(peakMemoryKb(server.pid()), MEMORY_LIMIT_KB);
}

TEST_F(HttpLimits, IdleAndSlowConnectionsAreDroppedAndTakeNoGameTurns) {
    ServerProcess server = start();
    // Forty connections that announce a body and stall in it.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server.port(), attacker(i)));
        idle.back()->send("POST / HTTP/1.1\r\nHost: glintfall\r\nContent-Length: 100\r\n\r\nsynctype=");
    }
    // Fourteen that send a request a byte at a time, a byte every 200 ms, so that none is ever idle.
    constexpr int SLOW = 14;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < SLOW; ++i)
        slow.push_back(std::make_unique<RawConnection>(server.port(), attacker(40 + i)));
    int dropped = 0;
    std::thread trickle([&] {
        const std::string request =
            "POST / HTTP/1.1\r\nHost: glintfall\r\nContent-Length: 9999\r\n\r\n" + std::string(9999, 'x');
        std::vector<bool> gone(SLOW, false);
        const auto giveUp = std::chrono::steady_clock::now() + 20s;
        for (std::size_t at = 0;
             at < request.size() && dropped < SLOW && std::chrono::steady_clock::now() < giveUp; ++at) {
            std::vector<pollfd> open;
            for (int i = 0; i < SLOW; ++i)
                if (!gone[i] && !(gone[i] = !slow[i]->send(request.substr(at, 1))))
                    open.push_back({.fd = slow[i]->fd(), .events = POLLIN, .revents = 0});
            // The pause before the next byte; the server dropping one of them ends it early.
            poll(open.data(), open.size(), 200);
            for (int i = 0; i < SLOW; ++i)
                if (!gone[i] && slow[i]->closedWithin(0ms))
                    gone[i] = true;
            dropped = static_cast<int>(std::count(gone.begin(), gone.end(), true));
        }
    });

    EXPECT_TRUE(gameIsAnswered(server));
    int idleDropped = 0;
    for (const std::unique_ptr<RawConnection>& connection : idle)
        idleDropped += connection->closedWithin(10s);
    EXPECT_EQ(idleDropped, 40) << "an idle connection is dropped after the time-out";
    trickle.join();
    EXPECT_EQ(dropped, SLOW) << "a connection whose request does not arrive in time is dropped";
    EXPECT_LT(peakMemoryKb(server.pid()), MEMORY_LIMIT_KB);
}

TEST_F(HttpLimits, OneAddressHoldsNoMoreThanItsShareOfConnections) {
    ServerProcess server = start();
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < PER_ADDRESS; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port(), "127.0.2.1"));
        held.back()->send("POST / HTTP/1.1\r\n");
    }
    // The server may take the next one in, but drops it at once.
    RawConnection extra(server.port(), "127.0.2.1");
    extra.send("POST / HTTP/1.1\r\n");
    EXPECT_TRUE(extra.closedWithin(5s));
    for (const std::unique_ptr<RawConnection>& connection : held)
        EXPECT_TRUE(connection->open());
    EXPECT_TRUE(gameIsAnswered(server)) << "another address is served";
}

TEST_F(HttpLimits, RefusesWhatItCannotServeSafely) {
    struct Case {
        const char* name;
        std::function<void(HttpLimits&)> check;
    };
    const Case cases[] = {
        {"a declared length over the limit is refused before the body is sent",
         [](HttpLimits& t) {
             ServerProcess server = t.start();
             RawConnection client(server.port());
             client.send(
                 "POST / HTTP/1.1\r\nHost: glintfall\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                 "Content-Length: 1000000000\r\n\r\n");
             const std::optional<RawConnection::Reply> reply = client.reply(5s);
             ASSERT_TRUE(reply);
             EXPECT_EQ(reply->status, 413);
             EXPECT_EQ(json::parse(reply->body, nullptr, false).value("state", ""), "error");
             // Whatever of the body still comes is not kept.
             const std::string chunk(1 << 20, 'b');
             for (int i = 0; i < 64 && client.send(chunk); ++i) {
             }
             EXPECT_TRUE(client.closedWithin(5s));
             EXPECT_LT(peakMemoryKb(server.pid()), MEMORY_LIMIT_KB);
         }},
        {"a multipart body is a malformed form",
         [](HttpLimits& t) {
             ServerProcess server = t.start();
             httplib::Client client(server.url());
             const httplib::MultipartFormDataItems items = {{"synctype", "branddata", "", ""},
                                                            {"appId", "22", "", ""}};
             const httplib::Result result = client.Post("/", items);
             ASSERT_TRUE(result);
             EXPECT_GE(result->status, 400);
             EXPECT_LT(result->status, 500);
             EXPECT_EQ(json::parse(result->body, nullptr, false).value("state", ""), "error");
         }},
        {"a port that is taken stops the second server with a reason",
         [](HttpLimits& t) {
             ServerProcess server = t.start();
             // A second server that does start is stopped after 10 s.
             const test::ShellResult second = test::shell(
                 "timeout 10 " GLINT_BINARY_DIR "/src/server/glintfall-server --host 127.0.0.1 --port " +
                 std::to_string(server.port()) + " --db " + (t.dir / "second.db").string() + " 2>&1");
             EXPECT_EQ(second.code, 1) << second.out;
             EXPECT_NE(second.out.find("cannot listen on 127.0.0.1:" + std::to_string(server.port())),
                       std::string::npos)
                 << second.out;
             EXPECT_NE(second.out.find("in use"), std::string::npos) << second.out;
             EXPECT_TRUE(gameIsAnswered(server));
         }},
        {"a request line is logged with its control bytes escaped",
         [](HttpLimits& t) {
             {
                 ServerProcess server = t.start();
                 RawConnection client(server.port());
                 client.send(
                     "GET /%1b[31mred%0aglintfall-server:%20forged HTTP/1.1\r\nHost: glintfall\r\n\r\n");
                 ASSERT_TRUE(client.reply(5s));
             }
             const std::string log = t.dir.read("server.log");
             EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
             EXPECT_EQ(log.find("\nglintfall-server: forged"), std::string::npos) << log;
             EXPECT_NE(log.find("GET /\\x1b[31mred\\x0aglintfall-server: forged 404\n"), std::string::npos)
                 << log;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir / "server.log");
        c.check(*this);
    }
}

} // namespace
} // namespace glint::server
