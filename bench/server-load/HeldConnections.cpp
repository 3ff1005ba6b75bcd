#include "HeldConnections.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace glint::bench {

namespace {
const std::string STALLED =
    "POST / HTTP/1.1\r\nHost: glintfall\r\nContent-Type: application/x-www-form-urlencoded\r\n"
    "Content-Length: 200\r\n\r\nsynctype=";
const std::string FLOOD_START = "GET /images/icon/tui.png HTTP/1.1\r\nHost: glintfall\r\n";

// 64 headers of 1 KB, sent again and again.
std::string floodHeaders() {
    std::string headers;
    for (int i = 0; i < 64; ++i)
        headers += "X-Flood-" + std::to_string(i) + ": " + std::string(1000, 'f') + "\r\n";
    return headers;
}
const std::string FLOOD = floodHeaders();
} // namespace

HeldConnections::HeldConnections(const std::vector<int>& ports, int idle, bool flood, int perAddress)
    : epoll_(epoll_create1(EPOLL_CLOEXEC)) {
    if (epoll_ < 0)
        throw std::runtime_error("epoll_create1 failed");
    for (int i = 0; i < idle; ++i) {
        const int group = i / perAddress;
        connections_.push_back(
            {.port = ports[static_cast<std::size_t>(i) % ports.size()],
             .from = "127.2." + std::to_string(group / 250) + "." + std::to_string(1 + group % 250)});
    }
    if (flood)
        connections_.push_back({.flood = true, .port = ports.front(), .from = "127.3.0.1"});
    for (Connection& connection : connections_)
        if (!connect(connection))
            throw std::runtime_error("cannot connect from " + connection.from);
    restart();
    thread_ = std::thread([this] { loop(); });
}

void HeldConnections::restart() {
    const std::lock_guard lock(mutex_);
    low_ = open_.load();
    since_ = last_ = std::chrono::steady_clock::now();
    openSeconds_ = 0;
}

double HeldConnections::idleMean() const {
    const std::lock_guard lock(mutex_);
    const double seconds = std::chrono::duration<double>(last_ - since_).count();
    return seconds > 0 ? openSeconds_ / seconds : open_.load();
}

HeldConnections::~HeldConnections() {
    stopping_ = true;
    thread_.join();
    for (Connection& connection : connections_)
        if (connection.fd >= 0)
            close(connection.fd);
    close(epoll_);
}

bool HeldConnections::connect(Connection& connection) {
    connection.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    connection.connected = false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, connection.from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(connection.port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (connection.fd < 0 || bind(connection.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (::connect(connection.fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 &&
         errno != EINPROGRESS)) {
        if (connection.fd >= 0)
            close(connection.fd);
        connection.fd = -1; // tried again on the loop's next turn
        return false;
    }
    epoll_event event{.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP, .data = {.ptr = &connection}};
    epoll_ctl(epoll_, EPOLL_CTL_ADD, connection.fd, &event);
    return true;
}

void HeldConnections::drop(Connection& connection) {
    if (connection.connected && !connection.flood)
        --open_;
    close(connection.fd);
    connection.fd = -1;
    ++reopened_;
    connect(connection);
}

void HeldConnections::ready(Connection& connection, std::uint32_t events) {
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP)) {
        // Whatever the server says (a 431, a 408) or its close: this one is done.
        drop(connection);
        return;
    }
    if (!(events & EPOLLOUT))
        return;
    if (!connection.connected) {
        connection.connected = true;
        const std::string& start = connection.flood ? FLOOD_START : STALLED;
        if (send(connection.fd, start.data(), start.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(start.size())) {
            drop(connection);
            return;
        }
        if (!connection.flood) {
            ++open_;
            // From now on only the server's close is of interest.
            epoll_event event{.events = EPOLLIN | EPOLLRDHUP, .data = {.ptr = &connection}};
            epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.fd, &event);
            return;
        }
    }
    // The flood: as many headers as the socket takes.
    while (true) {
        const ssize_t sent = send(connection.fd, FLOOD.data(), FLOOD.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno != EAGAIN)
                drop(connection);
            return;
        }
        floodBytes_ += static_cast<std::uint64_t>(sent);
    }
}

void HeldConnections::loop() {
    epoll_event events[256];
    while (!stopping_) {
        const int n = epoll_wait(epoll_, events, 256, 100);
        for (int i = 0; i < n; ++i)
            ready(*static_cast<Connection*>(events[i].data.ptr), events[i].events);
        for (Connection& connection : connections_)
            if (connection.fd < 0)
                connect(connection);
        const std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        openSeconds_ += open_ * std::chrono::duration<double>(now - last_).count();
        last_ = now;
        low_ = std::min(low_.load(), open_.load());
    }
}

} // namespace glint::bench
