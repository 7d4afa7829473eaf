// The drawn segmented control: its geometry, its cut segment pictures, and
// selection at touch down.

#include "Classes/shell/QVSegmentedControl.h"
#include "ScreenFixture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Midpoint of a rectangle, used as the touch point for a segment.
Point centreOf(Rect const& rect)
{
    return { rect.x() + rect.width() / 2, rect.y() + rect.height() / 2 };
}

// Logs each callback as "kind:number", with segmentAction logging the button's tag. This makes
// order and index checkable as one list.
class RecordingSegmentDelegate : public QVSegmentedControlDelegate {
public:
    std::vector<std::string> heard;
    void touchDownAtSegmentIndex(int index) override { heard.push_back("down:" + std::to_string(index)); }
    void segmentAction(Button& segment) override { heard.push_back("action:" + std::to_string(segment.tag())); }
    void touchUpInsideSegmentIndex(int index) override { heard.push_back("up:" + std::to_string(index)); }
};

// A control across the top of a 320-point window, its touches heard by a
// recording delegate.
class QVSegmentedControlTest : public shell_testing::BundleFixture {
protected:
    // One delegate shared by every control a test builds through showControl, so its log spans
    // them all.
    std::shared_ptr<RecordingSegmentDelegate> delegate = std::make_shared<RecordingSegmentDelegate>();
    std::shared_ptr<Window> window;
    std::unique_ptr<TouchDriver> driver;

    // Each call replaces the window and touch driver. A second call in the same test therefore
    // drops the earlier control's window, and later taps reach only the new control.
    std::shared_ptr<QVSegmentedControl> showControl(std::vector<QVSegmentedControl::Item> const& items, bool lastTabSmaller = false)
    {
        window = std::make_shared<Window>(Screen::bounds());
        auto control = std::make_shared<QVSegmentedControl>(items, delegate, lastTabSmaller);
        window->addSubview(control);
        window->makeKeyAndVisible();
        driver = std::make_unique<TouchDriver>(window);
        return control;
    }

    void TearDown() override
    {
        driver.reset();
        BundleFixture::TearDown();
    }

    // Enabled flags in button order; the selected segment is the one disabled.
    static std::vector<bool> enabledStates(QVSegmentedControl const& control)
    {
        std::vector<bool> states;
        for (auto const& button : control.buttons())
            states.push_back(button->isEnabled());
        return states;
    }

    // Counts every ImageView child as a divider and returns their x positions in subview order.
    static std::vector<double> dividerLefts(QVSegmentedControl& control)
    {
        std::vector<double> lefts;
        for (auto const& child : control.subviews()) {
            if (std::dynamic_pointer_cast<ImageView>(child))
                lefts.push_back(child->frame().x());
        }
        return lefts;
    }
};

}

TEST_F(QVSegmentedControlTest, SegmentsShareTheWidthRoundedUpOrBesideASmallLastTab)
{
    struct Case {
        char const* name;
        std::vector<QVSegmentedControl::Item> items;
        bool lastTabSmaller;
        std::vector<double> lefts;
        std::vector<double> widths;
        std::vector<double> dividers;
    };
    // Worked numbers, with 6-point margins in a 320-point row leaving 308 and each divider 1 point
    // wide. Three segments: (308 − 2)/3 = 102 wide, spaced 103 apart. Four with a 50-point last
    // tab: (308 − 50 − 3)/3 = 85. Two segments: (308 − 1)/2 = 153.5 rounds up to 154, so the
    // second ends at 315, one point into the right margin. Each divider sits at its segment's
    // right edge.
    std::vector<Case> const cases {
        { "three", { "Featured", "Popular", "Categories" }, false, { 6, 109, 212 }, { 102, 102, 102 }, { 108, 211 } },
        { "four with a small last tab", { "Featured", "Popular", "Categories", Image::blank(16, 16) }, true, { 6, 92, 178, 264 },
            { 85, 85, 85, 50 }, { 91, 177, 263 } },
        { "two, rounding into the margin", { "Created", "Liked" }, false, { 6, 161 }, { 154, 154 }, { 160 } },
    };
    for (auto const& test : cases) {
        auto control = showControl(test.items, test.lastTabSmaller);
        // The control is 320×44 whatever its items, and every segment sits at y 6 with height 32.
        EXPECT_EQ(control->frame(), (Rect { 0, 0, 320, 44 })) << test.name;
        ASSERT_EQ(control->buttons().size(), test.items.size()) << test.name;
        for (std::size_t index = 0; index < test.items.size(); ++index) {
            auto const& button = *control->buttons()[index];
            EXPECT_EQ(button.tag(), int(index)) << test.name;
            EXPECT_EQ(button.frame(), (Rect { test.lefts[index], 6, test.widths[index], 32 })) << test.name << " segment " << index;
        }
        EXPECT_EQ(dividerLefts(*control), test.dividers) << test.name;
        EXPECT_EQ(enabledStates(*control).front(), false) << test.name << ": the first segment starts selected";
    }
}

TEST_F(QVSegmentedControlTest, ATextSegmentHasTheGreyBoldTitleAndAPictureSegmentItsPicture)
{
    auto icon = Image::blank(16, 16);
    // An item may be a title, a picture or an empty std::monostate. The empty item gives a button
    // with neither title nor image.
    auto control = showControl({ "Featured", icon, std::monostate {} });
    auto const& text = *control->buttons()[0];
    EXPECT_EQ(text.title(), "Featured");
    // Grey at 169/255 on a black shadow in 12-point bold.
    EXPECT_EQ(text.titleColor(), Color::white(169.0 / 255.0));
    EXPECT_EQ(text.titleShadowColor(), Color::black());
    EXPECT_EQ(text.titleLabel().font(), Font::boldSystem(12));
    EXPECT_EQ(control->buttons()[1]->image(), icon);
    EXPECT_EQ(control->buttons()[1]->title(), "");
    EXPECT_FALSE(control->buttons()[2]->image());
    EXPECT_EQ(control->buttons()[2]->title(), "");
    // The selected segment shows the pressed picture, the others the plain one.
    for (auto const& button : control->buttons()) {
        ASSERT_TRUE(button->backgroundImage());
        EXPECT_EQ(button->backgroundImage(Disabled), button->backgroundImage(Highlighted));
        EXPECT_NE(button->backgroundImage(Disabled), button->backgroundImage());
        EXPECT_EQ(button->backgroundImage()->size(), (Size { button->frame().width(), 32 }));
    }
}

TEST_F(QVSegmentedControlTest, OnlyTheControlsOuterEndsShowTheirRoundedCaps)
{
    auto source = bundleImage("segmentedControlButton.png");
    ASSERT_TRUE(source);
    // The bundle picture is made stretchable with kCapWidth fixed columns at each side and no
    // vertical caps.
    auto stretchable = source->stretchable(QVSegmentedControl::kCapWidth, 0);
    // The picture's outline is drawn on its outermost columns; the face
    // between is lighter.
    Pixel const outline = source->pixelAt(0, 16);
    struct Case {
        char const* name;
        int cap;
        bool leftOutline;
        bool rightOutline;
    };
    // LeftEnd keeps only the left outline, Middle neither and RightEnd only the right one. Every
    // piece is 85×32 and opaque in the middle.
    std::vector<Case> const cases {
        { "left end", QVSegmentedControl::LeftEnd, true, false },
        { "middle", QVSegmentedControl::Middle, false, false },
        { "right end", QVSegmentedControl::RightEnd, false, true },
    };
    for (auto const& test : cases) {
        auto piece = QVSegmentedControl::createCapImage(*stretchable, test.cap, QVSegmentedControl::kCapWidth, 85);
        ASSERT_TRUE(piece) << test.name;
        EXPECT_EQ(piece->size(), (Size { 85, 32 })) << test.name;
        EXPECT_EQ(piece->pixelAt(0, 16) == outline, test.leftOutline) << test.name;
        EXPECT_EQ(piece->pixelAt(84, 16) == outline, test.rightOutline) << test.name;
        EXPECT_EQ(piece->pixelAt(42, 16).alpha, 255) << test.name;
    }
    // A cap value that is none of the three still returns an image, but one that is transparent
    // where the face would be.
    auto nothing = QVSegmentedControl::createCapImage(*stretchable, 7, QVSegmentedControl::kCapWidth, 85);
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->pixelAt(42, 16).alpha, 0);
}

// Touch down alone selects segment 1, disables it and calls the delegate with down and then
// action. The up callback waits until the finger lifts.
TEST_F(QVSegmentedControlTest, TouchingASegmentSelectsItBeforeTheFingerLifts)
{
    auto control = showControl({ "Featured", "Popular", "Categories" });
    Point const popular = centreOf(control->buttons()[1]->frame());
    driver->touchDown(popular);
    EXPECT_EQ(control->selectedSegmentIndex(), 1u);
    EXPECT_EQ(enabledStates(*control), (std::vector<bool> { true, false, true }));
    EXPECT_EQ(delegate->heard, (std::vector<std::string> { "down:1", "action:1" }));
    driver->touchUp(popular);
    EXPECT_EQ(delegate->heard, (std::vector<std::string> { "down:1", "action:1", "up:1" }));
}

// Segment 0 starts selected and disabled, so tapping it logs nothing. After segment 2 is chosen,
// the log is cleared so that the repeat tap on 2 can be seen to log nothing too.
TEST_F(QVSegmentedControlTest, TheSelectedSegmentIgnoresTouches)
{
    auto control = showControl({ "Featured", "Popular", "Categories" });
    driver->tap(centreOf(control->buttons()[0]->frame()));
    EXPECT_TRUE(delegate->heard.empty());
    driver->tap(centreOf(control->buttons()[2]->frame()));
    delegate->heard.clear();
    driver->tap(centreOf(control->buttons()[2]->frame()));
    EXPECT_TRUE(delegate->heard.empty());
    EXPECT_EQ(control->selectedSegmentIndex(), 2u);
}

// setSelectedSegmentIndex moves the selection silently. An out-of-range 7 is ignored and leaves 2
// selected.
TEST_F(QVSegmentedControlTest, SettingTheSelectionMovesItWithoutTellingTheDelegate)
{
    auto control = showControl({ "Created", "Installed", "Liked" });
    control->setSelectedSegmentIndex(2);
    EXPECT_EQ(control->selectedSegmentIndex(), 2u);
    EXPECT_EQ(enabledStates(*control), (std::vector<bool> { true, true, false }));
    control->setSelectedSegmentIndex(7);
    EXPECT_EQ(control->selectedSegmentIndex(), 2u);
    EXPECT_TRUE(delegate->heard.empty());
}

TEST_F(QVSegmentedControlTest, ADelegateThatLetsTheControlGoMidTouchIsNotReachedThroughIt)
{
    // During touch down this delegate removes the control from the window and drops its own
    // reference, so the control may be destroyed mid-touch.
    struct Dropping : QVSegmentedControlDelegate {
        std::shared_ptr<QVSegmentedControl> held;
        int actions = 0;
        void touchDownAtSegmentIndex(int) override
        {
            held->removeFromSuperview();
            held.reset();
        }
        void segmentAction(Button&) override { ++actions; }
    };
    auto dropping = std::make_shared<Dropping>();
    // Built directly rather than through showControl, because the control needs this delegate and
    // must be held by it.
    window = std::make_shared<Window>(Screen::bounds());
    dropping->held = std::make_shared<QVSegmentedControl>(std::vector<QVSegmentedControl::Item> { "A", "B" }, dropping, false);
    window->addSubview(dropping->held);
    window->makeKeyAndVisible();
    driver = std::make_unique<TouchDriver>(window);
    std::weak_ptr<QVSegmentedControl> control = dropping->held;
    // Point (240, 22) falls in segment B, which spans 161 to 315. After the tap the control is
    // gone, yet segmentAction was still delivered once.
    driver->tap({ 240, 22 });
    EXPECT_TRUE(control.expired());
    EXPECT_EQ(dropping->actions, 1);
}

TEST_F(QVSegmentedControlTest, AControlWithTooFewItemsStillStandsUp)
{
    // With no items there are no buttons. Selecting 0 is accepted and reads back, and a tap in the
    // middle reaches the delegate not at all.
    auto empty = showControl({});
    EXPECT_TRUE(empty->buttons().empty());
    empty->setSelectedSegmentIndex(0);
    EXPECT_EQ(empty->selectedSegmentIndex(), 0u);
    driver->tap({ 160, 22 });
    EXPECT_TRUE(delegate->heard.empty());

    // A small last tab needs a segment beside it; alone it takes the width.
    auto single = showControl({ "Only" }, true);
    ASSERT_EQ(single->buttons().size(), 1u);
    EXPECT_EQ(single->buttons()[0]->frame(), (Rect { 6, 6, 308, 32 }));
    EXPECT_TRUE(dividerLefts(*single).empty());
}
