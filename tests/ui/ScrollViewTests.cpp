/*
 * Tests a scroll view under simulated touches and a clock the test controls: flings that coast and
 * slow down, slow drags that stop in place, pulling past the top, content insets, animated
 * scrolls, and touches shared with a button inside the content. The fixture puts a 320 by 400
 * scroll view holding 2000 points of content into a visible window and attaches a ScrollLog
 * delegate that records callbacks as strings. TouchDriver feeds finger events into that window.
 * Tests advance ui.clock() to let deceleration, springing back and animations run, then read
 * contentOffset and the logged events.
 */
#include "UiFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenUpdates.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Records delegate callbacks so tests can compare their exact order. Lifecycle callbacks append
// fixed strings to events, and each scroll callback appends the vertical offset at that moment to
// offsets.
class ScrollLog final : public ScrollViewDelegate {
public:
    std::vector<std::string> events;
    std::vector<double> offsets;
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("begin dragging"); }
    void scrollViewDidScroll(ScrollView& view) override { offsets.push_back(view.contentOffset().y); }
    // The decelerate flag picks one of two strings, so a test can tell a release that keeps
    // coasting from one that stops where it is.
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override { events.push_back(decelerate ? "end dragging, decelerating" : "end dragging"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("end decelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("end animation"); }
};

class ScrollViewTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    // 400 points high. With the 2000-point content set below, the largest resting offset is 2000 -
    // 400 = 1600, which the fling test uses as its upper bound.
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect { 0, 0, 320, 400 });
    std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
    TouchDriver driver { window };

    // The window is shown and holds the scroll view before the content size and delegate are set,
    // so each test starts with the view on screen and the delegate attached.
    ScrollViewTest()
    {
        window->makeKeyAndVisible();
        window->addSubview(scroll);
        scroll->setContentSize({ 320, 2000 });
        scroll->setDelegate(log);
    }
};

}

// Trace: the finger moves 200 points in 0.1 s, so at release the offset equals the finger's travel
// (200) and the view keeps moving. Two equal 0.1 s slices must show less movement in the second.
// After 5 more seconds it must have stopped more than 50 points past the release point and within
// 1600, and one more second must not move it.
TEST_F(ScrollViewTest, AFlingScrollsThenSlowsToAStopOnTheClock)
{
    // 200 points up in 0.1 s: the content follows the finger, then coasts.
    driver.drag(Point { 160, 350 }, Point { 160, 150 }, 0.1);
    double released = scroll->contentOffset().y;
    EXPECT_NEAR(released, 200, 0.01);
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_EQ(log->events, (std::vector<std::string> { "begin dragging", "end dragging, decelerating" }));

    ui.clock().advance(0.1);
    double early = scroll->contentOffset().y - released;
    ui.clock().advance(0.1);
    double later = scroll->contentOffset().y - released - early;
    EXPECT_GT(early, 0);
    EXPECT_LT(later, early) << "each stretch of time moves it less";

    ui.clock().advance(5);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(log->events.back(), "end decelerating");
    double resting = scroll->contentOffset().y;
    EXPECT_GT(resting, released + 50);
    EXPECT_LE(resting, 2000 - 400);
    ui.clock().advance(1);
    EXPECT_EQ(scroll->contentOffset().y, resting);
}

// Ten 10-point steps 0.05 s apart, then a 0.2 s pause before lifting. The pause leaves no speed at
// release, so the offset stays at the 100 points dragged and the delegate hears a plain "end
// dragging".
TEST_F(ScrollViewTest, ASlowDragStopsWhereTheFingerLetGo)
{
    driver.touchDown({ 160, 300 });
    for (int step = 1; step <= 10; ++step) {
        TouchDriver::wait(0.05);
        driver.touchMove({ 160, 300.0 - 10 * step });
    }
    TouchDriver::wait(0.2);
    driver.touchUp({ 160, 200 });
    ui.clock().advance(1);
    EXPECT_NEAR(scroll->contentOffset().y, 100, 0.01);
    EXPECT_EQ(log->events, (std::vector<std::string> { "begin dragging", "end dragging" }));
}

// The finger pulls 140 points down from offset 0. While held, the offset shows half of that, as
// the existing comment says. On release the view decelerates back to 0 within 0.5 s and logs "end
// decelerating".
TEST_F(ScrollViewTest, PullingPastTheTopStretchesThenSpringsBack)
{
    driver.touchDown({ 160, 100 });
    TouchDriver::wait(0.05);
    driver.touchMove({ 160, 240 });
    // 140 points of pull show as 70.
    EXPECT_NEAR(scroll->contentOffset().y, -70, 0.01);
    driver.touchUp({ 160, 240 });
    EXPECT_EQ(log->events.back(), "end dragging, decelerating");
    ui.clock().advance(0.5);
    EXPECT_NEAR(scroll->contentOffset().y, 0, 0.01);
    EXPECT_EQ(log->events.back(), "end decelerating");
}

// A 60-point top inset makes -60 the resting top instead of 0. A 20-point pull down from there
// springs back to -60.
TEST_F(ScrollViewTest, AContentInsetMovesTheRestingTop)
{
    scroll->setContentInset({ 60, 0, 0, 0 });
    scroll->setContentOffset({ 0, -60 });
    driver.drag(Point { 160, 100 }, Point { 160, 120 }, 0.5);
    ui.clock().advance(0.5);
    EXPECT_NEAR(scroll->contentOffset().y, -60, 0.01);
}

TEST_F(ScrollViewTest, WhenTheRoomForAKeyboardGoesTheContentComesBackToItsEnd)
{
    // A form shorter than its view, scrolled up over a keyboard's room:
    // room made by an inset, or by a view made shorter (a form's picker).
    scroll->setContentSize({ 320, 300 });
    // Room to scroll: 300 + 216 - 400 = 116, which is exactly the offset set next.
    scroll->setContentInset({ 0, 0, 216, 0 });
    scroll->setContentOffset({ 0, 116 });
    // Without the inset the limit is 300 - 400, below zero, so the offset is pulled back to 0.
    scroll->setContentInset({});
    EXPECT_EQ(scroll->contentOffset().y, 0);

    // A 184-point view also allows 300 - 184 = 116. Growing to 250 lowers the limit to 50, and
    // growing to 400 brings it down to 0.
    scroll->setFrame({ 0, 0, 320, 184 });
    scroll->setContentOffset({ 0, 116 });
    scroll->setFrame({ 0, 0, 320, 250 });
    EXPECT_EQ(scroll->contentOffset().y, 50) << "as far as the taller view allows";
    scroll->setFrame({ 0, 0, 320, 400 });
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // An offset far past any limit is kept when the view gets shorter; only the growth above
    // clamped it.
    scroll->setContentOffset({ 0, 1000 });
    scroll->setFrame({ 0, 0, 320, 200 });
    EXPECT_EQ(scroll->contentOffset().y, 1000) << "a shorter view leaves the offset alone";
    scroll->setFrame({ 0, 0, 320, 400 });
    scroll->setContentOffset({});

    // Under a finger the content stays where the finger has it.
    scroll->setContentInset({ 0, 0, 216, 0 });
    // Two moves drag the content up. Removing the inset while the finger is still down must leave
    // the dragged offset as it is.
    driver.touchDown({ 160, 300 });
    driver.touchMove({ 160, 250 });
    driver.touchMove({ 160, 200 });
    double const dragged = scroll->contentOffset().y;
    ASSERT_GT(dragged, 0);
    scroll->setContentInset({});
    EXPECT_EQ(scroll->contentOffset().y, dragged);
    driver.touchUp({ 160, 200 });
}

TEST_F(ScrollViewTest, ScrollingToARectangleAnimatesAndTellsTheDelegate)
{
    // A 44-point rectangle at y 900. Nothing moves at once. After 0.4 s its bottom edge (944) sits
    // at the view's bottom, so the offset is 944 - 400 = 544, and the only event logged is "end
    // animation".
    scroll->scrollRectToVisible({ 0, 900, 320, 44 }, true);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    ui.clock().advance(0.4);
    EXPECT_NEAR(scroll->contentOffset().y, 944 - 400, 0.01);
    EXPECT_EQ(log->events, (std::vector<std::string> { "end animation" }));
}

// Trace: an animated scroll to 600 is caught after 0.1 s somewhere between 0 and 600. A finger put
// down stops it there. The offset stays at the caught value through the release and another
// second, and the delegate still gets "end animation".
TEST_F(ScrollViewTest, AFingerOnAListGlidingToARowHoldsItWhereItIs)
{
    // A form sent to a row with an animation, then a click on a field in it
    // before the glide ends: the content stops under the finger, so the
    // click lands where it was aimed.
    scroll->setContentOffset({ 0, 600 }, true);
    ui.clock().advance(0.1);
    double const caught = scroll->contentOffset().y;
    EXPECT_GT(caught, 0);
    EXPECT_LT(caught, 600);
    EXPECT_TRUE(scroll->isMovingByItself());

    driver.touchDown({ 160, 200 });
    EXPECT_FALSE(scroll->isMovingByItself());
    ui.clock().advance(1);
    driver.touchUp({ 160, 200 });
    ui.clock().advance(1);
    EXPECT_EQ(scroll->contentOffset().y, caught);
    EXPECT_EQ(log->events, (std::vector<std::string> { "end animation" })) << "whoever waits for the glide's end hears of it";
}

// A quick tap reaches the button straight away. A touch held 0.2 s highlights it. A move of 50
// points then turns the touch into a scroll, which sends TouchCancel instead of a press and
// removes the highlight.
TEST_F(ScrollViewTest, AButtonInTheContentIsTappedButLosesADrag)
{
    auto button = std::make_shared<Button>(Rect { 60, 100, 200, 60 });
    button->setTitle("Press");
    int presses = 0;
    int cancels = 0;
    button->addTarget({}, TouchUpInside, [&](Control&) { ++presses; });
    button->addTarget({}, TouchCancel, [&](Control&) { ++cancels; });
    scroll->addSubview(button);

    EXPECT_TRUE(driver.tapText("Press"));
    EXPECT_EQ(presses, 1) << "a quick tap is not held back";

    // Point (160, 130) lies inside the button's frame, 60 to 260 across and 100 to 160 down.
    driver.touchDown({ 160, 130 });
    TouchDriver::wait(0.2);
    EXPECT_TRUE(button->isHighlighted()) << "held past the delay, the button hears of it";
    driver.touchMove({ 160, 110 });
    driver.touchMove({ 160, 80 });
    driver.touchUp({ 160, 80 });
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(button->isHighlighted());
}

// The knob shows only while the content moves. Once it stops (a drag let go
// where it is, a flash over), the knob's place must be drawn again, or a
// window that draws only what changed keeps the knob on a still list.
TEST_F(ScrollViewTest, TheKnobsPlaceIsDrawnAgainOnceTheContentStops)
{
    // On a white background, the check below can treat any pixel with red under 200 in column 316,
    // near the right edge of the 320-wide view, as the knob.
    scroll->setBackgroundColor(Color::whiteColor());
    auto knobShows = [&] {
        auto picture = Renderer::render(*window, 1);
        for (int y = 0; y < 400; ++y) {
            if (picture->pixelAt(316, y).red < 200)
                return true;
        }
        return false;
    };
    // move must leave the knob on screen; stop must end the motion.
    struct Case {
        std::string name;
        std::function<void()> move;
        std::function<void()> stop;
    };
    std::vector<Case> const cases {
        { "a drag let go where it is",
            [&] {
                driver.touchDown({ 160, 300 });
                for (int step = 1; step <= 5; ++step) {
                    TouchDriver::wait(0.05);
                    driver.touchMove({ 160, 300.0 - 10 * step });
                }
                TouchDriver::wait(0.2);
            },
            [&] { driver.touchUp({ 160, 250 }); } },
        { "a flash", [&] { scroll->flashScrollIndicators(); }, [&] { ui.clock().advance(0.5); } },
    };
    for (auto const& test : cases) {
        test.move();
        EXPECT_TRUE(knobShows()) << test.name;
        // Marks everything as drawn, so a true hasChanges after stop comes from stopping itself.
        ScreenUpdates::didDraw();
        test.stop();
        EXPECT_TRUE(ScreenUpdates::hasChanges()) << test.name << ": the knob's place is drawn again";
        EXPECT_FALSE(knobShows()) << test.name;
        // Clears pending changes again so the next case starts with none.
        ScreenUpdates::didDraw();
    }
}
