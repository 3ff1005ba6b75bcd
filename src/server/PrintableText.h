#pragma once

#include <string>
#include <string_view>

namespace glint::server {

// Text from the network or from the store, made safe to print on a terminal or in a log of one line per
// entry: every byte outside printable ASCII (control bytes, DEL, and the bytes of UTF-8 sequences) is
// written \xHH, and a backslash is doubled, so that the output reads back to the same bytes.
class PrintableText {
public:
    static std::string escape(std::string_view text);
};

} // namespace glint::server
