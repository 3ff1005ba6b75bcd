#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <string>

namespace glint::test {

// A port on 127.0.0.1 that the test process holds bound and never listens on, for the whole run: a
// connection to it is refused at once, with or without a network, and no other program can take it
// meanwhile. Tests point the game's server addresses here, so that no test reaches a server it did not
// start (such as a developer's glintfall-server on the default port).
class ClosedPort {
public:
    static int number() {
        static const int port = reserve();
        return port;
    }
    // "http://127.0.0.1:<port>/".
    static std::string url() { return "http://127.0.0.1:" + std::to_string(number()) + "/"; }

private:
    static int reserve() {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::fputs("ClosedPort: cannot bind a port on 127.0.0.1; the tests' posts use port 1\n", stderr);
            return 1; // below 1024 and unused by anything the tests start
        }
        return ntohs(address.sin_port); // the socket stays open until the process ends
    }
};

} // namespace glint::test
