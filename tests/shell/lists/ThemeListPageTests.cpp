/*
 * Tests how ThemeListPage merges one list answer after another. Each answer goes through
 * records::page, as a real request reads it, and then into merge. The page value decides whether
 * the stored themes are replaced or extended and what nextPage asks for, and hasMore follows only
 * the latest answer. Case tables pin down page values that are numbers, odd text or other types,
 * and answers that are not shaped as expected at all.
 */
#include "Classes/core/RecordReading.h"
#include "Classes/shell/lists/ThemeListPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Json;

namespace {

// A page of `count` themes named from `first` on.
Json page(Json pageValue, int first, int count, Json more = "0")
{
    // A null pageValue leaves the page key out, which the missing-page case relies on.
    Json themes = Json::array();
    for (int index = first; index < first + count; ++index)
        themes.push_back({ { "id", std::to_string(index) }, { "name", "Theme " + std::to_string(index) } });
    Json result { { "themes", themes }, { "more", more } };
    if (!pageValue.is_null())
        result["page"] = pageValue;
    return result;
}

// A list answer's `result`, read as its request reads it.
void merge(ThemeListPage& list, Json const& result)
{
    list.merge(records::page<Theme>(result, "themes"));
}

std::vector<std::string> idsOf(ThemeListPage const& list)
{
    std::vector<std::string> ids;
    for (std::size_t index = 0; index < list.count(); ++index)
        ids.push_back(list.themeAt(index)->id);
    return ids;
}

}

// The one paging rule of every theme list: which answers start the list
// again and which add to it, and what is asked next.
TEST(ThemeListPageTest, AnAnswerReplacesOrAppendsByItsPage)
{
    struct Case {
        char const* what;
        Json pageValue;
        std::vector<std::string> ids;
        char const* nextPage;
    };
    // A page that reads as 2 or more appends; anything else replaces. The next page is the read
    // number plus one, and unreadable values count as 0: "abc" gives "1", "-3" gives "-2", and
    // "3rd" reads its leading 3 and gives "4".
    Case const cases[] = {
        { "page 1 replaces", "1", { "100", "101" }, "2" },
        { "page 0 replaces", "0", { "100", "101" }, "1" },
        { "text that is no number replaces", "abc", { "100", "101" }, "1" },
        { "a missing page replaces", Json(), { "100", "101" }, "1" },
        { "a negative page replaces", "-3", { "100", "101" }, "-2" },
        { "a page of another type replaces", Json::array({ 2 }), { "100", "101" }, "1" },
        { "page 2 appends", "2", { "1", "2", "3", "100", "101" }, "3" },
        { "a numeric page 2 appends", 2, { "1", "2", "3", "100", "101" }, "3" },
        { "leading digits count", "3rd", { "1", "2", "3", "100", "101" }, "4" },
    };
    for (auto const& test : cases) {
        ThemeListPage list;
        // Every case starts from themes 1 to 3 on page 1, so an appending answer shows as 1, 2, 3,
        // 100, 101.
        merge(list, page("1", 1, 3));
        merge(list, page(test.pageValue, 100, 2));
        EXPECT_EQ(idsOf(list), test.ids) << test.what;
        EXPECT_EQ(list.nextPage(), test.nextPage) << test.what;
    }
}

TEST(ThemeListPageTest, PageAndMoreAreAlwaysTheLatestAnswers)
{
    ThemeListPage list;
    merge(list, page("1", 1, 20, "1"));
    EXPECT_TRUE(list.hasMore());
    EXPECT_EQ(list.count(), 20u);
    merge(list, page("2", 21, 5, "0"));
    EXPECT_FALSE(list.hasMore());
    EXPECT_EQ(list.count(), 25u);
    EXPECT_EQ(list.nextPage(), "3");
    // A first page after later ones starts again.
    merge(list, page("1", 50, 1, 1));
    EXPECT_EQ(idsOf(list), (std::vector<std::string> { "50" }));
    EXPECT_TRUE(list.hasMore());
}

TEST(ThemeListPageTest, PartsOfUnexpectedTypesCountAsAbsentAndNeverThrow)
{
    // Each answer follows a first page that said more "1", so a false hasMore afterward shows that
    // a more value that is missing or of the wrong type counts as false.
    Json const answers[] = {
        Json(),
        Json("result"),
        Json::array({ 1, 2 }),
        Json { { "themes", "none" }, { "page", "2" }, { "more", Json::object() } },
        Json { { "themes", Json::array({ 1, "two", Json::object() }) }, { "page", Json::object() } },
        Json { { "themes", Json::object() }, { "page", true }, { "more", Json::array() } },
    };
    for (auto const& answer : answers) {
        ThemeListPage list;
        merge(list, page("1", 1, 2, "1"));
        EXPECT_NO_THROW(merge(list, answer)) << answer.dump();
        EXPECT_FALSE(list.hasMore()) << answer.dump();
        for (std::size_t index = 0; index < list.count(); ++index)
            EXPECT_NO_THROW(list.themeAt(index)) << answer.dump();
    }
    // Items that are no records are left out: a row could show nothing of
    // them.
    ThemeListPage list;
    // The bare 1 is no object and is skipped, so only the record with id 7 is kept.
    merge(list, Json { { "themes", Json::array({ 1, Json { { "id", "7" } } }) }, { "page", "1" } });
    ASSERT_EQ(list.count(), 1u);
    ASSERT_NE(list.themeAt(0), nullptr);
    EXPECT_EQ(list.themeAt(0)->id, "7");
    // An index past the end gives null rather than throwing.
    EXPECT_EQ(list.themeAt(1), nullptr);
}
