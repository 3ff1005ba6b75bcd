#pragma once

#include "support/Shell.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace glint::test {

// Headless runs of the real program, each on a fresh data folder under `dir`, so that every run is a
// first start whatever ran before it. The game's server is a loopback port that this object holds bound but
// not listening: every connection to it is refused at once and no other process can take the port, so the
// runs reach no server, and wait for none, whatever else runs on the machine.
class ScriptRuns {
public:
    ScriptRuns(std::string program, std::filesystem::path dir)
        : program_(std::move(program)), dir_(std::move(dir)), socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            const std::string port = std::to_string(ntohs(address.sin_port));
            server_ = " --server http://127.0.0.1:" + port + "/ --server-port " + port;
        }
    }
    ~ScriptRuns() {
        if (socket_ >= 0)
            ::close(socket_);
    }
    ScriptRuns(const ScriptRuns&) = delete;
    ScriptRuns& operator=(const ScriptRuns&) = delete;

    // Standard output of `script` run with `flags` (such as "--seed 7 --platform iphone"); a run that does
    // not end with status 0 gives its status instead, so that a comparison shows it.
    std::string operator()(const std::string& script, const std::string& flags) {
        if (server_.empty())
            return "no loopback port to refuse the game's connections\n";
        const std::filesystem::path run = dir_ / ("run" + std::to_string(++runs_));
        std::filesystem::create_directories(run);
        std::ofstream(run / "script.txt") << script;
        const ShellResult r =
            shell(program_ + " --headless " + flags + server_ + " --data-dir " + (run / "data").string() +
                  " --script " + (run / "script.txt").string() + " 2>/dev/null");
        return r.code == 0 ? r.out : "exit status " + std::to_string(r.code) + "\n" + r.out;
    }

    // The lines `state` printed, in order.
    static std::vector<std::string> states(const std::string& out) {
        std::vector<std::string> found;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("page="))
                found.push_back(line);
        return found;
    }
    // The value of `key` in a line of `state`, "" when it has none.
    static std::string value(const std::string& state, const std::string& key) {
        const std::string word = " " + key + "=";
        const std::size_t at = (" " + state).find(word);
        if (at == std::string::npos)
            return "";
        const std::size_t from = at + word.size() - 1;
        return state.substr(from, state.find(' ', from) - from);
    }
    // What `board` printed: the 14 grid rows and the preview line.
    static std::string board(const std::string& out) {
        std::string found;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.size() == 11 || line.starts_with("next"))
                found += line + "\n";
        return found;
    }

private:
    std::string program_;
    std::filesystem::path dir_;
    int socket_;
    std::string server_;
    int runs_ = 0;
};

} // namespace glint::test
