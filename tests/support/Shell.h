#pragma once

#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace glint::test {

// What a shell command printed on standard output, and its exit status (-1 when it did not exit).
struct ShellResult {
    int code;
    std::string out;
};

inline ShellResult shell(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    for (std::size_t n; pipe && (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        out.append(buf, n);
    const int status = pipe ? ::pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

} // namespace glint::test
