#pragma once

#include "server/LineThrottle.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace glint::server {

class CannedReplies;
class ConnectionWatch;
class LeaderboardService;
class ListenSocket;
class RequestRecorder;
class SyncService;

// The server over HTTP (GNU libmicrohttpd, on its epoll event loop): the game's posts to "/", the
// leaderboard at "GET /leaderboard" (on the posts' port) and the promotion icons under "/images/icon/". Every
// reply the server makes itself, errors included, is a JSON object with "state"; an icon is the file as it
// is, whatever Range the request asks for.
//
// What one client can take is bounded before it is read: a request's line and headers by the memory of its
// connection (431 beyond it), a body by MAX_BODY (413, refused unread when its length is declared), the
// connections in all and from one address, and the time a connection may stay idle or take to deliver a
// request (dropped after it). One line per request goes to standard error, with its bytes escaped.
class GlintServer {
public:
    static constexpr std::size_t MAX_BODY = 64 * 1024;
    static constexpr int DEFAULT_PORT = 7538;

    struct Limits {
        unsigned connections = 2048; // open at once, in all
        // Open at once from one address; 0: no limit, for a server behind a proxy (one address for all).
        unsigned perAddress = 8;
        // The time a connection may stay idle, and the time it has to deliver each request in full.
        unsigned timeoutSeconds = 5;
        // The memory of one connection: its request line and headers, and its buffers.
        std::size_t connectionMemory = 16 * 1024;
        unsigned threads = 1; // event loops per port
    };

    struct Options {
        std::string host = "127.0.0.1";
        int port = DEFAULT_PORT; // 0: any free port
        // A second port that serves the icons alone, for a game whose icon address has another port than
        // its requests; none when below 0.
        int iconPort = -1;
        std::filesystem::path icons; // the icon folder; empty: none
        CannedReplies* canned = nullptr;
        RequestRecorder* recorder = nullptr;
        Limits limits;
        LeaderboardService* leaderboard = nullptr; // none: no leaderboard route
    };

    GlintServer(SyncService& service, Options options);
    GlintServer(const GlintServer&) = delete;
    GlintServer& operator=(const GlintServer&) = delete;
    ~GlintServer();

    // Binds the port(s) and returns the request port. Throws std::runtime_error, saying why, when a port
    // is taken.
    int bind();
    int iconPort() const;
    // Serves until stop(), which any thread may call. Throws std::runtime_error when serving cannot start.
    void run();
    void stop();

private:
    struct Http; // the callbacks of libmicrohttpd
    struct Endpoint;

    SyncService& service_;
    Options options_;
    std::vector<std::unique_ptr<Endpoint>> endpoints_;
    std::unique_ptr<ConnectionWatch> watch_;
    LineThrottle httpLog_; // libmicrohttpd's own messages
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
};

} // namespace glint::server
