// The base screen: its background and bar, the default bar buttons, the
// account sheet, the builder and the theme page it opens.

#include "Classes/core/AppSync.h"
#include "Classes/profiles/ProfileViewerController.h"
#include "Classes/builder/DesignerViewController.h"
#include "Classes/shell/QVAccountBarButton.h"
#include "Classes/shell/QVBarButton.h"
#include "Classes/shell/QVViewController.h"
#include "tests/support/StandInViewController.h"
#include "Classes/store/ThemeViewerController.h"
#include "tests/app/TabsFixture.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class PlainScreen : public QVViewController {
public:
    explicit PlainScreen(bool hideButtons = false)
    {
        // The hide flag is set in the constructor, before any view is loaded or any button is
        // made.
        setHideDefaultButtons(hideButtons);
        setTitle("Plain");
    }
};

// The tabs in a window with a base screen shown as the root of a
// navigation stack presented over them.
class QVViewControllerTest : public app_testing::TabsFixture {
protected:
    std::shared_ptr<PlainScreen> screen;
    std::shared_ptr<NavigationController> stack;

    void SetUp() override
    {
        TabsFixture::SetUp();
        // Resetting AppSync keeps the sync state from carrying over between tests.
        AppSync::resetForTesting();
        showScreen();
    }

    void TearDown() override
    {
        // The screen and its stack are released before the base teardown runs.
        screen.reset();
        stack.reset();
        TabsFixture::TearDown();
    }

    void showScreen(bool hideButtons = false)
    {
        screen = std::make_shared<PlainScreen>(hideButtons);
        stack = NavigationController::withRoot(screen);
        // The stack is presented without animation; the one-second wait lets presentation and
        // layout finish before the checks.
        tabs->present(stack, false);
        TouchDriver::wait(1);
    }

    void useStaff(std::vector<std::string> names)
    {
        // A copy of the settings is changed and then installed, so only the staff names differ.
        auto settings = Settings::shared();
        settings.staffUsernames = std::move(names);
        Settings::install(settings);
    }

    static std::vector<std::string> sheetEntries()
    {
        auto sheets = ActionSheet::visibleSheets();
        // Returns the button titles of the topmost visible sheet, or an empty list when no sheet
        // is showing.
        return sheets.empty() ? std::vector<std::string> {} : sheets.back()->buttonTitles();
    }

    static std::shared_ptr<View> rightView(ViewController& controller)
    {
        auto item = controller.navigationItem().rightBarButtonItem();
        // Returns the custom view of the right bar item, or null when there is no right item.
        return item ? item->customView() : nullptr;
    }
};

}

TEST_F(QVViewControllerTest, ARootScreenHasTheAccountButtonOnTheLeftAndBuildOnTheRight)
{
    auto left = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->customView(), screen->accountButton());
    EXPECT_EQ(screen->accountButton()->frame().size, (Size { 31, 31 }));
    auto build = std::dynamic_pointer_cast<QVBarButton>(rightView(*screen));
    ASSERT_TRUE(build);
    EXPECT_EQ(build->title(), "Build");
    EXPECT_EQ(build->frame().size, (Size { 60, 31 }));
    EXPECT_TRUE(driver->isTextVisible("Build")) << driver->describeScreen();
}

TEST_F(QVViewControllerTest, AScreenThatHidesTheDefaultButtonsHasNeitherAsRootOrPushed)
{
    // The base screen is dismissed first so that the new presentation stands alone.
    tabs->dismiss(false);
    TouchDriver::wait(1);
    showScreen(true);
    EXPECT_FALSE(screen->accountButton());
    EXPECT_FALSE(screen->navigationItem().leftBarButtonItem());
    EXPECT_FALSE(rightView(*screen));

    // A pushed screen with the hide flag gets neither default button either.
    auto pushed = std::make_shared<PlainScreen>(true);
    stack->pushViewController(pushed, false);
    TouchDriver::wait(1);
    EXPECT_FALSE(pushed->accountButton());
    EXPECT_FALSE(rightView(*pushed));
    EXPECT_FALSE(driver->isTextVisible("Build")) << driver->describeScreen();
}

TEST_F(QVViewControllerTest, TheBackgroundIsThePatternForTheScreensHeightAndTheBarTakesItsPictureFromVersionFive)
{
    struct Case {
        int height;
        char const* version;
        double patternHeight;
        bool barPicture;
    };
    std::vector<Case> const cases {
        { 480, "5.1.1", 480, true },
        { 568, "6.0", 568, true },
        { 480, "4.3", 480, false },
    };
    for (auto const& test : cases) {
        // Each case rebuilds everything: TearDown, then a fresh handset and a new screen height.
        // The device facts are set before showScreen, so the new screen reads them.
        TearDown();
        handset.startAfresh();
        setUpScreen(test.height);
        DeviceFacts::setForTesting(DeviceFacts { "iPhone4,1", "Kim's iPhone", test.version });
        showScreen();
        auto pattern = screen->view()->backgroundPattern();
        ASSERT_TRUE(pattern) << test.height;
        EXPECT_EQ(pattern->size().height, test.patternHeight) << test.height;
        // A bar picture is present for versions 5.1.1 and 6.0 and absent for 4.3.
        EXPECT_EQ(stack->navigationBar().backgroundImage() != nullptr, test.barPicture) << test.version;
    }
}

TEST_F(QVViewControllerTest, TheAccountSheetOffersSyncToStaffOnlyAndEachEntryDoesItsOwnThing)
{
    struct Case {
        char const* name;
        std::vector<std::string> staff;
        std::string entry;
        std::vector<std::string> entries;
        bool signedOut;
        bool profileShown;
        bool synced;
    };
    std::vector<std::string> const forUsers { "Sign Out", "View Profile", "Cancel" };
    std::vector<std::string> const forStaff { "Sign Out", "View Profile", "Sync Applications", "Cancel" };
    // Sync Applications is offered only when the signed-in user's name is in the staff list. The
    // last case shows that names differing only in letter case do not match.
    std::vector<Case> const cases {
        { "user signs out", { "demo", "staff" }, "Sign Out", forUsers, true, false, false },
        { "user views profile", { "demo", "staff" }, "View Profile", forUsers, false, true, false },
        { "user cancels", { "demo", "staff" }, "Cancel", forUsers, false, false, false },
        { "staff signs out", { "demo", "kim" }, "Sign Out", forStaff, true, false, false },
        { "staff views profile", { "kim", "staff" }, "View Profile", forStaff, false, true, false },
        { "staff syncs", { "demo", "kim" }, "Sync Applications", forStaff, false, false, true },
        { "staff cancels", { "demo", "kim" }, "Cancel", forStaff, false, false, false },
        // Names compare exactly.
        { "name in other case", { "Kim", "KIM" }, "Cancel", forUsers, false, false, false },
    };
    for (auto const& test : cases) {
        // Each case starts over with a fresh handset, reset AppSync and its own staff list.
        TearDown();
        handset.startAfresh();
        setUpScreen(480);
        AppSync::resetForTesting();
        useStaff(test.staff);
        signInWithoutAvatar();
        showScreen();
        // The sign-in form takes the delegate slot as it loads; here the
        // sign-in is only written down, so that what the screen itself did
        // with the slot is what is read.
        if (test.signedOut)
            Prompts::setCurrent(std::make_shared<core_testing::RecordingPrompts>());

        // Tapping the account button opens exactly one sheet; it carries the account tag and is
        // shown from the tab bar.
        ASSERT_TRUE(driver->tap(*screen->accountButton())) << test.name;
        EXPECT_EQ(sheetEntries(), test.entries) << test.name;
        auto sheets = ActionSheet::visibleSheets();
        ASSERT_EQ(sheets.size(), 1u) << test.name;
        EXPECT_EQ(sheets.back()->tag(), QVViewController::kAccountSheetTag);
        EXPECT_EQ(sheets.back()->shownFrom().get(), &tabs->tabBar()) << test.name;

        ASSERT_TRUE(driver->tapText(test.entry)) << test.name << "\n"
                                                 << driver->describeScreen();
        TouchDriver::wait(0.5);
        // Half a second after an entry is chosen, the sheet has gone.
        EXPECT_TRUE(ActionSheet::visibleSheets().empty()) << test.name;

        EXPECT_EQ(!source().isLoggedIn(), test.signedOut) << test.name;
        if (test.signedOut) {
            // Signing out makes this screen the data source's delegate and asks for sign-in once,
            // with the SignedOut reason.
            EXPECT_EQ(source().delegate(), screen) << test.name;
            auto const asks = core_testing::signInAsks();
            ASSERT_EQ(asks.size(), 1u) << test.name;
            EXPECT_EQ(asks[0].reason, SignInReason::SignedOut) << test.name;
        }
        auto profile = std::dynamic_pointer_cast<ProfileViewerController>(stack->topViewController());
        EXPECT_EQ(profile != nullptr, test.profileShown) << test.name;
        if (profile) {
            // Opened without an id: one's own profile, shown under one's own id.
            EXPECT_EQ(profile->title(), "My Profile");
            EXPECT_EQ(profile->userID(), "42");
        }
        // A sync counts as done if any sent request has the action field builder.appsync.
        bool synced = std::any_of(sent.begin(), sent.end(), [](auto const& request) { return field(*request, "action") == "builder.appsync"; });
        EXPECT_EQ(synced, test.synced) << test.name;
    }
}

TEST_F(QVViewControllerTest, SomeoneElsesSheetIsLeftToItsOwner)
{
    signInWithoutAvatar();
    // This sheet has the screen as its delegate but a tag other than the account tag, so choosing
    // its Sign Out leaves the user signed in.
    auto other = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(screen), "Cancel", "Sign Out",
        std::vector<std::string> { "View Profile" });
    other->setTag(12);
    other->showInView(screen->view());
    ASSERT_TRUE(driver->tapText("Sign Out"));
    TouchDriver::wait(0.5);
    EXPECT_TRUE(source().isLoggedIn());
}

TEST_F(QVViewControllerTest, BuildOpensTheBuilderInItsOwnStackAndItsCancelClosesIt)
{
    ASSERT_TRUE(driver->tapText("Build")) << driver->describeScreen();
    TouchDriver::wait(1);
    // The screen's own stack, presented itself, presents the builder.
    auto builderStack = std::dynamic_pointer_cast<NavigationController>(stack->presentedViewController());
    ASSERT_TRUE(builderStack);
    auto builder = std::dynamic_pointer_cast<DesignerViewController>(builderStack->topViewController());
    ASSERT_TRUE(builder);
    EXPECT_EQ(builderStack->viewControllers().size(), 1u);
    EXPECT_TRUE(builder->hideDefaultButtons());
    EXPECT_FALSE(builder->accountButton());
    EXPECT_TRUE(driver->isTextVisible("Theme Builder")) << driver->describeScreen();

    // The builder's Cancel dismisses the stack that was presented, leaving the base screen with
    // its Build button showing.
    ASSERT_TRUE(driver->tapText("Cancel"));
    TouchDriver::wait(1);
    EXPECT_FALSE(stack->presentedViewController());
    EXPECT_TRUE(driver->isTextVisible("Build"));
}

TEST_F(QVViewControllerTest, AThemeIdOpensItsPageOnThisScreensStack)
{
    // A theme id pushes a theme page onto this screen's own stack, and the page keeps that id.
    screen->viewThemeWithID("77");
    TouchDriver::wait(1);
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    auto page = std::dynamic_pointer_cast<ThemeViewerController>(stack->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->themeID(), "77");
}
