/*
 * Pins down how a URL-encoded form body becomes an ordered list of names and values, which bodies
 * are refused, and how a field is looked up. A refused body gives no fields at all, only a message
 * in the error string.
 */
#include "server/FormParser.h"

#include <gtest/gtest.h>

namespace glint::server {
namespace {

TEST(FormParser, ReadsFieldsInOrderWithEscapes) {
    struct Case {
        std::string body;
        FormFields fields;
    };
    // Empty pieces between ampersands are dropped, and a name without "=" gets an empty value.
    // Only the first "=" splits, so x=%00%ff%2B= has a value of four bytes; the explicit length
    // stops the zero byte from ending the expected string.
    const Case cases[] = {
        {"", {}},
        {"synctype=branddata&appId=22", {{"synctype", "branddata"}, {"appId", "22"}}},
        {"PName=Jo+Smith&Emails=a%40b.c%2Cd%40e.f", {{"PName", "Jo Smith"}, {"Emails", "a@b.c,d@e.f"}}},
        {"a=1&&b=&c", {{"a", "1"}, {"b", ""}, {"c", ""}}},
        {"x=%00%ff%2B=", {{"x", std::string("\0\xff+=", 4)}}},
        {"%41%62=%7e", {{"Ab", "~"}}},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<FormFields> fields = FormParser::parse(c.body, error);
        ASSERT_TRUE(fields) << c.body << ": " << error;
        EXPECT_EQ(*fields, c.fields) << c.body;
    }
}

TEST(FormParser, RefusesMalformedFormsWhole) {
    std::string many;
    // The loop includes MAX_FIELDS itself, making one field too many.
    for (std::size_t i = 0; i <= FormParser::MAX_FIELDS; ++i)
        many += "f" + std::to_string(i) + "=1&";
    for (const std::string& body : std::vector<std::string>{"a=%", "a=%4", "a=%4g", "%zz=1", "=1", "a=1&=2",
                                                            "a=1&b=2&a=3", "a=1&a", many}) {
        std::string error;
        EXPECT_FALSE(FormParser::parse(body, error)) << body;
        EXPECT_FALSE(error.empty()) << body;
    }
}

TEST(FormParser, FindsTheNamedField) {
    const FormFields fields = {{"score", "12"}, {"gems", "3"}};
    ASSERT_TRUE(FormParser::find(fields, "gems"));
    EXPECT_EQ(*FormParser::find(fields, "gems"), "3");
    // Names are matched with their case, and an absent one gives null.
    EXPECT_EQ(FormParser::find(fields, "Gems"), nullptr);
}

} // namespace
} // namespace glint::server
