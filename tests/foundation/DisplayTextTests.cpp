#include "platform/foundation/DisplayText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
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
        { "a&nbsp;b", "a\xC2\xA0" "b" },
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
