/*
 * Decides whether an address may leave the program and, if so, passes it on. open() first asks
 * allowed(), which looks at length, characters, then scheme and host or mail address. An accepted
 * address goes to the record file if one is named, else to the handler, else nowhere, and joins
 * opened_ only when that step reported no failure. Refusals and failures are logged and return
 * false.
 */
#include "platform/UrlOpener.h"

#include "runtime/Log.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace glint {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// Only what an address may hold as it is (RFC 3986: letters, digits, "-._~", the delimiters and "%" with
// two hex digits): no blank, quote, angle bracket or backslash that a desktop's handler could read
// otherwise than a browser.
bool plainAddress(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c == '%') {
            // Both digits must exist: a "%4" at the end has i + 2 equal to the size and is
            // refused. The digits themselves pass on the next rounds as ordinary characters.
            if (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(url[i + 2])))
                return false;
            continue;
        }
        if (c >= 0x80 || !(std::isalnum(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=", c)))
            return false;
    }
    return true;
}

// Makes an address fit for one log line: cut to 120 bytes, with control and non-ASCII bytes as
// '?'.
std::string shown(std::string_view url) {
    std::string out;
    for (const char c : url.substr(0, 120))
        out += static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f ? '?' : c;
    return url.size() > 120 ? out + "..." : out;
}

} // namespace

UrlOpener::UrlOpener() {
    // Set but empty counts as not set, so the handler stays in use.
    if (const char* file = std::getenv(RECORD_VARIABLE); file && *file)
        recordFile_ = file;
}

std::string UrlOpener::escaped(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            // High half first: a slash is 0x2F, so 2 and 15 give "%2F".
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

bool UrlOpener::allowed(std::string_view url, Schemes schemes) {
    if (url.empty() || url.size() > LONGEST || !plainAddress(url))
        return false;
    for (const std::string_view scheme : {"http://", "https://"})
        if (startsWithNoCase(url, scheme)) {
            const std::string_view rest = url.substr(scheme.size());
            // The host is what follows the last '@' ahead of the first '/', '?' or '#'. So
            // "user@:80" leaves ":80", a port with no host, and is refused.
            const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
            const std::size_t at = authority.rfind('@');
            const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
            return !host.empty() && host.front() != ':';
        }
    if (schemes == Schemes::WebOrMail && startsWithNoCase(url, "mailto:")) {
        // With no '?', npos - 7 is still far beyond the end and substr stops there.
        // "mailto:a@b?subject=x" gives "a@b", where `at` is 1 and 2 < 3 holds; "a@" fails as 2 < 2
        // does not.
        const std::string_view to = url.substr(7, url.find('?', 7) - 7);
        const std::size_t at = to.find('@');
        return at != std::string_view::npos && at > 0 && at + 1 < to.size();
    }
    return false;
}

bool UrlOpener::open(const std::string& url, Schemes schemes, Log& log) {
    if (!allowed(url, schemes)) {
        log.warning("desktop: refused to open \"" + shown(url) + "\": only " +
                    (schemes == Schemes::Web ? "http and https" : "http, https and mailto") +
                    " addresses are opened");
        return false;
    }
    if (!recordFile_.empty()) {
        std::ofstream record(recordFile_, std::ios::app);
        record << url << '\n';
        if (!record) {
            log.warning("desktop: cannot record the address in " + recordFile_);
            return false;
        }
    } else if (handler_) {
        if (const std::string why = handler_(url); !why.empty()) {
            log.warning("desktop: cannot open \"" + shown(url) + "\" (" + why + ")");
            return false;
        }
    }
    opened_.push_back(url);
    return true;
}

} // namespace glint
