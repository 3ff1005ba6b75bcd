#pragma once

#include "server/ServerStore.h"
#include "server/SyncService.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

namespace glint::server {

// The leaderboard, read-only: the query of "GET /leaderboard?appId=22&score=5230&phoneId=ID" (score and
// phoneId may be left out) is answered with
//
//   {"state": "success", "players": 1234, "place": 17,
//    "top": [{"place": 1, "name": "ANNA", "score": 9000, "me": true}, ...]}
//
// the TOP best players (a name "" for one who chose none; "me" only on the asker's own row, told by its
// phone id, which never goes out), how many players have scored, and the place that `score` takes among
// them (0 for no score). Errors are the JSON errors of SyncService: 400 for a malformed query, 200 with
// error_type 3 for another app, 500 when the store fails.
//
// The answers come from the store's standings read at most once every CACHE_TIME, whoever asks and however
// often, so a million players looking cost one read a minute. Safe to call from several threads: a read
// that is due is made by one of them while the others wait for it.
class LeaderboardService {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::seconds CACHE_TIME{60};
    static constexpr std::size_t TOP = 10;

    explicit LeaderboardService(ServerStore& store, Clock clock = std::chrono::steady_clock::now);

    // `query` is the request's query string, without the "?".
    SyncService::Reply handle(std::string_view query);

private:
    struct Snapshot;
    // The standings of at most CACHE_TIME ago, read anew when older.
    std::shared_ptr<const Snapshot> current();

    ServerStore& store_;
    Clock clock_;
    std::mutex mutex_;
    std::shared_ptr<const Snapshot> snapshot_;
};

} // namespace glint::server
