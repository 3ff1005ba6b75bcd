/*
 * Turns lines of text into input and frames for the run time, and prints the answers. A line
 * passes from run() through readLine() to execute(), where parse() makes a Command of it without
 * touching the game and perform() carries it out. Simulated time advances only through frame(), so
 * that the hook before a step is not missed. Two flags outlive a line: failed_ decides the exit
 * code while the script carries on, and quit_ ends it. Every way out passes through stop(), which
 * sends the quit step once.
 */
#include "program/ScriptConsole.h"

#include "runtime/Camera.h"
#include "runtime/DesignFrame.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"
#include "runtime/sdl/EventPump.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <istream>
#include <iterator>
#include <ostream>
#include <utility>
#include <vector>

namespace glint {

namespace {
constexpr float DESIGN_W = DesignFrame::WIDTH;
constexpr float DESIGN_H = DesignFrame::HEIGHT;
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

using Kind = ScriptConsole::Command::Kind;
// parse() and run() spell these limits out in their messages, so changing a constant without the
// texts stops the build here.
static_assert(ScriptConsole::LONGEST_WAIT == 86400 && ScriptConsole::LONGEST_LINE == 64 * 1024 &&
                  ScriptConsole::LONGEST_SKIP == 1024 * 1024,
              "the errors state these bounds");

// How parse() checks what follows the command word. Rest and File take the remainder of the line,
// spaces included; the others want an exact number of words.
enum class Takes { Nothing, Seconds, Point, Rest, Key, Pad, File };

struct Form {
    std::string_view word;
    Kind kind;
    Takes takes;
    const char* arguments; // for "X takes ..."
};

// parse() matches the word exactly, case included, and takes both the check and the error text
// from the row: "tap 5" gives "tap takes X Y (design pixels)". A new command needs a row here and
// a case in perform().
constexpr Form FORMS[] = {
    {"wait", Kind::Wait, Takes::Seconds, "S (seconds)"},
    {"tap", Kind::Tap, Takes::Point, "X Y (design pixels)"},
    {"press", Kind::Press, Takes::Point, "X Y (design pixels)"},
    {"drag", Kind::Drag, Takes::Point, "X Y (design pixels)"},
    {"release", Kind::Release, Takes::Point, "X Y (design pixels)"},
    {"click", Kind::Click, Takes::Rest, "NAME"},
    {"key", Kind::Key, Takes::Key, "NAME"},
    {"pad", Kind::Pad, Takes::Pad, "BUTTON"},
    {"type", Kind::Type, Takes::Rest, "TEXT"},
    {"background", Kind::Background, Takes::Nothing, "nothing"},
    {"foreground", Kind::Foreground, Takes::Nothing, "nothing"},
    {"quit", Kind::Quit, Takes::Nothing, "nothing"},
    {"board", Kind::Board, Takes::Nothing, "nothing"},
    {"state", Kind::State, Takes::Nothing, "nothing"},
    {"prefs", Kind::Prefs, Takes::Nothing, "nothing"},
    {"leaderboard", Kind::Leaderboard, Takes::Nothing, "nothing"},
    {"screenshot", Kind::Screenshot, Takes::File, "FILE"},
};

// The '\r' matters for scripts with CRLF line ends: readLine() stops at '\n' alone and leaves the
// '\r' on the line.
std::string_view trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The views point into the caller's text, which must outlive them. Runs of blanks count as one
// separator, and blank text gives an empty list.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (true) {
        i = s.find_first_not_of(" \t", i);
        if (i == std::string_view::npos)
            return out;
        const std::size_t end = s.find_first_of(" \t", i);
        out.push_back(s.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
        if (end == std::string_view::npos)
            return out;
        i = end;
    }
}

// The whole text must be the number: "1.5x" fails because parsing stops before the 'x'.
// std::from_chars ignores the locale, so the decimal sign is a point everywhere, but it accepts
// "inf" and "nan", which the last test refuses.
bool number(std::string_view text, float& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Format characters (Unicode's category Cf: bidirectional controls, zero widths, the byte-order mark, tag
// characters) and the line and paragraph separators. They draw nothing, or reorder what follows, so an
// echo that held one would not show the line as it is.
bool invisible(std::uint32_t code) {
    // Both ends belong to their range, so a single character is written as a pair of equal codes.
    static constexpr std::pair<std::uint32_t, std::uint32_t> RANGES[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    return std::any_of(std::begin(RANGES), std::end(RANGES),
                       [code](const auto& range) { return code >= range.first && code <= range.second; });
}

// The length of the UTF-8 character at the start of `s` when it is well formed and printable (neither one
// of the C1 controls nor invisible), else 0.
std::size_t printableUtf8(std::string_view s) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    // Reads the first byte unchecked, so `s` must not be empty; quoted() calls this only while
    // text is left.
    const unsigned char lead = byte(0);
    // The lead byte tells the length. Continuation bytes (0x80 to 0xBF), 0xC0 and 0xC1, which
    // could only start overlong forms, and bytes from 0xF5, which lie beyond Unicode, give 0.
    const std::size_t n = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (n == 0 || s.size() < n)
        return 0;
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // Each further byte adds six bits. For E2 82 AC the code goes 0x2, 0x82, 0x20AC.
    std::uint32_t code = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(k) & 0x3F);
    }
    // Two-byte forms need no test here, because a lead of 0xC2 or more already means a code of at
    // least 0x80.
    const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // The bound 0xA0 is what refuses the C1 controls, 0x80 to 0x9F.
    return overlong || surrogate || code > 0x10FFFF || code < 0xA0 || invisible(code) ? 0 : n;
}

// Script text as an error repeats it: in quotes, cut after about 60 bytes, and with every byte that is
// neither printable ASCII nor part of a printable UTF-8 character written \xHH.
std::string quoted(std::string_view text) {
    constexpr std::size_t LONGEST = 60;
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "'";
    std::size_t i = 0;
    // The length is tested before a piece is added and a piece is added whole, so the text may
    // pass the limit by up to three bytes but never ends inside a character or an escape.
    while (i < text.size() && out.size() < LONGEST) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Escaping these two keeps the echo unambiguous: a quote in the text cannot look like the
        // closing one, and a typed \x41 shows as \\x41, unlike an escaped byte.
        if (c == '\'' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = printableUtf8(text.substr(i)); n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Only one byte is consumed, so after a broken sequence the scan resumes at the very
            // next byte and a good character there still shows as itself.
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
            ++i;
        }
    }
    if (i < text.size())
        out += "...";
    return out + "'";
}

// A key by the name the window gives it: SDL's name in lower case, '_' for a space ("escape", "f11",
// "left_shift", "a"); nothing for a name SDL does not know.
std::optional<std::string> keyName(std::string_view word) {
    // Refuses NUL among others: c_str() would end there, and SDL would approve a shorter name than
    // the one returned. The casts keep bytes above 0x7F from counting as negative and so as
    // controls.
    const auto control = [](char ch) { return static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7F; };
    if (std::any_of(word.begin(), word.end(), control))
        return std::nullopt;
    // Two copies, because SDL is asked with spaces while the result keeps the underscores:
    // "Left_Shift" is looked up as "Left Shift" and returned as "left_shift".
    std::string name(word);
    std::string sdlName(word);
    std::replace(sdlName.begin(), sdlName.end(), '_', ' ');
    if (SDL_GetKeyFromName(sdlName.c_str()) == SDLK_UNKNOWN)
        return std::nullopt;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char ch) { return static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); });
    return name;
}

// A key with modifiers: "ctrl+", "alt+" and "shift+" (in any order and case) before the key's name, as the
// run time names it: the modifiers in the order ctrl, alt, shift, then the key ("ctrl+shift+tab").
std::optional<std::string> keyWithModifiers(std::string_view word) {
    // This order is the order of the result, and `held` uses the same indexes. "Shift+Ctrl+Tab"
    // sets flags 2 and 0 and comes out as "ctrl+shift+tab"; a repeated modifier just sets its flag
    // again.
    static constexpr std::string_view MODIFIERS[] = {"ctrl", "alt", "shift"};
    bool held[std::size(MODIFIERS)] = {};
    const auto lower = [](std::string_view s) {
        std::string out(s);
        std::transform(out.begin(), out.end(), out.begin(), [](char ch) {
            return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        });
        return out;
    };
    // A '+' after a modifier joins it to the rest; "+" and "keypad_+" are keys of their own.
    for (std::size_t plus = word.find('+'); plus != std::string_view::npos && plus + 1 < word.size();
         plus = word.find('+')) {
        // The loop runs only when something follows the '+'. In "ctrl++" the first '+' ends the
        // modifier, and the second, now last, is left as the key.
        const std::string head = lower(word.substr(0, plus));
        const auto* m = std::find(std::begin(MODIFIERS), std::end(MODIFIERS), head);
        // What stands before the '+' is no modifier, so the word stays as it is and keyName()
        // decides on it as a whole.
        if (m == std::end(MODIFIERS))
            break;
        held[m - std::begin(MODIFIERS)] = true;
        word.remove_prefix(plus + 1);
    }
    std::optional<std::string> key = keyName(word);
    if (!key)
        return std::nullopt;
    std::string name;
    for (std::size_t i = 0; i < std::size(MODIFIERS); ++i)
        if (held[i])
            name.append(MODIFIERS[i]).append("+");
    return name + *key;
}

// The gamepad's buttons that a script may press, as the run time names them.
constexpr std::string_view PAD_BUTTONS[] = {"a", "b", "start", "up", "down", "left", "right"};

// First active object of that name, depth first in scene order, whose touch area would take a touch.
TouchArea* touchAreaNamed(SceneObject& root, std::string_view name) {
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed() || !o->activeSelf())
            continue;
        // A match without a live touch area does not end the search: its children and later
        // objects of the same name still get their turn.
        if (o->name() == name)
            if (auto* area = o->get<TouchArea>(); area && area->live())
                return area;
        // Pushed in reverse so that the first child is popped first. Pushed forwards, the last of
        // several objects with one name would win.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}
} // namespace

ScriptConsole::ScriptConsole(Runtime& runtime, std::ostream& out, Hooks hooks)
    : runtime_(runtime), out_(out), hooks_(std::move(hooks)) {}

std::optional<ScriptConsole::Command> ScriptConsole::parse(std::string_view line, std::string& error) {
    // An empty `error` is how execute() tells a blank line from a bad one, so nothing may be left
    // over from an earlier call.
    error.clear();
    // The cut comes before any word is read and knows no quoting, so a '#' cannot be part of an
    // argument: "type a#b" types "a".
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    line = trim(line);
    if (line.empty())
        return std::nullopt;
    const std::vector<std::string_view> w = words(line);
    // w[0] exists because the trimmed line is not empty and starts with a character that is no
    // blank.
    const Form* form =
        std::find_if(std::begin(FORMS), std::end(FORMS), [&](const Form& f) { return f.word == w[0]; });
    if (form == std::end(FORMS)) {
        error = "unknown command " + quoted(w[0]);
        return std::nullopt;
    }
    const std::string word(form->word);
    // Taken from the line and not from the words, so spacing inside an argument survives: "click
    // Play  Now" keeps both spaces.
    const std::string_view rest = trim(line.substr(w[0].size()));
    // The counts include the command word itself. For Rest and File the count is a minimum, since
    // names, texts and paths may contain spaces.
    const std::size_t needed = form->takes == Takes::Nothing ? 1 : form->takes == Takes::Point ? 3 : 2;
    const bool wholeRest = form->takes == Takes::Rest || form->takes == Takes::File;
    if (wholeRest ? w.size() < needed : w.size() != needed) {
        error = word + " takes " + form->arguments;
        return std::nullopt;
    }

    Command command{.kind = form->kind};
    switch (form->takes) {
    case Takes::Nothing:
        break;
    case Takes::Seconds:
        // number() has already refused infinities and NaN, so the two comparisons settle the range
        // from 0 up to and including the limit.
        if (!number(w[1], command.seconds) || command.seconds < 0)
            error = word + ": " + quoted(w[1]) + " is not a number of seconds";
        else if (command.seconds > LONGEST_WAIT)
            error = word + ": " + quoted(w[1]) + " is longer than a day (86400 seconds)";
        break;
    case Takes::Point:
        if (!number(w[1], command.x) || !number(w[2], command.y))
            error = word + ": " + quoted(rest) + " is not X Y in design pixels";
        break;
    // Not checked further here: whether an object of that name exists is known only when the
    // command runs.
    case Takes::Rest:
        command.name = rest;
        break;
    case Takes::Key:
        // The name is stored in its normal form, so perform() can compare it with the quit key
        // directly: "Ctrl+Q" arrives there as "ctrl+q".
        if (std::optional<std::string> key = keyWithModifiers(w[1]))
            command.name = std::move(*key);
        else
            error = word + ": " + quoted(w[1]) +
                    " is not the name of a key (escape, f11, space, a, ctrl+q, shift+tab, ...)";
        break;
    case Takes::Pad:
        // Unlike keys, button names are matched as written, so "A" is refused.
        if (std::find(std::begin(PAD_BUTTONS), std::end(PAD_BUTTONS), w[1]) != std::end(PAD_BUTTONS))
            command.name = w[1];
        else
            error =
                word + ": " + quoted(w[1]) + " is not a gamepad button (a, b, start, up, down, left, right)";
        break;
    case Takes::File:
        if (!rest.ends_with(".png"))
            error = word + ": " + quoted(rest) + " does not end in .png";
        command.name = rest;
        break;
    }
    if (!error.empty())
        return std::nullopt;
    return command;
}

bool ScriptConsole::readLine(std::istream& in, std::string& line, bool& whole) {
    line.clear();
    whole = true;
    // Reads from the buffer and not through the stream's own functions, which would catch an
    // exception from the buffer and turn it into a state bit; this way it reaches run(). It also
    // means that an ordinary end of input leaves eofbit unset.
    std::streambuf* buffer = in.rdbuf();
    if (!buffer || in.eof())
        return false;
    using Traits = std::istream::traits_type;
    // Tells a last line without a line end, which is still returned, from the true end of the
    // input. An empty line counts as a line too.
    bool any = false;
    std::size_t skipped = 0;
    for (Traits::int_type c = buffer->sbumpc(); !Traits::eq_int_type(c, Traits::eof());
         c = buffer->sbumpc()) {
        any = true;
        if (c == '\n')
            return true;
        // Further bytes are counted but not stored, so memory stays bounded. A line of exactly
        // 65536 bytes is still whole; one more byte makes it cut.
        if (line.size() < LONGEST_LINE) {
            line += Traits::to_char_type(c);
        } else {
            whole = false;
            if (++skipped > LONGEST_SKIP) {
                // No end in sight (a stream of zeros): reading on could take for ever.
                in.setstate(std::ios::eofbit);
                return true;
            }
        }
    }
    return any;
}

// Marks the run as failed but does not end it. Messages that must leave the exit code alone are
// written straight to out_ instead.
void ScriptConsole::fail(const std::string& message) {
    out_ << "error: " << message << '\n';
    failed_ = true;
}

void ScriptConsole::stop() {
    // Several paths lead here: the quit command, the quit key, a failed flush and the end of
    // run(). The test keeps the run time from getting the quit step twice.
    if (quit_)
        return;
    runtime_.applicationQuit();
    quit_ = true;
}

// Stepping the run time anywhere else would skip the hook for that frame.
void ScriptConsole::frame() {
    if (hooks_.beforeStep)
        hooks_.beforeStep();
    runtime_.step(FRAME);
}

void ScriptConsole::frames(float seconds) {
    // Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s (0.6 of a frame) is one, and 0.005 s
    // (0.3) is none. The day's limit gives about 5.2 million, which fits a long.
    const long n = std::lround(seconds / FRAME);
    for (long i = 0; i < n; ++i)
        frame();
}

// Press and release fall into separate steps, so the run time steps once with the pointer down
// before it goes up.
void ScriptConsole::tapAt(float sx, float sy) {
    runtime_.pointerDown(sx, sy);
    frame();
    runtime_.pointerUp(sx, sy);
    frame();
}

void ScriptConsole::designToScreen(float x, float y, float& sx, float& sy) const {
    // Without a camera the design frame is stretched over the whole screen: x = 240 of 480 lands
    // at 480 on a screen 960 wide.
    const Camera* camera = runtime_.mainCamera();
    if (!camera) {
        sx = x / DESIGN_W * static_cast<float>(runtime_.screenWidth());
        sy = y / DESIGN_H * static_cast<float>(runtime_.screenHeight());
        return;
    }
    // Design pixels count from the top left with y down, the world from the centre with y up. So
    // (240, 400) becomes the world's origin, and (0, 0) becomes (-240, 400) times PX.
    const Vec3 p = camera->worldToScreen(
        {(x - DESIGN_W / 2) * DesignFrame::PX, (DESIGN_H / 2 - y) * DesignFrame::PX, 0});
    sx = p.x;
    sy = p.y;
}

void ScriptConsole::perform(const Command& command) {
    float sx = 0; // where a touch command touches
    float sy = 0;
    // Done for every command, though only tap, press, drag and release use the result; for the
    // others x and y are zero.
    designToScreen(command.x, command.y, sx, sy);
    switch (command.kind) {
    case Kind::Wait:
        frames(command.seconds);
        break;
    case Kind::Tap:
        tapAt(sx, sy);
        break;
    // The pointer stays down after this frame, until a release line. A swipe is therefore a press,
    // one or more drags and a release, with waits between them if needed.
    case Kind::Press:
        runtime_.pointerDown(sx, sy);
        frame();
        break;
    case Kind::Drag:
        runtime_.pointerMove(sx, sy);
        frame();
        break;
    case Kind::Release:
        runtime_.pointerUp(sx, sy);
        frame();
        break;
    case Kind::Click:
        // Looked up when the command runs, so it finds what is on screen after the earlier lines.
        // The tap then goes in by position, like any other touch.
        if (TouchArea* area = touchAreaNamed(runtime_.root(), command.name)) {
            const SceneObject& o = area->object();
            const Vec3 centre = o.position();
            const Vec3 scale = o.lossyScale();
            // The offset is in the object's own units, so it is scaled before it is added: an
            // object at x = 2 with scale 0.5 and offset 1 is tapped at 2.5.
            const Vec3 at{centre.x + area->offset.x * scale.x, centre.y + area->offset.y * scale.y, 0};
            if (const Camera* camera = runtime_.mainCamera()) {
                const Vec3 p = camera->worldToScreen(at);
                tapAt(p.x, p.y);
            } else {
                out_ << "error: no camera\n";
            }
        } else {
            // Written without fail(), so a script may try for a button that is not there and still
            // exit with 0.
            out_ << "error: no " << quoted(command.name) << '\n';
        }
        break;
    case Kind::Key:
        // The window's quit key, as the window takes it: the quit step, which ends the run.
        if (command.name == EventPump::QUIT_KEY) {
            stop();
            break;
        }
        runtime_.keyDown(command.name);
        frame();
        break;
    case Kind::Pad:
        // Down and up each get their own step, as for a tap.
        runtime_.padDown(command.name);
        frame();
        runtime_.padUp(command.name);
        frame();
        break;
    case Kind::Type:
        runtime_.typeText(command.name);
        frame();
        break;
    case Kind::Background:
    case Kind::Foreground:
        runtime_.applicationPause(command.kind == Kind::Background);
        break;
    case Kind::Quit:
        stop();
        break;
    case Kind::Board:
        // A hook that is not set counts as one with nothing to show. The line end is added only
        // when the text lacks one, so the answer neither runs into the next nor gains a blank
        // line.
        if (const std::optional<std::string> board = hooks_.board ? hooks_.board() : std::nullopt)
            out_ << *board << (board->ends_with('\n') ? "" : "\n");
        else
            out_ << "error: no board\n";
        break;
    case Kind::Leaderboard:
        if (const std::optional<std::string> board = hooks_.leaderboard ? hooks_.leaderboard() : std::nullopt)
            out_ << *board << (board->ends_with('\n') ? "" : "\n");
        else
            out_ << "error: no leaderboard\n";
        break;
    case Kind::State:
        out_ << (hooks_.state ? hooks_.state() : std::string("-")) << '\n';
        break;
    case Kind::Prefs: {
        // Empty preferences print nothing at all, not even an empty line.
        const std::string prefs = hooks_.prefs ? hooks_.prefs() : std::string();
        out_ << prefs << (prefs.empty() || prefs.ends_with('\n') ? "" : "\n");
        break;
    }
    case Kind::Screenshot: {
        // Unlike a missing board, both failures here go through fail() and change the exit code,
        // because a picture the script asked for does not exist.
        std::string reason;
        if (!hooks_.screenshot)
            fail("screenshot: this run draws no pictures");
        else if (!hooks_.screenshot(command.name, reason))
            fail("screenshot: cannot write " + quoted(command.name) + ": " + reason);
        break;
    }
    }
}

bool ScriptConsole::execute(std::string_view line) {
    if (quit_)
        return false;
    std::string error;
    // Three outcomes: a command is performed, a bad line is reported, and a blank line or comment
    // does neither. All three go on to the flush, whose result tells the caller whether to
    // continue.
    if (const std::optional<Command> command = parse(line, error))
        perform(*command);
    else if (!error.empty())
        fail(error);
    return flush();
}

bool ScriptConsole::flush() {
    out_.flush();
    if (!out_) // nobody hears the rest: end the run as the end of the script would
        stop();
    return !quit_;
}

int ScriptConsole::run(std::istream& in) {
    std::string line;
    bool whole = true;
    try {
        // quit_ is tested before the read: on a pipe, another readLine() could wait for a line
        // that never comes.
        for (std::size_t number = 1; !quit_ && readLine(in, line, whole); ++number) {
            // Left in place, the mark would be part of the first word and make it an unknown
            // command.
            if (number == 1 && line.starts_with(BYTE_ORDER_MARK))
                line.erase(0, BYTE_ORDER_MARK.size());
            // A cut line is not executed, since its first part could pass for a valid command.
            if (whole) {
                // The result is not needed here: a quit sets quit_, which the loop tests.
                execute(line);
            } else if (in.eof()) {
                fail(
                    "line " + std::to_string(number) +
                    " is longer than 64 KiB and has no end within 1 MiB: the rest of the script is not read");
                flush();
            } else {
                fail("line " + std::to_string(number) + " is longer than 64 KiB");
                flush();
            }
        }
    } catch (const std::ios_base::failure& e) {
        // A failed read ends the script with exit code 2, but the quit step below still follows.
        fail("cannot read the script: " + e.code().message());
    }
    // Does nothing when the script has already quit.
    stop();
    // Sends what was printed since the last flush, such as the read error above.
    out_.flush();
    return exitCode();
}

} // namespace glint
