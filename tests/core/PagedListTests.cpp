/*
 * Checks PagedList<int>, the list behind paged screens, by feeding it pages and failures and
 * reading back its items, page, next page, more flag and state flags. It also checks
 * paging::recordPage, which turns a service's JSON answer into a Page. Table cases run each
 * sequence of Steps on a fresh list, calling startLoading before every step. A separate case
 * checks receiveWhole, where the list reads a shared vector in place until its first change copies
 * it.
 */
#include "Classes/core/PagedList.h"
#include "Classes/core/RecordReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::Json;

namespace {

using List = PagedList<int>;

// One thing that happens to a list: a page arrives, or the page asked for
// fails.
struct Step {
    // An empty page stands for a failure of the page asked for.
    std::optional<Page<int>> page;

    // A Page is built from its number, its items and whether more pages follow.
    static Step arrives(long number, std::vector<int> items, bool more) { return { Page<int> { number, std::move(items), more } }; }
    static Step fails() { return { std::nullopt }; }
};

}

// The one paging rule of every paged screen: what each page does to what is
// held, what is asked next and whether "Show more..." is offered.
TEST(PagedListTest, EachPageReplacesAddsToOrLeavesWhatIsHeld)
{
    struct Case {
        char const* what;
        std::vector<Step> steps;
        std::vector<int> items;
        long page;
        bool more;
        long nextPage;
        // Left empty when the last step is a failure, since fail() yields no merge.
        std::optional<List::Merge> lastMerge;
        bool failed;
    };
    // The table pins these rules down. A page already held or older than the one held is Repeated
    // and changes nothing, more included. Page 0 counts as a first page. A gap in page numbers is
    // still Appended. nextPage stays at LONG_MAX rather than overflowing.
    Case const cases[] = {
        { "a first page is held", { Step::arrives(1, { 1, 2 }, true) }, { 1, 2 }, 1, true, 2, List::Merge::Replaced, false },
        { "the next page adds its items after the held ones",
            { Step::arrives(1, { 1, 2 }, true), Step::arrives(2, { 3, 4 }, true) }, { 1, 2, 3, 4 }, 2, true, 3, List::Merge::Appended, false },
        { "a short last page ends more",
            { Step::arrives(1, { 1, 2, 3 }, true), Step::arrives(2, { 4 }, false) }, { 1, 2, 3, 4 }, 2, false, 3, List::Merge::Appended, false },
        { "an empty later page adds nothing and ends more",
            { Step::arrives(1, { 1, 2 }, true), Step::arrives(2, {}, false) }, { 1, 2 }, 2, false, 3, List::Merge::Appended, false },
        { "an empty first page empties the list",
            { Step::arrives(1, { 1, 2 }, true), Step::arrives(1, {}, false) }, {}, 1, false, 2, List::Merge::Replaced, false },
        { "a first page after later ones starts again",
            { Step::arrives(1, { 1 }, true), Step::arrives(2, { 2 }, true), Step::arrives(1, { 9 }, false) }, { 9 }, 1, false, 2,
            List::Merge::Replaced, false },
        { "a page of 0 or none counts as a first page",
            { Step::arrives(1, { 1 }, true), Step::arrives(2, { 2 }, true), Step::arrives(0, { 9 }, true) }, { 9 }, 0, true, 1,
            List::Merge::Replaced, false },
        { "a page held already changes nothing",
            { Step::arrives(1, { 1, 2 }, true), Step::arrives(2, { 3 }, true), Step::arrives(2, { 3 }, false) }, { 1, 2, 3 }, 2, true, 3,
            List::Merge::Repeated, false },
        { "an earlier page arriving late changes nothing",
            { Step::arrives(1, { 1 }, true), Step::arrives(2, { 2 }, true), Step::arrives(3, { 3 }, true), Step::arrives(2, { 2 }, false) },
            { 1, 2, 3 }, 3, true, 4, List::Merge::Repeated, false },
        { "a page beyond the next is still shown",
            { Step::arrives(1, { 1 }, true), Step::arrives(3, { 3 }, false) }, { 1, 3 }, 3, false, 4, List::Merge::Appended, false },
        { "a later page before any first page is held",
            { Step::arrives(2, { 3 }, true) }, { 3 }, 2, true, 3, List::Merge::Appended, false },
        { "a failed first page leaves the list empty and says so", { Step::fails() }, {}, 0, false, 1, std::nullopt, true },
        { "a failed page leaves what is held",
            { Step::arrives(1, { 1, 2 }, true), Step::fails() }, { 1, 2 }, 1, true, 2, std::nullopt, true },
        { "the page after a failure is added and the failure is over",
            { Step::arrives(1, { 1 }, true), Step::fails(), Step::arrives(2, { 2 }, false) }, { 1, 2 }, 2, false, 3,
            List::Merge::Appended, false },
        { "the last page number there is asks for itself again rather than overflow",
            { Step::arrives(1, { 1 }, true), Step::arrives(LONG_MAX, { 2 }, true) }, { 1, 2 }, LONG_MAX, true, LONG_MAX,
            List::Merge::Appended, false },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.what);
        List list;
        std::optional<List::Merge> lastMerge;
        for (auto const& step : test.steps) {
            // Loading starts before each step because every answer and every failure is expected
            // to end it.
            list.startLoading();
            EXPECT_TRUE(list.isLoading());
            if (step.page) {
                lastMerge = list.receive(*step.page);
            } else {
                // A failure has no merge, so the merge recorded before it is dropped.
                lastMerge.reset();
                list.fail();
            }
            EXPECT_FALSE(list.isLoading()) << "an answer or a failure ends the loading";
        }
        EXPECT_EQ(list.items(), test.items);
        EXPECT_EQ(list.page(), test.page);
        EXPECT_EQ(list.hasMore(), test.more);
        EXPECT_EQ(list.nextPage(), test.nextPage);
        EXPECT_EQ(lastMerge, test.lastMerge);
        EXPECT_EQ(list.hasFailed(), test.failed);
        bool const anyAnswer = std::any_of(test.steps.begin(), test.steps.end(), [](Step const& step) { return step.page.has_value(); });
        // isLoaded holds once any page has arrived, even if a failure came after it.
        EXPECT_EQ(list.isLoaded(), anyAnswer);
    }
}

TEST(PagedListTest, AskingAgainEndsAFailureAndClearingForgetsEverything)
{
    List list;
    list.receive({ 1, { 1, 2 }, true });
    // A failure after a page keeps the items, and startLoading ends the failed state.
    list.fail();
    list.startLoading();
    EXPECT_FALSE(list.hasFailed());
    EXPECT_EQ(list.count(), 2u);

    list.insertFirst(0);
    EXPECT_EQ(list.items(), (std::vector<int> { 0, 1, 2 }));
    // removeAt answers false for a row past the end, and at answers nullptr for one.
    EXPECT_TRUE(list.removeAt(1));
    EXPECT_FALSE(list.removeAt(2));
    EXPECT_EQ(list.items(), (std::vector<int> { 0, 2 }));
    EXPECT_EQ(list.at(2), nullptr);

    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.isLoaded());
    EXPECT_FALSE(list.isLoading());
    EXPECT_FALSE(list.hasMore());
    // After clear the next page to ask for is the first, shown as 1.
    EXPECT_EQ(list.nextPageText(), "1");
}

// A list read whole and shared with its other holder (the installed themes,
// with the registry that keeps them): reading it copies nothing, and each
// change lands on this list's own copy, never on what the other holds.
TEST(PagedListTest, ASharedWholeListIsCopiedOnlyWhenChanged)
{
    struct Case {
        char const* what;
        std::function<void(List&)> change;
        std::vector<int> after;
    };
    Case const cases[] = {
        { "an item changed in place", [](List& list) { *list.at(1) = 20; }, { 1, 20, 3 } },
        { "an item put first", [](List& list) { list.insertFirst(0); }, { 0, 1, 2, 3 } },
        { "an item taken out", [](List& list) { EXPECT_TRUE(list.removeAt(0)); }, { 2, 3 } },
        { "a later page", [](List& list) { list.receive({ 2, { 4 }, false }); }, { 1, 2, 3, 4 } },
        { "a first page", [](List& list) { list.receive({ 1, { 9 }, false }); }, { 9 } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.what);
        // The vector is const behind a shared pointer, as the other holder would keep it.
        auto const shared = std::make_shared<std::vector<int> const>(std::vector<int> { 1, 2, 3 });
        List list;
        list.receiveWhole(shared);
        // Reading goes through a const reference, so the const accessors are used, and these must
        // point into the shared vector.
        List const& reader = list;
        EXPECT_EQ(&reader.items(), shared.get()) << "read in place";
        EXPECT_EQ(reader.at(2), &(*shared)[2]);
        // An out-of-range removal fails before any copy, so the list still reads the shared
        // vector.
        EXPECT_FALSE(list.removeAt(3)) << "no row there, nothing to copy";
        EXPECT_EQ(&reader.items(), shared.get());
        EXPECT_FALSE(list.hasMore());
        EXPECT_TRUE(list.isLoaded());
        // Every change, a write through the non-const at included, must copy first.
        test.change(list);
        EXPECT_EQ(list.items(), test.after);
        EXPECT_EQ(*shared, (std::vector<int> { 1, 2, 3 })) << "the other holder's list is untouched";
    }
    List list;
    list.receiveWhole(std::make_shared<std::vector<int> const>(std::vector<int> { 1 }));
    // Clearing a list that reads a shared vector leaves it empty.
    list.clear();
    EXPECT_TRUE(list.isEmpty());
}

// Every paged answer is read by the same rules: only records are items, and
// a part of an unexpected type counts as absent.
TEST(PagedListTest, APageIsReadFromTheServicesResult)
{
    struct Case {
        Json result;
        long number;
        std::size_t items;
        bool more;
    };
    // A minimal record object; recordPage counts it as one item.
    Json const record = Json { { "id", "1" } };
    // Page numbers are read from strings and numbers alike, and from leading digits, so 2nd gives
    // 2. more counts for 1 as text or number, but not for yes or an array. Entries of the list
    // that are not objects are skipped. A missing list key, a top-level array or null gives page
    // 0, no items and no more.
    Case const cases[] = {
        { Json { { "list", Json::array({ record, record }) }, { "page", "2" }, { "more", "1" } }, 2, 2, true },
        { Json { { "list", Json::array({ record }) }, { "page", 3 }, { "more", 1 } }, 3, 1, true },
        { Json { { "list", Json::array({ 1, "two", record, nullptr, Json::array() }) }, { "page", "1" } }, 1, 1, false },
        { Json { { "list", "none" }, { "page", "2nd" }, { "more", "yes" } }, 2, 0, false },
        { Json { { "list", Json::object() }, { "page", true }, { "more", Json::array() } }, 0, 0, false },
        { Json { { "themes", Json::array({ record }) } }, 0, 0, false },
        { Json::array({ record }), 0, 0, false },
        { Json(), 0, 0, false },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.result.dump());
        // list names the key whose array holds the records.
        auto const page = paging::recordPage(test.result, "list");
        EXPECT_EQ(page.number, test.number);
        EXPECT_EQ(page.items.size(), test.items);
        EXPECT_EQ(page.more, test.more);
    }
}
