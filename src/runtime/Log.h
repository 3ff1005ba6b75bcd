#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace glint {

// The run time's log channel. Debug lines are written only with the debug switch on; a capture keeps
// every line, debug included, for tests.
class Log {
public:
    enum class Level { Debug, Info, Warning, Error };
    struct Line {
        Level level;
        std::string text;
    };
    using Sink = std::function<void(Level, std::string_view)>;

    void debug(std::string_view text) { write(Level::Debug, text); }
    void info(std::string_view text) { write(Level::Info, text); }
    void warning(std::string_view text) { write(Level::Warning, text); }
    void error(std::string_view text) { write(Level::Error, text); }
    void write(Level level, std::string_view text);

    void setDebug(bool on) { debug_ = on; }
    bool debugEnabled() const { return debug_; }
    // Replaces where lines go (standard error by default); a null sink silences the channel.
    void setSink(Sink sink) {
        sink_ = std::move(sink);
        hasSink_ = true;
    }

    void startCapture() {
        capturing_ = true;
        captured_.clear();
    }
    const std::vector<Line>& captured() const { return captured_; }
    bool contains(std::string_view text) const;

private:
    bool debug_ = false;
    bool hasSink_ = false;
    bool capturing_ = false;
    Sink sink_;
    std::vector<Line> captured_;
};

} // namespace glint
