#pragma once

#include <string>

namespace glint {

// What the desktop does for the game through SDL, for a window run: the clipboard, and the desktop's
// handler of web and mail addresses (the browser, the mail program). Each gives "" when done, else SDL's
// reason. Needs SDL's video started.
class DesktopServices {
public:
    DesktopServices() = delete;

    static std::string setClipboard(const std::string& text);
    static std::string openUrl(const std::string& url);
};

} // namespace glint
