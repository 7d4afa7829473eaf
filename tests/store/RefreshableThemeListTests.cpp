#include "ThemeListScreensFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using namespace store_testing;

namespace {

class RefreshableThemeListTest : public ThemeListScreensFixture {
protected:
    // The category screen showing the first page of `count` themes.
    std::shared_ptr<BrowseByCategory> categoryShowing(int count, std::string const& more = "0")
    {
        auto screen = openCategory();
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
        tabs->tab2()->popToRootViewController(false);
        auto screen = c.openEmpty();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_EQ(screen->hideDefaultButtons(), c.defaultButtonsHidden);
        EXPECT_FALSE(screen->infoTableView()->isHidden());
        EXPECT_FALSE(screen->isLoading()->isAnimating());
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
    EXPECT_EQ(field(*first, "category"), "4");
    EXPECT_EQ(field(*first, "start"), "1");
    EXPECT_EQ(field(*first, "max"), "20");
    EXPECT_TRUE(screen->infoTableView()->isHidden());
    EXPECT_TRUE(driver->isTextVisible("Loading..."));

    answer(first, pageAnswer("1", themes(1, 2), "1"));
    ASSERT_EQ(rows(*screen), 3);
    ASSERT_TRUE(driver->tapText("Show more..."));
    auto next = lastSent("charts.category");
    EXPECT_EQ(field(*next, "start"), "2");
    answer(next, pageAnswer("2", themes(3, 1), "0"));
    EXPECT_EQ(rows(*screen), 3);
    EXPECT_TRUE(driver->isTextVisible("Theme 3"));
}

TEST_F(RefreshableThemeListTest, OnlyAPullOfSixtyFivePointsReloadsTheFirstPageHalfASecondLater)
{
    auto screen = categoryShowing(2);
    ASSERT_TRUE(screen);
    int const asked = countSent("charts.category");

    pullTo(*screen, -64);
    TouchDriver::wait(1);
    EXPECT_FALSE(screen->reloading());
    EXPECT_EQ(countSent("charts.category"), asked);
    EXPECT_EQ(screen->refreshHeaderView()->statusText(), "Pull down to refresh...");

    pullTo(*screen, -65);
    EXPECT_TRUE(screen->reloading());
    EXPECT_EQ(screen->refreshHeaderView()->statusText(), "Loading...");
    TouchDriver::wait(0.4);
    EXPECT_EQ(countSent("charts.category"), asked) << "not before half a second";
    EXPECT_DOUBLE_EQ(screen->infoTableView()->contentInset().top, 60);
    TouchDriver::wait(0.2);
    ASSERT_EQ(countSent("charts.category"), asked + 1);
    EXPECT_EQ(field(*lastSent("charts.category"), "start"), "1");
    EXPECT_FALSE(screen->infoTableView()->isHidden()) << "the list stays on show while it reloads";

    answer(lastSent("charts.category"), pageAnswer("1", themes(7, 1), "0"));
    TouchDriver::wait(0.5);
    EXPECT_FALSE(screen->reloading());
    EXPECT_DOUBLE_EQ(screen->infoTableView()->contentInset().top, 0);
    EXPECT_EQ(screen->refreshHeaderView()->statusText(), "Pull down to refresh...");
    EXPECT_EQ(rows(*screen), 1) << "the reloaded first page replaces the list";
    EXPECT_TRUE(driver->isTextVisible("Theme 7"));
}

TEST_F(RefreshableThemeListTest, APullWhileARefreshIsOutAsksNothingMore)
{
    auto screen = categoryShowing(2);
    pullTo(*screen, -80);
    TouchDriver::wait(0.6);
    int const asked = countSent("charts.category");
    // The refresh fails: the header stays open and further pulls do nothing.
    fail(lastSent("charts.category"));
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
    tabs->tab2()->popViewController(false);
    TouchDriver::wait(0.5);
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
    driver->drag(top, { top.x, top.y + 250 }, 0.5);
    TouchDriver::wait(0.3);
    EXPECT_DOUBLE_EQ(table.contentOffset().y, -60) << "the header stays open while the list reloads";
    TouchDriver::wait(0.3);
    EXPECT_EQ(countSent("charts.category"), asked + 1);

    answer(lastSent("charts.category"), pageAnswer("1", themes(1, 1), "0"));
    TouchDriver::wait(1);
    EXPECT_DOUBLE_EQ(table.contentOffset().y, 0) << "the list is back at its top";
}

TEST_F(RefreshableThemeListTest, TheMouseWheelScrollsTheListAndTurnedPastTheTopReloadsIt)
{
    auto screen = categoryShowing(20, "1");
    int const asked = countSent("charts.category");
    auto const& table = *screen->infoTableView();
    Point middle = table.convertPoint({ 160, 150 }, nullptr);

    driver->scrollWheel(middle, -40);
    driver->scrollWheel(middle, -40);
    EXPECT_DOUBLE_EQ(table.contentOffset().y, 80);
    TouchDriver::wait(TouchDriver::kWheelRest + 0.05);
    EXPECT_FALSE(screen->reloading());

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
    screen->cellButtonPressedWithTag(QVSwipeableTableViewCell::LikeOrTrashTag, IndexPath::forRow(1, 0));
    auto like = lastSent("user.theme.like");
    ASSERT_TRUE(like);
    EXPECT_EQ(jsonTextOr(*screen->resultThemes().themeAt(1), "ilike"), "1");
    answer(like, R"({"error":"No."})");
    EXPECT_EQ(jsonTextOr(*screen->resultThemes().themeAt(1), "ilike"), "2");
}
