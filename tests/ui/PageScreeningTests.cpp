/*
 * Tests page and style-sheet screening. Ordinary markup must come back byte for byte. Markup that
 * goes past a limit (nesting, elements, tables, words, scripts, selectors) must be cut down while
 * its text is kept. Spans are clamped, and pages that are too large are refused with a reason.
 */
#include "platform/ui/PageScreening.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// Concatenates piece times times; a count of zero or less gives an empty string.
std::string repeated(std::string const& piece, int times)
{
    std::string text;
    for (int index = 0; index < times; ++index)
        text += piece;
    return text;
}

// Counts occurrences that do not overlap by resuming after each match, so count("aaaa", "aa") is
// 2.
std::size_t count(std::string const& text, std::string const& piece)
{
    std::size_t found = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++found;
    return found;
}

}

TEST(PageScreening, OrdinaryPagesPassAsTheyAre)
{
    // Implied end tags, unquoted and single-quoted attributes, a '>' inside a value and an escaped
    // ampersand must all pass through unchanged.
    std::string const pages[] = {
        "<!DOCTYPE html><html><head><title>T</title><style>p { color: red }</style></head><body><p>One<p>Two</body></html>",
        "<ul><li>a<li>b<li>c</ul><ol><li>x</li></ol><table><tr><td colspan=2>wide<tr><td>a<td>b</table>",
        "<p><b>bold <i>both</i></b> and <a href=\"/x?a=1&amp;b=2\">a link</a></p><img src=a.png alt='>'>",
    };
    for (auto const& page : pages)
        EXPECT_EQ(PageScreening::screenedPage(page), page);
}

TEST(PageScreening, WhatTheLayoutCannotTakeIsLeftOutAndTheTextKept)
{
    struct Case {
        char const* name;
        std::string page;
        std::string piece;
        // most is an upper bound on how often piece may appear after screening, and kept must
        // still be found somewhere in it.
        std::size_t most; // of `piece` in the screened page
        std::string kept;
    };
    // The table case has 1000 rows of 100 cells, so 100000 cells in all. The links case shows each
    // link closed by an explicit tag before the next one begins.
    Case const cases[] = {
        { "nesting", repeated("<div>", 5000) + "deep", "<div>", PageScreening::kMaxDepth, "deep" },
        { "unclosed formatting", repeated("<b id=x>", 5000) + "bold", "<b ", PageScreening::kMaxOpenFormatting, "bold" },
        // Each link ends the one before it, said outright.
        { "links inside links", repeated("<a href=/y>y", 5000), "<a ", 5000, "y</a><a href=/y>y" },
        { "elements", repeated("<p>p</p>", 50000), "<p>", PageScreening::kMaxElements, "ppp" },
        { "nested tables", repeated("<table><tr><td>", 100) + "cell", "<table>", PageScreening::kMaxTableDepth, "cell" },
        { "table cells", "<table>" + repeated("<tr>" + repeated("<td>c", 100), 1000) + "</table>", "<td>", PageScreening::kMaxTableCells, "ccc" },
        { "words", "<b>first</b>" + repeated("ab ", 100000) + "<p>last</p>", "ab", PageScreening::kMaxWords, "<b>first</b>ab ab" },
        { "scripts", "<script>alert('<p>')</script>text", "alert", 0, "text" },
        { "selectors", "<style>" + repeated("a ", 100) + "{color:red} p{color:blue}</style>", "a a a", 0, "p{color:blue}" },
    };
    for (auto const& c : cases) {
        auto const screened = PageScreening::screenedPage(c.page);
        ASSERT_TRUE(screened) << c.name;
        EXPECT_LE(count(*screened, c.piece), c.most) << c.name;
        EXPECT_NE(screened->find(c.kept), std::string::npos) << c.name;
    }
}

TEST(PageScreening, SpansAreClampedAndLargePagesRefused)
{
    // A colspan of 2147483647 is clamped to 64 and a negative rowspan to 1, and both values are
    // written back quoted.
    auto const spans = PageScreening::screenedPage("<table><tr><td colspan=2147483647 rowspan=-4>x</td></tr></table>");
    ASSERT_TRUE(spans);
    EXPECT_NE(spans->find("colspan=\"64\""), std::string::npos) << *spans;
    EXPECT_NE(spans->find("rowspan=\"1\""), std::string::npos) << *spans;

    std::string why;
    // A page of 2 MiB plus one byte, 2097153 bytes, is refused, and the reason is written to why.
    EXPECT_FALSE(PageScreening::screenedPage(std::string(2 * 1024 * 1024 + 1, 'x'), &why));
    EXPECT_EQ(why, "The page is too large to show.");
}

TEST(PageScreening, StyleSheetsKeepTheirRulesWithinTheLimits)
{
    // Whitespace between rules is dropped, while rules inside @media and the @import stay.
    EXPECT_EQ(PageScreening::screenedStyleSheet("p { color: red } @media screen { a { color: blue } } @import url(x.css);"),
        "p { color: red }@media screen {a { color: blue }}@import url(x.css);");
    std::string const many = repeated("p{color:red}", PageScreening::kMaxStyleRules + 100);
    // Exactly 4000 of the kMaxStyleRules + 100 rules remain.
    EXPECT_EQ(count(PageScreening::screenedStyleSheet(many), "p{"), std::size_t(4000));
    EXPECT_EQ(PageScreening::screenedStyleSheet(repeated("@media screen {", 1000) + "p{}").find("p{"), std::string::npos) << "nested too deep";
}
