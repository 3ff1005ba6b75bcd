/*
 * Starts server processes one after another, learns each one's port from the first line it prints,
 * and ends them together. A child is recorded in pids_ before its line is read, so that stop()
 * also reaps one that failed to start. memory() reads /proc for the processes in pids_.
 */
#include "ServerFleet.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace glint::bench {

namespace {
// Gives 0 when the process or the field is gone. From "VmRSS:   5120 kB" stol skips the blanks and
// stops before the unit, giving 5120.
long statusKb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    return 0;
}
} // namespace

ServerFleet::ServerFleet(const std::string& binary, const std::vector<std::string>& args, int count,
                         const std::filesystem::path& log) {
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> argv = {binary, "--host", "127.0.0.1", "--port", "0"};
        argv.insert(argv.end(), args.begin(), args.end());
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0)
                dup2(err, STDERR_FILENO);
            std::vector<char*> raw;
            for (std::string& arg : argv)
                raw.push_back(arg.data());
            raw.push_back(nullptr);
            execv(raw[0], raw.data());
            // Reached only if execv fails; the pipe then closes and the parent reads an empty
            // line.
            _exit(127);
        }
        // Otherwise the parent would hold a write end itself, and read() would never see the end
        // of the pipe if the child died.
        close(out[1]);
        pids_.push_back(pid);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        const std::string marker = "listening on 127.0.0.1:";
        const std::size_t at = line.find(marker);
        if (at == std::string::npos) {
            // The destructor does not run when the constructor throws, so the servers already
            // started are stopped here.
            stop();
            throw std::runtime_error("glintfall-server did not start (see " + log.string() + ")");
        }
        ports_.push_back(std::stoi(line.substr(at + marker.size())));
    }
}

ServerFleet::~ServerFleet() {
    stop();
}

void ServerFleet::stop() {
    for (const pid_t pid : pids_)
        kill(pid, SIGTERM);
    // Waits only after all are signalled, so that the servers shut down side by side.
    for (const pid_t pid : pids_)
        waitpid(pid, nullptr, 0);
    pids_.clear();
}

ServerFleet::Memory ServerFleet::memory() const {
    Memory memory;
    for (const pid_t pid : pids_) {
        memory.residentKb = std::max(memory.residentKb, statusKb(pid, "VmRSS"));
        memory.peakKb = std::max(memory.peakKb, statusKb(pid, "VmHWM"));
    }
    return memory;
}

} // namespace glint::bench
