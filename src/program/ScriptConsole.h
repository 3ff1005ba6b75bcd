#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace glint {

class Runtime;

// The script interface: one command a line, driving the run time on its frame clock (1/60 s a frame)
// and printing to `out`, which is flushed after every command so that a program can drive the game
// through a pipe. Positions are design pixels of the 480 x 800 frame, mapped through the main camera.
//
//   wait S          S seconds of frames (rounded to whole frames)
//   tap X Y         press for one frame, release for one frame
//   press X Y / drag X Y / release X Y      one frame each
//   click NAME      tap the centre of the touch area of the first active object NAME that has a live one
//   key NAME        the key for one frame
//   background / foreground / quit          the application's pause and quit steps (no frame)
//   board / state / prefs                   what the probes say
//   screenshot FILE the current frame as PNG
//   # ...           a comment, also after a command
//
// A line that is not a command, or a malformed argument, prints "error: ..." and makes the exit code 2;
// "error: no ..." lines say what is not on screen and are information only.
class ScriptConsole {
public:
    struct Hooks {
        std::function<std::optional<std::string>()> board; // nothing: no game page
        std::function<std::string()> state;
        std::function<std::string()> prefs;
        std::function<bool(const std::string& path)> screenshot;
        std::function<void()> beforeStep; // the demo player, once a frame
    };

    ScriptConsole(Runtime& runtime, std::ostream& out, Hooks hooks);

    // Runs one line; false once `quit` has run.
    bool execute(std::string_view line);
    // Runs lines until `quit` or the end of the input (which also sends the quit step); the exit code.
    int run(std::istream& in);
    int exitCode() const { return failed_ ? 2 : 0; }

    static constexpr float FRAME = 1.0f / 60.0f;

private:
    void frame();
    void frames(float seconds);
    void designToScreen(float x, float y, float& sx, float& sy) const;
    void fail(const std::string& message);

    Runtime& runtime_;
    std::ostream& out_;
    Hooks hooks_;
    bool failed_ = false;
    bool quit_ = false;
};

} // namespace glint
