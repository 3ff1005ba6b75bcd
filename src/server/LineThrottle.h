#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace glint::server {

// Lets at most PER_SECOND lines through in each second and counts the rest, so that a client that opens
// connections only to have them refused cannot fill the log with the refusals. Thread-safe.
class LineThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int PER_SECOND = 10;

    // Whether a line may be written at `now`; when it may, `dropped` is the number of lines held back since
    // the last one that went through.
    bool admit(Clock::time_point now, std::uint64_t& dropped);

private:
    std::mutex mutex_;
    Clock::time_point window_{};
    int written_ = 0;
    std::uint64_t dropped_ = 0;
};

} // namespace glint::server
