/*
 * Sleeps in poll() on its own thread and calls back once per arming when a socket has something to
 * report. watch() and the destructor change the shared state under the mutex, then write to an
 * eventfd polled along with the sockets, so that the thread wakes and looks at the state afresh.
 */
#include "platform/SocketWatch.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace glint {

SocketWatch::SocketWatch(std::function<void()> ready) : ready_(std::move(ready)) {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0)
        throw std::runtime_error("cannot make an eventfd to watch the network with");
    thread_ = std::thread([this] { run(); });
}

SocketWatch::~SocketWatch() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Comes after the flag is set, or the thread could wake, find nothing changed and sleep again
    // for good.
    nudge();
    thread_.join();
    ::close(wake_);
}

void SocketWatch::nudge() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

void SocketWatch::watch(std::vector<pollfd> sockets) {
    {
        const std::lock_guard lock(mutex_);
        sockets_ = std::move(sockets);
        armed_ = true;
    }
    nudge();
}

void SocketWatch::run() {
    std::vector<pollfd> fds;
    while (true) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            // The eventfd keeps slot 0 and the sockets follow from 1. Unarmed, they are left out,
            // since one still readable would make poll() return at once, over and over.
            fds.assign(1, pollfd{wake_, POLLIN, 0});
            if (armed_)
                fds.insert(fds.end(), sockets_.begin(), sockets_.end());
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return; // nothing to watch with: the loop's own timeouts still step the transfers
        }
        if (fds[0].revents != 0) {
            // Reading sets the counter back to zero; left alone it would keep poll() from
            // sleeping.
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(wake_, &count, sizeof count);
        }
        bool news = false;
        for (std::size_t i = 1; i < fds.size(); ++i)
            news |= fds[i].revents != 0; // a socket closed meanwhile reads as news too: one spare wake-up
        if (!news)
            continue;
        {
            const std::lock_guard lock(mutex_);
            if (!armed_ || stopping_)
                continue;
            armed_ = false;
        }
        // Outside the lock, so that the callback may call watch(), which takes the same mutex.
        ready_();
    }
}

} // namespace glint
