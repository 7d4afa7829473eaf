// The swipeable list in the desktop window, on SDL's dummy video driver: the
// mouse is the finger, so a drag over a row swipes it and a press selects it.

#include "SwipeFixture.h"
#include "app/WindowHost.h"
#include "tests/support/WindowEvents.h"

#include "platform/net/HttpClient.h"

#include <SDL.h>

using namespace platform;

namespace {

class SwipeableListInAWindowTest : public shell_testing::SwipeFixture {
protected:
    std::unique_ptr<WindowHost> host;

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        load();
        host = std::make_unique<WindowHost>(driver->window());
        ASSERT_TRUE(host->open());
        host->pumpOnce();
    }

    void TearDown() override
    {
        host.reset();
    }

    // The mouse at a point of the handset's screen, as the desktop reports it.
    void mouse(Uint32 type, Point at)
    {
        SDL_Event event = testing_support::mouseEvent(type, testing_support::windowPixel(*host, at));
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        host->pumpOnce();
    }
};

}

TEST_F(SwipeableListInAWindowTest, AMouseDragToTheLeftOverARowSwipesItOpen)
{
    Point start = pointOnRow(2);
    mouse(SDL_MOUSEBUTTONDOWN, start);
    for (double dx = 5; dx <= 60; dx += 5)
        mouse(SDL_MOUSEMOTION, { start.x - dx, start.y + 1 });
    mouse(SDL_MOUSEBUTTONUP, { start.x - 60, start.y + 1 });
    TouchDriver::wait(0.3);

    EXPECT_EQ(list->heard, std::vector<std::string> { "swipe 2" });
    EXPECT_FALSE(row(2)->backView()->isHidden());
    EXPECT_DOUBLE_EQ(frontX(*row(2)), 320);
    EXPECT_EQ(table->contentOffset(), (Point { 0, 0 })) << "the list did not scroll";

    // The buttons answer the mouse too.
    mouse(SDL_MOUSEBUTTONDOWN, { 224, 150 });
    mouse(SDL_MOUSEBUTTONUP, { 224, 150 });
    EXPECT_EQ(list->heard.back(), "button 4 row 2");
}

TEST_F(SwipeableListInAWindowTest, AMousePressHeldOnARowSelectsIt)
{
    mouse(SDL_MOUSEBUTTONDOWN, pointOnRow(3));
    TouchDriver::wait(0.1);
    EXPECT_TRUE(row(3)->isSelected());
    mouse(SDL_MOUSEBUTTONUP, pointOnRow(3));
    EXPECT_EQ(list->heard, std::vector<std::string> { "select 3" });
}

// A mouse click is a tap however short it is: the row lights up and is
// chosen even when the button comes up before the highlight's delay.
TEST_F(SwipeableListInAWindowTest, AClickOfAnyLengthSelectsTheRow)
{
    testing_support::Mouse mouse(*host);
    for (double hold : { 0.0, 0.02, 0.1 }) {
        SCOPED_TRACE(hold);
        list->heard.clear();
        mouse.click(pointOnRow(3), hold);
        EXPECT_EQ(list->heard, std::vector<std::string> { "select 3" });
        EXPECT_FALSE(row(3)->isSelected()) << "the highlight goes when the button comes up";
    }
}

// However fast or slow the mouse moves sideways, the row opens once the
// drag has gone the swipe's distance, and the list does not scroll.
TEST_F(SwipeableListInAWindowTest, ASwipeAtAnySpeedOpensTheRow)
{
    testing_support::Mouse mouse(*host);
    for (double step : { 3.0, 8.0, 20.0, 60.0 }) {
        SCOPED_TRACE(step);
        list->heard.clear();
        Point const start = pointOnRow(2);
        mouse.drag(start, { start.x - 60, start.y + 2 }, step);
        TouchDriver::wait(0.5);
        EXPECT_EQ(list->heard, std::vector<std::string> { "swipe 2" });
        EXPECT_FALSE(row(2)->backView()->isHidden());
        EXPECT_EQ(table->contentOffset(), (Point { 0, 0 }));
        table->hideVisibleBackView(false);
        TouchDriver::wait(0.5);
    }
}
