#pragma once

#include <string>

namespace glint::server {

// A TCP socket listening on HOST:PORT (port 0: any free one). It is bound with SO_REUSEADDR only: a
// restart may take the port over from connections still closing, but never from a server that still
// listens, so a second server on a taken port fails instead of sharing the port (SO_REUSEPORT) and having
// the kernel split the games' traffic between two databases.
class ListenSocket {
public:
    // Throws std::runtime_error, "cannot listen on HOST:PORT: REASON", when the address does not resolve
    // or the port cannot be bound.
    ListenSocket(const std::string& host, int port);
    ListenSocket(const ListenSocket&) = delete;
    ListenSocket& operator=(const ListenSocket&) = delete;
    ~ListenSocket();

    int fd() const { return fd_; }
    int port() const { return port_; }
    bool ipv6() const { return ipv6_; }
    // Hands the socket over to whoever closes it from now on.
    int release();

private:
    int fd_ = -1;
    int port_ = 0;
    bool ipv6_ = false;
};

} // namespace glint::server
