/*
 * Checks isValidUTF8 against well-formed text, including an embedded null and the highest code
 * point, and against each kind of malformed sequence: a stray continuation byte, overlong forms, a
 * surrogate, a value past U+10FFFF, and sequences cut short or broken inside.
 */
#include "platform/foundation/UTF8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UTF8, OnlyWellFormedTextIsValid)
{
    struct Case {
        char const* name;
        std::string text;
        bool valid;
    } const cases[] = {
        { "empty", "", true },
        { "ASCII with a null", std::string("a\0b", 3), true },
        { "two, three and four bytes", "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x8E\xA8", true },
        { "the highest character", "\xF4\x8F\xBF\xBF", true },
        { "Latin-1", "caf\xE9", false },
        { "a lone continuation byte", "\x80", false },
        { "an overlong slash", "\xC0\xAF", false },
        { "an overlong three-byte form", "\xE0\x80\xAF", false },
        { "a surrogate", "\xED\xA0\x80", false },
        { "past U+10FFFF", "\xF4\x90\x80\x80", false },
        { "cut off at the end", "\xE2\x9C", false },
        { "a continuation byte missing inside", "\xE2\x41\x93", false },
    };
    // The string's explicit length of 3 keeps the null inside the tested text.
    for (auto const& c : cases)
        EXPECT_EQ(platform::isValidUTF8(c.text), c.valid) << c.name;
}

}
