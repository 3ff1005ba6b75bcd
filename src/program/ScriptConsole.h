#pragma once

#include <cstddef>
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
//   wait S          S seconds of frames (rounded to whole frames), at most a day
//   tap X Y         press for one frame, release for one frame
//   press X Y / drag X Y / release X Y      one frame each
//   click NAME      tap the centre of the touch area of the first active object NAME that has a live one
//   key NAME        the key for one frame, by the name the window gives it ("escape", "f11", "a"), with
//                   modifiers in front ("ctrl+q", "shift+tab"); ctrl+q is the window's quit key: the quit
//                   step, as `quit`
//   pad BUTTON      a gamepad button (a, b, start, up, down, left, right) down for one frame, up for one
//   type TEXT       TEXT typed on the keyboard, read during one frame (what a text field takes)
//   background / foreground / quit          the application's pause and quit steps (no frame)
//   board / state / prefs / leaderboard     what the probes say
//   screenshot FILE the current frame as PNG; FILE ends in ".png"
//   # ...           a comment, also after a command
//
// A line that is not a command, or a malformed argument, prints "error: ..." and makes the exit code 2;
// the script runs on. "error: no ..." lines say what is not on screen and are information only. What an
// error repeats of the line is quoted, shortened and has its control bytes and invisible characters
// (bidirectional controls, zero widths, byte-order marks) escaped, so that a script can neither send a
// terminal its own commands nor make the echo read otherwise than the line.
class ScriptConsole {
public:
    struct Hooks {
        std::function<std::optional<std::string>()> board; // nothing: no game page
        std::function<std::string()> state;
        std::function<std::string()> prefs;
        std::function<std::optional<std::string>()> leaderboard; // nothing: no leaderboard window
        // False, with the reason in `error`, when the picture could not be written.
        std::function<bool(const std::string& path, std::string& error)> screenshot;
        std::function<void()> beforeStep; // the demo player, once a frame
    };

    // One command, as parse() reads it from a line.
    struct Command {
        enum class Kind {
            Wait,
            Tap,
            Press,
            Drag,
            Release,
            Click,
            Key,
            Pad,
            Type,
            Background,
            Foreground,
            Quit,
            Board,
            State,
            Prefs,
            Leaderboard,
            Screenshot
        };
        Kind kind = Kind::State;
        float seconds = 0; // wait
        float x = 0;       // tap, press, drag, release: design pixels
        float y = 0;
        std::string
            name; // click: the object; key, pad: the key or button; type: the text; screenshot: the file
    };

    static constexpr float FRAME = 1.0f / 60.0f;
    static constexpr float LONGEST_WAIT = 24 * 60 * 60; // a day: beyond it a script would seem to hang
    static constexpr std::size_t LONGEST_LINE = 64 * 1024;
    // How much of an over-long line is skipped looking for its end before the script is taken to end there.
    static constexpr std::size_t LONGEST_SKIP = 1024 * 1024;

    ScriptConsole(Runtime& runtime, std::ostream& out, Hooks hooks);

    // Reads one line: nothing for a blank line or a comment, and nothing with `error` set for a line that
    // is not a command.
    static std::optional<Command> parse(std::string_view line, std::string& error);

    // The next line of `in` without its end, at most LONGEST_LINE bytes of it (`whole` tells); false at the
    // end of the input. The rest of a longer line is skipped up to its end, but no further than LONGEST_SKIP
    // bytes: past that the input counts as ended (eofbit is set on `in`, and later reads find nothing). A
    // failed read throws std::ios_base::failure, as the stream's buffer does.
    static bool readLine(std::istream& in, std::string& line, bool& whole);

    // Runs one line; false once `quit` has run or the output can no longer be written.
    bool execute(std::string_view line);
    // Runs lines until `quit` or the end of the input (which also sends the quit step); the exit code.
    // A byte-order mark before the first line is skipped.
    int run(std::istream& in);
    int exitCode() const { return failed_ ? 2 : 0; }

private:
    void perform(const Command& command);
    void frame();
    void frames(float seconds);
    void tapAt(float sx, float sy);
    void designToScreen(float x, float y, float& sx, float& sy) const;
    void fail(const std::string& message);
    // Sends what the command printed; false once the run has ended.
    bool flush();
    void stop();

    Runtime& runtime_;
    std::ostream& out_;
    Hooks hooks_;
    bool failed_ = false;
    bool quit_ = false;
};

} // namespace glint
