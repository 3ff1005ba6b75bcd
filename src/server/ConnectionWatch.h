#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace glint::server {

// Drops connections whose request does not arrive in full in time. libmicrohttpd's own time-out counts
// from a connection's last byte, so a client that sends a byte a second would keep its connection for
// ever; here each connection has `limit` from its opening, and from each reply it was sent, to deliver the
// whole of its next request. A thread looks every quarter of the limit and shuts a late connection's
// socket down; the HTTP layer then sees it close and cleans up as for any other.
//
// The HTTP layer calls opened() and closed() as the connections come and go (closed() before the socket is
// closed, so that no socket is shut down once its number may belong to a new connection), received() once
// a request is in, and answered() once its reply has gone out. Thread-safe.
class ConnectionWatch {
public:
    struct Connection;

    explicit ConnectionWatch(std::chrono::milliseconds limit);
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;
    ~ConnectionWatch();

    Connection* opened(int socket);
    void closed(Connection* connection);
    void received(Connection* connection);
    void answered(Connection* connection);

private:
    using Clock = std::chrono::steady_clock;
    void watch();

    const std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::unordered_set<Connection*> connections_;
    std::thread thread_;
};

} // namespace glint::server
