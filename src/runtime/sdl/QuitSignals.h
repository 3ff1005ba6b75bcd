#pragma once

#include <csignal>
#include <mutex>
#include <thread>

namespace glint {

// SIGINT and SIGTERM for the window, at any moment of its run. Made first, before SDL or anything else
// starts a thread (threads inherit the signal mask), it blocks both and takes them on a thread of its own,
// so that no wait anywhere can miss one, and SDL installs no handlers of its own. While a ToLoop lives (from
// the moment the window exists), the first signal pushes SDL's quit event, which wakes the window loop for
// the game's quit step. Otherwise, and at a second signal, the process ends at once, as it would have
// without us: before the window there is nothing to keep. A signal the process was started ignoring stays
// ignored.
class QuitSignals {
public:
    QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
    ~QuitSignals();

    // Signals go to SDL's event queue, which must be up for as long as this lives.
    class ToLoop {
    public:
        explicit ToLoop(QuitSignals& signals);
        ToLoop(const ToLoop&) = delete;
        ToLoop& operator=(const ToLoop&) = delete;
        ~ToLoop();

    private:
        QuitSignals& signals_;
    };

private:
    void watch();

    sigset_t signals_;
    sigset_t ignored_; // by the process's starter
    sigset_t oldMask_;
    std::mutex mutex_; // for the three below, so that no quit event is pushed once ToLoop has gone
    bool toLoop_ = false;
    bool quitSent_ = false;
    bool stopping_ = false;
    std::thread watcher_;
};

} // namespace glint
