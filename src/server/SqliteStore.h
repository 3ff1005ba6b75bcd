#pragma once

#include "server/ServerStore.h"

#include <filesystem>
#include <mutex>

struct sqlite3;

namespace glint::server {

// The store in one SQLite file (":memory:" for none), made when missing; a file of an earlier server gets
// what it lacks (the players' names, the index of the scores). A file that is not a database or fails its
// integrity check is left as it is and the constructor throws std::runtime_error: the maker decides what
// to do with damaged data.
//
// Safe to call from several threads at once: calls take turns on one connection. Servers on one machine
// may share the file; a writer waits up to 2 s for another's write.
class SqliteStore : public ServerStore {
public:
    explicit SqliteStore(const std::filesystem::path& file);
    ~SqliteStore() override;

    std::optional<Device> device(const std::string& phoneId) override;
    bool addDevice(const Device& device) override;
    void saveScore(const Device& device) override;
    Standings standings(std::size_t count) override;

    std::optional<std::string> config(const std::string& key) override;
    void setConfig(const std::string& key, const std::string& value) override;
    std::vector<std::pair<std::string, std::string>> configEntries() override;

private:
    bool passesCheck();
    // Makes the tables of a new file and brings an earlier server's file up to them.
    void migrate();
    void execute(const char* sql);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

} // namespace glint::server
