#pragma once

// A private X server for tests that open real windows, and the small process helpers they use.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace glint::test {

// The program's path on PATH, or nothing.
inline std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

// Starts a program with its output thrown away; -1 when it cannot be started. Descriptors that are not
// close-on-exec go with it.
inline pid_t spawn(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the program; its exit code, or -1 when a signal ended it.
inline int exitCode(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An X server of our own, on the first free display number (Xvfb picks it and tells us through a pipe).
class Xvfb {
public:
    explicit Xvfb(const std::string& binary) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = spawn({binary, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                      "-nolisten", "tcp", "-noreset"});
        ::close(fds[1]);
        std::string number;
        char ch;
        while (pid_ > 0 && ::read(fds[0], &ch, 1) == 1 && ch != '\n')
            number += ch;
        ::close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A test on a private X server of its own, with SDL's video sent to it; skipped where there is no Xvfb.
struct OnPrivateX : ::testing::Test {
    std::string xdotool = onPath("xdotool");
    std::optional<Xvfb> server;

    void SetUp() override {
        const std::string xvfb = onPath("Xvfb");
        if (xvfb.empty())
            GTEST_SKIP() << "no Xvfb binary";
        ASSERT_FALSE(xdotool.empty()) << "xdotool is needed with Xvfb (scripts/install-deps installs both)";
        server.emplace(xvfb);
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", server->display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
    }
};

} // namespace glint::test
