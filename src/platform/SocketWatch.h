#pragma once

#include <poll.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace glint {

// Watches the sockets that libcurl waits on, from a thread of its own, for a loop that sleeps somewhere
// curl cannot wake it (the window's, in SDL's event queue). Once a socket of the last watch() is ready,
// `ready` is called on the watching thread, and then not again until the next watch(), which the client
// makes after it has let curl read what came. The watch reads no socket itself: curl stays on the main
// thread alone.
class SocketWatch {
public:
    explicit SocketWatch(std::function<void()> ready);
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;
    // Stops the thread and waits for it; `ready` is not called once this has returned.
    ~SocketWatch();

    // The sockets to watch from now on, with the poll() events curl waits for.
    void watch(std::vector<pollfd> sockets);

private:
    void run();
    // Makes the thread look at the sockets again.
    void nudge() const;

    std::function<void()> ready_;
    std::mutex mutex_;
    std::vector<pollfd> sockets_;
    bool armed_ = false;
    bool stopping_ = false;
    int wake_ = -1; // an eventfd
    std::thread thread_;
};

} // namespace glint
