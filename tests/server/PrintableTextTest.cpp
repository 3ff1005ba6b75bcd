/*
 * Checks PrintableText::escape() against a table of texts and their expected printed forms.
 */
#include "server/PrintableText.h"

#include <gtest/gtest.h>

namespace glint::server {
namespace {

// The NUL case passes its length of 4, as a string made from the literal alone would end before
// the NUL.
TEST(PrintableText, EscapesEveryByteATerminalOrALogWouldTakeAsControl) {
    const struct {
        std::string text;
        std::string printed;
    } cases[] = {
        {"com.example.app", "com.example.app"},
        {"", ""},
        {"\x1b[31mred\n", "\\x1b[31mred\\x0a"},
        {"a\rb\tc", "a\\x0db\\x09c"},
        {std::string("nul\0", 4), "nul\\x00"},
        {"\x7f", "\\x7f"},
        {"caf\xc3\xa9", "caf\\xc3\\xa9"},
        {"back\\x1b", "back\\\\x1b"}, // a backslash in the text cannot pass for an escape
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableText::escape(c.text), c.printed) << c.printed;
}

} // namespace
} // namespace glint::server
