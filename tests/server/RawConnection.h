#pragma once

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace glint::test {

// A TCP connection to a port on loopback that sends whatever bytes a test gives it, as a client that does
// not follow HTTP would, and sees when the server drops it. It connects from `from`, any address of
// 127.0.0.0/8 (all of them reach loopback), so that a test can be several clients to a per-address limit.
// Every wait is bounded: a server that neither answers nor closes fails the test instead of hanging it.
class RawConnection {
public:
    struct Reply {
        int status = 0;
        std::string head;
        std::string body;
    };

    explicit RawConnection(int port, const std::string& from = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            throw std::runtime_error("socket failed");
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        // A send that the server never takes in ends the test's wait after this long.
        const timeval limit{.tv_sec = 10, .tv_usec = 0};
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
            connect(fd_, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
            close(fd_);
            throw std::runtime_error("cannot connect from " + from);
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    ~RawConnection() {
        if (fd_ >= 0)
            close(fd_);
    }

    // False once the server has closed or reset the connection (or stopped taking bytes in for 10 s).
    bool send(const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Whether the server closes the connection within `limit` (0: whether it has already); whatever it
    // sends before is read and dropped.
    bool closedWithin(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        char buffer[4096];
        while (wait(end))
            if (recv(fd_, buffer, sizeof buffer, 0) <= 0)
                return true;
        return false;
    }

    // Whether the connection is still open this moment (nothing to read, no close).
    bool open() { return !wait(std::chrono::steady_clock::now()); }

    // One HTTP reply, read to the end of its Content-Length or to the server's close; nothing when none
    // comes within `limit`.
    std::optional<Reply> reply(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::string bytes;
        std::size_t headEnd = std::string::npos;
        std::size_t length = std::string::npos;
        Reply reply;
        char buffer[65536];
        while (true) {
            if (headEnd == std::string::npos && (headEnd = bytes.find("\r\n\r\n")) != std::string::npos) {
                if (!bytes.starts_with("HTTP/1."))
                    return std::nullopt;
                reply.status = std::stoi(bytes.substr(9, 3));
                reply.head = bytes.substr(0, headEnd);
                for (const char* name : {"\r\nContent-Length: ", "\r\ncontent-length: "})
                    if (const std::size_t at = reply.head.find(name); at != std::string::npos)
                        length = std::stoul(reply.head.substr(at + std::char_traits<char>::length(name)));
            }
            if (headEnd != std::string::npos && length != std::string::npos &&
                bytes.size() - headEnd - 4 >= length) {
                reply.body = bytes.substr(headEnd + 4, length);
                return reply;
            }
            if (!wait(end))
                return std::nullopt;
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (headEnd == std::string::npos || length != std::string::npos)
                    return std::nullopt;
                reply.body = bytes.substr(headEnd + 4); // a body that ends with the connection
                return reply;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int fd() const { return fd_; }

private:
    // Whether there is something to read (bytes, or the server's close) before `end`.
    bool wait(std::chrono::steady_clock::time_point end) const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{.fd = fd_, .events = POLLIN, .revents = 0};
        return poll(&p, 1, static_cast<int>(std::max<long>(0, left.count()))) > 0;
    }

    int fd_ = -1;
};

} // namespace glint::test
