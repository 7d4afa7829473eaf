// The root tab bar controller: its three tabs, tab presses, the custom back
// button, putting the tabs back after a sign-out, and opening deep links.

#include "tests/app/TabsFixture.h"

#include "Classes/profiles/ProfileViewerController.h"
#include "Classes/shell/SignInNewViewController.h"
#include "tests/support/StandInViewController.h"
#include "Classes/shell/TransfersViewController.h"
#include "Classes/store/ThemeViewerController.h"

#include <gtest/gtest.h>

using namespace platform;
using app_testing::TabsFixture;

namespace {

// Adds helpers to TabsFixture for every test below: it finds a tab's navigation stack by index,
// casts screens to the kinds the tests look for, names the page a link opened, makes bare titled
// screens and reads where the selected-tab background stands.
class StdTabBarControllerTest : public TabsFixture {
protected:
    // Index 0 gives tab1, 1 gives tab2, and any other index gives tab3. The loops below only pass
    // 0 to 2.
    std::shared_ptr<NavigationController> const& stack(std::size_t index) const
    {
        return index == 0 ? tabs->tab1() : index == 1 ? tabs->tab2()
                                                      : tabs->tab3();
    }

    // Gives null when the screen is not a StandInViewController, so callers can ASSERT_NE on the
    // result to check a screen's kind and read its interface name in one step.
    static std::shared_ptr<StandInViewController> standIn(std::shared_ptr<ViewController> const& screen)
    {
        return std::dynamic_pointer_cast<StandInViewController>(screen);
    }

    // The page a link opened, as its interface name and the id it was given.
    static std::optional<std::pair<std::string, std::string>> openedPage(std::shared_ptr<ViewController> const& screen)
    {
        // Tries the two real viewer classes first and StandInViewController last. Any other screen
        // gives nullopt, which the link tests treat as a page that was not opened.
        if (auto theme = std::dynamic_pointer_cast<ThemeViewerController>(screen))
            return std::pair { std::string("ThemeViewerController"), theme->themeID() };
        if (auto profile = std::dynamic_pointer_cast<ProfileViewerController>(screen))
            return std::pair { std::string("ProfileViewerController"), profile->userID() };
        if (auto page = standIn(screen))
            return std::pair { page->interfaceName(), page->identifier() };
        return std::nullopt;
    }

    // A plain ViewController carrying only a title, pushed to make a stack deeper. Its title is
    // what the back button of the next screen pushed above it shows.
    static std::shared_ptr<ViewController> titled(std::string title)
    {
        auto screen = std::make_shared<ViewController>();
        screen->setTitle(std::move(title));
        return screen;
    }

    // The x of the selected-state background in the custom bar; the tests expect -1, 106 and 213
    // under the first, second and third buttons.
    double selectedBackgroundLeft() const { return bar()->selectedStateBG()->frame().x(); }
};

}

TEST_F(StdTabBarControllerTest, TheAppOpensOnBrowseWithMyThemesAndTransfersBesideIt)
{
    // The controller and the touch driver must agree that Browse, index 1, is chosen at launch.
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(driver->selectedTab(), 1u);
    struct Tab {
        char const* interfaceName;
        char const* title;
    };
    // Only the first two tabs have StandInViewController roots, from TabsWithPlainBrowse, so the
    // loop stops at 2 and Transfers, a real TransfersViewController, is checked on its own below.
    Tab const expected[] = { { "MyThemesViewController", "My Themes" }, { "BrowseViewController", "Browse" } };
    for (std::size_t index = 0; index < 2; ++index) {
        ASSERT_EQ(stack(index)->viewControllers().size(), 1u) << index;
        auto root = standIn(stack(index)->topViewController());
        ASSERT_NE(root, nullptr) << index;
        EXPECT_EQ(root->interfaceName(), expected[index].interfaceName);
        EXPECT_EQ(root->title(), expected[index].title);
        // Each stack is also the tab bar controller's own child at the same index, so the tab
        // order and the stack order are the same.
        EXPECT_EQ(tabs->viewControllers()[index], stack(index));
    }
    ASSERT_EQ(stack(2)->viewControllers().size(), 1u);
    auto transfers = std::dynamic_pointer_cast<TransfersViewController>(stack(2)->topViewController());
    ASSERT_NE(transfers, nullptr);
    EXPECT_EQ(transfers->title(), "Transfers");
    EXPECT_EQ(tabs->viewControllers()[2], stack(2));
    EXPECT_EQ(selectedBackgroundLeft(), 106);
    EXPECT_TRUE(driver->isTextVisible("Browse"));
    EXPECT_TRUE(driver->isTextVisible("My Themes"));
    EXPECT_TRUE(driver->isTextVisible("Transfers"));
}

TEST_F(StdTabBarControllerTest, TheDrawnBarCoversTheBottomAndTheSystemBarHidesBelowTheScreen)
{
    // Each height starts from a fresh handset: TearDown, startAfresh and setUpScreen, so the
    // second height does not reuse the first one's window.
    for (int height : { 480, 568 }) {
        TearDown();
        handset.startAfresh();
        setUpScreen(height);
        // In the window, below its status bar: the bar ends where the
        // screen does.
        EXPECT_EQ(bar()->view()->convertRect(bar()->view()->bounds(), nullptr), (Rect { 0, double(height) - 50, 320, 50 })) << height;
        // The system tab bar is squeezed to zero height at the screen's bottom edge and shares a
        // superview with the drawn bar. At height 480 the drawn bar covers y 430 to 480 and the
        // system bar starts at 480.
        EXPECT_EQ(tabs->tabBar().convertRect(tabs->tabBar().bounds(), nullptr), (Rect { 0, double(height), 320, 0 })) << height;
        EXPECT_EQ(bar()->view()->superview(), tabs->tabBar().superview());
        EXPECT_EQ(tabs->tab2()->navigationBar().shadowImage(), ImageRegistry::shared().named("profileSeparator.png"));
    }
}

TEST_F(StdTabBarControllerTest, TappingTheTabButtonsSwitchesTabsAndMovesTheSelectedBackground)
{
    struct Case {
        int button;
        std::size_t tab;
        double backgroundLeft;
    };
    // Taps go 0, 2, 1, so each tap moves the background away from where the last one left it, and
    // the run ends back on Browse.
    Case const cases[] = { { 0, 0, -1 }, { 2, 2, 213 }, { 1, 1, 106 } };
    for (auto const& test : cases) {
        driver->tap(tabButtonCentre(test.button));
        EXPECT_EQ(tabs->selectedIndex(), test.tab) << test.button;
        EXPECT_EQ(selectedBackgroundLeft(), test.backgroundLeft) << test.button;
        EXPECT_TRUE(bar()->buttonsArray()[std::size_t(test.button)]->isSelected());
    }
}

TEST_F(StdTabBarControllerTest, PressingTheChosenTabAgainGoesBackToItsFirstScreenAndOtherTabsKeepTheirs)
{
    // My Themes ends up two screens deep and Browse three deep, so a pop on one tab can be told
    // apart from the other.
    tabs->tab1()->pushViewController(titled("Mine"), false);
    tabs->tab2()->pushViewController(titled("Featured"), false);
    tabs->tab2()->pushViewController(titled("Theme"), false);

    // This first tap only switches to My Themes; nothing is popped, because that tab was not the
    // chosen one.
    driver->tap(tabButtonCentre(0));
    EXPECT_EQ(tabs->tab1()->viewControllers().size(), 2u);
    EXPECT_EQ(tabs->tab2()->viewControllers().size(), 3u);

    // The second tap is on the tab already chosen, so its stack is popped to the root. The pop is
    // animated, hence the wait, and Browse keeps its three screens.
    driver->tap(tabButtonCentre(0));
    TouchDriver::wait(1);
    EXPECT_EQ(tabs->tab1()->viewControllers().size(), 1u);
    EXPECT_EQ(tabs->tab2()->viewControllers().size(), 3u);
}

TEST_F(StdTabBarControllerTest, ResettingTheTabsShowsEveryFirstScreenAndSelectsBrowse)
{
    for (std::size_t index = 0; index < 3; ++index)
        stack(index)->pushViewController(titled("Deeper"), false);
    // Leaves Transfers chosen so that the reset's move back to Browse can be seen.
    driver->tap(tabButtonCentre(2));

    // Every stack goes back to its root and Browse is chosen again; the wait lets the animated
    // pops finish.
    tabs->resetTabs();
    TouchDriver::wait(1);
    for (std::size_t index = 0; index < 3; ++index)
        EXPECT_EQ(stack(index)->viewControllers().size(), 1u) << index;
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(selectedBackgroundLeft(), 106);
    // button2 is Browse and button3 is Transfers, which was chosen before the reset.
    EXPECT_TRUE(bar()->button2()->isSelected());
    EXPECT_FALSE(bar()->button3()->isSelected());
}

TEST_F(StdTabBarControllerTest, SigningOutShowsTheSignInOverMyThemesAndPutsEveryTabBackASecondLater)
{
    signIn();
    // A RecordingScreen on top of My Themes, so the sign-in form presented for the sign-out can be
    // found over it.
    auto mine = std::make_shared<core_testing::RecordingScreen>();
    mine->setTitle("Mine");
    tabs->tab1()->pushViewController(mine, false);
    for (std::size_t index = 1; index < 3; ++index)
        stack(index)->pushViewController(titled("Deeper"), false);
    driver->tap(tabButtonCentre(2));

    // Signing out asks for exactly one sign-in with reason SignedOut. The form may be presented by
    // My Themes' top screen or by the tab bar controller, so both are looked at.
    source().signOut();
    auto const asks = core_testing::signInAsks();
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].reason, SignInReason::SignedOut);
    auto const form = std::dynamic_pointer_cast<SignInNewViewController>(
        mine->presentedViewController() ? mine->presentedViewController() : tabs->presentedViewController());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->callerViewController(), mine) << "My Themes' screen hears of the next sign-in";
    EXPECT_FALSE(form->animateEntrance());

    // At 0.9 seconds after the sign-out nothing has been reset yet. By 2.1 seconds every stack is
    // at its root and Browse is chosen again.
    TouchDriver::wait(0.9);
    EXPECT_EQ(tabs->tab1()->viewControllers().size(), 2u) << "the tabs wait a second";
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    TouchDriver::wait(1.2);
    for (std::size_t index = 0; index < 3; ++index)
        EXPECT_EQ(stack(index)->viewControllers().size(), 1u) << index;
    EXPECT_EQ(tabs->selectedIndex(), 1u);
}

TEST_F(StdTabBarControllerTest, ThePushedScreenGetsABackButtonNamedAfterThePreviousScreen)
{
    struct Case {
        char const* previousTitle;
        char const* shownTitle;
        double textAdvance;
        char const* buttonTitle;
        double width;
    };
    // Bold 12-point text, `textAdvance` times 12 points a character; the
    // title's width is held between 30 and 70, the button is 30 wider.
    Case const cases[] = {
        { "Categories", "Theme", 0.4, "Categories", 78 },
        { "Featured Themes", "Theme", 0.4, "Featured Th...", 97.2 },
        { "Hi", "Theme", 0.4, "Hi", 60 },
        { "", "Theme", 0.4, "", 60 },
        { "Categories", "Theme", 1.0, "Categories", 100 },
        { "Categories", "", 0.4, "Back", 60 },
        // Eleven UTF-16 units end inside the sixth emoji, which stays whole
        // outside the cut.
        { "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "Theme", 0.4,
            "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80...", 30 + 8 * 4.8 },
    };
    // Each case rebuilds the screen with its own text advance. Worked widths: "Categories" is 10
    // characters at 0.4 × 12 = 4.8 points, so 48 + 30 = 78; "Featured Th..." is 14 characters,
    // 67.2 + 30 = 97.2; "Hi" is 9.6, raised to 30, so 60; at advance 1.0, 120 is held to 70, so
    // 100. When the shown screen has no title, the button reads "Back".
    for (auto const& test : cases) {
        TearDown();
        handset.startAfresh();
        setUpScreen(480, test.textAdvance);
        auto previous = titled(test.previousTitle);
        tabs->tab2()->pushViewController(previous, false);
        auto shown = titled(test.shownTitle);
        tabs->tab2()->pushViewController(shown, false);

        // The back button is the custom view of the left bar item, not a navigation bar back item,
        // so it is read from there.
        auto item = shown->navigationItem().leftBarButtonItem();
        ASSERT_NE(item, nullptr) << test.previousTitle;
        auto button = std::dynamic_pointer_cast<Button>(item->customView());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->title(), test.buttonTitle) << test.previousTitle;
        EXPECT_NEAR(button->frame().width(), test.width, 1e-9) << test.previousTitle;
        EXPECT_EQ(button->frame().height(), 31);
        EXPECT_EQ(button->titleLabel().font(), Font::boldSystem(12));
        EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets { 0, 7, 0, 0 }));
        EXPECT_NE(button->backgroundImage(), nullptr);
    }
}

// A first screen has no back button; every pushed screen gets one, so Categories, second on
// Browse, has one too.
TEST_F(StdTabBarControllerTest, TheBackButtonTakesTheTopScreenOffAndFirstScreensHaveNone)
{
    EXPECT_EQ(tabs->tab2()->topViewController()->navigationItem().leftBarButtonItem(), nullptr);
    auto categories = titled("Categories");
    tabs->tab2()->pushViewController(categories, false);
    auto theme = titled("Theme");
    tabs->tab2()->pushViewController(theme, false);
    EXPECT_NE(categories->navigationItem().leftBarButtonItem(), nullptr);

    // Cast to Control so that tap() fires the button's action without touching a point on the
    // screen.
    auto back = std::dynamic_pointer_cast<Control>(theme->navigationItem().leftBarButtonItem()->customView());
    ASSERT_NE(back, nullptr);
    back->tap();
    TouchDriver::wait(1);
    EXPECT_EQ(tabs->tab2()->topViewController(), categories);
}

namespace {

// One deep-link case: the tab tapped before the link arrives, the tab expected to be chosen after
// it, the page pushed there and the id it received, and whether the application still holds the
// link.
struct LinkCase {
    char const* name;
    char const* link;
    bool signedIn;
    int tabBefore;
    // What is pushed, where; an empty interface name pushes nothing.
    std::size_t tabAfter;
    char const* interfaceName;
    char const* identifier;
    bool stillPending;
};

// Lets googletest print a failing case by its name rather than by its bytes.
void PrintTo(LinkCase const& test, std::ostream* out)
{
    *out << test.name;
}

class DeepLinkTest : public StdTabBarControllerTest, public ::testing::WithParamInterface<LinkCase> { };

}

TEST_P(DeepLinkTest, OpensThePageOnTheTabInFrontOnceSignedIn)
{
    auto const& test = GetParam();
    if (test.signedIn)
        signIn();
    driver->tap(tabButtonCentre(test.tabBefore));
    // Depths are taken after the tab tap, so the check below expects exactly one more screen on
    // tabAfter and the same depth on every other tab.
    std::vector<std::size_t> depths;
    for (std::size_t index = 0; index < 3; ++index)
        depths.push_back(stack(index)->viewControllers().size());

    app->handleOpenURL(test.link);
    TouchDriver::wait(1);

    EXPECT_EQ(tabs->selectedIndex(), test.tabAfter);
    EXPECT_EQ(app->pendingURL().has_value(), test.stillPending);
    for (std::size_t index = 0; index < 3; ++index) {
        // An empty interface name means the link pushes nothing on any tab.
        bool pushedHere = *test.interfaceName && index == test.tabAfter;
        ASSERT_EQ(stack(index)->viewControllers().size(), depths[index] + (pushedHere ? 1 : 0)) << "tab " << index;
        if (!pushedHere)
            continue;
        auto page = openedPage(stack(index)->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->first, test.interfaceName);
        EXPECT_EQ(page->second, test.identifier);
    }
}

// The id is the link lower-cased, with the prefix cut out wherever it stands: "InsideOtherText"
// keeps the text before the prefix, and when both prefixes appear the theme one wins. A link from
// Transfers opens on Browse. Signed out, nothing is pushed, Transfers stays chosen and the link is
// held.
INSTANTIATE_TEST_SUITE_P(Links, DeepLinkTest,
    ::testing::Values(LinkCase { "ThemeOnMyThemes", "quorvalent://theme/123", true, 0, 0, "ThemeViewerController", "123", false },
        LinkCase { "ThemeOnBrowse", "quorvalent://theme/123", true, 1, 1, "ThemeViewerController", "123", false },
        LinkCase { "UserFromTransfersGoesToBrowse", "quorvalent://user/7", true, 2, 1, "ProfileViewerController", "7", false },
        LinkCase { "CapitalsAreLowerCased", "QUORVALENT://Theme/AbC", true, 1, 1, "ThemeViewerController", "abc", false },
        LinkCase { "InsideOtherText", "http://example.com/?next=quorvalent://user/12", true, 0, 0, "ProfileViewerController",
            "http://example.com/?next=12", false },
        LinkCase { "BothPrefixesOpenTheTheme", "quorvalent://theme/5?from=quorvalent://user/9", true, 1, 1, "ThemeViewerController",
            "5?from=quorvalent://user/9", false },
        LinkCase { "EmptyID", "quorvalent://theme/", true, 1, 1, "ThemeViewerController", "", false },
        LinkCase { "SignedOutStaysPending", "quorvalent://theme/123", false, 2, 2, "", "", true }),
    [](auto const& info) { return std::string(info.param.name); });

// A link that arrives while signed out is held. Signing in alone opens nothing; the tab bar
// controller's next viewDidAppear opens the page on Browse and clears the held link.
TEST_F(StdTabBarControllerTest, ALinkHeldWhileSignedOutOpensAtTheNextAppearanceAfterSignIn)
{
    app->handleOpenURL("quorvalent://user/7");
    EXPECT_EQ(app->pendingURL(), "quorvalent://user/7");
    EXPECT_EQ(tabs->tab2()->viewControllers().size(), 1u);

    signIn();
    EXPECT_EQ(tabs->tab2()->viewControllers().size(), 1u);
    tabs->viewDidAppear(false);
    TouchDriver::wait(1);
    ASSERT_EQ(tabs->tab2()->viewControllers().size(), 2u);
    EXPECT_EQ(openedPage(tabs->tab2()->topViewController()), (std::pair { std::string("ProfileViewerController"), std::string("7") }));
    EXPECT_FALSE(app->pendingURL().has_value());
}

// A category link is neither a theme nor a user: viewDidAppear clears it, pushes nothing and shows
// no alert.
TEST_F(StdTabBarControllerTest, AWaitingLinkOfNeitherKindIsDroppedQuietly)
{
    signIn();
    app->setPendingURL("quorvalent://category/4");
    tabs->viewDidAppear(false);
    EXPECT_FALSE(app->pendingURL().has_value());
    for (std::size_t index = 0; index < 3; ++index)
        EXPECT_EQ(stack(index)->viewControllers().size(), 1u);
    EXPECT_TRUE(core_testing::alertTexts().empty());
}

// A badge set on the custom bar before view() loads the tabs must not change the first choice;
// after loading, Browse is chosen and the badge button shows.
TEST_F(StdTabBarControllerTest, ABarBadgedBeforeTheTabsLoadedStillOpensOnBrowse)
{
    auto early = std::make_shared<StdTabBarController>();
    early->customTabBarController()->setBadgeNumber("3");
    early->view();
    EXPECT_EQ(early->selectedIndex(), 1u);
    EXPECT_EQ(early->customTabBarController()->selectedStateBG()->frame().x(), 106);
    EXPECT_FALSE(early->customTabBarController()->badgeButton()->isHidden());
}
