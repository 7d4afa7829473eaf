/*
 * Table-driven tests of the text helpers: removing every occurrence of a piece, lowercasing only
 * ASCII letters, joining key/value pairs, percent-escaping addresses, six-decimal formatting, and
 * the folded ordering and case-blind search from Collation. Each case carries its input and
 * expected result, and the failing input is streamed into the message.
 */
#include "platform/foundation/Collation.h"
#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

// Matches are removed from the left and do not overlap: "aaaa" loses two "aa" and becomes "",
// while "aaa" keeps its last "a".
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
    // An empty piece leaves the text alone, and empty text stays empty.
    for (auto const& c : cases)
        EXPECT_EQ(removingEvery(c.text, c.piece), c.expected) << c.text << " - " << c.piece;
}

TEST(Text, LowerCasingTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(asciiLowercased("QUORVALENT://Theme/12"), "quorvalent://theme/12");
    EXPECT_EQ(asciiLowercased("HIDDEN"), "hidden");
    // Bytes of 0x80 and above pass through unchanged; only the ASCII T is lowered.
    EXPECT_EQ(asciiLowercased("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89") << "the UTF-8 capital stays as it was";
    // The characters just before A and just after Z in ASCII stay as they are; only Z changes.
    EXPECT_EQ(asciiLowercased("[@Z`]"), "[@z`]");
}

// joinedPairs writes key=value pairs in the order given, separated by '&', escapes nothing and
// trims ampersands only from both ends of the whole result: "&lead", "1", "tail", "2&&" gives
// "lead=1&tail=2".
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

// Spaces, bytes of 0x80 and above and characters not allowed in an address are escaped; a valid
// %XX stays as it is, while a lone % becomes %25, so "%zz%4" turns into "%25zz%254". Reserved
// characters, brackets and the query and fragment marks are kept.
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

TEST(Text, SixDecimalTextIsPrintfsCLocaleForm)
{
    struct Case {
        double value;
        char const* expected;
    } const cases[] = {
        { 0.5, "0.500000" },
        { 0, "0.000000" },
        { 1, "1.000000" },
        { 0.1234567, "0.123457" },
        { -2.25, "-2.250000" },
        { 1e20, "100000000000000000000.000000" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(sixDecimalText(c.value), c.expected) << c.value;
}

// compareFolded sets aside case and accents but still compares the letters, so "Échecs" comes
// before "Eclair" because h comes before l.
TEST(Text, FoldedOrderSetsCaseAndAccentsAsideButKeepsTheLetters)
{
    struct Case {
        char const* a;
        char const* b;
        int sign;
    } const cases[] = {
        { "eclair", "Éclair", 0 },
        { "ÉCLAIR", "éclair", 0 },
        { "apple", "Banana", -1 },
        { "Zebra", "apple", 1 },
        { "Échecs", "Eclair", -1 },
        { "Ölfarbe", "Orange", -1 },
        { "", "a", -1 },
        { "\xFF", "\xFF", 0 },
    };
    for (auto const& c : cases) {
        int const order = compareFolded(c.a, c.b);
        // Only the sign of the order is checked, since compareFolded may return any magnitude.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " / " << c.b;
    }
}

// containsIgnoringCase folds case in every script, including "ß" matching "SS", but an accented
// letter never matches its plain letter.
TEST(Text, ContainingIgnoresCaseInEveryScriptButNotAccents)
{
    struct Case {
        char const* text;
        char const* piece;
        bool contains;
    } const cases[] = {
        { "Quorvalent", "QUORV", true },
        { "éclair", "É", true },
        { "ÖLFARBE", "ölf", true },
        { "Straße", "STRASSE", true },
        { "Ωmega", "ω", true },
        { "eclair", "é", false },
        { "Mail", "mails", false },
        { "Mail", "", true },
        { "", "a", false },
    };
    // An empty piece is found in any text, and empty text contains no non-empty piece.
    for (auto const& c : cases)
        EXPECT_EQ(containsIgnoringCase(c.text, c.piece), c.contains) << c.text << " / " << c.piece;
}
