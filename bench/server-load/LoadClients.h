#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace glint::bench {

// Games posting to the server as fast as it answers: `clients` at once, each a device that lives for
// `runsPerDevice` runs of the game. Its first run sends the registration, every later run the
// configuration request (ver=0 until it has had the configuration once), and every run ends with a score
// upload, as a game sends them on start and on going to the background; then a new device takes its place.
// Client k posts from 127.1.x.y of its own (one connection at a time, under any per-address limit) to
// port k mod N. Each post takes a new connection, as a game's do, unless `keepAlive`. libcurl's multi
// interface, on `threads` threads.
class LoadClients {
public:
    enum Post { REGISTRATION, CONFIGURATION, UPLOAD, POSTS };
    static constexpr const char* NAMES[POSTS] = {"registration", "configuration", "upload"};

    struct Result {
        std::array<std::vector<std::uint32_t>, POSTS> latencyUs; // of the posts answered with success
        std::uint64_t errors = 0; // failed, timed out (10 s, the game's limit) or not answered with success
        double seconds = 0;
    };

    LoadClients(std::vector<int> ports, int clients, int threads, bool keepAlive, int runsPerDevice);

    // Posts for `duration`, or until `cancelled`; the posts still open then are finished but not counted.
    Result run(std::chrono::milliseconds duration, const std::atomic<bool>& cancelled) const;

private:
    void work(int first, int count, std::chrono::steady_clock::time_point end,
              const std::atomic<bool>& cancelled, Result& result) const;

    std::vector<int> ports_;
    int clients_;
    int threads_;
    bool keepAlive_;
    int runsPerDevice_;
};

} // namespace glint::bench
