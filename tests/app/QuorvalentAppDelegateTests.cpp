// The application delegate: launch, deep links, becoming active, resigning
// and terminating, and the install animation.

#include "tests/core/CoreFixture.h"

#include "Classes/core/AppSync.h"
#include "Classes/app/QuorvalentAppDelegate.h"
#include "Classes/app/StdTabBarController.h"
#include "Classes/core/ThemeFolders.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/WorkQueue.h"
#include "platform/social/FacebookClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/socketio/SocketIO.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using core_testing::DataSourceFixture;

namespace {

// Each test starts with a fresh data source, a screen 480 points tall, and an app delegate whose
// main interface is loaded and which is the application's delegate; launching is left to each
// test.
class QuorvalentAppDelegateTest : public DataSourceFixture {
protected:
    std::shared_ptr<QuorvalentAppDelegate> app;

    void SetUp() override { setUpScreen(480); }

    // Runs the base SetUp too, so a test that needs another screen height calls TearDown and then
    // this, not SetUp. The height is installed before the delegate is made and its interface
    // loaded.
    void setUpScreen(int height)
    {
        DataSourceFixture::SetUp();
        auto settings = Settings::shared();
        settings.screenHeight = height;
        Settings::install(settings);
        app = std::make_shared<QuorvalentAppDelegate>();
        app->loadMainInterface();
        Application::shared().setDelegate(app);
    }

    void TearDown() override
    {
        // Clears the shared delegate before the base teardown, so no test inherits the last one's
        // delegate; Navigator::current() follows it, as TheSharedDelegatesTabsAreTheNavigator
        // shows.
        QuorvalentAppDelegate::setSharedDelegate(nullptr);
        DataSourceFixture::TearDown();
    }

    // The actions of the requests sent so far with their status field.
    std::vector<std::string> statusReports() const
    {
        // Keeps the order of sending: "1" is reported on becoming active and "2" on resigning or
        // terminating.
        std::vector<std::string> reports;
        for (auto const& request : sent) {
            if (field(*request, "action") == "updateDeviceStatus")
                reports.push_back(field(*request, "status"));
        }
        return reports;
    }

    static bool pushChannelOpening()
    {
        // Connecting counts as well as connected, since the tests only ask whether becoming active
        // started the channel.
        auto& socket = SocketClient::sharedInstance().socketIO();
        return socket.isConnecting() || socket.isConnected();
    }

    static bool syncPromptShown()
    {
        // True if any visible alert, of however many, has the sync prompt's title.
        return std::ranges::any_of(AlertView::visibleAlerts(), [](auto const& alert) { return alert->title() == AppSync::kPromptTitle; });
    }
};

// Sorted, relative paths let two listings of the same tree compare equal whatever order the
// iterator walks it in.
std::vector<std::string> entriesUnder(std::filesystem::path const& root)
{
    std::vector<std::string> entries;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root))
        entries.push_back(std::filesystem::relative(entry.path(), root).string());
    std::ranges::sort(entries);
    return entries;
}

}

TEST_F(QuorvalentAppDelegateTest, LaunchMakesTheThemeFoldersAndShowsTheTabsInTheKeyWindow)
{
    EXPECT_TRUE(Application::shared().launch());
    EXPECT_TRUE(files::isFolder(handsetPath("/private/var/mobile/Library/SummerBoard")));
    EXPECT_TRUE(files::isFolder(handsetPath("/private/var/mobile/Library/SummerBoard/Themes")));
    auto mode = std::filesystem::status(handsetPath("/private/var/mobile/Library/SummerBoard/Themes")).permissions();
    // Masking with perms::all drops any bits outside the read, write and execute bits of owner,
    // group and others before comparing with 0755.
    EXPECT_EQ(mode & std::filesystem::perms::all, std::filesystem::perms(0755));

    EXPECT_EQ(QuorvalentAppDelegate::sharedDelegate(), app);
    ASSERT_NE(app->window(), nullptr);
    EXPECT_EQ(Window::keyWindow(), app->window());
    EXPECT_EQ(app->window()->rootViewController(), app->tabBarController());
    EXPECT_EQ(app->window()->backgroundColor(), Color::black());
    EXPECT_EQ(app->window()->frame(), (Rect { 0, 0, 320, 480 }));
    // Index 1 is the second tab, selected at launch.
    EXPECT_EQ(app->tabBarController()->selectedIndex(), 1u);
}

TEST_F(QuorvalentAppDelegateTest, LaunchingAgainWithTheFoldersThereChangesNothingOnDisk)
{
    Application::shared().launch();
    files::writeAtomically(handsetPath("/private/var/mobile/Library/SummerBoard/Themes/Kept.theme"), "x");
    auto before = entriesUnder(handset.root());
    // The delegate is set again after the reset so the second launch reaches the same delegate and
    // finds the folders and Kept.theme already there.
    Application::resetForTesting();
    Application::shared().setDelegate(app);
    Application::shared().launch();
    EXPECT_EQ(entriesUnder(handset.root()), before);
}

// A trash folder in Themes and a hidden half-written file in Preferences are removed, both marked
// with the "quorvalent-" prefix; the plist, a name with only a look-alike suffix, and another
// hidden file stay.
TEST_F(QuorvalentAppDelegateTest, LaunchRemovesWhatRewritesAndRemovalsCutShortLeftAndNothingElse)
{
    auto const preferences = handsetPath("/private/var/mobile/Library/Preferences");
    auto const themes = handsetPath("/private/var/mobile/Library/SummerBoard/Themes");
    ASSERT_TRUE(files::createFolder(themes / ".quorvalent-trash-Ab12Cd/IconBundles"));
    ASSERT_TRUE(files::createFolder(preferences));
    ASSERT_TRUE(files::writeAtomically(preferences / ".com.saurik.WinterBoard.plist.quorvalent-write-Q1w2E3", "half"));
    for (auto const* kept : { "com.saurik.WinterBoard.plist", "com.saurik.WinterBoard.plist.Q1w2E3", ".hidden.plist" })
        ASSERT_TRUE(files::writeAtomically(preferences / kept, "kept"));

    Application::shared().launch();
    // Waits for the removals the launch started, so the listings below see their outcome.
    ThemeFolders::deletions().finish();

    EXPECT_EQ(files::listFolder(themes), std::vector<std::string> {});
    EXPECT_EQ(files::listFolder(preferences), (std::vector<std::string> { ".hidden.plist", "com.saurik.WinterBoard.plist", "com.saurik.WinterBoard.plist.Q1w2E3" }));
}

// Our scheme is kept as the pending URL in lower case, even inside another address's query and
// with an empty theme id; the Facebook callback and a quorvalent "category" link are not kept and
// go to Facebook instead.
TEST_F(QuorvalentAppDelegateTest, OurOwnLinksAreKeptLowerCasedAndOthersGoToFacebook)
{
    struct Case {
        char const* url;
        std::optional<std::string> pending;
    };
    Case const cases[] = {
        { "QUORVALENT://Theme/123", "quorvalent://theme/123" },
        { "quorvalent://user/7", "quorvalent://user/7" },
        { "https://Example.com/open?next=QUORVALENT://USER/42", "https://example.com/open?next=quorvalent://user/42" },
        { "quorvalent://theme/", "quorvalent://theme/" },
        { "fb123456://authorize#access_token=abc", std::nullopt },
        { "quorvalent://category/5", std::nullopt },
    };
    Application::shared().launch();
    for (auto const& test : cases) {
        // Both are cleared each round so the pending URL and handed URLs hold only this case's
        // result.
        app->setPendingURL(std::nullopt);
        FacebookClient::resetForTesting();
        bool handled = Application::shared().openURL(test.url);
        EXPECT_EQ(handled, test.pending.has_value()) << test.url;
        EXPECT_EQ(app->pendingURL(), test.pending) << test.url;
        auto handed = FacebookClient::shared().handedURLs();
        EXPECT_EQ(handed, test.pending ? std::vector<std::string> {} : std::vector<std::string> { test.url }) << test.url;
    }
}

// The model ends only its own session; the app's launch connects the
// Facebook session to it, so that signing out of the app signs out of both.
TEST_F(QuorvalentAppDelegateTest, SigningOutClosesTheFacebookSessionOnceTheAppHasLaunched)
{
    signIn();
    source().signOut();
    // Before launch the model's sign-out reaches no Facebook session, so nothing is closed.
    EXPECT_EQ(FacebookClient::shared().closings(), 0) << "not launched: nothing connects the two";

    Application::shared().launch();
    signIn();
    source().signOut();
    EXPECT_EQ(FacebookClient::shared().closings(), 1);
}

// The status "1" and the push channel depend on being signed in; the sync prompt depends only on
// syncApps being on and not yet asked. Facebook is activated exactly once per launch either way.
TEST_F(QuorvalentAppDelegateTest, BecomingActiveReportsTheHandsetAndOpensThePushChannelOnlyWhenSignedIn)
{
    struct Case {
        bool signedIn;
        bool syncApps;
        std::vector<std::string> reports;
        bool pushOpening;
        bool syncPrompt;
    };
    std::vector<Case> const cases {
        { true, true, { "1" }, true, true },
        { true, false, { "1" }, true, false },
        { false, true, {}, false, true },
        { false, false, {}, false, false },
    };
    // Tearing down, wiping the handset and setting up again keeps one case's launch, sign-in and
    // requests from reaching the next.
    for (auto const& test : cases) {
        TearDown();
        handset.startAfresh();
        setUpScreen(480);
        auto settings = Settings::shared();
        // The push channel dials port 9 on this machine; only its starting is checked, not what
        // answers.
        settings.pushHost = "127.0.0.1";
        settings.pushPort = 9;
        Settings::install(settings);
        if (test.signedIn)
            signIn();
        source().setSyncApps(test.syncApps);
        source().setSyncAppsAsked(false);

        Application::shared().launch();
        EXPECT_EQ(statusReports(), test.reports) << test.signedIn << test.syncApps;
        EXPECT_EQ(pushChannelOpening(), test.pushOpening) << test.signedIn << test.syncApps;
        EXPECT_EQ(syncPromptShown(), test.syncPrompt) << test.signedIn << test.syncApps;
        EXPECT_EQ(FacebookClient::shared().activations(), 1);
        // Resetting the socket client lets the next case's check start from a closed channel.
        SocketClient::resetForTesting();
    }
}

TEST_F(QuorvalentAppDelegateTest, ResigningAndTerminatingReportTheHandsetGoneOnlyWhenSignedIn)
{
    struct Case {
        bool signedIn;
        // A pointer to the member function lets one table drive both resignActive and terminate.
        void (Application::*hook)();
        std::vector<std::string> reports;
    };
    Case const cases[] = {
        { true, &Application::resignActive, { "2" } },
        { true, &Application::terminate, { "2" } },
        { false, &Application::resignActive, {} },
        { false, &Application::terminate, {} },
    };
    for (auto const& test : cases) {
        // No launch is needed here: the hooks alone send the report.
        freshDataSource();
        if (test.signedIn)
            signIn();
        (Application::shared().*test.hook)();
        EXPECT_EQ(statusReports(), test.reports) << test.signedIn;
        // Checks that the status report is the only request sent.
        EXPECT_EQ(sent.size(), test.reports.size());
    }
}

// A screen's button to another page works once the app has launched, and
// opens the page the launched tabs make; another delegate's tabs, or tabs
// given to the shared delegate later, are found the same way.
TEST_F(QuorvalentAppDelegateTest, TheSharedDelegatesTabsAreTheNavigator)
{
    // Until the shared delegate has launched, there are no tabs to navigate with.
    EXPECT_EQ(Navigator::current(), nullptr) << "before the launch a button to another page does nothing";
    Application::shared().launch();
    EXPECT_EQ(Navigator::current(), std::static_pointer_cast<Navigator>(app->tabBarController()));
    ASSERT_NE(Navigator::current(), nullptr);
    EXPECT_EQ(Navigator::current()->rootTabBar(), app->tabBarController());
    EXPECT_EQ(Navigator::current()->window(), app->window()) << "the tabs show in the app's window";
    // Sign-in is presented from the top screen of the tab controller's tab1.
    EXPECT_EQ(Navigator::current()->signInPresenter(), app->tabBarController()->tab1()->topViewController());

    // A second delegate loading its own interface does not become the shared one, so its tabs are
    // ignored.
    auto other = std::make_shared<QuorvalentAppDelegate>();
    other->loadMainInterface();
    EXPECT_EQ(Navigator::current(), std::static_pointer_cast<Navigator>(app->tabBarController())) << "a delegate not shared changes nothing";

    auto replaced = std::make_shared<StdTabBarController>();
    // Replacing the shared delegate's tabs makes the new ones the navigator at once, before they
    // are in any window.
    app->setTabBarController(replaced);
    EXPECT_EQ(Navigator::current(), std::static_pointer_cast<Navigator>(replaced));
    EXPECT_EQ(replaced->window(), nullptr) << "tabs not yet shown are in no window";

    QuorvalentAppDelegate::setSharedDelegate(nullptr);
    EXPECT_EQ(Navigator::current(), nullptr);
}

TEST_F(QuorvalentAppDelegateTest, TheInstalledThumbnailFliesIntoTheTransfersTabShrinksAndFades)
{
    struct Case {
        int screenHeight;
        Rect from;
        Point start;
        Point end;
    };
    // On the 568-point screen the end point moves down by 88, from (267, 455) to (267, 543), while
    // the start depends only on the rectangle flown from.
    Case const cases[] = {
        { 480, { 10, 200, 57, 57 }, { 50, 115 }, { 267, 455 } },
        { 568, { 10, 200, 57, 57 }, { 50, 115 }, { 267, 543 } },
        { 480, { 30, 40, 57, 80 }, { 50, 40 }, { 267, 455 } },
        { 568, { 30, 40, 80, 57 }, { 30, 115 }, { 267, 543 } },
        { 480, { 30, 40, 60, 60 }, { 30, 40 }, { 267, 455 } },
    };
    for (auto const& test : cases) {
        TearDown();
        handset.startAfresh();
        setUpScreen(test.screenHeight);
        Application::shared().launch();
        // 88 is 568 minus 480, the taller screen's extra height; only these two heights are used.
        double extra = test.screenHeight > 480 ? 88 : 0;
        auto const viewsBefore = app->window()->subviews().size();
        ASSERT_NE(Navigator::current(), nullptr) << "the launched app's tabs are the navigator";
        Navigator::current()->animateInstall(Image::blank(40, 40), test.from);
        // The flying thumbnail is added as one new view on top of the window.
        ASSERT_EQ(app->window()->subviews().size(), viewsBefore + 1);

        auto thumb = std::dynamic_pointer_cast<ImageView>(app->window()->subviews().back());
        ASSERT_NE(thumb, nullptr);
        EXPECT_EQ(thumb->contentMode(), ContentMode::ScaleAspectFill);
        EXPECT_TRUE(thumb->clipsToBounds());
        auto move = std::dynamic_pointer_cast<KeyframeAnimation>(thumb->layer().animationForKey("moveAnimate"));
        ASSERT_NE(move, nullptr);
        ASSERT_TRUE(move->path.has_value());
        auto points = move->path->flattened();
        EXPECT_EQ(points.front(), test.start) << test.screenHeight;
        EXPECT_EQ(points.back(), test.end) << test.screenHeight;
        EXPECT_EQ(move->calculationMode, CalculationMode::Paced);
        EXPECT_EQ(move->duration, 1.0);
        auto resize = std::dynamic_pointer_cast<BasicAnimation>(thumb->layer().animationForKey("resizeAnimate"));
        ASSERT_NE(resize, nullptr);
        // For {10, 200, 57, 57} on the 480 screen this goes from {0, 0, 57, 57} to {250, 440, 30,
        // 30}: only the size of the starting rectangle is carried over.
        EXPECT_EQ(resize->from, std::optional<AnimatedValue>(Rect { 0, 0, test.from.width(), test.from.height() }));
        EXPECT_EQ(resize->to, std::optional<AnimatedValue>(Rect { 250, 440 + extra, 30, 30 }));
        // The shrinking starts slowly and speeds up.
        EXPECT_NEAR(resize->timingFunction.apply(0.25), TimingFunction::easeIn().apply(0.25), 1e-12);
        // The view already holds its final bounds; the animation only shows the change.
        EXPECT_EQ(thumb->bounds(), (Rect { 250, 440 + extra, 30, 30 }));

        EXPECT_EQ(thumb->layer().presentedPosition(), test.start);
        // Just past the move's 1.0 second, so the presented values are its end values.
        TouchDriver::wait(1.05);
        // The movement holds its end; the fade has not begun.
        EXPECT_NEAR(thumb->layer().presentedPosition().x, test.end.x, 1e-6);
        EXPECT_NEAR(thumb->layer().presentedPosition().y, test.end.y, 1e-6);
        EXPECT_EQ(thumb->layer().presentedBounds().size, (Size { 30, 30 }));
        EXPECT_NEAR(thumb->presentedAlpha(), 1, 1e-9);
        EXPECT_EQ(thumb->superview(), app->window());
        // By 1.55 seconds the fade has ended and the thumbnail has removed itself, leaving the
        // window's views as before.
        TouchDriver::wait(0.5);
        EXPECT_NEAR(thumb->presentedAlpha(), 0, 1e-9);
        EXPECT_EQ(thumb->superview(), nullptr) << "the faded thumbnail leaves the window";
        EXPECT_EQ(app->window()->subviews().size(), viewsBefore);
    }
}
