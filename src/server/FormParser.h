#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace glint::server {

// The name=value pairs of a URL-encoded form, in the order they were sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// Reads an application/x-www-form-urlencoded body. '+' is a space and %XX a byte; a pair without '=' has
// an empty value and empty pairs ("a=1&&b=2") are skipped. A broken escape, an empty name or a name sent
// twice, or more than MAX_FIELDS fields, make the whole form malformed: nothing is returned and `error`
// says why.
class FormParser {
public:
    // The game sends at most eleven; the bound keeps the duplicate check cheap.
    static constexpr std::size_t MAX_FIELDS = 64;

    static std::optional<FormFields> parse(std::string_view body, std::string& error);
    // The value of the first field of that name.
    static const std::string* find(const FormFields& fields, std::string_view name);

private:
    static bool decode(std::string_view text, std::string& out);
};

} // namespace glint::server
