/*
 * Drives the My Themes screen through the fixture's screen, driver and recorded requests, and
 * checks rows, labels, spinners and what was sent. Each answerMyThemes call answers the pending
 * "my.themes" request, with the Created list first and the Liked list second; Installed comes from
 * folders put on the handset and a check that waits on a worker. Shared singletons carry state
 * between the screen and the tests: TransferQueue, NotificationCenter, SystemSounds and
 * DataSource's registry. For that reason the order of showing tabs, waiting and answering is part
 * of each test. Two subclasses change the start: one makes the screen before anyone has signed in,
 * the other puts three themes on the handset first.
 */
#include "MyThemesFixture.h"

#include "Classes/core/InstalledThemeRegistry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;
using namespace profiles_testing;

namespace {

// Adds nothing to the fixture, so these tests get their own suite name and use the fixture's setup
// as it stands.
class MyThemesViewControllerTest : public MyThemesFixture { };

// The local time zone pinned for a test, so that dates read the same
// wherever the tests run.
class PinnedTimeZone {
public:
    // Saves any TZ already set, sets the new zone, and calls tzset so the C library's time
    // conversions use it at once.
    explicit PinnedTimeZone(char const* zone)
    {
        // getenv returns null when TZ is unset; m_saved then stays empty, so the destructor unsets
        // TZ instead of setting it to an empty string.
        if (char const* saved = std::getenv("TZ"))
            m_saved = saved;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Runs when the test leaves its scope, even after an ASSERT returns early, so no later test
    // inherits the pinned zone.
    ~PinnedTimeZone()
    {
        if (m_saved)
            ::setenv("TZ", m_saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set before the constructor ran.
    std::optional<std::string> m_saved;
};

}

TEST_F(MyThemesViewControllerTest, OpensOnCreatedAskingBothFirstPagesWhileTheListWaitsHidden)
{
    EXPECT_EQ(screen->title(), "My Themes");
    EXPECT_TRUE(screen->accountButton());
    for (auto const* segment : { "Created", "Installed", "Liked" })
        EXPECT_TRUE(driver->isTextVisible(segment)) << segment;
    auto request = lastSent("my.themes");
    ASSERT_TRUE(request);
    EXPECT_EQ(field(*request, "list"), "both");
    // The first request asks for both lists from start 1, with max 20 per page.
    EXPECT_EQ(field(*request, "start"), "1");
    EXPECT_EQ(field(*request, "max"), "20");
    EXPECT_TRUE(table().isHidden());
    EXPECT_TRUE(screen->isLoading()->isAnimating());
    EXPECT_TRUE(driver->isTextVisible("Loading..."));
    EXPECT_DOUBLE_EQ(table().frame().y(), 44);
    // With the 480-point screen the table is 324 points tall and starts 44 points down.
    EXPECT_DOUBLE_EQ(table().frame().height(), 480 - 156);

    // Created gets themes 1 and 2 and Liked gets theme 11, and neither carries a more flag, so no
    // Show more row appears.
    answerMyThemes(accountList("1", accountThemes(1, 2)), accountList("1", accountThemes(11, 1)));
    EXPECT_FALSE(table().isHidden());
    EXPECT_FALSE(screen->isLoading()->isAnimating());
    EXPECT_FALSE(driver->isTextVisible("Loading..."));
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "Theme 1", "Theme 2" }));
    EXPECT_EQ(table().separatorColor(), Color::black());
    EXPECT_FALSE(row(0)->hidesTrash()) << "one's own list shows the trash";
    chooseSegment(2);
    EXPECT_EQ(rowNames(), std::vector<std::string> { "Theme 11" });
}

TEST_F(MyThemesViewControllerTest, EachEmptySegmentShowsItsTextInOneTallRow)
{
    answerMyThemes(accountList("1", Json::array()), accountList("1", Json::array()));
    struct Case {
        int segment;
        char const* text;
    };
    Case const cases[] = {
        { 0, "You haven't created any themes yet.\n\nTap Build to create one." },
        { 1, "You haven't installed any themes yet." },
        { 2, "You haven't liked any themes yet." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.segment);
        chooseSegment(c.segment);
        ASSERT_EQ(rows(), 1);
        EXPECT_EQ(emptyRowText(), c.text);
        // The empty row is as tall as the table less 70 points; with the 324-point table that is
        // 254.
        EXPECT_DOUBLE_EQ(table().rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), table().frame().height() - 70);
        EXPECT_EQ(table().separatorColor(), Color::clear());
        // Neither a tap nor a swipe does anything on the empty row.
        int const asked = int(sent.size());
        screen->didSelectRowAtIndexPath(table(), IndexPath::forRow(0, 0));
        screen->didSwipeCellAtIndexPath(table(), IndexPath::forRow(0, 0));
        // The count is taken before the tap and the swipe, so equal counts show that neither sent
        // a request.
        EXPECT_EQ(int(sent.size()), asked);
        EXPECT_TRUE(SystemSounds::shared().played().empty());
    }
}

TEST_F(MyThemesViewControllerTest, ShowMoreAsksTheNextPageOfItsListOnceAndAppendsToItOnly)
{
    // Twenty themes with more set to "1" give 21 rows: 20 themes plus Show more, which is 60
    // points tall and cannot be swiped.
    answerMyThemes(accountList("1", accountThemes(1, 20), "1"), accountList("1", accountThemes(31, 1)));
    ASSERT_EQ(rows(), 21);
    EXPECT_DOUBLE_EQ(table().rectForRowAtIndexPath(IndexPath::forRow(20, 0)).height(), 60);
    EXPECT_EQ(row(20)->themeNameLabel()->text(), "Show more...");
    EXPECT_TRUE(row(20)->disableSwiping());

    ASSERT_TRUE(row(20));
    int const asked = countSent("my.themes");
    screen->didSelectRowAtIndexPath(table(), IndexPath::forRow(20, 0));
    screen->didSelectRowAtIndexPath(table(), IndexPath::forRow(20, 0));
    ASSERT_EQ(countSent("my.themes"), asked + 1) << "a turning spinner asks nothing more";
    EXPECT_EQ(field(*lastSent("my.themes"), "list"), "created");
    EXPECT_EQ(field(*lastSent("my.themes"), "start"), "2");

    // The page answer carries a liked entry too, which leaves Liked alone.
    answerMyThemes(accountList("2", accountThemes(21, 1)), accountList("1", accountThemes(90, 3)));
    EXPECT_EQ(rows(), 21);
    EXPECT_EQ(row(20)->themeNameLabel()->text(), "Theme 21");
    chooseSegment(2);
    EXPECT_EQ(rowNames(), std::vector<std::string> { "Theme 31" });
}

TEST_F(MyThemesViewControllerTest, AnEmptyPageThatSaysThereIsMoreKeepsAWorkingShowMoreRow)
{
    // An empty Liked page that still says more gives max(0, 1) + 1 = 2 rows: the empty text, then
    // a Show more row that works.
    answerMyThemes(accountList("1", accountThemes(1, 1)), accountList("1", Json::array(), "1"));
    chooseSegment(2);
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(emptyRowText(), "You haven't liked any themes yet.");
    ASSERT_TRUE(row(1));
    EXPECT_EQ(row(1)->themeNameLabel()->text(), "Show more...");
    screen->didSelectRowAtIndexPath(table(), IndexPath::forRow(1, 0));
    EXPECT_EQ(field(*lastSent("my.themes"), "list"), "liked");
    EXPECT_EQ(field(*lastSent("my.themes"), "start"), "2");
}

// Rows: max(n, 1), plus "Show more..." while the list's service has another
// page; an empty list's one row fills the table but for 70 points.
TEST_F(MyThemesViewControllerTest, RowsFollowTheShownListBeforeAndAfterEachAnswer)
{
    // Nothing yet: one empty row on every segment.
    for (int segment : { 0, 1, 2 }) {
        SCOPED_TRACE(segment);
        chooseSegment(segment);
        ASSERT_EQ(rows(), 1);
        EXPECT_DOUBLE_EQ(table().rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), table().frame().height() - 70);
        EXPECT_NE(emptyRowText(), "(no empty row)");
    }
    chooseSegment(0);

    struct Case {
        char const* what;
        Json created;
        int themeRows;
        bool showMore;
    };
    // Worked cases after priming with two themes: page 2 with one theme appends to 3 themes, plus
    // Show more, for 4 rows. A missing page replaces and gives 1 theme plus Show more. A null or
    // wrongly typed list gives 0 themes, so max(0, 1) = 1 row.
    Case const cases[] = {
        { "page 1 replaces", accountList("1", accountThemes(5, 1)), 1, false },
        { "page 2 appends and keeps paging", accountList("2", accountThemes(3, 1), "1"), 3, true },
        { "a missing page replaces", { { "more", "1" }, { "themes", accountThemes(5, 1) } }, 1, true },
        { "no list at all empties it", nullptr, 0, false },
        { "a list of the wrong type empties it", "2", 0, false },
        { "more other than 1 ends the paging", accountList("2", accountThemes(3, 1), "yes"), 3, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists are primed each time with two themes and more "1", so every case shows
        // whether its answer appends or replaces.
        answerMyThemes(accountList("1", accountThemes(1, 2), "1"), accountList("1", accountThemes(11, 2), "1"));
        answerMyThemes(c.created, nullptr);
        ASSERT_EQ(rows(), std::max(c.themeRows, 1) + (c.showMore ? 1 : 0));
        if (c.themeRows > 0) {
            EXPECT_DOUBLE_EQ(table().rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), 60);
            EXPECT_NE(row(c.themeRows - 1)->themeNameLabel()->text(), "Show more...");
        }
        auto last = row(rows() - 1);
        // The null check on last keeps a missing row from being dereferenced; the last row must be
        // Show more exactly when the case expects paging.
        EXPECT_EQ(last && last->themeNameLabel()->text() == "Show more...", c.showMore);
    }

    // Installed is read whole: twenty themes are twenty rows.
    for (int index = 1; index <= 20; ++index)
        installOnHandset("Theme " + std::to_string(index) + ".theme", std::to_string(500 + index), "Installed " + std::to_string(index));
    // Re-reads the handset's folder on a worker, which waitForInstalledCheck waits for, so the 20
    // installed themes are listed.
    screen->reloadTransferList();
    waitForInstalledCheck();
    chooseSegment(1);
    // Twenty is a full page for the service's lists, yet Installed adds no Show more row.
    ASSERT_EQ(rows(), 20);
    EXPECT_NE(row(19)->themeNameLabel()->text(), "Show more...");
}

TEST_F(MyThemesViewControllerTest, InstalledListsTheHandsetsThemesAndNeverShowsMore)
{
    installOnHandset("Aurora.theme", "501", "Aurora &amp; Dusk");
    // Read as it opened; the queue's flag makes the screen check the folder
    // again as it comes back.
    showOtherTab();
    TransferQueue::shared().setShouldUpdateInstalled(true);
    showMyThemesTab();
    // Showing the tab again uses up the queue's flag and clears it.
    EXPECT_FALSE(TransferQueue::shared().shouldUpdateInstalled());
    waitForInstalledCheck();

    // With the zone pinned to UTC the date labels read the same on any host.
    PinnedTimeZone utc("UTC");
    answerMyThemes(accountList("1", accountThemes(1, 20), "1"), accountList("1", accountThemes(31, 20), "1"));
    chooseSegment(1);
    // Created and Liked each have 20 themes and say more, yet Installed shows only its one handset
    // theme.
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(row(0)->themeNameLabel()->text(), "Aurora & Dusk") << "entities are decoded";
    // Installed rows add the creator after the date; Created rows, checked below, do not.
    EXPECT_EQ(row(0)->dateLabel()->text(), "March 1, 2013 - ana");
    chooseSegment(0);
    EXPECT_EQ(row(0)->dateLabel()->text(), "March 1, 2013") << "one's own themes name no creator";
}

TEST_F(MyThemesViewControllerTest, SwipingATickOnThemeRowsOnly)
{
    answerMyThemes(accountList("1", accountThemes(1, 2), "1"), accountList("1", Json::array()));
    // After two themes and a more flag, row 2 is Show more, and swiping it plays nothing.
    screen->didSwipeCellAtIndexPath(table(), IndexPath::forRow(2, 0));
    EXPECT_TRUE(SystemSounds::shared().played().empty()) << "not for Show more...";
    screen->didSwipeCellAtIndexPath(table(), IndexPath::forRow(0, 0));
    ASSERT_EQ(SystemSounds::shared().played().size(), 1u);
}

// --- Reloads ---

TEST_F(MyThemesViewControllerTest, ASignInOrANewThemeStartsOverOnCreatedWithBothFirstPages)
{
    struct Case {
        char const* what;
        std::function<void()> happen;
    };
    Case const cases[] = {
        { "a sign-in", [&] { screen->didGetLoginResponse(true, std::nullopt); } },
        { "a new theme", [&] {
             NotificationCenter::shared().post(MyThemesViewController::kCreatedThemeNotification);
             // Gives the run loop a moment after posting, so the reload it causes is counted.
             TouchDriver::wait(0.01);
         } },
    };
    answerMyThemes(accountList("1", accountThemes(1, 20), "1"), accountList("1", accountThemes(31, 2)));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(row(20));
        screen->didSelectRowAtIndexPath(table(), IndexPath::forRow(20, 0));
        // Page 2 adds three themes, so Created holds 23 before the reload must empty it.
        answerMyThemes(accountList("2", accountThemes(21, 3)), nullptr);
        ASSERT_EQ(screen->lists().themeCount(MyThemesLists::Created), 23u);
        chooseSegment(2);
        int const asked = countSent("my.themes");
        c.happen();
        ASSERT_EQ(countSent("my.themes"), asked + 1);
        EXPECT_EQ(field(*lastSent("my.themes"), "list"), "both");
        EXPECT_EQ(field(*lastSent("my.themes"), "start"), "1");
        EXPECT_EQ(screen->segmentedControl()->selectedSegmentIndex(), 0u);
        EXPECT_TRUE(table().isHidden());
        EXPECT_TRUE(screen->isLoading()->isAnimating());
        EXPECT_FALSE(screen->isLoading2()->isHidden());
        // The lists are emptied before the answer comes, so the page 1 answer below replaces what
        // was paged in instead of adding to it.
        EXPECT_EQ(screen->lists().themeCount(MyThemesLists::Created), 0u);
        answerMyThemes(accountList("1", accountThemes(1, 20), "1"), accountList("1", accountThemes(31, 2)));
        EXPECT_FALSE(table().isHidden());
        EXPECT_EQ(rows(), 21);
        EXPECT_EQ(screen->lists().themeCount(MyThemesLists::Created), 20u) << "page 1 replaces what was paged in";
    }
    int const asked = countSent("my.themes");
    // A failed sign-in carries an error text and must send no request and leave the table shown.
    screen->didGetLoginResponse(false, std::string("No."));
    EXPECT_EQ(countSent("my.themes"), asked) << "a failed sign-in changes nothing";
    EXPECT_FALSE(table().isHidden());
}

// The next account meets My Themes as a person first does: nothing of the
// last account's lists, on Created at its top, asked for once signed in.
TEST_F(MyThemesViewControllerTest, ASignOutLeavesNothingOfTheAccountForTheNext)
{
    answerMyThemes(accountList("1", accountThemes(1, 20), "1"), accountList("1", accountThemes(31, 2)));
    ASSERT_TRUE(row(15));
    chooseSegment(2);
    chooseSegment(0);
    // Scrolls 300 points down so the check below can see that the sign-out brings the table back
    // to its top.
    table().setContentOffset({ 0, 300 }, false);

    source().signOut();
    TouchDriver::wait(1.5); // the tabs going back to their first screens
    EXPECT_EQ(screen->segmentedControl()->selectedSegmentIndex(), 0u);
    EXPECT_TRUE(table().isHidden());
    EXPECT_EQ(screen->lists().themeCount(MyThemesLists::Created), 0u);
    EXPECT_EQ(screen->lists().themeCount(MyThemesLists::Liked), 0u);
    EXPECT_EQ(table().contentOffset().y, table().minimumOffset().y);

    navigator->tabs()->dismiss(false); // the sign-in form, answered below instead
    TouchDriver::wait(0.5);
    signInWithoutAvatar();
    openMyThemes();
    auto const request = lastSent("my.themes");
    ASSERT_TRUE(request) << "the next account's lists";
    EXPECT_EQ(field(*request, "start"), "1");
    answerMyThemes(accountList("1", accountThemes(51, 2)), accountList("1", Json::array()));
    EXPECT_FALSE(table().isHidden());
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "Theme 51", "Theme 52" }));
}

TEST_F(MyThemesViewControllerTest, AThemeTheQueueInstallsIsListedAtOnceOnInstalledAndOtherwiseOnReturn)
{
    answerMyThemes(accountList("1", Json::array()), accountList("1", Json::array()));
    chooseSegment(1);
    // While Installed is in front, the screen itself is the queue's delegate.
    ASSERT_EQ(TransferQueue::shared().delegate().get(), static_cast<TransferQueueDelegate*>(screen.get()));
    installOnHandset("Aurora.theme", "501", "Aurora");
    // Queuing a job tells the queue's delegate that its list changed.
    TransferQueue::shared().transferThemeWithID("600", "Other", "");
    waitForInstalledCheck();
    EXPECT_EQ(rowNames(), std::vector<std::string> { "Aurora" });

    // While another tab is in front the queue's changes reach the screen
    // when it shows again.
    showOtherTab();
    // Away from the tab the screen has given up being the delegate, so changes wait for the flag
    // below.
    EXPECT_NE(TransferQueue::shared().delegate().get(), static_cast<TransferQueueDelegate*>(screen.get()));
    installOnHandset("Borealis.theme", "502", "Borealis");
    TransferQueue::shared().setShouldUpdateInstalled(true);
    showMyThemesTab();
    waitForInstalledCheck();
    EXPECT_EQ(rows(), 2);
}

TEST_F(MyThemesViewControllerTest, LeavingKeepsAnotherScreensHoldOnTheQueue)
{
    // A delegate with no behaviour, used only to tell whether the screen cleared another screen's
    // hold.
    struct OtherListener : TransferQueueDelegate { };
    auto other = std::make_shared<OtherListener>();
    // Set before leaving, so leaving must leave this delegate in place and not clear it.
    TransferQueue::shared().setDelegate(other);
    showOtherTab();
    EXPECT_EQ(TransferQueue::shared().delegate(), other);
}

TEST_F(MyThemesViewControllerTest, APullOfSixtyFivePointsReadsTheHandsetAndAsksBothFirstPagesAgain)
{
    answerMyThemes(accountList("1", accountThemes(1, 2)), accountList("1", Json::array()));
    chooseSegment(1);
    ASSERT_EQ(rows(), 1);
    installOnHandset("Aurora.theme", "501", "Aurora");
    int const asked = countSent("my.themes");
    screen->scrollViewWillBeginDragging(table());
    // The drag starts, the table is pulled 65 points above its top, and the drag ends; this order
    // lets the screen see the pull before the release.
    table().setContentOffset({ 0, -65 }, false);
    screen->scrollViewDidScroll(table());
    screen->scrollViewDidEndDragging(table(), true);
    EXPECT_TRUE(screen->reloading());
    // The request is sent only after this wait, so it is counted afterwards.
    TouchDriver::wait(0.6);
    ASSERT_EQ(countSent("my.themes"), asked + 1);
    EXPECT_EQ(field(*lastSent("my.themes"), "list"), "both");
    waitForInstalledCheck();
    EXPECT_EQ(rowNames(), std::vector<std::string> { "Aurora" });
    answerMyThemes(accountList("1", accountThemes(1, 2)), accountList("1", Json::array()));
    // The answer to the reload's request ends the reloading state.
    EXPECT_FALSE(screen->reloading());
}

namespace {

// The app at launch: the tab's screen is made before the stored session has
// signed in, and the sign-in's answer goes to the screen in front.
class MyThemesBeforeSignInTest : public MyThemesFixture {
protected:
    // Makes the 480-point screen only; the prepareHandset override below keeps anyone from signing
    // in first.
    void SetUp() override { setUpScreen(480); }
    // Nobody signs in before the screen is made.
    void prepareHandset() override { }
};

}

TEST_F(MyThemesBeforeSignInTest, AtLaunchItLeavesTheSignInToHomeAndAsksOnceShownSignedIn)
{
    EXPECT_EQ(countSent("my.themes"), 0);
    EXPECT_EQ(countSent("login"), 0) << "no second sign-in beside Home's";
    EXPECT_TRUE(core_testing::signInAsks().empty());
    // The sign-in's answer goes to the screen in front.
    auto front = std::make_shared<core_testing::RecordingScreen>();
    // The sign-in's answer goes to this recording screen and not to My Themes, which must still
    // ask once it is shown signed in.
    source().setDelegate(front);
    signInWithoutAvatar();
    openMyThemes();
    ASSERT_EQ(countSent("my.themes"), 1);
    EXPECT_EQ(field(*lastSent("my.themes"), "list"), "both");
    answerMyThemes(accountList("1", accountThemes(1, 1)), accountList("1", Json::array()));
    EXPECT_EQ(rowNames(), std::vector<std::string> { "Theme 1" });
    // Shown again later, it asks nothing more.
    showOtherTab();
    showMyThemesTab();
    // The count stays at one after showing the tab again.
    EXPECT_EQ(countSent("my.themes"), 1);
}

TEST_F(MyThemesBeforeSignInTest, ShownSignedOutItOffersTheSignInOnlyTheFirstTime)
{
    openMyThemes();
    ASSERT_EQ(core_testing::signInAsks().size(), 1u);
    // Turned down: the screen shows again, and is left signed out.
    navigator->tabs()->dismiss(false);
    TouchDriver::wait(0.5);
    showOtherTab();
    showMyThemesTab();
    // Still one ask after showing the tab again, and no list request while signed out.
    EXPECT_EQ(core_testing::signInAsks().size(), 1u);
    EXPECT_EQ(countSent("my.themes"), 0);
}

namespace {

// Three themes on the handset before the app starts; the tab not yet open.
class MyThemesOpeningTest : public MyThemesFixture {
protected:
    void SetUp() override { setUpScreen(480); }
    void prepareHandset() override
    {
        // Keeps the fixture's own preparation, then adds three themes, each named after its
        // folder.
        MyThemesFixture::prepareHandset();
        for (auto const& [folder, id] : { std::pair { "Aurora.theme", "501" }, std::pair { "Borealis.theme", "502" }, std::pair { "Cirrus.theme", "503" } })
            installOnHandset(folder, id, folder);
    }
};

}

// With thousands of themes installed each read of the folder is felt: the
// screen made at launch reads nothing, opening reads the folder once (on a
// worker), and coming back with nothing installed meanwhile reads nothing.
TEST_F(MyThemesOpeningTest, OpeningReadsTheThemesFolderOnceAndComingBackReadsNothing)
{
    // scans() counts the registry's reads of the themes folder.
    auto& registry = DataSource::sharedDataSource().installedThemes();
    waitForInstalledCheck();
    EXPECT_EQ(registry.scans(), 0u) << "the screen made behind Home read the folder";
    openMyThemes();
    waitForInstalledCheck();
    EXPECT_EQ(registry.scans(), 1u);
    answerMyThemes(accountList("1", Json::array()), accountList("1", Json::array()));
    chooseSegment(1);
    EXPECT_EQ(rows(), 3);

    showOtherTab();
    showMyThemesTab();
    waitForInstalledCheck();
    // Nothing was installed while the tab was away, so coming back adds no read and still lists
    // three rows.
    EXPECT_EQ(registry.scans(), 1u);
    EXPECT_EQ(rows(), 3);
}
