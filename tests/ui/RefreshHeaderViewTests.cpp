/*
 * Tests the pull-to-refresh header on its own and inside a table. The first test sets each state
 * and reads its status text, flips the arrow image, and formats the last-update date under a time
 * zone pinned to UTC, putting the caller's TZ back afterwards. The second puts the header above an
 * empty table in a visible window and drags the table down with TouchDriver to uncover it.
 */
#include "UiFixture.h"

#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace platform;

namespace {

struct NoRows final : TableViewDataSource {
    int numberOfRowsInSection(TableView&, int) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath const&) override { return nullptr; }
};

}

TEST(RefreshHeaderViewTest, ShowsTheTextOfEachStateAndTheLastUpdate)
{
    testing_support::UiFixture ui;
    // The frame starts at y -480, a full screen height above the content, so the header is only
    // seen once the table is pulled down.
    auto header = std::make_shared<RefreshHeaderView>(Rect { 0, -480, 320, 480 });
    struct Case {
        RefreshHeaderView::State state;
        std::string text;
    };
    for (auto const& test : std::vector<Case> { { RefreshHeaderView::State::Release, "Release to refresh..." },
             { RefreshHeaderView::State::Loading, "Loading..." }, { RefreshHeaderView::State::Pull, "Pull down to refresh..." } }) {
        header->setState(test.state);
        EXPECT_EQ(header->statusText(), test.text);
    }
    EXPECT_FALSE(header->isFlipped());
    header->flipImageAnimated(true);
    EXPECT_TRUE(header->isFlipped());

    // TZ is saved first so the test can leave the environment as it found it, whether the variable
    // was set or not.
    std::string zone = std::getenv("TZ") ? std::getenv("TZ") : "";
    setenv("TZ", "UTC", 1);
    // tzset makes the C library reread TZ; without it the formatting below could still use the old
    // zone.
    tzset();
    header->setLastRefreshDate(1'700'000'000); // 2023-11-14 22:13:20 UTC
    EXPECT_EQ(header->lastUpdatedText(), "Last Updated: 11/14/23 10:13 PM");
    // Twenty-two hours before 22:13 is 00:13, so this checks that midnight is written as 12 AM in
    // the 12-hour form.
    EXPECT_EQ(RefreshHeaderView::shortDateAndTime(1'700'000'000 - 22 * 3600), "11/14/23 12:13 AM");
    if (zone.empty())
        unsetenv("TZ");
    else
        setenv("TZ", zone.c_str(), 1);
    // Called again after restoring so later tests format times in the original zone.
    tzset();
}

TEST(RefreshHeaderViewTest, APulledTableShowsTheHeaderAboveItsFirstRow)
{
    testing_support::UiFixture ui;
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto rows = std::make_shared<NoRows>();
    auto table = std::make_shared<TableView>(Rect { 0, 0, 320, 480 }, TableViewStyle::Plain);
    table->setDataSource(rows);
    window->addSubview(table);
    table->addSubview(std::make_shared<RefreshHeaderView>(Rect { 0, -480, 320, 480 }));
    TouchDriver driver(window);
    // Before any drag the header lies wholly above the visible table.
    EXPECT_FALSE(driver.isTextVisible("Pull down to refresh..."));

    // The finger moves 140 points, from y 100 to y 240, yet the offset is expected at -70, half of
    // that travel.
    driver.touchDown({ 160, 100 });
    TouchDriver::wait(0.05);
    driver.touchMove({ 160, 240 });
    EXPECT_NEAR(table->contentOffset().y, -70, 0.01) << "an empty table still pulls";
    EXPECT_TRUE(driver.isTextVisible("Pull down to refresh..."));
    // Ending the touch keeps the drag from being left open when the fixture is torn down.
    driver.touchUp({ 160, 240 });
}
