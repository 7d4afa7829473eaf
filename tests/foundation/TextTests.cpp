#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

TEST(Text, RemovingEveryPieceTakesThemAllFromTheLeftAndAnEmptyPieceNothing)
{
    struct Case {
        char const* text;
        char const* piece;
        char const* expected;
    } const cases[] = {
        { "quorvalent://theme/12", "quorvalent://theme/", "12" },
        { "Maps~iphone.app~iphone", "~iphone", "Maps.app" },
        { "aaaa", "aa", "" },
        { "aaa", "aa", "a" },
        // A removal may bring two halves together; they are found again.
        { "abcbcd", "bc", "ad" },
        { "abc", "", "abc" },
        { "", "x", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(removingEvery(c.text, c.piece), c.expected) << c.text << " - " << c.piece;
}

TEST(Text, LowerCasingTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(asciiLowercased("QUORVALENT://Theme/12"), "quorvalent://theme/12");
    EXPECT_EQ(asciiLowercased("HIDDEN"), "hidden");
    EXPECT_EQ(asciiLowercased("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89") << "the UTF-8 capital stays as it was";
    EXPECT_EQ(asciiLowercased("[@Z`]"), "[@z`]");
}

TEST(Text, JoinedPairsKeepTheirOrderAndLoseOnlyTheOuterAmpersands)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        Pairs pairs;
        char const* expected;
    } const cases[] = {
        { {}, "" },
        { { { "b", "2" }, { "a", "1" } }, "b=2&a=1" },
        { { { "search", "a&b=c" }, { "t", "x" } }, "search=a&b=c&t=x" },
        { { { "&lead", "1" }, { "tail", "2&&" } }, "lead=1&tail=2" },
        { { { "", "" } }, "=" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(joinedPairs(c.pairs), c.expected);
}

TEST(Text, AddressesAreEscapedOnceAndOnlyWhereNeeded)
{
    struct Case {
        char const* text;
        char const* expected;
    } const cases[] = {
        { "http://host/a b.png", "http://host/a%20b.png" },
        { "http://host/a%20b.png", "http://host/a%20b.png" },
        { "http://host/100%.png", "http://host/100%25.png" },
        { "http://host/%zz%4", "http://host/%25zz%254" },
        { "http://host/caf\xC3\xA9.png?v=2&w=3#top", "http://host/caf%C3%A9.png?v=2&w=3#top" },
        { "http://host/<\"{|}\\^`>", "http://host/%3C%22%7B%7C%7D%5C%5E%60%3E" },
        { "http://[::1]:80/~a-b_c.d!$'()*+,;=:@", "http://[::1]:80/~a-b_c.d!$'()*+,;=:@" },
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(percentEscapedAddress(c.text), c.expected) << c.text;
}
