#pragma once

#include "server/ConfigKeys.h"
#include "server/FormParser.h"
#include "server/ServerStore.h"

#include <string>
#include <string_view>

namespace glint::server {

// The game's three form posts, told apart by "synctype": "branddata" asks for the online configuration;
// "updatedata" registers the device, or uploads its best score and gems when the form carries "score"
// (and the player's name for the leaderboard, "PlayerName", when one was chosen).
// Every reply is a JSON object with "state". A well-formed request for another app gets "error" with
// "error_type" 3 and status 200, as the game reads it; a malformed one gets "error" with "error_type" 1
// and status 400. Safe to call from several threads at once: it keeps nothing between requests, and the
// store takes calls from several threads (a request that waits for the database holds up no other).
class SyncService {
public:
    struct Reply {
        int status;
        std::string body;
    };

    // Reply error types.
    static constexpr int MALFORMED = 1;
    static constexpr int UNKNOWN_SYNCTYPE = 2;
    static constexpr int UNKNOWN_APP = 3;
    static constexpr int STORE_FAILED = 4;
    // A player's name is this many letters and digits.
    static constexpr std::size_t SHORTEST_NAME = 3;
    static constexpr std::size_t LONGEST_NAME = 12;

    explicit SyncService(ServerStore& store) : store_(store) {}

    Reply handle(std::string_view body);
    Reply handle(const FormFields& form);
    // A JSON error reply; `message` may hold any bytes.
    static Reply error(int status, int errorType, const std::string& message);

private:
    Reply configuration(const FormFields& form, const ConfigKeys::Stored& settings);
    Reply registration(const FormFields& form, const ConfigKeys::Stored& settings);
    Reply upload(const FormFields& form, const ConfigKeys::Stored& settings);
    // The device fields of a registration or an upload; false, with `why` set, when one is bad.
    static bool readDevice(const FormFields& form, ServerStore::Device& device, std::string& why);

    ServerStore& store_;
};

} // namespace glint::server
