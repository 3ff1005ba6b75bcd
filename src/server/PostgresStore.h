#pragma once

#include "server/ServerStore.h"

#include <condition_variable>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <vector>

namespace glint::server {

class PostgresConnection;

// The store in a PostgreSQL database that several servers may share. The constructor connects and brings
// the schema to SCHEMA_VERSION (under an advisory lock, so that servers starting together migrate once),
// and throws std::runtime_error when it cannot connect or the database's schema is newer than this
// server's. Every change is one statement that the database resolves, so uploads of one device through
// several servers at once keep the highest best score.
//
// Safe to call from several threads at once: each call takes a connection of its own from a pool of at
// most POOL_SIZE, opened as needed (a call waits while all are in use). A call that finds its connection
// lost writes one line to `log`, drops the pool's idle connections and runs once more on a new one; a
// second failure throws. Calls must have returned before the store goes.
class PostgresStore : public ServerStore {
public:
    static constexpr int SCHEMA_VERSION = 2;
    static constexpr std::size_t POOL_SIZE = 8;

    // `conninfo`: a libpq URI ("postgresql://...") or keyword string.
    PostgresStore(std::string conninfo, std::ostream& log);
    ~PostgresStore() override;

    unsigned concurrentCalls() const override { return static_cast<unsigned>(POOL_SIZE); }

    std::optional<Device> device(const std::string& phoneId) override;
    bool addDevice(const Device& device) override;
    void saveScore(const Device& device) override;
    Standings standings(std::size_t count) override;

    std::optional<std::string> config(const std::string& key) override;
    void setConfig(const std::string& key, const std::string& value) override;
    std::vector<std::pair<std::string, std::string>> configEntries() override;

private:
    static void migrate(PostgresConnection& connection);
    template <class Work> void withConnection(const Work& work);
    std::unique_ptr<PostgresConnection> acquire();
    void release(std::unique_ptr<PostgresConnection> connection);
    void reconnecting(const std::string& why);

    const std::string conninfo_;
    std::ostream& log_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<PostgresConnection>> idle_;
    std::size_t open_ = 0; // idle and in use
};

} // namespace glint::server
