#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace glint::bench {

// N glintfall-server processes on 127.0.0.1, each on a free port of its own, sharing one --db; their
// standard error (one line per request) goes to a log file. Stopped with SIGTERM at the end.
class ServerFleet {
public:
    struct Memory {
        long residentKb = 0; // VmRSS now, the largest of the processes
        long peakKb = 0;     // VmHWM
    };

    // Throws std::runtime_error when a server does not start.
    ServerFleet(const std::string& binary, const std::vector<std::string>& args, int count,
                const std::filesystem::path& log);
    ServerFleet(const ServerFleet&) = delete;
    ServerFleet& operator=(const ServerFleet&) = delete;
    ~ServerFleet();

    const std::vector<int>& ports() const { return ports_; }
    const std::vector<pid_t>& pids() const { return pids_; }
    Memory memory() const;

private:
    void stop();

    std::vector<pid_t> pids_;
    std::vector<int> ports_;
};

} // namespace glint::bench
