/*
 * Drives a touch driver bound to a key window the way a person would use the screen. It looks for
 * visible text, finds buttons by title or tag, reads the tab, stack and presented state of the
 * root controller, presses alert buttons and plays back touches. Each test builds views on the
 * fixture's window, then queries or taps through the driver and checks the state that results.
 */
#include "UiFixture.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The title given here is what the driver's navigation stack and visible controller report.
std::shared_ptr<ViewController> screen(std::string title)
{
    auto controller = std::make_shared<ViewController>();
    controller->setTitle(std::move(title));
    return controller;
}

// Members are built in declaration order, so the UiFixture settings are installed before the
// window exists, and the driver binds to that window. The constructor then makes the window key
// and visible so the driver's queries see it.
class TouchDriverTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    TouchDriver driver { window };

    TouchDriverTest() { window->makeKeyAndVisible(); }
};

}

TEST_F(TouchDriverTest, ReadsOnlyTheTextsAPersonCouldSee)
{
    auto scroll = std::make_shared<ScrollView>(Rect { 0, 0, 320, 100 });
    scroll->setContentSize({ 320, 400 });
    window->addSubview(scroll);
    struct Case {
        std::string text;
        Rect frame;
        std::function<void(Label&)> change;
        bool visible;
    };
    // The scroll view shows 100 points of 400 points of content. A label at y 150 stays below that
    // band until the offset becomes 140, when its 150–170 falls inside 140–240. A label at x 400
    // lies past the 320-point-wide scroll view.
    std::vector<Case> cases {
        { "Shown", { 10, 10, 100, 20 }, [](Label&) {}, true },
        { "Hidden", { 10, 30, 100, 20 }, [](Label& label) { label.setHidden(true); }, false },
        { "Transparent", { 10, 50, 100, 20 }, [](Label& label) { label.setAlpha(0); }, false },
        { "Scrolled out of sight", { 10, 150, 100, 20 }, [](Label&) {}, false },
        { "Off the window", { 400, 10, 100, 20 }, [](Label&) {}, false },
    };
    for (auto const& test : cases) {
        auto label = std::make_shared<Label>(test.frame);
        label->setText(test.text);
        test.change(*label);
        scroll->addSubview(label);
    }
    for (auto const& test : cases)
        EXPECT_EQ(driver.isTextVisible(test.text), test.visible) << test.text;
    scroll->setContentOffset({ 0, 140 });
    EXPECT_TRUE(driver.isTextVisible("Scrolled out of sight"));
}

TEST_F(TouchDriverTest, FindsButtonsByTitleAndTellsWhetherTheyAreEnabled)
{
    auto button = std::make_shared<Button>(Rect { 20, 200, 120, 40 });
    button->setTitle("Sign In");
    button->setTag(12);
    int presses = 0;
    button->addTarget({}, TouchUpInside, [&](Control&) { ++presses; });
    window->addSubview(button);

    // A title that matches a control gives its enabled state. A title that matches nothing gives
    // nullopt, so "absent" can be told apart from "disabled".
    EXPECT_EQ(driver.isEnabled("Sign In"), true);
    EXPECT_EQ(driver.viewWithTag(12), button);
    EXPECT_EQ(driver.viewsOfClass<Button>().size(), 1u);
    button->setEnabled(false);
    EXPECT_EQ(driver.isEnabled("Sign In"), false);
    // A disabled button is still found, so tapText returns true, but no TouchUpInside action fires
    // and presses stays 0.
    EXPECT_TRUE(driver.tapText("Sign In"));
    EXPECT_EQ(presses, 0);
    button->setEnabled(true);
    EXPECT_TRUE(driver.tapText("Sign In"));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(driver.isEnabled("Nowhere"), std::nullopt);
    EXPECT_FALSE(driver.tapText("Nowhere"));
}

TEST_F(TouchDriverTest, SeesTabsStacksAndPresentedScreens)
{
    auto tabs = std::make_shared<TabBarController>();
    auto browse = NavigationController::withRoot(screen("Browse"));
    auto mine = NavigationController::withRoot(screen("My Themes"));
    tabs->setViewControllers({ mine, browse });
    window->setRootViewController(tabs);

    // The first listed tab, "mine", is selected by default. navigationStack gives the titles of
    // the selected tab's stack, bottom to top.
    EXPECT_EQ(driver.selectedTab(), 0u);
    EXPECT_EQ(driver.navigationStack(), (std::vector<std::string> { "My Themes" }));
    tabs->setSelectedIndex(1);
    browse->pushViewController(screen("Details"), false);
    EXPECT_EQ(driver.navigationStack(), (std::vector<std::string> { "Browse", "Details" }));
    EXPECT_EQ(driver.visibleViewController()->title(), "Details");

    auto signIn = screen("Sign In");
    // Presenting from the top screen lengthens the presented chain to two, and the newest
    // presented screen becomes the visible controller.
    browse->topViewController()->present(signIn, false);
    EXPECT_EQ(driver.presentedChain().size(), 2u);
    EXPECT_EQ(driver.visibleViewController(), signIn);
}

TEST_F(TouchDriverTest, PressesTheButtonOfTheNewestAlert)
{
    struct Log final : AlertViewDelegate {
        std::vector<int> clicked;
        void alertViewClickedButton(AlertView&, int index) override { clicked.push_back(index); }
    };
    auto log = std::make_shared<Log>();
    // alerts() and pressAlertButton are static, so they reach the alerts without going through the
    // window; the fixture's reset leaves none over from another test.
    std::make_shared<AlertView>("Error", "First", log, "OK")->show();
    std::make_shared<AlertView>("Error", "Second", log, "Cancel", std::vector<std::string> { "Retry" })->show();
    EXPECT_EQ(TouchDriver::alerts().size(), 2u);
    EXPECT_TRUE(driver.isTextVisible("Second"));
    // Retry is index 1 of the newest alert, after its Cancel at 0, and OK is index 0 of the first.
    // A pressed alert is gone afterwards, so the second OK finds nothing, and the log reads 1 then
    // 0.
    EXPECT_TRUE(TouchDriver::pressAlertButton("Retry"));
    EXPECT_TRUE(TouchDriver::pressAlertButton("OK"));
    EXPECT_FALSE(TouchDriver::pressAlertButton("OK"));
    EXPECT_EQ(log->clicked, (std::vector<int> { 1, 0 }));
}

namespace {

// A page of sliders that keeps a touch a slider already follows.
class SliderKeepingScrollView : public ScrollView {
public:
    using ScrollView::ScrollView;
    // Returns false for a slider, so a touch the slider already follows is not cancelled when the
    // finger starts to drag. Any other view may lose its touch to scrolling.
    bool touchesShouldCancelInContentView(View& view) override { return !dynamic_cast<Slider*>(&view); }
};

}

TEST_F(TouchDriverTest, ADragTakesAFollowedTouchOnlyWhereTheScrollViewLetsIt)
{
    struct Case {
        char const* name;
        bool keepsSliderTouches;
        bool scrolls;
    };
    // The same gesture runs against a default scroll view and one that keeps slider touches. Only
    // the default one should scroll.
    for (auto const& c : { Case { "by default", false, true }, Case { "a scroll view that says no", true, false } }) {
        SCOPED_TRACE(c.name);
        auto scroll = c.keepsSliderTouches ? std::make_shared<SliderKeepingScrollView>(Rect { 0, 0, 320, 100 }) : std::make_shared<ScrollView>(Rect { 0, 0, 320, 100 });
        scroll->setContentSize({ 960, 100 });
        auto slider = std::make_shared<Slider>(Rect { 10, 40, 300, 30 });
        slider->setValue(1);
        scroll->addSubview(slider);
        window->addSubview(scroll);

        // Held until the slider has the touch, then moved along it.
        driver.touchDown({ 298, 55 });
        // Waiting past kContentTouchDelay lets the scroll view hand the touch to the slider first.
        // The slider starts at value 1, with its thumb near x 298. A drag to 150 either pulls the
        // value below 0.8 or scrolls the 960-wide content, depending on the override.
        TouchDriver::wait(ScrollView::kContentTouchDelay + 0.05);
        driver.touchMove({ 150, 55 });
        driver.touchUp({ 150, 55 });
        TouchDriver::wait(1);
        EXPECT_EQ(scroll->contentOffset().x != 0, c.scrolls);
        EXPECT_EQ(slider->value() < 0.8, !c.scrolls);
        // Taking this case's scroll view off the window keeps the next case's touches from landing
        // on this slider.
        scroll->removeFromSuperview();
    }
}
