#pragma once

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace glint::test {

// The real glintfall-server, started on 127.0.0.1 on a free port with the given options, and stopped
// with SIGTERM at the end. The port is read from the line the server writes once it listens. Its standard
// error goes to `errorLog` when one is named (appended), else to the test's.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& options,
                           const std::filesystem::path& errorLog = {}) {
        std::vector<std::string> args = {GLINT_BINARY_DIR "/src/server/glintfall-server", "--host",
                                         "127.0.0.1", "--port", "0"};
        args.insert(args.end(), options.begin(), options.end());
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            if (!errorLog.empty()) {
                const int err = open(errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
                if (err < 0)
                    _exit(126);
                dup2(err, STDERR_FILENO);
                close(err);
            }
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
        // Blocks until the server listens, or has exited (end of file).
        std::string line;
        char c = 0;
        while (read(out_, &c, 1) == 1 && c != '\n')
            line += c;
        banner_ = line;
        const std::string marker = "listening on 127.0.0.1:";
        const std::size_t at = line.find(marker);
        if (at == std::string::npos) {
            stop();
            throw std::runtime_error("glintfall-server did not start: \"" + line + "\"");
        }
        port_ = std::stoi(line.substr(at + marker.size()));
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { stop(); }

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // The server's base address as the game keeps it: with a final "/" and without the port.
    static std::string host() { return "http://127.0.0.1/"; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::string& banner() const { return banner_; }

    // SIGTERM and wait; the exit status, or -1 when it did not exit normally.
    int stop() {
        if (pid_ <= 0)
            return status_;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        close(out_);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    int status_ = -1;
    std::string banner_;
};

} // namespace glint::test
