#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glint::server {

// Where the server keeps its devices and its online configuration: SQLite on one machine, PostgreSQL for
// a database that several servers share. Nothing is kept in the process: every call reads or writes the
// database, and every change is one statement, so that the database resolves two servers' changes of one
// device. A store may be called from several threads at once; each implementation says how.
class ServerStore {
public:
    struct Device {
        std::string phoneId;
        std::string phoneType;
        std::string ratio;
        std::string phoneName;
        std::string emails;
        int bestScore = 0;
        int gems = 0;
        std::string starData;
        std::string scoreData;
        // The name the player chose to show on the leaderboard; empty for none.
        std::string playerName;

        bool operator==(const Device&) const = default;
    };

    // A place on the leaderboard.
    struct Ranked {
        std::string phoneId;
        std::string playerName;
        int bestScore = 0;

        bool operator==(const Ranked&) const = default;
    };

    // The leaderboard as the store holds it at one moment.
    struct Standings {
        // The best devices with a score above 0, best first; an equal score in the order of the phone ids'
        // bytes.
        std::vector<Ranked> top;
        // Every best score above 0 with the number of devices that hold it, highest first: what a place is
        // counted from.
        std::vector<std::pair<int, long long>> scores;
    };

    // A "postgresql://" or "postgres://" URI opens a PostgresStore, anything else is a SQLite file (see
    // SqliteStore). Throws std::runtime_error, saying why, when the store cannot be opened. `log` takes the
    // store's lines while it runs.
    static std::unique_ptr<ServerStore> open(const std::string& where, std::ostream& log);

    ServerStore() = default;
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;
    virtual ~ServerStore() = default;

    // How many calls the store serves at once, and so how many event loops a server runs for it unless
    // told: a loop waits for the database inside a call.
    virtual unsigned concurrentCalls() const { return 1; }

    virtual std::optional<Device> device(const std::string& phoneId) = 0;
    // Adds a device that is not known yet; false, and nothing changed, when it is.
    virtual bool addDevice(const Device& device) = 0;
    // An upload: keeps the higher of the stored and the sent best score, and takes the gems, texts and
    // phone details as sent, and the player's name when one is sent (an empty one keeps the stored name).
    // A device not known yet is added.
    virtual void saveScore(const Device& device) = 0;
    // The `count` best devices and the count of every best score, read in one go.
    virtual Standings standings(std::size_t count) = 0;

    virtual std::optional<std::string> config(const std::string& key) = 0;
    virtual void setConfig(const std::string& key, const std::string& value) = 0;
    // Every stored setting, by key.
    virtual std::vector<std::pair<std::string, std::string>> configEntries() = 0;
};

} // namespace glint::server
