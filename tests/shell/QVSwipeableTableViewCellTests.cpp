// The swipeable theme row: its reveal and its slide back with the bounce on
// the run loop's clock, the back buttons and when they close the row, reuse,
// and the highlighted background.

#include "SwipeFixture.h"

#include "platform/ui/Renderer.h"

using namespace platform;
using shell_testing::SwipeFixture;

namespace {

// Adds three helpers to SwipeFixture: one opens a row of the loaded list, one makes a row outside
// any table, and one steps a clock counted from the test's start.
class QVSwipeableTableViewCellTest : public SwipeFixture {
protected:
    // Opens a row of the list and lets the reveal finish.
    std::shared_ptr<SwipableCell> openRow(int index)
    {
        swipe(index);
        // The extra hundredth moves the clock just past the end of the reveal, so the checks below
        // see a row that has finished opening rather than one on its last frame.
        TouchDriver::wait(QVSwipeableTableViewCell::kRevealDuration + 0.01);
        auto cell = row(index);
        // An open row that has settled shows its back view and reports no movement; a caller that
        // receives the cell can rely on both.
        EXPECT_FALSE(cell->backView()->isHidden());
        EXPECT_FALSE(cell->contentViewMoving());
        return cell;
    }

    // A row on its own, laid out as a table would.
    static std::shared_ptr<SwipableCell> looseRow(bool hidesTrash = true)
    {
        // hidesTrash defaults to true, which the button tests below show gives the like (thumb)
        // first button; false gives the trash button.
        auto cell = std::make_shared<SwipableCell>(TableViewCellStyle::Default, "ThemeCell", hidesTrash);
        // With a 320-wide frame, an open row's front view sits at x = 320 and a closed one at 0;
        // every position checked in these tests is measured against that.
        cell->setFrame({ 0, 0, 320, 60 });
        return cell;
    }

    // Holds the time already run since the test began, so runUntil can take absolute times;
    // runUntil waits only the difference, so calls must come in rising order.
    double elapsed { 0 };
    void runUntil(double seconds)
    {
        TouchDriver::wait(seconds - elapsed);
        elapsed = seconds;
    }
};

}

TEST_F(QVSwipeableTableViewCellTest, ClosingSlidesBackOvershootsBouncesAndSettlesAfterTwentyOneHundredths)
{
    load();
    auto cell = openRow(1);
    // The slide back starts at once, so contentViewMoving is already true before any time has run.
    cell->hideBackView();
    EXPECT_TRUE(cell->contentViewMoving());

    struct Sample {
        double at;
        double frontX;
        double backOpacity;
    };
    // The slide from 320 to 0 in 0.09 s, then 0 to -20, -20 to 15 and 15 to
    // 0 in 0.04 s each.
    std::vector<Sample> const timeline {
        { 0, 320, 1 },
        { 0.045, 160, 0.5 },
        { 0.11, -10, 0 },
        { 0.13, -20, 0 },
        { 0.15, -2.5, 0 },
        { 0.17, 15, 0 },
        { 0.19, 7.5, 0 },
    };
    // Each sample is taken at an absolute time. At 0.045 the linear slide is half done, 320 → 160,
    // with the back view at half opacity. At 0.11 it is 0.02 into the 0 → -20 step, giving -10. At
    // 0.15 it is halfway through -20 → 15, giving -2.5. At 0.19 it is halfway through 15 → 0,
    // giving 7.5.
    for (auto const& sample : timeline) {
        runUntil(sample.at);
        EXPECT_NEAR(frontX(*cell), sample.frontX, 0.01) << "at " << sample.at;
        EXPECT_NEAR(cell->backView()->presentedAlpha(), sample.backOpacity, 0.01) << "at " << sample.at;
        // The back view stays unhidden for the whole slide and bounce, even after its opacity has
        // reached 0.
        EXPECT_FALSE(cell->backView()->isHidden()) << "at " << sample.at;
    }
    // 0.09 for the slide plus 3 × 0.04 for the bounce makes 0.21, the first time at which the row
    // is fully settled.
    runUntil(0.21);
    EXPECT_DOUBLE_EQ(frontX(*cell), 0);
    EXPECT_TRUE(cell->backView()->isHidden());
    // The model alpha returns to 1 once the row is hidden, so the next reveal starts from a fully
    // opaque back view.
    EXPECT_DOUBLE_EQ(cell->backView()->alpha(), 1);
    EXPECT_FALSE(cell->contentViewMoving());
    // No animation keys remain on either layer, so a later reveal does not start on top of a
    // leftover animation.
    EXPECT_TRUE(cell->frontView()->layer().animationKeys().empty());
    EXPECT_TRUE(cell->backView()->layer().animationKeys().empty());
}

// With the bounce off, only the 0.09 s slide runs: at 0.06 the front is still right of 0, and at
// 0.09 the row has closed.
TEST_F(QVSwipeableTableViewCellTest, WithoutTheBounceTheSlideBackEndsAfterTheHideDuration)
{
    load();
    auto cell = openRow(1);
    cell->setShouldBounce(false);
    cell->hideBackView();
    runUntil(0.06);
    EXPECT_GT(frontX(*cell), 0);
    runUntil(0.09);
    EXPECT_TRUE(cell->backView()->isHidden());
    EXPECT_DOUBLE_EQ(frontX(*cell), 0);
    EXPECT_FALSE(cell->contentViewMoving());
}

// The cases depend on their order, because the first reveal must be the first one this new row has
// ever had.
TEST_F(QVSwipeableTableViewCellTest, TheFirstRevealOfANewRowStartsHalfwayAndLaterOnesFromTheLeftEdge)
{
    auto cell = looseRow();
    struct Step {
        char const* name;
        double startX;
        double halfwayX;
    };
    std::vector<Step> const reveals {
        { "first", 160, 240 },
        { "after a close", 0, 160 },
    };
    // The first reveal starts at 160 and moves linearly to 320, so halfway it is at 160 + 80 =
    // 240. After a close it starts from 0, so halfway it is at 160.
    for (auto const& step : reveals) {
        cell->revealBackView();
        EXPECT_NEAR(frontX(*cell), step.startX, 1e-9) << step.name;
        TouchDriver::wait(QVSwipeableTableViewCell::kRevealDuration / 2);
        EXPECT_NEAR(frontX(*cell), step.halfwayX, 0.01) << step.name;
        TouchDriver::wait(QVSwipeableTableViewCell::kRevealDuration / 2);
        EXPECT_DOUBLE_EQ(frontX(*cell), 320) << step.name;
        EXPECT_FALSE(cell->contentViewMoving()) << step.name;
        cell->hideBackView();
        // 0.3 s is longer than the 0.21 s close with the bounce, so the next pass starts from a
        // closed row.
        TouchDriver::wait(0.3);
    }
}

// Each case leaves the row where a reveal must not act: swiping disabled, opening, already open,
// or sliding back. The test records the hidden flag, animation keys and x, then checks a second
// reveal leaves all three unchanged.
TEST_F(QVSwipeableTableViewCellTest, ARevealThatCannotHappenChangesNothing)
{
    struct Case {
        char const* name;
        std::function<void(QVSwipeableTableViewCell&)> prepare;
    };
    std::vector<Case> const cases {
        { "swiping disabled", [](QVSwipeableTableViewCell& cell) { cell.setDisableSwiping(true); } },
        { "still opening", [](QVSwipeableTableViewCell& cell) { cell.revealBackView(); } },
        { "already open", [](QVSwipeableTableViewCell& cell) {
             cell.revealBackView();
             TouchDriver::wait(0.2);
         } },
        { "still closing", [](QVSwipeableTableViewCell& cell) {
             cell.revealBackView();
             TouchDriver::wait(0.2);
             // The hide starts right after the wait, so the reveal below comes while the row is
             // still sliding back.
             cell.hideBackView();
         } },
    };
    for (auto const& test : cases) {
        // A fresh row for each case keeps one case's state out of the next.
        auto cell = looseRow();
        test.prepare(*cell);
        bool hidden = cell->backView()->isHidden();
        auto keys = cell->frontView()->layer().animationKeys();
        double x = frontX(*cell);
        cell->revealBackView();
        EXPECT_EQ(cell->backView()->isHidden(), hidden) << test.name;
        EXPECT_EQ(cell->frontView()->layer().animationKeys(), keys) << test.name;
        EXPECT_DOUBLE_EQ(frontX(*cell), x) << test.name;
    }
}

// A hide on a row that was never opened starts no movement and adds no animation to either layer.
TEST_F(QVSwipeableTableViewCellTest, HidingAClosedRowDoesNothing)
{
    auto cell = looseRow();
    cell->hideBackView();
    EXPECT_FALSE(cell->contentViewMoving());
    EXPECT_TRUE(cell->frontView()->layer().animationKeys().empty());
    EXPECT_TRUE(cell->backView()->layer().animationKeys().empty());
}

// Only the like button on a like row waits, 0.1 s, before closing. Every other button starts the
// close on the next turn of the run loop.
TEST_F(QVSwipeableTableViewCellTest, EachBackButtonReportsItsTagAndALikeClosesTheRowAMomentLater)
{
    struct Case {
        bool hidesTrash;
        int tag;
        double closesAfter;
    };
    std::vector<Case> const cases {
        { true, 1, 0.1 }, // like: the thumb shows pressed for a moment
        { false, 1, 0 }, // trash
        { true, 2, 0 },
        { true, 3, 0 },
        { true, 4, 0 },
        { false, 5, 0 },
    };
    for (auto const& test : cases) {
        std::string name = std::string(test.hidesTrash ? "like row" : "trash row") + " tag " + std::to_string(test.tag);
        // The flag is set before load() so that the rows are built with it.
        list->hidesTrash = test.hidesTrash;
        load();
        auto cell = openRow(2);
        // Cleared after opening, so that the row's own swipe report is not counted as a button
        // report.
        list->heard.clear();
        auto button = cell->backView()->viewWithTag(test.tag);
        ASSERT_NE(button, nullptr) << name;
        // The touch point is five points inside the button, converted out of the button's own
        // coordinates into the coordinates the driver takes.
        driver->touchDown(button->convertPoint({ 5, 5 }, nullptr));
        driver->touchUp(button->convertPoint({ 5, 5 }, nullptr));
        EXPECT_EQ(list->heard, std::vector<std::string> { "button " + std::to_string(test.tag) + " row 2" }) << name;
        if (test.closesAfter > 0) {
            // Just short of the delay the row must not have begun closing; the final hundredth
            // lets the delayed close begin.
            TouchDriver::wait(test.closesAfter - 0.01);
            EXPECT_FALSE(cell->contentViewMoving()) << name << ": still open";
            TouchDriver::wait(0.01);
        } else {
            // A zero wait runs one turn of the run loop, which is where a close queued for the
            // next turn begins.
            TouchDriver::wait(0);
        }
        EXPECT_TRUE(cell->contentViewMoving()) << name << ": closing";
        // 0.3 s covers the 0.21 s close with the bounce.
        TouchDriver::wait(0.3);
        EXPECT_TRUE(cell->backView()->isHidden()) << name;
    }
}

TEST_F(QVSwipeableTableViewCellTest, TheTrashRowAndTheLikeRowShowTheirOwnFirstButton)
{
    auto like = looseRow(true);
    auto trash = looseRow(false);
    auto& images = ImageRegistry::shared();
    EXPECT_EQ(like->button1()->backgroundImage(), images.named("browseSwipeThumb.png"));
    EXPECT_EQ(like->button1()->backgroundImage(Selected), images.named("browseSwipeThumbSelected.png"));
    EXPECT_EQ(trash->button1()->backgroundImage(), images.named("browseSwipeTrash.png"));
    // Without this check, two null images would make the equalities above pass trivially.
    EXPECT_NE(like->button1()->backgroundImage(), nullptr) << "the bundle is drawn";
    trash->setHidesTrash(true);
    // The first button's image is chosen when the row is built; changing hidesTrash afterwards
    // does not change it.
    EXPECT_EQ(trash->button1()->backgroundImage(), images.named("browseSwipeTrash.png")) << "chosen once, at creation";
}

TEST_F(QVSwipeableTableViewCellTest, AReusedRowIsClosedAndForgetsItsPendingClose)
{
    load();
    auto cell = openRow(2);
    // This tap queues a close for later. prepareForReuse must both close the row at once and
    // cancel that queued close.
    cell->button1()->tap();
    cell->prepareForReuse();
    EXPECT_TRUE(cell->backView()->isHidden());
    EXPECT_DOUBLE_EQ(frontX(*cell), 0);
    EXPECT_FALSE(cell->contentViewMoving());
    EXPECT_FALSE(cell->isSelected());
    EXPECT_TRUE(cell->frontView()->layer().animationKeys().empty());

    // Opened again for its next theme, it stays open past the old close.
    cell->revealBackView();
    // 0.5 s is well past the 0.1 s delay, so an uncancelled close would already have hidden the
    // back view.
    TouchDriver::wait(0.5);
    EXPECT_FALSE(cell->backView()->isHidden());
    EXPECT_FALSE(cell->contentViewMoving());
}

// The row is opened, its like button tapped to queue a delayed close, and then every owner is
// dropped. The expired weak pointer proves the row is gone before the close is due, and the final
// wait lets that due time pass.
TEST_F(QVSwipeableTableViewCellTest, ARowFreedBeforeItsDelayedCloseIsLeftAlone)
{
    load();
    std::weak_ptr<SwipableCell> gone;
    {
        auto cell = openRow(2);
        gone = cell;
        cell->button1()->tap();
        table->removeFromSuperview();
        table.reset();
    }
    list.reset();
    EXPECT_TRUE(gone.expired());
    TouchDriver::wait(0.2);
}

TEST_F(QVSwipeableTableViewCellTest, APressOnARowTheTableNoLongerShowsDoesNothing)
{
    load();
    auto cell = openRow(0);
    // Scrolling by 300 takes row 0 off screen, so the table no longer has an index for this cell.
    table->setContentOffset({ 0, 300 });
    table->layoutIfNeeded();
    ASSERT_FALSE(table->indexPathForCell(*cell).has_value());
    list->heard.clear();

    cell->button3()->tap();
    TouchDriver::wait(0.3);
    // gtest builds the streamed message only when the expectation fails, so front() is called only
    // on a list that is not empty.
    EXPECT_TRUE(list->heard.empty()) << "never row 0 or another theme: " << list->heard.front();

    // A row that was never in a table has no index either, even with the list set as its delegate.
    auto loose = looseRow();
    loose->setCellDelegate(list);
    loose->revealBackView();
    TouchDriver::wait(0.2);
    loose->button2()->tap();
    TouchDriver::wait(0.3);
    EXPECT_TRUE(list->heard.empty()) << "a row outside any table";
    // The dropped press does not close the row, so its back view is still showing.
    EXPECT_FALSE(loose->backView()->isHidden());
}

TEST_F(QVSwipeableTableViewCellTest, TheHighlightedRowDrawsTheLitBackground)
{
    auto cell = looseRow();
    auto& images = ImageRegistry::shared();
    struct Case {
        bool selected;
        char const* background;
    };
    // setSelected marks the front view for redrawing, and rendering then picks the lit or plain
    // background. The cell stays non-opaque with a clear colour so that this background image is
    // what shows.
    for (auto const& test : { Case { true, "cellBackSelected.png" }, Case { false, "cellBack.png" } }) {
        cell->setSelected(test.selected);
        EXPECT_TRUE(cell->frontView()->needsDisplay());
        Renderer::render(*cell);
        EXPECT_EQ(cell->rowBG()->image(), images.named(test.background)) << test.background;
        EXPECT_FALSE(cell->isOpaque());
        EXPECT_EQ(cell->backgroundColor(), Color::clear());
    }
    // With nothing changed since the last render, no view is left needing display.
    Renderer::render(*cell);
    EXPECT_FALSE(cell->needsDisplay()) << "drawing again changes nothing";
    EXPECT_FALSE(cell->frontView()->needsDisplay());
}

TEST_F(QVSwipeableTableViewCellTest, AnOpenRowShowsItsButtonsInPlaceOfItsTexts)
{
    load();
    row(0)->setTitle("Glass and Steel", "May 2, 2026 - ana");
    EXPECT_TRUE(driver->isTextVisible("Glass and Steel"));
    EXPECT_TRUE(driver->isTextVisible("May 2, 2026 - ana"));
    // Opening the row puts the back buttons over the texts, so neither text is visible any more.
    openRow(0);
    EXPECT_FALSE(driver->isTextVisible("Glass and Steel"));
    EXPECT_FALSE(driver->isTextVisible("May 2, 2026 - ana"));
}
