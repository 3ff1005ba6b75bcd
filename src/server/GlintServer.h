#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace glint::server {

class CannedReplies;
class LeaderboardService;
class RequestRecorder;
class SyncService;

// The server over HTTP: the game's posts to "/", the leaderboard at "GET /leaderboard" and the promotion
// icons under "/images/icon/". Bodies
// above MAX_BODY bytes are refused with 413; every reply the server makes itself, errors included, is a
// JSON object with "state".
class GlintServer {
public:
    static constexpr std::size_t MAX_BODY = 64 * 1024;
    static constexpr int DEFAULT_PORT = 7538;

    struct Options {
        std::string host = "127.0.0.1";
        int port = DEFAULT_PORT; // 0: any free port
        // A second port that serves the icons alone, for a game whose icon address has another port than
        // its requests; none when below 0.
        int iconPort = -1;
        std::filesystem::path icons; // the icon folder; empty: none
        CannedReplies* canned = nullptr;
        RequestRecorder* recorder = nullptr;
        LeaderboardService* leaderboard = nullptr; // none: no leaderboard route
    };

    GlintServer(SyncService& service, Options options);
    GlintServer(const GlintServer&) = delete;
    GlintServer& operator=(const GlintServer&) = delete;
    ~GlintServer();

    // Binds the port(s) and returns the request port. Throws std::runtime_error when a port is taken.
    int bind();
    int iconPort() const { return boundIconPort_; }
    // Serves until stop(), which any thread may call.
    void run();
    void stop();

private:
    void serveIcons(httplib::Server& http);
    void answerPost(httplib::Server& http);
    static void prepare(httplib::Server& http);

    SyncService& service_;
    Options options_;
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<httplib::Server> iconHttp_;
    int boundIconPort_ = -1;
};

} // namespace glint::server
