// The Transfers tab: its rows for the queued installs, the live progress of
// the first, the empty row, and swiping a row away to cancel its install.

#include "Classes/core/TransferQueue.h"
#include "Classes/shell/NoResultsCell.h"
#include "Classes/shell/TransfersTableCellView.h"
#include "Classes/shell/TransfersViewController.h"
#include "tests/app/TabsFixture.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace platform;

namespace {

// The tabs in a window, signed in (so queued jobs ask for their downloads,
// which are recorded and never answered), showing the Transfers tab.
class TransfersTest : public app_testing::TabsFixture {
protected:
    // The shared queue lives across tests, so it is emptied after the fixture starts and before
    // signing in; otherwise jobs from an earlier test would show up here as extra rows.
    void SetUp() override
    {
        TabsFixture::SetUp();
        TransferQueue::resetForTesting();
        signInWithoutAvatar();
    }

    void TearDown() override
    {
        TabsFixture::TearDown();
    }

    // Tests change the same shared queue the screen reads, which is how a queued job reaches the
    // table without touching the screen.
    static TransferQueue& queue() { return TransferQueue::shared(); }

    void showTransfers()
    {
        // Tabs count from zero, so index 2 is the third tab, the one screen() takes from tab3();
        // the one-second wait lets the switch settle. A failed ASSERT in a helper only leaves the
        // helper, so the calling test carries on.
        driver->tap(tabButtonCentre(2));
        TouchDriver::wait(1);
        ASSERT_EQ(driver->selectedTab(), 2u);
    }

    std::shared_ptr<TransfersViewController> screen() const
    {
        // Null when the third tab's first controller is not a TransfersViewController; only the
        // first test checks this before use, and table() dereferences the result directly.
        return std::dynamic_pointer_cast<TransfersViewController>(tabs->tab3()->viewControllers().front());
    }

    TableView& table() const { return *screen()->infoTableView(); }

    std::shared_ptr<TransfersTableCellView> row(int index) const
    {
        // Null both for a row scrolled out of view, which has no cell, and for a cell of another
        // type such as the empty row's.
        return std::dynamic_pointer_cast<TransfersTableCellView>(table().cellForRowAtIndexPath(IndexPath::forRow(index, 0)));
    }

    // The middle of a row, in the window.
    Point rowCentre(int index) const
    {
        // Converting to a null view gives window coordinates. For a 320-wide, 60-high row at the
        // table's top, the centre is x 160, y 30 in the table, then moved by the table's place in
        // the window.
        Rect area = table().convertRect(table().rectForRowAtIndexPath(IndexPath::forRow(index, 0)), nullptr);
        return { area.x() + area.width() / 2, area.y() + area.height() / 2 };
    }

    void swipe(int index)
    {
        Point centre = rowCentre(index);
        // A leftward drag of 100 points over 0.2 s, from 60 right of the centre to 40 left of it
        // with a 2-point drift, is the gesture that brings up the row's delete button; the wait
        // lets that finish.
        driver->drag(Point { centre.x + 60, centre.y }, Point { centre.x - 40, centre.y + 2 }, 0.2);
        TouchDriver::wait(0.3);
    }

    void queueThree()
    {
        // The names are in alphabetical order, so the tests can match each row index to a known
        // name and id.
        queue().transferThemeWithID("1", "Aurora", "");
        queue().transferThemeWithID("2", "Borealis", "");
        queue().transferThemeWithID("3", "Cirrus", "");
    }

    // Reads the model frame, not the presented one, so it gives the target width at once while the
    // bar is still moving.
    static double barWidth(TransfersTableCellView const& cell) { return cell.progressBar()->frame().width(); }
};

}

TEST_F(TransfersTest, AnEmptyQueueShowsOneRowAsTallAsTheTableLessEightyWithoutSeparatorLines)
{
    showTransfers();
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(driver->isTextVisible("Transfers"));
    EXPECT_TRUE(driver->isTextVisible("No pending transfers.")) << driver->describeScreen();
    // The table runs the full 320 width and 480 − 112 = 368 points high.
    EXPECT_EQ(table().frame(), (Rect { 0, 0, 320, 480 - 112 }));
    EXPECT_EQ(table().numberOfRowsInSection(0), 1);
    // The empty row takes the table's height less 80: 368 − 80 = 288 points.
    EXPECT_EQ(table().rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), 480 - 112 - 80);
    EXPECT_NE(std::dynamic_pointer_cast<NoResultsCell>(table().cellForRowAtIndexPath(IndexPath::forRow(0, 0))), nullptr);
    EXPECT_TRUE(table().separatorColor().isClear());
    EXPECT_EQ(screen()->view()->subviews().front(), screen()->infoTableView()) << "the table lies behind the screen's other views";

    // Clear separators stay once a job arrives.
    queue().transferThemeWithID("1", "Aurora", "");
    EXPECT_TRUE(table().separatorColor().isClear());
    // With a job queued the row drops to the normal 60-point height.
    EXPECT_EQ(table().rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), 60);
}

TEST_F(TransfersTest, ThreeJobsShowTheirNamesAndOnlyTheFirstShowsTheDownloadsProgress)
{
    queueThree();
    // Progress is set before the tab is shown, so the rows read it when they are first made.
    queue().setProgress(0.5);
    showTransfers();
    EXPECT_EQ(table().separatorColor(), Color::black()) << "the list has not been empty on this screen";
    ASSERT_EQ(table().numberOfRowsInSection(0), 3);
    char const* names[] = { "Aurora", "Borealis", "Cirrus" };
    for (int index = 0; index < 3; ++index) {
        auto cell = row(index);
        ASSERT_NE(cell, nullptr) << index;
        EXPECT_TRUE(driver->isTextVisible(names[index])) << names[index];
        EXPECT_EQ(cell->themeNameLabel()->text(), names[index]);
        EXPECT_EQ(cell->themeImageView()->cornerRadius(), 3);
        EXPECT_TRUE(cell->themeImageView()->clipsToBounds());
        EXPECT_TRUE(cell->downloadIndicator()->isAnimating());
        // The track is 220 wide and the bar's full width 214, six less. At progress 0.5 the first
        // bar is 0.5 × 214 = 107, and rows after the first stay at 0.
        EXPECT_EQ(cell->progressBG()->frame(), (Rect { 88, 37, 220, 13 }));
        EXPECT_EQ(cell->progressBar()->fullWidth(), 214);
        EXPECT_EQ(barWidth(*cell), index == 0 ? 107 : 0) << index;
        EXPECT_EQ(table().rectForRowAtIndexPath(IndexPath::forRow(index, 0)).height(), 60);
    }

    // The download moves on: the first bar follows over 0.4 s, the others stay.
    queue().setProgress(0.25);
    // 0.25 × 214 = 53.5 appears in the model frame at once. The presented frame starts at 107 and
    // moves down, so 0.2 s in it lies between the two, and by 0.5 s it has arrived.
    EXPECT_EQ(barWidth(*row(0)), 53.5);
    TouchDriver::wait(0.2);
    double halfway = row(0)->progressBar()->presentedFrame().width();
    EXPECT_GT(halfway, 53.5);
    EXPECT_LT(halfway, 107);
    TouchDriver::wait(0.3);
    EXPECT_EQ(row(0)->progressBar()->presentedFrame().width(), 53.5);
    EXPECT_EQ(barWidth(*row(1)), 0);
    EXPECT_EQ(barWidth(*row(2)), 0);
}

TEST_F(TransfersTest, ListChangesReachTheTableWhileTheTabIsHidden)
{
    showTransfers();
    driver->tap(tabButtonCentre(1));
    TouchDriver::wait(1);
    queue().transferThemeWithID("9", "Nimbus", "");
    // A count of one fits both the empty row and a row for Nimbus; the visible-text checks after
    // showing the tab again tell them apart.
    EXPECT_EQ(table().numberOfRowsInSection(0), 1);
    showTransfers();
    EXPECT_TRUE(driver->isTextVisible("Nimbus")) << driver->describeScreen();
    EXPECT_FALSE(driver->isTextVisible("No pending transfers."));
}

TEST_F(TransfersTest, SwipingARowNarrowsItForTheDeleteButtonAndEndingTheSwipeRestoresIt)
{
    queueThree();
    queue().setProgress(0.5);
    showTransfers();
    swipe(0);
    auto cell = row(0);
    ASSERT_TRUE(cell->showingDeleteConfirmation()) << driver->describeScreen();
    EXPECT_TRUE(driver->isTextVisible("Delete"));
    // With the button showing, the label and the indicator move in by 60 (190 → 130, x 285 → 225)
    // and the track by 64 (220 → 156). The bar's full width falls to 214 − 64 = 150, and half of
    // it is 75.
    EXPECT_EQ(cell->themeNameLabel()->frame(), (Rect { 88, 9, 130, 20 }));
    EXPECT_EQ(cell->downloadIndicator()->frame(), (Rect { 225, 10, 20, 20 }));
    EXPECT_EQ(cell->progressBG()->frame(), (Rect { 88, 37, 156, 13 }));
    EXPECT_EQ(cell->progressBar()->fullWidth(), 150);
    EXPECT_EQ(barWidth(*cell), 75) << "the same progress against the narrower track";
    // The delete button stands clear of the narrowed views, in front of the
    // row's picture.
    Rect button = cell->deleteConfirmationButton()->frame();
    // The track now ends at 88 + 156 = 244 and the indicator at 225 + 20 = 245, so a button
    // starting at 245 or later overlaps neither.
    EXPECT_GE(button.x(), 245);
    auto shot = Renderer::render(*window, 1);
    // Setting QV_SHOTS to a folder saves the rendered window there for a person to look at; the
    // checks do not need it.
    if (char const* folder = std::getenv("QV_SHOTS"))
        shot->writePNG(std::filesystem::path(folder) / "transfers-delete.png");
    // The sample point is 4 points below the button's top edge, halfway across, turned into window
    // coordinates to match the rendered picture.
    Point middle = cell->convertPoint({ button.x() + button.width() / 2, button.y() + 4 }, nullptr);
    auto pixel = shot->pixelAt(int(middle.x), int(middle.y));
    EXPECT_GT(int(pixel.red) - int(pixel.blue), 80) << "the delete button shows";

    // A touch elsewhere puts the button away, and the row is as it was.
    driver->tap(rowCentre(2));
    TouchDriver::wait(0.3);
    EXPECT_FALSE(cell->showingDeleteConfirmation());
    EXPECT_EQ(cell->themeNameLabel()->frame(), (Rect { 88, 9, 190, 20 }));
    EXPECT_EQ(cell->downloadIndicator()->frame(), (Rect { 285, 10, 20, 20 }));
    EXPECT_EQ(cell->progressBG()->frame(), (Rect { 88, 37, 220, 13 }));
    EXPECT_EQ(cell->progressBar()->fullWidth(), 214);
    EXPECT_EQ(barWidth(*cell), 107);
    EXPECT_EQ(queue().transferList().size(), 3u);
}

TEST_F(TransfersTest, DeletingTheOnlyRowCancelsItsJobAndFadesInTheEmptyRow)
{
    queue().transferThemeWithID("1", "Aurora", "");
    showTransfers();
    swipe(0);
    ASSERT_TRUE(driver->tapText("Delete")) << driver->describeScreen();
    // The job leaves the queue as soon as Delete is tapped, before any animation runs.
    EXPECT_TRUE(queue().transferList().empty());
    // Removing the last job uses a fade, which the half-second wait lets finish before the empty
    // row is checked.
    EXPECT_EQ(table().lastRowAnimation(), TableViewRowAnimation::Fade);
    TouchDriver::wait(0.5);
    EXPECT_TRUE(driver->isTextVisible("No pending transfers.")) << driver->describeScreen();
    EXPECT_FALSE(driver->isTextVisible("Aurora"));
    // The badge reads the text "0" once the queue is empty.
    EXPECT_EQ(bar()->badgeNumber(), "0");
}

TEST_F(TransfersTest, DeletingAMiddleRowRemovesOnlyItAndLeavesTheFirstRowsProgressRunning)
{
    queueThree();
    queue().setProgress(0.5);
    showTransfers();
    swipe(1);
    ASSERT_TRUE(driver->tapText("Delete")) << driver->describeScreen();
    // Removing a middle row leaves the others in order with no row animation, and Cirrus moves up
    // into row 1.
    EXPECT_EQ(queuedIDs(), (std::vector<std::string> { "1", "3" }));
    EXPECT_EQ(table().lastRowAnimation(), TableViewRowAnimation::None);
    EXPECT_TRUE(driver->isTextVisible("Aurora"));
    EXPECT_FALSE(driver->isTextVisible("Borealis"));
    EXPECT_TRUE(driver->isTextVisible("Cirrus"));
    EXPECT_EQ(row(1)->themeNameLabel()->text(), "Cirrus");
    EXPECT_EQ(barWidth(*row(0)), 107);

    // The first row's bar still follows the download after the delete: 1 × 214 = 214 once the
    // animation ends, while row 1 stays at 0.
    queue().setProgress(1);
    TouchDriver::wait(0.5);
    EXPECT_EQ(barWidth(*row(0)), 214);
    EXPECT_EQ(barWidth(*row(1)), 0);
}

TEST_F(TransfersTest, ConfirmingADeleteOnTheEmptyRowChangesNothing)
{
    showTransfers();
    swipe(0);
    auto cell = table().cellForRowAtIndexPath(IndexPath::forRow(0, 0));
    // The empty row can be swiped too, and it shows a delete button like a job's row.
    ASSERT_TRUE(cell && cell->showingDeleteConfirmation()) << driver->describeScreen();
    ASSERT_TRUE(driver->tapText("Delete"));
    TouchDriver::wait(0.5);
    EXPECT_EQ(table().numberOfRowsInSection(0), 1);
    EXPECT_TRUE(driver->isTextVisible("No pending transfers."));
    EXPECT_TRUE(queue().transferList().empty());
}

TEST_F(TransfersTest, AProgressReportWithTheFirstRowEmptyOrScrolledAwayChangesNothing)
{
    showTransfers();
    // A report sent straight to the screen while only the empty row exists must leave that row as
    // it is.
    screen()->updateProgress(0.5);
    EXPECT_TRUE(driver->isTextVisible("No pending transfers."));

    for (int id = 1; id <= 12; ++id)
        queue().transferThemeWithID(std::to_string(id), "Theme " + std::to_string(id), "");
    // Twelve rows fill more than the 368-point table, so scrolling row 11 to the bottom pushes row
    // 0 out of view and row() returns null for it.
    table().scrollToRowAtIndexPath(IndexPath::forRow(11, 0), TableViewScrollPosition::Bottom, false);
    TouchDriver::wait(0.1);
    ASSERT_EQ(row(0), nullptr) << "the first row is scrolled away";
    queue().setProgress(0.5);
    // Back in view, the row reads the queue's progress afresh.
    table().scrollToRowAtIndexPath(IndexPath::forRow(0, 0), TableViewScrollPosition::Top, false);
    TouchDriver::wait(0.1);
    ASSERT_NE(row(0), nullptr);
    // The row made on the way back shows 0.5 × 214 = 107 from the queue, even though the report
    // came while it had no cell.
    EXPECT_EQ(barWidth(*row(0)), 107);
}

TEST_F(TransfersTest, TheScreenDrawsItsRowsWithTheirPictures)
{
    queueThree();
    queue().setProgress(0.5);
    showTransfers();
    auto shot = Renderer::render(*window, 1);
    ASSERT_NE(shot, nullptr);
    if (char const* folder = std::getenv("QV_SHOTS"))
        shot->writePNG(std::filesystem::path(folder) / "transfers.png");
    // The first row's bar is drawn halfway along its track, the second's not.
    Point inBar = table().convertPoint({ 91 + 50, 44 }, nullptr);
    Point pastBar = table().convertPoint({ 91 + 150, 44 }, nullptr);
    auto filled = shot->pixelAt(int(inBar.x), int(inBar.y));
    auto empty = shot->pixelAt(int(pastBar.x), int(pastBar.y));
    // Filled bar pixels must be bluer than red by more than 60; the unfilled track by less than
    // 30.
    EXPECT_GT(int(filled.blue) - int(filled.red), 60);
    EXPECT_LT(int(empty.blue) - int(empty.red), 30);
}
