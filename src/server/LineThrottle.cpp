/*
 * Limits log lines by windows of one second, each opened by the first call that comes a second or
 * more after the last window began.
 */
#include "server/LineThrottle.h"

namespace glint::server {

bool LineThrottle::admit(Clock::time_point now, std::uint64_t& dropped) {
    const std::lock_guard lock(mutex_);
    if (now - window_ >= std::chrono::seconds(1)) {
        window_ = now;
        written_ = 0;
    }
    if (written_ == PER_SECOND) {
        ++dropped_;
        return false;
    }
    ++written_;
    // Set only for a line let through: 25 calls in one window refuse 15, and the next window's
    // first call reports 15.
    dropped = dropped_;
    dropped_ = 0;
    return true;
}

} // namespace glint::server
