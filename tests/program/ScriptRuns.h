#pragma once

#include "support/Shell.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace glint::test {

// Headless runs of the real program, each on a fresh data folder under `dir`, so that every run is a
// first start whatever ran before it.
class ScriptRuns {
public:
    ScriptRuns(std::string program, std::filesystem::path dir)
        : program_(std::move(program)), dir_(std::move(dir)) {}

    // Standard output of `script` run with `flags` (such as "--seed 7 --platform iphone"); a run that does
    // not end with status 0 gives its status instead, so that a comparison shows it.
    std::string operator()(const std::string& script, const std::string& flags) {
        const std::filesystem::path run = dir_ / ("run" + std::to_string(++runs_));
        std::filesystem::create_directories(run);
        std::ofstream(run / "script.txt") << script;
        const ShellResult r =
            shell(program_ + " --headless " + flags + " --data-dir " + (run / "data").string() +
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
    int runs_ = 0;
};

} // namespace glint::test
