/*
 * Answers leaderboard queries from a snapshot of the store that is read again once it is
 * CACHE_TIME old. handle() checks the query first, then takes the snapshot from current() and
 * builds the JSON from it without a lock, since a snapshot does not change once it is shared.
 * Places are looked up in a list of distinct scores worked out when the snapshot is made.
 */
#include "server/LeaderboardService.h"

#include "server/ConfigKeys.h"
#include "server/FormParser.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace glint::server {

namespace {
using json = nlohmann::json;
constexpr std::size_t MAX_ID = 128;
} // namespace

// The standings with what each answer needs of them worked out once.
struct LeaderboardService::Snapshot {
    std::chrono::steady_clock::time_point read;
    int appId = 0;
    std::vector<ServerStore::Ranked> top;
    // Every best score above 0, highest first, with how many players hold a higher one.
    std::vector<std::pair<int, long long>> above;
    long long players = 0;

    // 1 + the players with a higher best score; 0 for no score.
    long long placeOf(int score) const {
        if (score <= 0)
            return 0;
        // The first stored score not above `score`: everyone before it is above.
        const auto at = std::partition_point(above.begin(), above.end(),
                                             [score](const auto& entry) { return entry.first > score; });
        // With two players at 50 and one at 30, `above` is {50, 0}, {30, 2} and `players` is 3. A
        // score of 50 gets place 1, 40 gets 1 + 2 = 3, and 10 is below them all and gets 1 + 3 =
        // 4.
        return 1 + (at == above.end() ? players : at->second);
    }
};

LeaderboardService::LeaderboardService(ServerStore& store, Clock clock)
    : store_(store), clock_(std::move(clock)) {}

std::shared_ptr<const LeaderboardService::Snapshot> LeaderboardService::current() {
    // Held during the store read as well, so callers that find the snapshot too old wait for one
    // read instead of each starting their own.
    const std::lock_guard lock(mutex_);
    const auto now = clock_();
    if (snapshot_ && now - snapshot_->read < CACHE_TIME)
        return snapshot_;
    auto fresh = std::make_shared<Snapshot>();
    fresh->read = now;
    fresh->appId = ConfigKeys::integer(store_.configEntries(), "app_id");
    ServerStore::Standings standings = store_.standings(TOP);
    fresh->top = std::move(standings.top);
    // Needs the scores highest first. The entry is added before its count, so it holds only the
    // players above it.
    for (const auto& [score, count] : standings.scores) {
        fresh->above.emplace_back(score, fresh->players);
        fresh->players += count;
    }
    // Replaced only when complete: if the store throws, the old snapshot stays and the next call
    // tries again. Callers still using the old one keep it alive through their pointer.
    snapshot_ = std::move(fresh);
    return snapshot_;
}

SyncService::Reply LeaderboardService::handle(std::string_view query) {
    std::string why;
    const std::optional<FormFields> form = FormParser::parse(query, why);
    if (!form)
        return SyncService::error(400, SyncService::MALFORMED, why);
    const std::string* appText = FormParser::find(*form, "appId");
    const std::optional<int> app = appText ? ConfigKeys::parseInteger(*appText) : std::nullopt;
    if (!app)
        return SyncService::error(400, SyncService::MALFORMED, "\"appId\" must be a whole number");
    int score = 0;
    if (const std::string* text = FormParser::find(*form, "score")) {
        const std::optional<int> value = ConfigKeys::parseInteger(*text);
        if (!value || *value < 0)
            return SyncService::error(400, SyncService::MALFORMED,
                                      "\"score\" must be a whole number of 0 or more");
        score = *value;
    }
    const std::string* phoneId = FormParser::find(*form, "phoneId");
    if (phoneId && phoneId->size() > MAX_ID)
        return SyncService::error(400, SyncService::MALFORMED,
                                  "\"phoneId\" is longer than " + std::to_string(MAX_ID) + " bytes");

    std::shared_ptr<const Snapshot> snapshot;
    try {
        snapshot = current();
    } catch (const std::runtime_error& e) {
        return SyncService::error(500, SyncService::STORE_FAILED,
                                  std::string("the store failed: ") + e.what());
    }
    // An app that is not served is reported in the body, under HTTP status 200.
    if (*app != snapshot->appId)
        return SyncService::error(200, SyncService::UNKNOWN_APP,
                                  "this server does not serve app " + std::to_string(*app));
    json top = json::array();
    for (const ServerStore::Ranked& entry : snapshot->top) {
        // Worked out from the score, not the row, so equal scores share a place: two at 50 are
        // both 1 and the next player is 3.
        json row = {{"place", snapshot->placeOf(entry.bestScore)},
                    {"name", entry.playerName},
                    {"score", entry.bestScore}};
        // Marks the caller's own row; the stored phone id itself is not sent.
        if (phoneId && !phoneId->empty() && *phoneId == entry.phoneId)
            row["me"] = true;
        top.push_back(std::move(row));
    }
    const json body = {{"state", "success"},
                       {"players", snapshot->players},
                       {"place", snapshot->placeOf(score)},
                       {"top", top}};
    // A name that is not valid UTF-8 would make dump() throw; `replace` puts U+FFFD in for the bad
    // bytes.
    return {200, body.dump(-1, ' ', false, json::error_handler_t::replace)};
}

} // namespace glint::server
