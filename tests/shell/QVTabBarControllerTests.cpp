// The drawn tab bar: choosing tabs, the badge, the install animation and the
// blink of the Transfers tab.

#include "ScreenFixture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Records every index the bar reports, in order, so a test can compare the whole sequence.
class RecordingTabDelegate : public QVTabBarDelegate {
public:
    std::vector<int> pressed;
    void tabBarButtonPressedWithIndex(int index) override { pressed.push_back(index); }
};

// A bar on its own, its choices heard by a recording delegate.
class QVTabBarControllerTest : public core_testing::DataSourceFixture {
protected:
    // A fresh bar for each test. SetUp sets the delegate before calling view(), so the tab the bar
    // chooses as it loads is recorded.
    std::shared_ptr<QVTabBarController> bar = std::make_shared<QVTabBarController>();
    std::shared_ptr<RecordingTabDelegate> delegate = std::make_shared<RecordingTabDelegate>();
    // Time run since the test began; runUntil waits only the difference, so its times must rise.
    double elapsed { 0 };

    void SetUp() override
    {
        DataSourceFixture::SetUp();
        bar->setTabBarDelegate(delegate);
        bar->view();
    }

    // Lets time run on to `seconds` after the test began.
    void runUntil(double seconds)
    {
        TouchDriver::wait(seconds - elapsed);
        elapsed = seconds;
    }
};

}

TEST_F(QVTabBarControllerTest, LoadingTheBarChoosesBrowseOnce)
{
    // Loading reports index 1 exactly once and selects button2, so report indexes count from 0
    // while the buttons are numbered from 1.
    EXPECT_EQ(delegate->pressed, std::vector<int> { 1 });
    EXPECT_TRUE(bar->button2()->isSelected());
    EXPECT_FALSE(bar->button1()->isSelected());
    EXPECT_FALSE(bar->button3()->isSelected());
    EXPECT_TRUE(bar->tContainer()->isHidden());
    EXPECT_EQ(bar->tContainer()->alpha(), 0);
    EXPECT_EQ(bar->selectedStateBG()->frame().size, (Size { 108, 50 }));
}

TEST_F(QVTabBarControllerTest, ChoosingATabSelectsOnlyItsButtonAndTellsTheDelegate)
{
    struct Case {
        char const* name;
        std::function<void(QVTabBarController&)> press;
        int reported;
    };
    // Each route to a tab is tried: pressing by code, pressing the container (which reports 2, the
    // Transfers slot), and tapping button1 (which reports 0).
    std::vector<Case> const cases {
        { "code 2", [](QVTabBarController& bar) { bar.pressTabBarButton(2); }, 2 },
        { "code 0", [](QVTabBarController& bar) { bar.pressTabBarButton(0); }, 0 },
        { "container", [](QVTabBarController& bar) { bar.tabBarButtonPressed(*bar.tContainer()); }, 2 },
        { "touch on My Themes", [](QVTabBarController& bar) { bar.button1()->tap(); }, 0 },
    };
    for (auto const& test : cases) {
        delegate->pressed.clear();
        test.press(*bar);
        EXPECT_EQ(delegate->pressed, std::vector<int> { test.reported }) << test.name;
        // Only the button at the reported index is selected, checked against buttonsArray by
        // position.
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(bar->buttonsArray()[std::size_t(index)]->isSelected(), index == test.reported) << test.name << " button " << index;
    }
}

TEST_F(QVTabBarControllerTest, TheBadgeShowsTheQueuedCountInAFontThatFitsItsLength)
{
    struct Case {
        char const* text;
        bool hidden;
        double fontSize;
    };
    // A four-character text keeps the font the three-character one set.
    Case const cases[] = { { "0", true, 10 }, { "1", false, 10 }, { "12", false, 9 }, { "100", false, 7 }, { "1000", false, 7 }, { "", false, 7 },
        { "3", false, 10 } };
    for (auto const& test : cases) {
        bar->setBadgeNumber(test.text);
        auto const& badge = *bar->badgeButton();
        EXPECT_EQ(badge.isHidden(), test.hidden) << test.text;
        EXPECT_EQ(badge.title(), test.text);
        EXPECT_EQ(badge.titleLabel().font(), Font::boldSystem(test.fontSize)) << test.text;
        // Every text keeps the same one-point bottom inset on the title.
        EXPECT_EQ(badge.titleEdgeInsets(), (EdgeInsets { 0, 0, 1, 0 }));
        EXPECT_EQ(bar->badgeNumber(), test.text);
    }
}

TEST_F(QVTabBarControllerTest, AnInstallSwapsTheTransfersButtonForTheContainerForTwoSeconds)
{
    bar->setBadgeNumber("2");
    bar->transformTransferIntoContainer("1");
    struct Case {
        double at;
        bool animating;
        bool containerHidden;
        double containerAlpha;
        double transfersAlpha;
    };
    // Model values just after each stage has run.
    Case const cases[] = {
        { 0.0, true, true, 0, 0 },
        { 0.3001, true, false, 1, 0 },
        { 1.5001, true, false, 0, 0 },
        { 1.8001, true, true, 0, 1 },
        { 2.1001, false, true, 0, 1 },
    };
    for (auto const& test : cases) {
        runUntil(test.at);
        EXPECT_EQ(bar->isAnimatingTransfer(), test.animating) << test.at;
        EXPECT_EQ(bar->tContainer()->isHidden(), test.containerHidden) << test.at;
        EXPECT_EQ(bar->tContainer()->alpha(), test.containerAlpha) << test.at;
        EXPECT_EQ(bar->button3()->alpha(), test.transfersAlpha) << test.at;
        EXPECT_EQ(bar->badgeButton()->alpha(), test.transfersAlpha) << test.at;
        // For the whole animation the Transfers button, the container and the badge all stay
        // disabled; they are enabled again once it ends.
        for (auto const& control : { bar->button3(), bar->tContainer(), bar->badgeButton() })
            EXPECT_EQ(control->isEnabled(), !test.animating) << test.at;
    }
}

TEST_F(QVTabBarControllerTest, TheFadesOfTheInstallAnimationTakeAThirdOfASecond)
{
    bar->transformTransferIntoContainer("1");
    // At 0.15 s the presented alpha is part-way through the fade; by 0.3 s it has reached 0.
    runUntil(0.15);
    EXPECT_GT(bar->button3()->presentedAlpha(), 0.05);
    EXPECT_LT(bar->button3()->presentedAlpha(), 0.95);
    runUntil(0.3);
    EXPECT_NEAR(bar->button3()->presentedAlpha(), 0, 1e-6);
}

TEST_F(QVTabBarControllerTest, TheTransfersButtonCannotBePressedUntilTheInstallAnimationEnds)
{
    bar->transformTransferIntoContainer("1");
    // Taps at times inside the 2.1 s animation report nothing; the tap at 2.2 reports index 2.
    for (double at : { 0.1, 0.5, 1.6, 2.0 }) {
        runUntil(at);
        delegate->pressed.clear();
        bar->button3()->tap();
        EXPECT_TRUE(delegate->pressed.empty()) << at;
    }
    runUntil(2.2);
    delegate->pressed.clear();
    bar->button3()->tap();
    EXPECT_EQ(delegate->pressed, std::vector<int> { 2 });
}

TEST_F(QVTabBarControllerTest, TheTransfersTabBlinksAtRestAndEndsShown)
{
    bar->flashTransfersIcon();
    // The count goes up at the moment of the call, before any time has run.
    EXPECT_EQ(bar->flashCount(), 1);
    runUntil(0.5);
    // The presented alpha is near 0 at 0.5 s and back near 1 at 1.0 s; after 3.01 s the model
    // alpha is 1.
    EXPECT_LT(bar->button3()->presentedAlpha(), 0.05);
    runUntil(1.0);
    EXPECT_GT(bar->button3()->presentedAlpha(), 0.95);
    runUntil(3.01);
    EXPECT_EQ(bar->button3()->alpha(), 1);
}

TEST_F(QVTabBarControllerTest, ABlinkDuringTheInstallAnimationChangesNothing)
{
    bar->transformTransferIntoContainer("1");
    runUntil(0.5);
    // The blink comes while the install animation has Transfers faded out; it leaves the model
    // alpha at 0 and does not animate the presented value.
    bar->flashTransfersIcon();
    EXPECT_EQ(bar->button3()->alpha(), 0);
    runUntil(0.9);
    EXPECT_NEAR(bar->button3()->presentedAlpha(), 0, 1e-6);
}
