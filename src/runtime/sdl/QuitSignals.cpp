/*
 * Blocks SIGINT and SIGTERM in the constructing thread and leaves them to a watcher thread, which
 * takes them one at a time with sigwait. The watcher pushes a single SDL_QUIT while a ToLoop
 * lives; otherwise it puts the default action back and raises the signal again. The flags it
 * shares with ToLoop and the destructor are touched only under mutex_.
 */
#include "runtime/sdl/QuitSignals.h"

#include <SDL.h>

#include <pthread.h>

namespace glint {

QuitSignals::QuitSignals() {
    sigemptyset(&signals_);
    sigemptyset(&ignored_);
    for (const int sig : {SIGINT, SIGTERM}) {
        sigaddset(&signals_, sig);
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            sigaddset(&ignored_, sig);
    }
    pthread_sigmask(SIG_BLOCK, &signals_, &oldMask_);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Started last, since the watcher inherits the blocked mask and reads both signal sets.
    watcher_ = std::thread([this] { watch(); });
}

QuitSignals::~QuitSignals() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // stopping_ must be set before this: a watcher woken without it would treat the SIGTERM as a
    // real one.
    pthread_kill(watcher_.native_handle(), SIGTERM); // ends its wait; it knows it is stopping
    watcher_.join();
    pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
}

void QuitSignals::watch() {
    while (true) {
        int sig = 0;
        if (sigwait(&signals_, &sig) != 0)
            continue;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            if (sigismember(&ignored_, sig))
                continue;
            if (toLoop_ && !quitSent_) {
                quitSent_ = true;
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit); // safe from any thread, and wakes a waiting loop
                continue;
            }
        }
        // As if it had never been caught: the default action ends the process.
        std::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        // The watcher inherited the block as well, so without this the raised signal would only
        // stay pending.
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        std::raise(sig);
    }
}

QuitSignals::ToLoop::ToLoop(QuitSignals& signals) : signals_(signals) {
    std::lock_guard lock(signals_.mutex_);
    signals_.toLoop_ = true;
}

QuitSignals::ToLoop::~ToLoop() {
    std::lock_guard lock(signals_.mutex_);
    signals_.toLoop_ = false;
}

} // namespace glint
