/*
 * Tests for the view tree: hit testing, converting points and rects between views, the anchor
 * point's effect on frame and position, tag lookup and ownership, and subviews added inside a
 * constructor. Each test starts from a fixture tree of window, panel and the panel's two children,
 * and then changes it.
 */
#include "UiFixture.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The panel sits at (10,20) in the window. Back spans panel x 0 to 100 and front spans x 50 to
// 150, so the two overlap from 50 to 100; front is added last and so is on top.
class ViewTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<View> panel = std::make_shared<View>(Rect { 10, 20, 200, 100 });
    std::shared_ptr<View> back = std::make_shared<View>(Rect { 0, 0, 100, 50 });
    std::shared_ptr<View> front = std::make_shared<View>(Rect { 50, 0, 100, 50 });

    ViewTest()
    {
        window->makeKeyAndVisible();
        window->addSubview(panel);
        panel->addSubview(back);
        panel->addSubview(front);
    }
};

}

TEST_F(ViewTest, HitTestingFindsTheFrontmostVisibleInteractiveView)
{
    struct Case {
        std::string name;
        std::function<void()> change;
        Point point;
        std::shared_ptr<View> expected;
    };
    // The cases run in order and each change stays in place for the cases after it. Window point
    // (80,30) is (70,10) in the panel, which lies inside both children.
    std::vector<Case> cases {
        { "overlap goes to the front view", [] {}, { 80, 30 }, front },
        { "only the back view there", [] {}, { 30, 30 }, back },
        { "panel outside its children", [] {}, { 30, 90 }, panel },
        { "outside everything but the window", [] {}, { 300, 400 }, window },
        { "brought to front", [this] { panel->bringSubviewToFront(*back); }, { 80, 30 }, back },
        { "sent to back", [this] { panel->sendSubviewToBack(*back); }, { 80, 30 }, front },
        { "hidden views are passed over", [this] { front->setHidden(true); }, { 80, 30 }, back },
        { "views without interaction are passed over", [this] { back->setUserInteractionEnabled(false); }, { 80, 30 }, panel },
        { "a transparent panel takes nothing", [this] { panel->setAlpha(0); }, { 80, 30 }, window },
    };
    for (auto const& test : cases) {
        test.change();
        EXPECT_EQ(window->hitTest(test.point), test.expected) << test.name;
    }
}

TEST_F(ViewTest, PointsConvertThroughFramesAndScrolledBounds)
{
    panel->setBounds({ 0, 30, 200, 100 }); // scrolled down by 30
    // The bounds origin (0,30) moves the children up 30. Front's origin (50,0) in the panel
    // becomes (50,-30), and the panel's frame origin (10,20) turns that into (60,-10).
    EXPECT_EQ(front->convertPoint({ 0, 0 }, nullptr), (Point { 60, -10 }));
    EXPECT_EQ(front->convertPoint({ 0, 0 }, back.get()), (Point { 50, 0 }));
    EXPECT_EQ(back->convertPointFrom({ 60, -10 }, nullptr), (Point { 50, 0 }));
    // The panel's own point (1,2) less its bounds origin is (1,-28); adding its frame origin gives
    // (11,-8).
    EXPECT_EQ(panel->convertRect({ 1, 2, 3, 4 }, nullptr), (Rect { 11, -8, 3, 4 }));
}

TEST_F(ViewTest, AnAnchorPointMovesTheFrameButNotThePosition)
{
    auto row = std::make_shared<View>(Rect { 0, 0, 320, 60 });
    EXPECT_EQ(row->center(), (Point { 160, 30 }));
    row->layer().setAnchorPoint({ 0, 0.5 });
    EXPECT_EQ(row->center(), (Point { 160, 30 }));
    // The position stays at (160,30), so the frame's x is 160 - 0*320 and its y is 30 - 0.5*60.
    EXPECT_EQ(row->frame(), (Rect { 160, 0, 320, 60 }));
    row->setFrame({ 0, 0, 320, 60 });
    // setFrame puts the position at the anchor: x is 0 + 0*320 and y is 0 + 0.5*60.
    EXPECT_EQ(row->layer().position(), (Point { 0, 30 }));
}

TEST_F(ViewTest, TreesKeepOrderTagsAndOwnership)
{
    front->setTag(5);
    auto inner = std::make_shared<View>();
    inner->setTag(7);
    back->addSubview(inner);
    EXPECT_EQ(window->viewWithTag(7), inner);
    EXPECT_EQ(window->viewWithTag(5), front);
    EXPECT_FALSE(window->viewWithTag(99));
    EXPECT_EQ(inner->window(), window);
    EXPECT_TRUE(inner->isDescendantOf(*panel));

    std::weak_ptr<View> weakInner = inner;
    inner.reset();
    EXPECT_FALSE(weakInner.expired()) << "a superview owns its subviews";
    // Once back leaves its superview and the local pointer is reset, nothing owns back any more,
    // and so nothing owns inner.
    back->removeFromSuperview();
    back.reset();
    EXPECT_TRUE(weakInner.expired());

    front->addSubview(panel);
    EXPECT_EQ(panel->superview(), window) << "a view cannot become its own descendant";

    auto other = std::make_shared<View>();
    // Back was removed earlier, so moving front leaves the panel empty. The other view is in no
    // window, so front has none either.
    other->addSubview(front);
    EXPECT_TRUE(panel->subviews().empty()) << "adding elsewhere moves the view";
    EXPECT_FALSE(front->window());
}

TEST_F(ViewTest, SubviewsBuiltInAConstructorConvertPointsOnceInTheWindow)
{
    // A view that builds its children before any shared pointer owns it.
    class Framed final : public View {
    public:
        Framed()
            : View(Rect { 0, 0, 100, 100 })
            , inner(std::make_shared<View>(Rect { 10, 10, 50, 50 }))
        {
            addSubview(inner);
        }
        std::shared_ptr<View> inner;
    };
    auto framed = std::make_shared<Framed>();
    framed->setFrame({ 40, 40, 100, 100 });
    window->addSubview(framed);
    EXPECT_EQ(framed->inner->superview(), framed);
    // Inner's origin (10,10) plus framed's frame origin (40,40) gives (50,50).
    EXPECT_EQ(framed->inner->convertPoint({ 0, 0 }, nullptr), (Point { 50, 50 }));
    EXPECT_EQ(window->hitTest({ 55, 55 }), framed->inner);
}
