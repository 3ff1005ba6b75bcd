#pragma once

#include <httplib.h>

#include <string>
#include <string_view>
#include <thread>

namespace glint::test {

// A real HTTP server on 127.0.0.1 and a free port, for client tests. Add the handlers to `server`, then
// start(); handlers run on the server's threads, so what they share with the test needs a lock or an atomic.
// Stops and joins on destruction.
class LoopbackServer {
public:
    httplib::Server server;

    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() {
        server.stop();
        if (thread_.joinable())
            thread_.join();
    }

    void start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) // up in microseconds; httplib 0.11 has no ready signal
            std::this_thread::yield();
    }

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }

private:
    std::thread thread_;
    int port_ = -1;
};

} // namespace glint::test
