#pragma once

#include <sys/types.h>
#include <vector>

namespace glint::bench {

// The processor time of other processes, from /proc: to tell whether the servers, the database or the
// clients themselves are the bound.
class ProcessCpu {
public:
    // User and system time the process has used so far; 0 once it is gone.
    static double seconds(pid_t pid);
    // The processes whose parent is `pid` (PostgreSQL's backends of its postmaster).
    static std::vector<pid_t> children(pid_t pid);
};

} // namespace glint::bench
