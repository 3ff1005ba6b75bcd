#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace glint::bench {

// The connections an attacker holds while games post: `idle` connections that announce a body and stall
// in it, and, when asked, one that sends headers without end. Each comes from a loopback address of its
// own group (127.2.x.y for the idle ones, at most `perAddress` from each, so that the server's per-address
// limit lets them in; 127.3.0.1 for the flood), spread over the ports; whatever the server drops is opened
// again at once, so that the server faces them all the whole time. One thread, one epoll loop.
class HeldConnections {
public:
    HeldConnections(const std::vector<int>& ports, int idle, bool flood, int perAddress);
    HeldConnections(const HeldConnections&) = delete;
    HeldConnections& operator=(const HeldConnections&) = delete;
    ~HeldConnections();

    // Idle connections open right now; since restart(), the fewest seen open and their mean over time.
    int idleOpen() const { return open_; }
    int idleLow() const { return low_; }
    double idleMean() const;
    void restart();
    std::uint64_t floodBytes() const { return floodBytes_; }
    std::uint64_t reopened() const { return reopened_; }

private:
    struct Connection {
        int fd = -1;
        bool flood = false;
        bool connected = false;
        int port = 0;
        std::string from;
    };

    void loop();
    bool connect(Connection& connection);
    void drop(Connection& connection);
    void ready(Connection& connection, std::uint32_t events);

    std::vector<Connection> connections_;
    int epoll_ = -1;
    std::atomic<bool> stopping_ = false;
    std::atomic<int> open_ = 0;
    std::atomic<int> low_ = 0;
    mutable std::mutex mutex_; // the mean
    std::chrono::steady_clock::time_point since_;
    std::chrono::steady_clock::time_point last_;
    double openSeconds_ = 0; // the integral of the open count over time
    std::atomic<std::uint64_t> floodBytes_ = 0;
    std::atomic<std::uint64_t> reopened_ = 0;
    std::thread thread_;
};

} // namespace glint::bench
