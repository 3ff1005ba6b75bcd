/*
 * Gives each open connection a deadline and shuts down, from one thread, the sockets that miss it.
 * A record is made by opened(), moved between waiting and answering by received() and answered(),
 * and freed by closed() or, if still in the set, by the destructor. One mutex guards the set and
 * the records' deadlines.
 */
#include "server/ConnectionWatch.h"

#include <sys/socket.h>

namespace glint::server {

struct ConnectionWatch::Connection {
    int socket;
    Clock::time_point deadline; // max(): a request is being answered
    // Keeps later rounds from shutting the socket again while the record waits for closed().
    bool shut = false;
};

// thread_ is declared last, so everything watch() uses exists before the thread starts.
ConnectionWatch::ConnectionWatch(std::chrono::milliseconds limit)
    : limit_(limit), thread_([this] { watch(); }) {}

ConnectionWatch::~ConnectionWatch() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // After the join nothing else walks the set, so it is freed without the lock.
    thread_.join();
    for (Connection* connection : connections_)
        delete connection;
}

ConnectionWatch::Connection* ConnectionWatch::opened(int socket) {
    auto* connection = new Connection{socket, Clock::now() + limit_};
    const std::lock_guard lock(mutex_);
    connections_.insert(connection);
    return connection;
}

void ConnectionWatch::closed(Connection* connection) {
    {
        const std::lock_guard lock(mutex_);
        connections_.erase(connection);
    }
    delete connection;
}

void ConnectionWatch::received(Connection* connection) {
    const std::lock_guard lock(mutex_);
    connection->deadline = Clock::time_point::max();
}

void ConnectionWatch::answered(Connection* connection) {
    const std::lock_guard lock(mutex_);
    connection->deadline = Clock::now() + limit_;
}

void ConnectionWatch::watch() {
    std::unique_lock lock(mutex_);
    // The wait gives up the mutex between rounds. With a limit of 5 s a round starts about every
    // 1.25 s.
    while (!wake_.wait_for(lock, limit_ / 4, [this] { return stopping_; })) {
        const Clock::time_point now = Clock::now();
        for (Connection* connection : connections_) {
            if (!connection->shut && connection->deadline < now) {
                shutdown(connection->socket, SHUT_RDWR);
                connection->shut = true;
            }
        }
    }
}

} // namespace glint::server
