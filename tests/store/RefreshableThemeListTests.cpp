/*
 * Tests the refreshable theme lists behind the category and search screens: their empty state,
 * paging with a "Show more..." row, the pull-to-refresh header reached by offset, finger drag or
 * mouse wheel, and a like reverted when the server refuses it. A parameterised grid then crosses
 * four ways of asking for a page with five ways it can fail. No server answers. The fixture
 * records each sent request, lastSent fetches the newest for an action, and answer or fail feeds
 * it a reply, so each test decides when and how a page arrives. Comparing countSent before and
 * after a step shows whether a request went out.
 */
#include "ThemeListScreensFixture.h"

#include "Classes/shell/lists/ThemeRow.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <tuple>
#include <vector>

using namespace platform;
using namespace store_testing;
using core_testing::alertTexts;

namespace {

class RefreshableThemeListTest : public ThemeListScreensFixture {
protected:
    // The category screen showing the first page of `count` themes.
    std::shared_ptr<BrowseByCategory> categoryShowing(int count, std::string const& more = "0")
    {
        auto screen = openCategory();
        // This answers the opening request with page "1" of `count` themes numbered from 1. A
        // `more` of "1" tells the list another page exists, so a "Show more..." row follows the
        // themes.
        answer(lastSent("charts.category"), pageAnswer("1", themes(1, count), more));
        return screen;
    }
};

}

TEST_F(RefreshableThemeListTest, EachScreenHasItsTitleEmptyTextAndEmptyRowHeight)
{
    struct Case {
        char const* name;
        std::function<std::shared_ptr<RefreshableThemeList>()> openEmpty;
        char const* title;
        char const* emptyText;
        double inset;
        bool defaultButtonsHidden;
    };
    // The empty row fills the table's height less a per-screen inset: 80 for the category and 124
    // for search. For a table 480 high, the category's empty row would be 400.
    Case const cases[] = {
        { "category",
            [&] {
                auto screen = openCategory();
                answer(lastSent("charts.category"), pageAnswer("1", Json::array(), "0"));
                return std::static_pointer_cast<RefreshableThemeList>(screen);
            },
            "Dark", "No themes found in this category.", 80, true },
        { "search",
            [&] {
                auto screen = openSearch();
                search(*screen, "zzz");
                answer(lastSent("charts.search"), pageAnswer("1", Json::array(), "0"));
                return std::static_pointer_cast<RefreshableThemeList>(screen);
            },
            "Search", "No results for that search.", 124, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the root so the screens of the case before don't stay stacked.
        navigation()->popToRootViewController(false);
        auto screen = c.openEmpty();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_EQ(screen->hideDefaultButtons(), c.defaultButtonsHidden);
        EXPECT_FALSE(screen->infoTableView()->isHidden());
        EXPECT_FALSE(screen->isLoading()->isAnimating());
        // An empty answer still gives one row, the empty-text row.
        ASSERT_EQ(rows(*screen), 1);
        EXPECT_EQ(emptyRowText(*screen), c.emptyText);
        EXPECT_DOUBLE_EQ(emptyRowHeight(*screen), screen->infoTableView()->frame().height() - c.inset);
        EXPECT_TRUE(driver->isTextVisible(c.emptyText));
    }
}

TEST_F(RefreshableThemeListTest, TheCategoryAsksForItsFirstPageAndPagesOnWithShowMore)
{
    auto screen = openCategory();
    ASSERT_TRUE(screen);
    auto first = lastSent("charts.category");
    ASSERT_TRUE(first);
    // The first request asks for category "4" from page "1", 20 themes at most.
    EXPECT_EQ(field(*first, "category"), "4");
    EXPECT_EQ(field(*first, "start"), "1");
    EXPECT_EQ(field(*first, "max"), "20");
    // Until the first page arrives the table is hidden and "Loading..." shows instead.
    EXPECT_TRUE(screen->infoTableView()->isHidden());
    EXPECT_TRUE(driver->isTextVisible("Loading..."));

    answer(first, pageAnswer("1", themes(1, 2), "1"));
    // Two themes plus the "Show more..." row.
    ASSERT_EQ(rows(*screen), 3);
    ASSERT_TRUE(driver->tapText("Show more..."));
    auto next = lastSent("charts.category");
    // "start" counts pages, not themes: the second page is "2" though two themes are already
    // shown.
    EXPECT_EQ(field(*next, "start"), "2");
    answer(next, pageAnswer("2", themes(3, 1), "0"));
    // Page two adds one theme and a `more` of "0" drops the "Show more..." row, so three themes
    // still make three rows.
    EXPECT_EQ(rows(*screen), 3);
    EXPECT_TRUE(driver->isTextVisible("Theme 3"));
}

TEST_F(RefreshableThemeListTest, OnlyAPullOfSixtyFivePointsReloadsTheFirstPageHalfASecondLater)
{
    auto screen = categoryShowing(2);
    ASSERT_TRUE(screen);
    int const asked = countSent("charts.category");

    // A pull of 64 points is one short of the threshold: no reload, no request and the header's
    // text unchanged.
    pullTo(*screen, -64);
    TouchDriver::wait(1);
    EXPECT_FALSE(screen->reloading());
    EXPECT_EQ(countSent("charts.category"), asked);
    EXPECT_EQ(screen->refreshHeaderView()->statusText(), "Pull down to refresh...");

    pullTo(*screen, -65);
    EXPECT_TRUE(screen->reloading());
    EXPECT_EQ(screen->refreshHeaderView()->statusText(), "Loading...");
    // The request goes out half a second after the pull: none at 0.4, one at 0.6. Meanwhile a top
    // inset of 60 holds the header open.
    TouchDriver::wait(0.4);
    EXPECT_EQ(countSent("charts.category"), asked) << "not before half a second";
    EXPECT_DOUBLE_EQ(screen->infoTableView()->contentInset().top, 60);
    TouchDriver::wait(0.2);
    ASSERT_EQ(countSent("charts.category"), asked + 1);
    EXPECT_EQ(field(*lastSent("charts.category"), "start"), "1");
    EXPECT_FALSE(screen->infoTableView()->isHidden()) << "the list stays on show while it reloads";

    answer(lastSent("charts.category"), pageAnswer("1", themes(7, 1), "0"));
    // The wait lets the header close after the answer before its inset and text are read.
    TouchDriver::wait(0.5);
    EXPECT_FALSE(screen->reloading());
    EXPECT_DOUBLE_EQ(screen->infoTableView()->contentInset().top, 0);
    EXPECT_EQ(screen->refreshHeaderView()->statusText(), "Pull down to refresh...");
    // One theme with no further page gives a single row, replacing the two themes shown before.
    EXPECT_EQ(rows(*screen), 1) << "the reloaded first page replaces the list";
    EXPECT_TRUE(driver->isTextVisible("Theme 7"));
}

TEST_F(RefreshableThemeListTest, APullWhileARefreshIsOutAsksNothingMore)
{
    auto screen = categoryShowing(2);
    pullTo(*screen, -80);
    // Waiting past the half second lets the first refresh's request go out before the second pull.
    TouchDriver::wait(0.6);
    int const asked = countSent("charts.category");
    pullTo(*screen, -80);
    TouchDriver::wait(1);
    EXPECT_EQ(countSent("charts.category"), asked);
    EXPECT_TRUE(screen->reloading());
    EXPECT_EQ(screen->refreshHeaderView()->statusText(), "Loading...");
}

TEST_F(RefreshableThemeListTest, LeavingDuringARefreshClosesTheHeader)
{
    auto screen = categoryShowing(2);
    pullTo(*screen, -70);
    ASSERT_TRUE(screen->reloading());
    navigation()->popViewController(false);
    TouchDriver::wait(0.5);
    // Leaving ends the refresh and closes the header although its request was never answered.
    EXPECT_FALSE(screen->reloading());
    EXPECT_DOUBLE_EQ(screen->infoTableView()->contentInset().top, 0);
    EXPECT_FALSE(screen->refreshHeaderView()->isShowingActivity());
}

TEST_F(RefreshableThemeListTest, AFingerPullingAShortListDownReloadsIt)
{
    auto screen = categoryShowing(1);
    int const asked = countSent("charts.category");
    auto const& table = *screen->infoTableView();
    Point top = table.convertPoint({ 160, 20 }, nullptr);
    // A 250-point drag from near the top of a one-theme list pulls past the top, since there is
    // nothing to scroll.
    driver->drag(top, { top.x, top.y + 250 }, 0.5);
    TouchDriver::wait(0.3);
    // The offset of -60 matches the 60-point inset that holds the header open.
    EXPECT_DOUBLE_EQ(table.contentOffset().y, -60) << "the header stays open while the list reloads";
    TouchDriver::wait(0.3);
    EXPECT_EQ(countSent("charts.category"), asked + 1);

    answer(lastSent("charts.category"), pageAnswer("1", themes(1, 1), "0"));
    TouchDriver::wait(1);
    EXPECT_DOUBLE_EQ(table.contentOffset().y, 0) << "the list is back at its top";
}

TEST_F(RefreshableThemeListTest, TheMouseWheelScrollsTheListAndTurnedPastTheTopReloadsIt)
{
    // Twenty themes with a `more` of "1" make a list tall enough to scroll.
    auto screen = categoryShowing(20, "1");
    int const asked = countSent("charts.category");
    auto const& table = *screen->infoTableView();
    Point middle = table.convertPoint({ 160, 150 }, nullptr);

    // Two notches of -40 move the list down by 80.
    driver->scrollWheel(middle, -40);
    driver->scrollWheel(middle, -40);
    EXPECT_DOUBLE_EQ(table.contentOffset().y, 80);
    // Past kWheelRest the wheel counts as stopped, which is when a pull is judged. At an offset of
    // 80 nothing is past the top.
    TouchDriver::wait(TouchDriver::kWheelRest + 0.05);
    EXPECT_FALSE(screen->reloading());

    // Six notches of 40 take back the 80 and go on well past the top, beyond the 65-point
    // threshold.
    for (int notch = 0; notch < 6; ++notch)
        driver->scrollWheel(middle, 40);
    TouchDriver::wait(TouchDriver::kWheelRest + 0.05);
    EXPECT_TRUE(screen->reloading());
    TouchDriver::wait(0.5);
    EXPECT_EQ(countSent("charts.category"), asked + 1);
    EXPECT_EQ(field(*lastSent("charts.category"), "start"), "1");
}

TEST_F(RefreshableThemeListTest, AFailedLikeRevertsTheThemeInTheOneSection)
{
    auto screen = categoryShowing(2);
    auto cell = std::dynamic_pointer_cast<SwipableCell>(screen->infoTableView()->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
    ASSERT_TRUE(cell);
    // The like shows at once, before any answer: the theme reads liked while its request is still
    // out.
    screen->cellButtonPressedWithTag(QVSwipeableTableViewCell::LikeOrTrashTag, IndexPath::forRow(1, 0));
    auto like = lastSent("user.theme.like");
    ASSERT_TRUE(like);
    EXPECT_TRUE(screen->resultThemes().themeAt(1)->liked);
    answer(like, R"({"error":"No."})");
    // An error answer turns the like back off.
    EXPECT_FALSE(screen->resultThemes().themeAt(1)->liked);
}

namespace {

// Declared ahead so ListAsk's functions can take the fixture class, which is defined after them.
class ThemeListFaults;

// Where a list's page is asked for: opening the screen, pulling it down, its
// "Show more..." row, a search.
struct ListAsk {
    // Joined with the fault's name to make the test's name.
    char const* name;
    // The request action the list sends for this page, read back with lastSent and countSent.
    char const* action;
    // Opens the screen and leaves its request the last one sent.
    std::function<std::shared_ptr<RefreshableThemeList>(ThemeListFaults&)> ask;
    // What the list shows after the failure.
    int rows;
    // The text of the single empty row after the failure, or nullptr where the themes already
    // shown remain.
    char const* emptyRow;
    // The same request again, as a person asks it.
    std::function<void(ThemeListFaults&, RefreshableThemeList&)> askAgain;
    // The "start" field the repeated request must carry.
    char const* pageAskedAgain;
};

// How the page fails to come.
struct ListFault {
    char const* name;
    std::function<void(ThemeListFaults&, std::shared_ptr<HttpRequest> const&)> fault;
    // The alerts expected from alertTexts after the failure, written as title, message and buttons
    // joined by bars. An empty list means no alert.
    std::vector<std::string> alerts;
};

// The parameter is a pair of indexes, one into asks() and one into faults().
class ThemeListFaults : public RefreshableThemeListTest,
                        public ::testing::WithParamInterface<std::tuple<int, int>> {
public:
    static std::vector<ListAsk> const& asks();
    static std::vector<ListFault> const& faults();

    // This gives the static tables' lambdas the fixture's touch driver.
    TouchDriver& touch() { return *driver; }
};

std::vector<ListAsk> const& ThemeListFaults::asks()
{
    // The tables are built once and read by both the tests and the name generator below, so their
    // order decides each test's name.
    static std::vector<ListAsk> const all {
        { "the category opening", "charts.category",
            [](ThemeListFaults& t) {
                return std::static_pointer_cast<RefreshableThemeList>(t.openCategory());
            },
            1, RefreshableThemeList::kLoadFailedText,
            [](ThemeListFaults&, RefreshableThemeList& screen) {
                // A failed opening is asked for again by pulling down, which asks for page "1"
                // once more.
                ThemeListScreensFixture::pullTo(screen, -70);
                TouchDriver::wait(0.6);
            },
            "1" },
        { "the category pulled down", "charts.category",
            [](ThemeListFaults& t) {
                auto screen = t.categoryShowing(2);
                ThemeListScreensFixture::pullTo(*screen, -80);
                TouchDriver::wait(0.6);
                return std::static_pointer_cast<RefreshableThemeList>(screen);
            },
            2, nullptr,
            [](ThemeListFaults&, RefreshableThemeList& screen) {
                ThemeListScreensFixture::pullTo(screen, -80);
                TouchDriver::wait(0.6);
            },
            "1" },
        { "the category's next page", "charts.category",
            [](ThemeListFaults& t) {
                auto screen = t.categoryShowing(2, "1");
                EXPECT_TRUE(t.touch().tapText("Show more..."));
                return std::static_pointer_cast<RefreshableThemeList>(screen);
            },
            3, nullptr,
            [](ThemeListFaults& t, RefreshableThemeList&) {
                // The failed row reads "Loading failed. Tap to retry.", and tapping it asks for
                // page "2" again.
                EXPECT_TRUE(t.touch().tapText("Loading failed. Tap to retry.")) << "the row says its page failed";
            },
            "2" },
        { "a search", "charts.search",
            [](ThemeListFaults& t) {
                auto screen = t.openSearch();
                t.search(*screen, "zzz");
                return std::static_pointer_cast<RefreshableThemeList>(screen);
            },
            1, RefreshableThemeList::kLoadFailedText,
            [](ThemeListFaults&, RefreshableThemeList& screen) {
                ThemeListScreensFixture::pullTo(screen, -70);
                TouchDriver::wait(0.6);
            },
            "1" },
    };
    return all;
}

std::vector<ListFault> const& ThemeListFaults::faults()
{
    static std::vector<ListFault> const all {
        { "the connection failed",
            [](ThemeListFaults& t, std::shared_ptr<HttpRequest> const& request) { t.fail(request); },
            { std::string("Error|") + DataSource::kConnectionFailedMessage + "|[OK]" } },
        { "a server error page",
            [](ThemeListFaults& t, std::shared_ptr<HttpRequest> const& request) { t.answer(request, "Internal Server Error", 500); },
            { std::string("Error|") + DataSource::kUnreadableAnswerMessage + "|[OK]" } },
        { "cut-off JSON",
            [](ThemeListFaults& t, std::shared_ptr<HttpRequest> const& request) {
                t.answer(request, R"({"result":{"themes":[{"id":"5","na)");
            },
            { std::string("Error|") + DataSource::kUnreadableAnswerMessage + "|[OK]" } },
        { "a refusal",
            [](ThemeListFaults& t, std::shared_ptr<HttpRequest> const& request) {
                t.answer(request, R"({"error":"Not found.","error_code":"103"})");
            },
            { "Error|Not found.|[OK]" } },
        { "the session ended",
            [](ThemeListFaults& t, std::shared_ptr<HttpRequest> const& request) {
                t.answer(request, R"({"error":"Session expired.","error_code":"102"})");
            },
            {} },
    };
    return all;
}

}

// Whatever keeps a page from coming, the list shows again with what it held,
// its header closed and no spinner turning, and the same request can be
// made again by hand.
TEST_P(ThemeListFaults, AFailedPageLeavesTheListShownAndAskableAgain)
{
    auto const& ask = asks()[std::size_t(std::get<0>(GetParam()))];
    auto const& fault = faults()[std::size_t(std::get<1>(GetParam()))];
    auto screen = ask.ask(*this);
    ASSERT_TRUE(screen);
    auto request = lastSent(ask.action);
    ASSERT_TRUE(request);
    // Panels are cleared before the fault so alertTexts shows only what the failure raised.
    platform::ButtonPanel::resetForTesting();

    fault.fault(*this, request);
    // The wait lets the header close and the spinners stop before they are checked.
    TouchDriver::wait(0.4);
    EXPECT_EQ(alertTexts(), fault.alerts);
    EXPECT_FALSE(screen->infoTableView()->isHidden());
    EXPECT_FALSE(screen->isLoading()->isAnimating());
    EXPECT_FALSE(driver->isTextVisible("Loading..."));
    EXPECT_FALSE(screen->reloading());
    EXPECT_DOUBLE_EQ(screen->infoTableView()->contentInset().top, 0);
    EXPECT_TRUE(screen->infoTableView()->isScrollEnabled());
    ASSERT_EQ(rows(*screen), ask.rows);
    if (ask.emptyRow) {
        EXPECT_EQ(emptyRowText(*screen), ask.emptyRow);
    }
    // Only the next-page ask has more than two rows; its last row is the "Show more..." cell,
    // whose own spinner must have stopped.
    if (ask.rows > 2) {
        auto showMore = std::dynamic_pointer_cast<SwipableCell>(screen->infoTableView()->cellForRowAtIndexPath(IndexPath::forRow(ask.rows - 1, 0)));
        ASSERT_TRUE(showMore);
        EXPECT_FALSE(showMore->loadMore()->isAnimating());
    }

    // The failure's alert is cleared before the retry.
    platform::ButtonPanel::resetForTesting();
    int const asked = countSent(ask.action);
    ask.askAgain(*this, *screen);
    ASSERT_EQ(countSent(ask.action), asked + 1) << "the request can be made again";
    EXPECT_EQ(field(*lastSent(ask.action), "start"), ask.pageAskedAgain);
    // The retry is answered with one theme. For page "1" it is theme 1, which replaces the list:
    // one row. For page "2" it is theme 3, added after themes 1 and 2 with no further page: three
    // rows.
    answer(lastSent(ask.action), pageAnswer(ask.pageAskedAgain, themes(std::string(ask.pageAskedAgain) == "1" ? 1 : 3, 1), "0"));
    auto const& list = screen->resultThemes();
    ASSERT_TRUE(list.hasThemes());
    EXPECT_EQ(list.themeAt(list.count() - 1)->id, std::string(ask.pageAskedAgain) == "1" ? "1" : "3");
    EXPECT_EQ(rows(*screen), std::string(ask.pageAskedAgain) == "1" ? 1 : 3);
}

INSTANTIATE_TEST_SUITE_P(EveryListAndFault, ThemeListFaults,
    ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, 5)),
    [](::testing::TestParamInfo<std::tuple<int, int>> const& info) {
        std::string name = std::string(ThemeListFaults::asks()[std::size_t(std::get<0>(info.param))].name) + " "
            + ThemeListFaults::faults()[std::size_t(std::get<1>(info.param))].name;
        // Test names may hold only letters, digits and underscores, so "a search cut-off JSON"
        // becomes "a_search_cut_off_JSON".
        for (auto& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });
