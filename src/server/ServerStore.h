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

        bool operator==(const Device&) const = default;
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
    // phone details as sent. A device not known yet is added.
    virtual void saveScore(const Device& device) = 0;

    virtual std::optional<std::string> config(const std::string& key) = 0;
    virtual void setConfig(const std::string& key, const std::string& value) = 0;
    // Every stored setting, by key.
    virtual std::vector<std::pair<std::string, std::string>> configEntries() = 0;
};

} // namespace glint::server
