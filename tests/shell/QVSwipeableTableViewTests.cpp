// The theme-list table's own touches: when a sideways move opens a row, when
// a resting touch lights and selects it, and how the one open row closes.

#include "SwipeFixture.h"

using namespace platform;
using shell_testing::SwipeFixture;

namespace {

// Loading in the constructor means every test starts with the theme list already shown.
class QVSwipeableTableViewTest : public SwipeFixture {
protected:
    QVSwipeableTableViewTest() { load(); }
};

}

TEST_F(QVSwipeableTableViewTest, OnlyAWideEnoughAndLevelEnoughMoveOpensARow)
{
    struct Case {
        double dx;
        double dy;
        bool opens;
    };
    // A row opens when the move is at least 18 sideways and at most 8 vertically, in either
    // direction. 17.5 falls short on width and 8.5 is too steep.
    std::vector<Case> const cases {
        { 18, 8, true },
        { 17.5, 8, false },
        { 18, 8.5, false },
        { -18, -8, true }, // to the left, as a person swipes
        { -60, 0, true },
        { 0, 8, false },
    };
    for (auto const& test : cases) {
        std::string name = "dx " + std::to_string(test.dx) + " dy " + std::to_string(test.dy);
        // Closing without animation makes every case start with no row open and no recorded row.
        table->hideVisibleBackView(false);
        list->heard.clear();
        Point start = pointOnRow(2);
        driver->touchDown(start);
        driver->touchMove({ start.x + test.dx, start.y + test.dy });
        auto cell = row(2);
        EXPECT_EQ(!cell->backView()->isHidden(), test.opens) << name;
        EXPECT_EQ(list->heard, test.opens ? std::vector<std::string> { "swipe 2" } : std::vector<std::string> {}) << name;
        // An opening is both reported to the list and recorded by the table as its open row;
        // scrolling stays enabled either way.
        EXPECT_EQ(table->indexOfVisibleBackView().has_value(), test.opens) << name;
        EXPECT_TRUE(table->isScrollEnabled()) << name;
        driver->touchUp({ start.x + test.dx, start.y + test.dy });
        // The wait lets any reveal finish before the next case begins.
        TouchDriver::wait(0.3);
    }
}

TEST_F(QVSwipeableTableViewTest, ASwipeSlidesTheFrontViewOffToTheRightAndClearsTheHighlight)
{
    Point start = pointOnRow(1);
    driver->touchDown(start);
    // 0.1 s is past the highlight delay, so the row is already lit when the sideways move comes.
    TouchDriver::wait(0.1);
    ASSERT_TRUE(row(1)->isSelected()) << "held past the highlight delay";
    driver->touchMove({ start.x - 40, start.y });
    // Opening clears the highlight and reports only the swipe, so the row is never selected as
    // well.
    TouchDriver::wait(QVSwipeableTableViewCell::kRevealDuration);
    driver->touchUp({ start.x - 40, start.y });

    auto cell = row(1);
    EXPECT_DOUBLE_EQ(frontX(*cell), 320);
    EXPECT_FALSE(cell->contentViewMoving());
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(list->heard, std::vector<std::string> { "swipe 1" }) << "an opened row is not selected as well";
    EXPECT_EQ(table->indexOfVisibleBackView(), IndexPath::forRow(1, 0));
}

// The row lights up once the touch rests past the highlight's delay; a tap
// lifted sooner is a tap all the same (a mouse click is that quick).
TEST_F(QVSwipeableTableViewTest, ARowIsSelectedByATapOfAnyLengthAndLitOnlyPastTheHighlightDelay)
{
    struct Case {
        double hold;
        bool litWhileHeld;
        std::vector<std::string> heard;
    };
    // The row is unlit at 0.05 s and lit at 0.07 s, so the highlight delay falls between them.
    // Every hold, including 0, still reports one selection.
    std::vector<Case> const cases {
        { 0, false, { "select 3" } },
        { 0.05, false, { "select 3" } },
        { 0.07, true, { "select 3" } },
        { 0.5, true, { "select 3" } },
    };
    for (auto const& test : cases) {
        list->heard.clear();
        driver->touchDown(pointOnRow(3));
        TouchDriver::wait(test.hold);
        EXPECT_EQ(row(3)->isSelected(), test.litWhileHeld) << test.hold;
        driver->touchUp(pointOnRow(3));
        EXPECT_EQ(list->heard, test.heard) << test.hold;
        EXPECT_FALSE(row(3)->isSelected()) << "lifted after " << test.hold;
        // A full second of waiting after the lift shows that no deferred highlight turns up late.
        TouchDriver::wait(1);
        EXPECT_FALSE(row(3)->isSelected()) << "no late highlight after " << test.hold;
    }
}

// A 30-point vertical move makes the table drag. That removes the highlight, and the lift
// afterwards reports nothing.
TEST_F(QVSwipeableTableViewTest, AVerticalDragScrollsAndRemovesTheHighlight)
{
    Point start = pointOnRow(4);
    driver->touchDown(start);
    TouchDriver::wait(0.1);
    ASSERT_TRUE(row(4)->isSelected());
    driver->touchMove({ start.x, start.y - 30 });
    EXPECT_TRUE(table->isDragging());
    driver->touchUp({ start.x, start.y - 30 });
    EXPECT_TRUE(list->heard.empty());
    EXPECT_FALSE(row(4)->isSelected());
}

TEST_F(QVSwipeableTableViewTest, ATouchOnTheBackViewNeverSelectsTheRow)
{
    swipe(2);
    TouchDriver::wait(0.3);
    list->heard.clear();
    auto cell = row(2);

    // A button reports itself and closes the row; the row is not selected.
    Point share = cell->button2()->convertPoint({ 15, 15 }, nullptr);
    // The tap is held for 0.3 s, past the highlight delay, so even a long press on the back view
    // does not select the row.
    driver->tap(share, 0.3);
    EXPECT_EQ(list->heard, std::vector<std::string> { "button 2 row 2" });
    TouchDriver::wait(0.3);
    EXPECT_TRUE(cell->backView()->isHidden());

    // Between the buttons, on the back view itself.
    swipe(2);
    TouchDriver::wait(0.3);
    list->heard.clear();
    // The point (65, 5) is on the back view between its buttons; the message's front() is
    // evaluated only if the list is not empty.
    driver->tap(cell->backView()->convertPoint({ 65, 5 }, nullptr), 0.3);
    EXPECT_TRUE(list->heard.empty()) << list->heard.front();
}

TEST_F(QVSwipeableTableViewTest, TheNextTouchAnywhereClosesTheOpenRowWithItsAnimation)
{
    swipe(1);
    TouchDriver::wait(0.3);
    auto open = row(1);
    ASSERT_FALSE(open->backView()->isHidden());

    // Just the touch down starts the close: the row is moving, its front has a "bounce" animation,
    // and the table has dropped its record, all before the lift.
    driver->touchDown(pointOnRow(5));
    EXPECT_TRUE(open->contentViewMoving()) << "sliding back";
    EXPECT_NE(open->frontView()->layer().animationForKey("bounce"), nullptr);
    EXPECT_FALSE(table->indexOfVisibleBackView().has_value());
    driver->touchUp(pointOnRow(5));
    TouchDriver::wait(0.3);
    EXPECT_TRUE(open->backView()->isHidden());
    EXPECT_DOUBLE_EQ(frontX(*open), 0);
}

TEST_F(QVSwipeableTableViewTest, ClosingWithoutAnimationClosesAtOnce)
{
    swipe(1);
    TouchDriver::wait(0.3);
    // Closing without animation is done synchronously, leaving no animation keys and no recorded
    // row.
    table->hideVisibleBackView(false);
    auto cell = row(1);
    EXPECT_TRUE(cell->backView()->isHidden());
    EXPECT_DOUBLE_EQ(frontX(*cell), 0);
    EXPECT_TRUE(cell->frontView()->layer().animationKeys().empty());
    EXPECT_FALSE(table->indexOfVisibleBackView().has_value());
}

TEST_F(QVSwipeableTableViewTest, TheLoadMoreRowIsReportedAndRecordedButNeverOpens)
{
    // Scrolling to the maximum offset brings row 11, the last one, on screen.
    table->setContentOffset({ 0, table->maximumOffset().y });
    table->layoutIfNeeded();
    ASSERT_NE(row(11), nullptr);
    // With swiping disabled the row never opens, yet the swipe is still reported and still
    // recorded as the table's open row.
    row(11)->setDisableSwiping(true);
    swipe(11);
    EXPECT_TRUE(row(11)->backView()->isHidden());
    EXPECT_EQ(list->heard, std::vector<std::string> { "swipe 11" });
    EXPECT_EQ(table->indexOfVisibleBackView(), IndexPath::forRow(11, 0));
}

TEST_F(QVSwipeableTableViewTest, AnOpenRowScrolledAwayKeepsItsRecordAndComesBackClosed)
{
    swipe(0);
    TouchDriver::wait(0.3);
    table->setContentOffset({ 0, 300 });
    table->layoutIfNeeded();
    ASSERT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)), nullptr);

    // The open row's cell is off screen, so an animated hide has nothing to close and keeps the
    // record.
    table->hideVisibleBackView(true);
    EXPECT_EQ(table->indexOfVisibleBackView(), IndexPath::forRow(0, 0));

    table->setContentOffset({ 0, 0 });
    table->layoutIfNeeded();
    auto back = row(0);
    // Coming back on screen runs reuse, which closes the cell. The next hide then finds no open
    // cell and only clears the record.
    EXPECT_TRUE(back->backView()->isHidden()) << "reuse closed it";
    EXPECT_DOUBLE_EQ(frontX(*back), 0);
    table->hideVisibleBackView(true);
    EXPECT_FALSE(table->indexOfVisibleBackView().has_value());
}

TEST_F(QVSwipeableTableViewTest, LayingTheTableOutAgainLeavesAnOpenRowOpen)
{
    swipe(1);
    TouchDriver::wait(0.3);
    // A one-point scroll lays the rows out again, and the open row keeps its front view at 320.
    table->setContentOffset({ 0, 1 });
    table->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(frontX(*row(1)), 320);
    EXPECT_FALSE(row(1)->backView()->isHidden());
}

TEST_F(QVSwipeableTableViewTest, PlainRowsAreSelectedByThePlatformWithoutTheDelay)
{
    // Two theme rows followed by a plain row, so row 2 is the plain one.
    list->themeRows = 2;
    list->plainLastRow = true;
    load();
    // A 0.01 s tap, far shorter than the highlight delay, selects the plain row.
    driver->tap(pointOnRow(2), 0.01);
    EXPECT_EQ(list->heard, std::vector<std::string> { "select 2" });
    // Swiping is refused both over the plain row and below all rows, and allowed over the first
    // theme row.
    EXPECT_FALSE(table->supportsSwipingForCellAtPoint({ 100, 150 }));
    EXPECT_FALSE(table->supportsSwipingForCellAtPoint({ 100, 400 })) << "below every row";
    EXPECT_TRUE(table->supportsSwipingForCellAtPoint({ 100, 30 }));
}

TEST_F(QVSwipeableTableViewTest, ASwipeLeavesATableItsScreenHadStoppedStopped)
{
    // A swipe does not turn scrolling back on once it has been disabled.
    table->setScrollEnabled(false);
    swipe(1);
    EXPECT_FALSE(row(1)->backView()->isHidden());
    EXPECT_FALSE(table->isScrollEnabled());
}
