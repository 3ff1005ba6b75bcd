/*
 * Splits a form body at '&' and each pair at its first '=', then decodes both halves and adds them
 * to a list that is searched in order. Splitting comes before decoding, so an escaped '&' or '='
 * stays part of a name or value.
 */
#include "server/FormParser.h"

#include <algorithm>

namespace glint::server {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

// Fails at the first broken escape; `out` then holds only the part before it.
bool FormParser::decode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Two digits must follow: in "a%4" i is 1, and 1 + 2 reaches the size of 3.
            if (i + 2 >= text.size())
                return false;
            const int high = hexDigit(text[i + 1]);
            const int low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            // "%2B" gives 2 * 16 + 11 = 43, a '+' that is kept and not read as a space.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

std::optional<FormFields> FormParser::parse(std::string_view body, std::string& error) {
    FormFields fields;
    while (!body.empty()) {
        // Without another '&' find() gives npos, which min() turns into the end of the text.
        const std::size_t end = std::min(body.find('&'), body.size());
        const std::string_view pair = body.substr(0, end);
        body.remove_prefix(std::min(end + 1, body.size()));
        if (pair.empty())
            continue;
        if (fields.size() == MAX_FIELDS) {
            error = "more than " + std::to_string(MAX_FIELDS) + " form fields";
            return std::nullopt;
        }
        // "a=b=c" gives "a" and "b=c". For "a" alone eq is 1, and the bound on eq + 1 below keeps
        // substr() from throwing.
        const std::size_t eq = std::min(pair.find('='), pair.size());
        std::string name;
        std::string value;
        if (!decode(pair.substr(0, eq), name) || !decode(pair.substr(std::min(eq + 1, pair.size())), value)) {
            error = "broken %-escape in the form";
            return std::nullopt;
        }
        if (name.empty()) {
            error = "a form field without a name";
            return std::nullopt;
        }
        // Names are compared decoded, so "a=1&%61=2" counts as sent twice.
        if (find(fields, name)) {
            error = "the form field \"" + name + "\" is sent twice";
            return std::nullopt;
        }
        fields.emplace_back(std::move(name), std::move(value));
    }
    return fields;
}

// The pointer leads into `fields` and holds only while that list lives unchanged.
const std::string* FormParser::find(const FormFields& fields, std::string_view name) {
    for (const auto& [key, value] : fields)
        if (key == name)
            return &value;
    return nullptr;
}

} // namespace glint::server
