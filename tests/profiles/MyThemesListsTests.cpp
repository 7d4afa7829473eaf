#include "Classes/core/RecordReading.h"
#include "Classes/profiles/MyThemesLists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using platform::Json;
using Segment = MyThemesLists::Segment;

namespace {

Json themes(int first, int count)
{
    Json list = Json::array();
    for (int index = first; index < first + count; ++index)
        list.push_back({ { "id", std::to_string(index) }, { "name", "Theme " + std::to_string(index) },
            { "created", "1362096000" }, { "creator", { { "username", "ana" } } } });
    return list;
}

// One list of a `my.themes` answer; a null page leaves `page` out.
Json section(Json page, int first, int count, char const* more = "0")
{
    Json result { { "themes", themes(first, count) }, { "more", more } };
    if (!page.is_null())
        result["page"] = page;
    return result;
}

// A `my.themes` answer as the account's request reads it.
void merge(MyThemesLists& lists, Json const& answer)
{
    lists.merge(answers::themeLists(answer));
}

std::shared_ptr<std::vector<Theme> const> installedThemes(Json const& records)
{
    return std::make_shared<std::vector<Theme> const>(records::list<Theme>(&records));
}

std::vector<std::string> idsOn(MyThemesLists const& lists, Segment segment)
{
    std::vector<std::string> ids;
    for (std::size_t row = 0; row < lists.themeCount(segment); ++row)
        ids.push_back(lists.themeAt(segment, row)->id);
    return ids;
}

// Both lists after a first answer: Created 1..2, Liked 11..12, each with more.
MyThemesLists firstAnswered()
{
    MyThemesLists lists;
    merge(lists, { { "created", section("1", 1, 2, "1") }, { "liked", section("1", 11, 2, "1") } });
    return lists;
}

}

// Which answer adds to which list, and which starts both again.
TEST(MyThemesListsTest, AnAnswerAppendsToOneListOrReplacesBoth)
{
    struct Case {
        char const* what;
        Json answer;
        std::vector<std::string> created;
        std::vector<std::string> liked;
        bool createdMore;
        bool likedMore;
    };
    Case const cases[] = {
        { "both on page 1 replace both",
            { { "created", section("1", 5, 1) }, { "liked", section("1", 15, 1) } }, { "5" }, { "15" }, false, false },
        { "created page 2 appends Created only, even beside a liked entry",
            { { "created", section("2", 3, 1, "1") }, { "liked", section("1", 15, 1) } }, { "1", "2", "3" }, { "11", "12" }, true, true },
        { "liked page 3 appends Liked only",
            { { "liked", section("3", 13, 1) } }, { "1", "2" }, { "11", "12", "13" }, true, false },
        { "a missing page replaces everything",
            { { "created", section(Json(), 5, 1, "1") }, { "liked", section(Json(), 15, 1, "1") } }, { "5" }, { "15" }, true, true },
        { "a garbage page replaces everything",
            { { "created", section("x2", 5, 1, "1") }, { "liked", section(Json::array(), 15, 1) } }, { "5" }, { "15" }, true, false },
        { "an answer without lists empties both", Json::object(), {}, {}, false, false },
        { "lists of the wrong type count as absent", { { "created", "2" }, { "liked", 7 } }, {}, {}, false, false },
        { "more other than 1 ends the paging", { { "created", section("2", 3, 1, "yes") } }, { "1", "2", "3" }, { "11", "12" }, false, true },
    };
    for (auto const& test : cases) {
        auto lists = firstAnswered();
        merge(lists, test.answer);
        EXPECT_EQ(idsOn(lists, Segment::Created), test.created) << test.what;
        EXPECT_EQ(idsOn(lists, Segment::Liked), test.liked) << test.what;
        EXPECT_EQ(lists.hasMore(Segment::Created), test.createdMore) << test.what;
        EXPECT_EQ(lists.hasMore(Segment::Liked), test.likedMore) << test.what;
    }
}

// What a "Show more..." row asks for; the rows themselves are the screen's.
TEST(MyThemesListsTest, TheNextPageOfEachList)
{
    MyThemesLists lists;
    for (auto segment : { Segment::Created, Segment::Installed, Segment::Liked }) {
        EXPECT_FALSE(lists.nextPageRequest(segment));
        EXPECT_EQ(lists.themeAt(segment, 0), nullptr);
    }

    merge(lists, { { "created", section("1", 1, 20, "1") }, { "liked", section("1", 0, 0, "1") } });
    ASSERT_TRUE(lists.nextPageRequest(Segment::Created));
    EXPECT_EQ(lists.nextPageRequest(Segment::Created)->page, "2");
    EXPECT_EQ(lists.nextPageRequest(Segment::Created)->typeOfThemes, 1);

    // An empty page that says there is more still leads to the next page.
    ASSERT_TRUE(lists.nextPageRequest(Segment::Liked));
    EXPECT_EQ(lists.nextPageRequest(Segment::Liked)->typeOfThemes, 2);

    // Installed is read whole: never a page to ask.
    lists.setInstalled(installedThemes(themes(1, 20)));
    EXPECT_EQ(lists.themeCount(Segment::Installed), 20u);
    EXPECT_FALSE(lists.hasMore(Segment::Installed));
    EXPECT_FALSE(lists.nextPageRequest(Segment::Installed));
}

TEST(MyThemesListsTest, EmptyTextsBySegment)
{
    EXPECT_STREQ(MyThemesLists::emptyText(Segment::Created), "You haven't created any themes yet.\n\nTap Build to create one.");
    EXPECT_STREQ(MyThemesLists::emptyText(Segment::Installed), "You haven't installed any themes yet.");
    EXPECT_STREQ(MyThemesLists::emptyText(Segment::Liked), "You haven't liked any themes yet.");
}

// The creator is named on Installed and Liked, not on the user's own list.
TEST(MyThemesListsTest, DateLinesInAPinnedTimeZone)
{
    char const* saved = std::getenv("TZ");
    std::string previous = saved ? saved : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    MyThemesLists lists;
    merge(lists, { { "created", section("1", 1, 1) }, { "liked", section("1", 2, 1) } });
    lists.setInstalled(installedThemes(themes(3, 1)));
    EXPECT_EQ(lists.dateLine(Segment::Created, 0), "March 1, 2013");
    EXPECT_EQ(lists.dateLine(Segment::Installed, 0), "March 1, 2013 - ana");
    EXPECT_EQ(lists.dateLine(Segment::Liked, 0), "March 1, 2013 - ana");
    EXPECT_EQ(lists.dateLine(Segment::Liked, 5), "");
    // A record that names no creator ends at its date, not at a dangling " - ".
    lists.setInstalled(installedThemes(Json::array({ Json { { "id", "7" }, { "name", "Loose" }, { "created", "1362096000" } } })));
    EXPECT_EQ(lists.dateLine(Segment::Installed, 0), "March 1, 2013");
    if (saved)
        ::setenv("TZ", previous.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// A row pressed before the list changed is found again by its theme's id.
TEST(MyThemesListsTest, ARowIsFoundAgainByItsThemeAfterTheListChanged)
{
    auto lists = firstAnswered();
    EXPECT_EQ(lists.rowOfTheme(Segment::Created, "2"), 1u);
    merge(lists, { { "created", section("1", 2, 1) }, { "liked", section("1", 11, 1) } });
    EXPECT_EQ(lists.rowOfTheme(Segment::Created, "2"), 0u);
    EXPECT_FALSE(lists.rowOfTheme(Segment::Created, "1"));
    EXPECT_FALSE(lists.rowOfTheme(Segment::Installed, "2"));
}

// A service's list answer is read to its first thousand entries; the
// handset's installed themes are listed whole however many there are.
TEST(MyThemesListsTest, InstalledListsEveryInstalledThemePastTheBoundOfAnAnswer)
{
    MyThemesLists lists;
    auto installed = std::make_shared<std::vector<Theme>>();
    for (auto const& record : themes(1, 1500))
        installed->push_back(records::from<Theme>(record));
    lists.setInstalled(std::move(installed));
    EXPECT_EQ(lists.themeCount(Segment::Installed), 1500u);
}
