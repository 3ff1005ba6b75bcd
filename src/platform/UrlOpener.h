#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace glint {

class Log;

// Every address the game hands to the desktop (a store page, the maker's other games, the feedback
// address) goes through here, and only one that a browser or a mail program takes as a page or a mail:
// http:// or https:// with a host, or mailto: where a mail address is asked for; no blanks, control bytes
// or bytes beyond ASCII, at most LONGEST bytes. Anything else (file:, javascript:, data:, a program's own
// scheme) is refused with one line in the log, whoever named it.
//
// Where an address goes: to the file named by RECORD_VARIABLE when it is set (one address a line,
// appended; for tests, which must not start a browser); else to the desktop's handler that the program
// gives a window run (SDL_OpenURL); else (a headless run) nowhere. opened() keeps what was let through.
class UrlOpener {
public:
    enum class Schemes { Web, WebOrMail };
    // Gives "" when the desktop took the address, else why not.
    using Handler = std::function<std::string(const std::string& url)>;

    static constexpr const char* RECORD_VARIABLE = "GLINTFALL_URL_LOG";
    static constexpr std::size_t LONGEST = 2048;

    // The record file from the environment, if any.
    UrlOpener();

    static bool allowed(std::string_view url, Schemes schemes);
    // `text` as one part of an address (a path segment, a query value): letters, digits and "-._~" as
    // they are, every other byte as %XX.
    static std::string escaped(std::string_view text);
    // True when the address was let through and handed on (recorded, or taken by the desktop).
    bool open(const std::string& url, Schemes schemes, Log& log);

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    void recordTo(std::string file) { recordFile_ = std::move(file); }
    const std::vector<std::string>& opened() const { return opened_; }

private:
    Handler handler_;
    std::string recordFile_;
    std::vector<std::string> opened_;
};

} // namespace glint
