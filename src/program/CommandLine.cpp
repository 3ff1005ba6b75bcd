/*
 * Turns the arguments after the program's name into a CommandLine, or into an error text that says
 * what was refused. parse walks the list once and stops at the first bad argument, with number,
 * screenSize and serverAddress checking the values that must have a certain form. What depends on
 * several flags is settled after the walk: a script given together with a run length, headless
 * mode, and the data and cache folders. The object stays local until then, so a caller never gets
 * a half-filled one.
 */
#include "program/CommandLine.h"

#include "program/ScriptConsole.h"
#include "runtime/sdl/OffscreenPresenter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace glint {

namespace {
// Accepts the text only if all of it is a number: from_chars stops at the first character it
// cannot use, so "12x" yields 12 but leaves ptr short of end and is refused. Leading spaces and a
// leading '+' are refused too, as is a value too large for T. A minus sign passes for signed
// types, so callers check the range themselves.
template <class T> bool number(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// ASCII letters only, whatever the locale; other bytes pass unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The server's base address as the game joins it: "http(s)://host[:port]/", the scheme and host in lower
// case and the final "/" added. The posts take its host with a port of their own and the icons are looked
// for under it, so an address with a path, a query or a user cannot work and is refused, as is any other
// scheme (file:// would have the game read a local file as the server's reply).
std::optional<std::string> serverAddress(std::string_view text, std::string& error) {
    // Built before the text is cut down below, so that each error shows the argument as the user
    // typed it.
    std::string quoted = "'";
    quoted.append(text).append("'");
    std::string out;
    for (const char* scheme : {"http://", "https://"}) {
        const std::string_view s(scheme);
        // The size test must come first, since std::equal reads as many characters of the text as
        // the scheme has. Only the text's side is lowered; the schemes above are already in lower
        // case.
        if (text.size() >= s.size() &&
            std::equal(s.begin(), s.end(), text.begin(), [](char a, char b) { return a == lower(b); })) {
            out = scheme;
            text.remove_prefix(s.size());
            break;
        }
    }
    if (out.empty()) {
        error = "--server needs an http:// or https:// address, not " + quoted;
        return std::nullopt;
    }
    const std::string alone = "--server takes the server's base address alone, like http://example.com/ (the "
                              "posts go to its port 7538, the icons to images/icon/ under it), not " +
                              quoted;
    // Looks for '@' only ahead of the first '/', '?' or '#', where a user name would stand. It has
    // to come before the split at ':', or "user:pw@host" would be reported as a bad port.
    if (text.substr(0, text.find_first_of("/?#")).find('@') != std::string_view::npos) {
        error = alone; // a user and password would go out with every request
        return std::nullopt;
    }
    if (text.ends_with('/'))
        text.remove_suffix(1);
    std::string_view host = text, port;
    if (text.starts_with('[')) { // an IPv6 literal
        // The colons inside the brackets belong to the address, so the host ends at ']' and not at
        // the first ':'. For "[::1]:8080" close is 4, the host is "[::1]" and ":8080" is left for
        // the port. Empty brackets have close at 1 and fail.
        const std::size_t close = text.find(']');
        host = text.substr(0, close == std::string_view::npos ? text.size() : close + 1);
        const bool ipv6 =
            close != std::string_view::npos && close > 1 &&
            text.substr(1, close - 1).find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
        if (!ipv6) {
            error = "--server: " + quoted + " has no valid IPv6 address in its brackets";
            return std::nullopt;
        }
    } else {
        host = text.substr(0, text.find_first_of(":/?#"));
    }
    std::string_view rest = text.substr(host.size());
    if (rest.starts_with(':')) {
        // With ":8080/x" the '/' is at 5, so 4 characters are taken as the port, and removing 1 +
        // 4 leaves "/x" to be refused below. A ':' with nothing after it gives an empty port,
        // which number refuses.
        port = rest.substr(1, rest.find_first_of("/?#") - 1); // npos - 1 is still "to the end"
        rest.remove_prefix(1 + port.size());
        int value = 0;
        if (!number(port, value) || value < 1 || value > 65535) {
            error = "--server: the port of " + quoted + " is not from 1 to 65535";
            return std::nullopt;
        }
    }
    if (!rest.empty()) {
        error = alone;
        return std::nullopt;
    }
    // A host in brackets has passed its own check above, so only names and IPv4 addresses are held
    // to these characters.
    if (host.empty() ||
        (host.front() != '[' && (host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                        "0123456789.-") != std::string_view::npos ||
                                 host.front() == '.' || host.front() == '-'))) {
        error = "--server: " + quoted + " has no valid host name";
        return std::nullopt;
    }
    for (const char c : host)
        out += lower(c);
    if (!port.empty())
        out.append(":").append(port);
    return out + "/";
}

// Splits at the first 'x', so "480x800x2" leaves "800x2" for the height and is refused. w and h
// may already be changed when this returns false; parse then drops the whole object.
bool screenSize(std::string_view text, int& w, int& h) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    constexpr int LARGEST = OffscreenPresenter::LARGEST_SIDE;
    return number(text.substr(0, x), w) && number(text.substr(x + 1), h) && w > 0 && h > 0 && w <= LARGEST &&
           h <= LARGEST;
}
} // namespace

const char* CommandLine::defaultGetenv(const char* name) {
    return std::getenv(name);
}

// The messages and the usage text spell these limits out as digits, so a changed constant stops
// the build until the wording is changed with it. The defaults in the usage text (480x800, 7538,
// 20 seconds, seed 1) are not covered here and must be kept in step with the header by hand.
static_assert(ScriptConsole::LONGEST_WAIT == 86400 && OffscreenPresenter::LARGEST_SIDE == 4096 &&
                  ScriptConsole::LONGEST_LINE == 64 * 1024 && ScriptConsole::LONGEST_SKIP == 1024 * 1024,
              "the usage and the errors state these bounds");

std::string CommandLine::usage(std::string_view program) {
    const std::string p(program);
    return "Usage: " + p +
           " [options]\n"
           "A jewel puzzle: tap groups of three or more jewels of one colour before the rising rows\n"
           "push them out of the top.\n"
           "\n"
           "  --help               show this help and exit\n"
           "  --version            show the version and exit\n"
           "  --fullscreen         start in desktop fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --demo               let the built-in player play\n"
           "  --debug              the game's debug switch: more log lines, a fixed device id\n"
           "  --data-dir DIR       where the game keeps its data (default $XDG_DATA_HOME/glintfall,\n"
           "                       that is ~/.local/share/glintfall) and, in DIR/cache, its cache\n"
           "                       (default $XDG_CACHE_HOME/glintfall, that is ~/.cache/glintfall)\n"
           "  --platform NAME      android (default) or iphone\n"
           "  --server URL         the game server's base address, http:// or https:// with a host and\n"
           "                       perhaps a port, no path (promotion icons come from it)\n"
           "  --server-port N      the port of the server's posts (default 7538)\n"
           "\n"
           "Headless runs, with no window, on a frame clock of 1/60 s:\n"
           "  --headless           run without a window\n"
           "  --script FILE|-      run the commands in FILE (or standard input); implies --headless\n"
           "  --seconds N          without a script: run N seconds (default 20, at most 86400, a day),\n"
           "                       then print the state\n"
           "  --seed N             the random seed (default 1; a window run takes a fresh one)\n"
           "  --screen WxH         the screen size in pixels (default 480x800, at most 4096 a side, which\n"
           "                       bounds a screenshot to 64 MB of pixels)\n"
           "The same seed, screen and script give the same output every time.\n"
           "\n"
           "Script commands, one a line of at most 64 KiB (a line with no end within 1 MiB ends the\n"
           "script); '#' starts a comment. Positions are design pixels of the 480 x 800 frame.\n"
           "  wait S               advance the clock by S seconds, at most 86400 (a day)\n"
           "  tap X Y              touch for one frame and release (two frames)\n"
           "  press X Y | drag X Y | release X Y    one frame each\n"
           "  click NAME           tap the centre of the first active object NAME with a touch area\n"
           "  key NAME             a key by name: escape (the back key), f11, space, a, left_shift, ...,\n"
           "                       with ctrl+, alt+, shift+ in front (shift+tab); ctrl+q quits\n"
           "  pad BUTTON           a gamepad button: a, b, start, up, down, left, right\n"
           "  background | foreground | quit        the application's pause and quit steps\n"
           "  board | state | prefs                 print the board, the game's state, the preferences\n"
           "  screenshot FILE.png  write the current frame as PNG\n"
           "A bad command or argument prints 'error: ...'; the script runs on and exits with status 2.\n"
           "Commands after quit are ignored.\n"
           "\n"
           "The window draws in software and repaints only what changed; SDL_RENDER_DRIVER=opengl (or\n"
           "another SDL GPU driver) draws whole frames on the GPU instead, with vsync.\n";
}

// A flag given twice keeps its last value. Each failing branch sets `error` before the loop
// returns nothing.
std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args, std::string& error,
                                              const std::function<const char*(const char*)>& getenv) {
    CommandLine cl;
    bool secondsGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only, so "--data-dir=/a=b" gives the value "/a=b". An argument
        // without the two dashes is left whole.
        if (const std::size_t eq = flag.find('='); flag.starts_with("--") && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag.resize(eq);
        }
        // An inline value wins, even an empty one, and then the next argument is left alone.
        // Otherwise the next argument is taken whatever it looks like, which lets "--script -"
        // work.
        auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            // Moves the loop's own index, so the value is not read again as a flag.
            out = args[++i];
            return true;
        };
        // Refusing a value keeps "--demo=false" from switching the demo on.
        auto plain = [&](bool& out) {
            if (inlineValue) {
                error = flag + " takes no value";
                return false;
            }
            out = true;
            return true;
        };

        std::string v;
        bool ok = true;
        if (flag == "--help" || flag == "-h")
            ok = plain(cl.help);
        else if (flag == "--version")
            ok = plain(cl.version);
        else if (flag == "--debug")
            ok = plain(cl.debug);
        else if (flag == "--headless")
            ok = plain(cl.headless);
        else if (flag == "--demo")
            ok = plain(cl.demo);
        else if (flag == "--fullscreen")
            ok = plain(cl.fullscreen);
        else if (flag == "--seed") {
            ok = value(v);
            if (ok && !number(std::string_view(v), cl.seed)) {
                error = "--seed needs a whole number, not '" + v + "'";
                ok = false;
            }
            cl.seedGiven = true;
        } else if (flag == "--screen") {
            ok = value(v);
            if (ok && !screenSize(v, cl.screenWidth, cl.screenHeight)) {
                error = "--screen needs WIDTHxHEIGHT in pixels, at most 4096 a side, like 480x800, not '" +
                        v + "'";
                ok = false;
            }
        } else if (flag == "--data-dir") {
            ok = value(cl.dataDir);
            // An empty dataDir means "not given" further down, so without this test the default
            // folder would be used without a word.
            if (ok && cl.dataDir.empty()) {
                error = "--data-dir needs a folder";
                ok = false;
            }
        } else if (flag == "--platform") {
            ok = value(cl.platform);
            if (ok && cl.platform != "android" && cl.platform != "iphone") {
                error = "--platform is android or iphone, not '" + cl.platform + "'";
                ok = false;
            }
        } else if (flag == "--server") {
            ok = value(v);
            if (ok) {
                const std::optional<std::string> address = serverAddress(v, error);
                ok = address.has_value();
                cl.server = address.value_or("");
            }
        } else if (flag == "--server-port") {
            ok = value(v);
            if (ok &&
                (!number(std::string_view(v), cl.serverPort) || cl.serverPort < 1 || cl.serverPort > 65535)) {
                error = "--server-port needs a port from 1 to 65535, not '" + v + "'";
                ok = false;
            }
        } else if (flag == "--script") {
            ok = value(cl.script);
            // An empty script stands for a run without one, so it cannot be accepted as a file
            // name.
            if (ok && cl.script.empty()) {
                error = "--script needs a file, or - for standard input";
                ok = false;
            }
        } else if (flag == "--seconds") {
            ok = value(v);
            // from_chars also reads "nan", for which both comparisons are false; isfinite is what
            // stops it.
            if (ok && (!number(std::string_view(v), cl.seconds) || !std::isfinite(cl.seconds) ||
                       cl.seconds < 0 || cl.seconds > ScriptConsole::LONGEST_WAIT)) {
                error = "--seconds needs a number of seconds up to 86400 (a day), not '" + v + "'";
                ok = false;
            }
            // The default of 20 cannot show whether the flag was used; with this, "--seconds 20"
            // beside a script is still refused.
            secondsGiven = true;
        } else {
            // No value has been taken on this path, so args[i] is still the flag itself, with any
            // '=' part.
            error = "unknown option '" + args[i] + "'";
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    // Tested after the loop, so the order of the two flags does not matter.
    if (secondsGiven && !cl.script.empty()) {
        error = "--seconds is for runs without a script (the script's wait commands set the time)";
        return std::nullopt;
    }
    if (!cl.script.empty())
        cl.headless = true;
    // A folder given for the data holds the cache too, so that a test's run touches nothing outside it.
    if (!cl.dataDir.empty()) {
        cl.cacheDir = cl.dataDir + "/cache";
        return cl;
    }
    const char* home = getenv("HOME");
    // The XDG rule: a relative value is ignored.
    auto folder = [&](const char* variable, const char* underHome, const char* last) {
        // Each folder is decided on its own: with only XDG_DATA_HOME=/srv/d set, the data goes to
        // /srv/d/glintfall while the cache still goes under HOME. The test for '/' also passes
        // over an empty value.
        const char* xdg = getenv(variable);
        if (xdg && *xdg == '/')
            return std::string(xdg) + "/glintfall";
        if (home && *home)
            return std::string(home) + underHome;
        // With neither variable usable the folder is a relative path, so it depends on the
        // directory the program was started in.
        return std::string(last);
    };
    cl.dataDir = folder("XDG_DATA_HOME", "/.local/share/glintfall", ".glintfall");
    cl.cacheDir = folder("XDG_CACHE_HOME", "/.cache/glintfall", ".glintfall/cache");
    return cl;
}

} // namespace glint
