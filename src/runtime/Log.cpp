/*
 * Passes each line to the capture, then to the sink or standard error.
 */
#include "runtime/Log.h"

#include <cstdio>

namespace glint {

void Log::write(Level level, std::string_view text) {
    if (capturing_)
        captured_.push_back({level, std::string(text)});
    if (level == Level::Debug && !debug_)
        return;
    // hasSink_ tells a sink set to null, which drops the line, from one never set.
    if (hasSink_) {
        if (sink_)
            sink_(level, text);
        return;
    }
    // The view need not end in a null character, so its length goes in as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

bool Log::contains(std::string_view text) const {
    for (const auto& line : captured_)
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace glint
