#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glint {

// The game's command line. Flags take their value as the next argument or after '='.
class CommandLine {
public:
    bool help = false;
    bool version = false;
    bool debug = false;      // the game's debug switch
    bool headless = false;   // no window: the script or the demo on the frame clock
    bool demo = false;       // the built-in player plays
    bool fullscreen = false; // start in desktop fullscreen
    std::uint64_t seed = 1;
    bool seedGiven = false; // a window run takes a fresh seed unless given one
    int screenWidth = 480;  // headless screen, pixels
    int screenHeight = 800;
    std::string dataDir;
    std::string cacheDir; // what can be made again, such as pictures drawn at the window's size
    std::string platform = "android";
    std::string server;    // empty: the built-in server address; else "http(s)://host[:port]/"
    int serverPort = 7538; // the port of the server's three posts
    std::string script;    // a file, or "-" for standard input; implies headless
    float seconds = 20;    // length of a headless run without a script

    // Parses the arguments after the program's name. On a bad flag returns nothing and says why in
    // `error`. `getenv` finds XDG_DATA_HOME, XDG_CACHE_HOME and HOME for the default data and cache
    // folders; with --data-dir the cache is that folder's "cache".
    static std::optional<CommandLine>
    parse(const std::vector<std::string>& args, std::string& error,
          const std::function<const char*(const char*)>& getenv = defaultGetenv);
    static std::string usage(std::string_view program);

private:
    static const char* defaultGetenv(const char* name);
};

} // namespace glint
