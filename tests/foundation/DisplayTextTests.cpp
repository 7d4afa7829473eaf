#include "platform/foundation/DisplayText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

using namespace platform;

TEST(DisplayText, ThemeNamesGetTheirCharactersBackFromHTMLReferences)
{
    struct Case {
        char const* raw;
        char const* shown;
    };
    Case const cases[] = {
        { "Salt &amp; Pepper", "Salt & Pepper" },
        { "&lt;b&gt;Bold&lt;/b&gt; &quot;x&quot; &apos;y&apos;", "<b>Bold</b> \"x\" 'y'" },
        { "Caf&#233; &#x263A;", "Caf\xC3\xA9 \xE2\x98\xBA" },
        { "&#128512;", "\xF0\x9F\x98\x80" },
        { "a&nbsp;b", "a\xC2\xA0"
                      "b" },
        // Left as they are: unknown, unfinished, too long, or naming nothing.
        { "Rock & Roll", "Rock & Roll" },
        { "&unknown; &amp", "&unknown; &amp" },
        { "&&amp;", "&&" },
        { "&#0; &#xD800; &#x110000; &#; &#x;", "&#0; &#xD800; &#x110000; &#; &#x;" },
        { "&averyveryverylongname;", "&averyveryverylongname;" },
        { "", "" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(decodingHTMLEntities(test.raw), test.shown) << test.raw;
}

TEST(DisplayText, DatesReadAsMonthDayAndYearInTheHandsetsTimeZone)
{
    char const* saved = std::getenv("TZ");
    std::string const previous = saved ? saved : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(longDateText(1362096000), "March 1, 2013");
    EXPECT_EQ(longDateText(0), "January 1, 1970");
    EXPECT_EQ(longDateText(1700000000), "November 14, 2023");
    ::setenv("TZ", "America/Los_Angeles", 1);
    ::tzset();
    EXPECT_EQ(longDateText(1362096000), "February 28, 2013");
    if (saved)
        ::setenv("TZ", previous.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(DisplayText, NamesLongerThanALineAreCutBetweenCharacters)
{
    std::string const emoji = "\xF0\x9F\x98\x80";
    std::string const combining = "\xCC\x81";
    struct Case {
        char const* name;
        std::string raw;
        std::string shown;
    };
    Case const cases[] = {
        { "plain", std::string(100000, 'a'), std::string(kLongestLine, 'a') },
        { "ampersands", std::string(1 << 20, '&'), std::string(kLongestLine, '&') },
        { "references", [] { std::string s; for (std::size_t i = 0; i < 2 * kLongestLine; ++i) s += "&amp;"; return s; }(), std::string(kLongestLine, '&') },
        // A character outside the basic plane counts two; one that would end
        // past the limit is left out whole.
        { "emoji", "a" + [&] { std::string s; for (std::size_t i = 0; i < kLongestLine; ++i) s += emoji; return s; }(),
            "a" + [&] { std::string s; for (std::size_t i = 0; i < (kLongestLine - 1) / 2; ++i) s += emoji; return s; }() },
        { "combining marks", "e" + [&] { std::string s; for (int i = 0; i < 50000; ++i) s += combining; return s; }(),
            "e" + [&] { std::string s; for (std::size_t i = 0; i + 1 < kLongestLine; ++i) s += combining; return s; }() },
        { "short", "Paper &amp; Cranes", "Paper & Cranes" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(decodingHTMLEntities(test.raw), test.shown) << test.name;
}

TEST(DisplayText, DatesOutsideWhatATimeHoldsShowNoDate)
{
    for (double seconds : { 1e300, -1e300, 1e19, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
        EXPECT_EQ(longDateText(seconds), "") << seconds;
}

// The bound that every measured and drawn text passes: a text it keeps
// whole, or cuts only at its end, comes back as a view of itself, without a
// copy; runs of marks are cut to a few after their letter, as the copying
// form cuts them; and however long a text is, only a bounded start of it is
// looked at.
TEST(DisplayText, TheBoundViewsATextThatNeedsNoCutAndCutsRunsOfMarks)
{
    std::string const accent = "\xCC\x81";
    auto accents = [&](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += accent;
        return text;
    };
    struct Case {
        char const* name;
        std::string text;
        std::size_t units;
        std::string shown;
        bool copied;
    };
    Case const cases[] = {
        { "a name", "Night Owl", kLongestText, "Night Owl", false },
        { "a letter with a few accents", "e" + accents(kMostMarksPerCharacter), kLongestText, "e" + accents(kMostMarksPerCharacter), false },
        { "a long text", std::string(100'000, 'x'), kLongestText, std::string(kLongestText, 'x'), false },
        { "a line", std::string(100'000, 'x'), kLongestLine, std::string(kLongestLine, 'x'), false },
        { "a letter under fifty thousand accents", "a" + accents(50'000) + "b", kLongestText, "a" + accents(kMostMarksPerCharacter) + "b",
            true },
        { "two letters under a run each", "a" + accents(9) + "b" + accents(9), 20, "a" + accents(kMostMarksPerCharacter) + "b" + accents(kMostMarksPerCharacter),
            true },
        // Past what is looked at, the rest of the text is left off.
        { "a megabyte of accents", "a" + accents(500'000) + "b", kLongestText, "a" + accents(kMostMarksPerCharacter), true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string storage;
        std::string_view const shown = shownText(c.text, storage, c.units);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(shown, shownText(c.text, c.units)) << "the same bound as the copying form";
        EXPECT_EQ(shown.data() == c.text.data(), !c.copied);
        EXPECT_EQ(storage.empty(), !c.copied);
    }
}
