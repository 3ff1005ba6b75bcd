/*
 * Opens the listening socket in the constructor: the host is resolved, its addresses are tried in
 * turn until one can be bound, and the port in use is read back from the kernel. The object owns
 * the descriptor until release() gives it away; otherwise the destructor closes it.
 */
#include "server/ListenSocket.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace glint::server {

ListenSocket::ListenSocket(const std::string& host, int port) {
    const std::string where = "cannot listen on " + host + ":" + std::to_string(port) + ": ";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
        throw std::runtime_error(where + gai_strerror(rc));
    int error = 0;
    // The first address that both binds and listens ends the loop. `error` keeps the reason of the
    // last one that failed, for the message below.
    for (const addrinfo* at = found; at && fd_ < 0; at = at->ai_next) {
        const int fd = socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd, at->ai_addr, at->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
            // Saved before close(), which may change errno.
            error = errno;
            close(fd);
            continue;
        }
        fd_ = fd;
        ipv6_ = at->ai_family == AF_INET6;
    }
    freeaddrinfo(found);
    if (fd_ < 0)
        throw std::runtime_error(where + std::strerror(error) +
                                 (error == EADDRINUSE ? " (is another server running there?)" : ""));
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // Asks the kernel for the port, since for port 0 the number is known only after bind().
    getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                                              : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
}

ListenSocket::~ListenSocket() {
    if (fd_ >= 0)
        close(fd_);
}

int ListenSocket::release() {
    const int fd = fd_;
    // -1 keeps the destructor from closing a descriptor that now has another owner.
    fd_ = -1;
    return fd;
}

} // namespace glint::server
