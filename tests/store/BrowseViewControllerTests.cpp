/*
 * Exercises the browse home screen, whose Featured, Popular and Categories segments share one
 * table: section 0 holds the adverts banner and section 1 holds the themes, a Show more... row or
 * a single message row. BrowseFixture supplies home, the navigator, the touch driver and a record
 * of sent requests. Each test answers those requests by action name, in any order, with canned
 * JSON, so an answer can arrive after the list or the selected segment has changed. The tests
 * cover paging, the row buttons (like, share, comments, install and remove), failure rows that
 * retry when tapped, scroll positions kept per segment, and how Home starts over after sign-in and
 * sign-out.
 */
#include "BrowseFixture.h"

#include "Classes/shell/NoResultsCell.h"
#include "Classes/shell/QVShareController.h"
#include "Classes/shell/lists/ThemeRow.h"
#include "Classes/store/ThemeViewerController.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace store_testing;
using core_testing::alertTexts;
using core_testing::Pairs;

namespace {

class BrowseViewControllerTest : public BrowseFixture {
protected:
    // featured() is only readable as const; the cast lets a test reach the held Theme record at an
    // index and read fields such as liked and id.
    Theme* featuredRecord(std::size_t index) { return const_cast<ThemeListPage&>(home->featured()).themeAt(index); }
};

}

TEST_F(BrowseViewControllerTest, HomeLoadsTheFeaturedListWithItsAdvertsAndPagesOn)
{
    ASSERT_NE(home, nullptr);
    auto request = lastSent("charts.featured");
    ASSERT_NE(request, nullptr);
    // The request carries exactly these three fields of its own: the first page, from start 1, at
    // most 20 themes.
    EXPECT_EQ(ownFields(*request), (Pairs { { "action", "charts.featured" }, { "start", "1" }, { "max", "20" } }));
    EXPECT_TRUE(table().isHidden());
    EXPECT_TRUE(home->isLoading()->isAnimating());
    // Until the first answer arrives, the table is hidden and both loading indicators are shown.
    EXPECT_FALSE(home->isLoading2()->isHidden());

    Json adverts = Json::array({ { { "id", "7" }, { "name", "Paper &amp; Cranes &#9733;" }, { "thumb", "" } }, { { "id", "8" }, { "name", "Advert Eight" }, { "thumb", "" } } });
    // Twenty themes, with "1" offering another page, plus two adverts whose names carry HTML
    // entities.
    showFeatured(20, "1", adverts);
    EXPECT_FALSE(table().isHidden());
    EXPECT_TRUE(table().isScrollEnabled());
    EXPECT_FALSE(home->isLoading()->isAnimating());
    EXPECT_EQ(table().numberOfRowsInSection(0), 1);
    // 20 themes plus one Show more... row make 21 rows in section 1, while section 0 holds the
    // single banner row.
    EXPECT_EQ(listRows(), 21) << "20 themes and Show more...";
    // The advert caption is shown with two leading spaces and its entities decoded, in the same
    // way as the row titles.
    EXPECT_TRUE(driver->isTextVisible("  Paper & Cranes \u2605")) << "decoded as the rows are: " << driver->describeScreen();
    EXPECT_TRUE(driver->isTextVisible("Theme 1"));
    EXPECT_TRUE(driver->isTextVisible("November 14, 2023 - maker") || driver->isTextVisible("November 15, 2023 - maker"));

    // An advert opens its theme's page.
    auto const& banner = table().cellForRowAtIndexPath(IndexPath::forRow(0, 0))->contentView()->subviews();
    // The banner holds 7 subviews (background, two pictures, two captions, two buttons), so size -
    // 2 is index 5, the first advert's button.
    ASSERT_TRUE(driver->tap(*banner[banner.size() - 2]));
    TouchDriver::wait(0.5);
    EXPECT_EQ(navigation()->viewControllers().size(), 2u);
    navigation()->popViewController(false);

    // The last row asks for the next page once, however often it is tapped.
    scrollListTo(table().contentSize().height - table().frame().height());
    ASSERT_TRUE(driver->tapText("Show more...")) << driver->describeScreen();
    TouchDriver::wait(0.2);
    EXPECT_EQ(countSent("charts.featured"), 2);
    EXPECT_EQ(field(*lastSent("charts.featured"), "start"), "2");
    EXPECT_EQ(field(*lastSent("charts.featured"), "max"), "20");
    EXPECT_TRUE(driver->tapText("Show more..."));
    TouchDriver::wait(0.2);
    // While the first next-page request is still waiting, a second tap on the row sends nothing.
    EXPECT_EQ(countSent("charts.featured"), 2) << "a turning Show more... sends nothing";

    // Page 2 adds five themes, 21 to 25, and its "0" removes Show more..., so section 1 ends at 25
    // rows.
    answer(lastSent("charts.featured"), pageAnswer("2", themes(21, 5), "0"));
    EXPECT_EQ(listRows(), 25);
    EXPECT_EQ(home->adverts().size(), 2u) << "a later page keeps the adverts";
    EXPECT_EQ(table().numberOfRowsInSection(0), 1);
}

TEST_F(BrowseViewControllerTest, AnEmptyListShowsItsOwnTextInOneTallRow)
{
    struct Case {
        char const* segment;
        char const* action;
        char const* text;
        char const* emptyAnswer;
    };
    // An empty theme page; Categories expects a bare empty array in its place.
    char const* const noThemes = R"({"result":{"themes":[],"page":"1","more":"0"}})";
    Case const cases[] = {
        { "Featured", "charts.featured", BrowseViewController::kFeaturedEmptyText, noThemes },
        { "Popular", "charts.popular", BrowseViewController::kPopularEmptyText, noThemes },
        { "Categories", "charts.categories", BrowseViewController::kCategoriesEmptyText, R"({"result":[]})" },
    };
    for (auto const& test : cases) {
        // Featured was already requested by the fixture. The other segments are requested on their
        // first tap, and the table stays hidden until they are answered.
        if (std::string(test.segment) != "Featured") {
            ASSERT_TRUE(driver->tapText(test.segment)) << test.segment;
            EXPECT_TRUE(table().isHidden()) << test.segment;
        }
        auto request = lastSent(test.action);
        ASSERT_NE(request, nullptr) << test.segment;
        answer(request, test.emptyAnswer);
        EXPECT_EQ(listRows(), 1) << test.segment;
        // An empty list also leaves section 0 without a banner row; the message sits in row 0 of
        // section 1.
        EXPECT_EQ(table().numberOfRowsInSection(0), 0) << test.segment;
        auto cell = std::dynamic_pointer_cast<NoResultsCell>(table().cellForRowAtIndexPath(IndexPath::forRow(0, 1)));
        ASSERT_NE(cell, nullptr) << test.segment;
        EXPECT_EQ(cell->noResultsLabel()->text(), test.text);
        // The single row is given the rest of the height: 480 - 156 - 70 = 254.
        EXPECT_DOUBLE_EQ(table().rectForRowAtIndexPath(IndexPath::forRow(0, 1)).height(), 480 - 156 - 70) << test.segment;
        EXPECT_EQ(table().separatorColor(), Color::clear()) << test.segment;
    }
    // An empty list is asked for again whenever its segment is touched.
    int asked = countSent("charts.featured");
    ASSERT_TRUE(driver->tapText("Featured"));
    EXPECT_EQ(countSent("charts.featured"), asked + 1);
}

TEST_F(BrowseViewControllerTest, TheSearchSegmentOpensTheSearchAndKeepsTheListOnShow)
{
    showFeatured(3);
    // Index 3 is the search button; it pushes the search screen, leaves the selection on Featured
    // and keeps the list as it was.
    auto search = home->segmentedControl()->buttons()[3];
    ASSERT_TRUE(driver->tap(*search));
    TouchDriver::wait(0.5);
    EXPECT_EQ(home->segmentedControl()->selectedSegmentIndex(), 0u);
    ASSERT_EQ(navigation()->viewControllers().size(), 2u);
    EXPECT_EQ(navigation()->topViewController()->title(), "Search");
    EXPECT_EQ(listRows(), 3);
}

TEST_F(BrowseViewControllerTest, AFailedLikeAfterASegmentSwitchRevertsOnlyTheHeldRecord)
{
    showFeatured(3);
    // Row 1 holds theme id "2", since the helper's themes are numbered from 1.
    swipeOpen(1);
    EXPECT_EQ(SystemSounds::shared().played(), (std::vector<SystemSounds::Played> { { "tick", "wav" } })) << "the tick of an opened row";
    EXPECT_FALSE(SystemSounds::fileFor("tick", "wav").empty()) << "the bundle has the tick";
    ASSERT_TRUE(driver->tap(*row(1)->button1()));
    auto like = lastSent("user.theme.like");
    ASSERT_NE(like, nullptr);
    // button1 on the opened row sends a like for theme "2"; the record is marked liked before any
    // answer arrives.
    EXPECT_EQ(ownFields(*like), (Pairs { { "action", "user.theme.like" }, { "theme", "2" }, { "likes", "1" } }));
    EXPECT_TRUE(featuredRecord(1)->liked);

    ASSERT_TRUE(driver->tapText("Popular"));
    // The third argument makes the Popular themes arrive already liked, so row 1's button is
    // selected on its own account.
    answer(lastSent("charts.popular"), pageAnswer("1", themes(50, 3, "1"), "0"));
    ASSERT_TRUE(row(1)->button1()->isSelected());

    // The refusal arrives while Popular is shown: only the Featured record that was liked is
    // reverted.
    answer(like, R"({"error":"No."})");
    EXPECT_FALSE(featuredRecord(1)->liked) << "the Featured record is put back";
    EXPECT_TRUE(row(1)->button1()->isSelected()) << "the Popular row is left alone";
    EXPECT_TRUE((*const_cast<ThemeListPage&>(home->popular()).themeAt(1)).liked);
}

TEST_F(BrowseViewControllerTest, AFailedLikeLeavesARecordThatReplacedTheLikedOne)
{
    showFeatured(3);
    // Tag 1 on row 0 likes theme "1" directly, without swiping the row open.
    home->cellButtonPressedWithTag(1, IndexPath::forRow(0, 1));
    auto like = lastSent("user.theme.like");
    ASSERT_TRUE(row(0)->button1()->isSelected());
    // A fresh first page puts another theme in the row.
    answer(lastSent("charts.featured"), pageAnswer("1", themes(90, 3), "0"));
    answer(like, R"({"error":"No."})");
    // The later refusal leaves theme 90 unliked and its button unselected.
    EXPECT_FALSE(featuredRecord(0)->liked);
    EXPECT_FALSE(row(0)->button1()->isSelected());
}

TEST_F(BrowseViewControllerTest, InstallAnimatesAtOnceAndQueuesTheThemeAMomentLaterFromItsRow)
{
    showFeatured(20);
    scrollListTo(60);
    // Tag 3 on row 2, once the list has scrolled 60 points.
    home->cellButtonPressedWithTag(3, IndexPath::forRow(2, 1));
    EXPECT_TRUE(navigator->customTabBar()->isAnimatingTransfer());
    // The transfer animation starts at once, and the theme is queued only after a delay: still
    // empty at 0.29 s, queued by 0.31 s.
    TouchDriver::wait(0.29);
    EXPECT_TRUE(queuedIDs().empty());
    TouchDriver::wait(0.02);
    EXPECT_EQ(queuedIDs(), std::vector<std::string> { "3" });
    // The thumbnail sets off from its place: 8 into the row, the row 120
    // into the list, less how far the list has scrolled. The flight itself
    // is the app's tabs' (their tests).
    double const y = 8 + 120 + 128 - 60;
    EXPECT_EQ(navigator->installFlights, (std::vector<Rect> { { 42, y, 64, 43 } }));
}

TEST_F(BrowseViewControllerTest, AnInstallKeepsTheThemeThatWasPressedWhenTheListChangesMeanwhile)
{
    showFeatured(3);
    home->cellButtonPressedWithTag(3, IndexPath::forRow(0, 1));
    // The rows are replaced before the delayed queueing fires.
    answer(lastSent("charts.featured"), pageAnswer("1", themes(90, 3), "0"));
    TouchDriver::wait(0.31);
    // Theme "1", the one pressed, is queued even though row 0 now holds theme 90.
    ASSERT_EQ(queuedIDs(), std::vector<std::string> { "1" });
    EXPECT_EQ(TransferQueue::shared().transferList()[0].title, "Theme 1");
}

TEST_F(BrowseViewControllerTest, RemoveThatCannotRemoveTheFolderSaysSoAndReinstallKeepsTheFolderWhileItQueues)
{
    showFeatured(3);
    // The theme is recorded as installed under "Gone", but no folder exists for it.
    source().recognizedInstalledThemes()["1"] = "Gone";
    // A recorded theme opens the reinstall sheet instead of installing.
    home->cellButtonPressedWithTag(3, IndexPath::forRow(0, 1));
    auto sheets = ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->tag(), ThemeRowActions::kReinstallSheetTag);
    EXPECT_EQ(sheets[0]->buttonTitleAtIndex(0), "Reinstall");
    EXPECT_EQ(sheets[0]->buttonTitleAtIndex(1), "Remove");
    ASSERT_TRUE(TouchDriver::pressAlertButton("Remove"));
    TouchDriver::wait(0.5);
    // Removing a missing folder raises one error alert, queues nothing and keeps the map entry.
    EXPECT_EQ(core_testing::alertTexts(), std::vector<std::string> { std::string("Error|Unable to delete. Quorvalent may have incorrect file permissions, or the theme may not exist.|[OK]") });
    EXPECT_TRUE(queuedIDs().empty());
    EXPECT_TRUE(source().recognizedInstalledThemes().contains("1")) << "the map keeps its entry";
    ASSERT_TRUE(TouchDriver::pressAlertButton("OK"));

    // Theme "2" gets a real installed folder for the reinstall half of the test.
    auto const folder = installThemeFolder("2");
    home->cellButtonPressedWithTag(3, IndexPath::forRow(1, 1));
    ASSERT_TRUE(TouchDriver::pressAlertButton("Reinstall"));
    TouchDriver::wait(0.5);
    EXPECT_TRUE(core_testing::alertTexts().empty());
    // Reinstall queues the theme without deleting the installed folder first.
    EXPECT_TRUE(files::exists(folder)) << "the installed copy stays until the new one is whole";
    EXPECT_EQ(queuedIDs(), std::vector<std::string> { "2" });
}

TEST_F(BrowseViewControllerTest, RemoveDeletesTheInstalledFolderAndQueuesNothing)
{
    auto const folder = installThemeFolder("2");

    showFeatured(3);
    home->cellButtonPressedWithTag(3, IndexPath::forRow(1, 1));
    ASSERT_TRUE(TouchDriver::pressAlertButton("Remove"));
    TouchDriver::wait(0.5);
    EXPECT_FALSE(files::exists(folder));
    EXPECT_FALSE(source().recognizedInstalledThemes().contains("2"));
    // Remove deletes the folder and the map entry, and marks the installed list for an update
    // instead of queueing a download.
    EXPECT_TRUE(TransferQueue::shared().shouldUpdateInstalled());
    EXPECT_TRUE(queuedIDs().empty());
    EXPECT_TRUE(core_testing::alertTexts().empty());
}

TEST_F(BrowseViewControllerTest, TheSheetAnswersForTheThemeItWasShownFor)
{
    showFeatured(3);
    source().recognizedInstalledThemes()["2"] = "Gone";
    // The sheet is shown for theme "2" in row 1.
    home->cellButtonPressedWithTag(3, IndexPath::forRow(1, 1));
    ASSERT_EQ(ActionSheet::visibleSheets().size(), 1u);
    // The rows are replaced while the sheet is still up.
    answer(lastSent("charts.featured"), pageAnswer("1", themes(90, 3), "0"));
    // Forgotten meanwhile (the queue rescans the folder), so nothing to remove.
    source().recognizedInstalledThemes().erase("2");
    ASSERT_TRUE(TouchDriver::pressAlertButton("Reinstall"));
    TouchDriver::wait(0.5);
    EXPECT_TRUE(core_testing::alertTexts().empty());
    // The sheet still answers for theme "2", not for whatever row 1 now holds.
    EXPECT_EQ(queuedIDs(), std::vector<std::string> { "2" });
}

TEST_F(BrowseViewControllerTest, RowButtonsOpenTheThemeItsCommentsAndTheShare)
{
    showFeatured(3);
    QVShareController::resetForTesting();
    // Tag 2 opens the share sheet for row 2's theme, "Theme 3", at its page address.
    home->cellButtonPressedWithTag(2, IndexPath::forRow(2, 1));
    EXPECT_EQ(QVShareController::shareController().targetTitle(), "Theme 3");
    EXPECT_EQ(QVShareController::shareController().targetURL(), QVShareController::themePageAddress("3"));
    ASSERT_TRUE(driver->isTextVisible("Share")) << driver->describeScreen();
    ASSERT_TRUE(TouchDriver::pressAlertButton("Cancel"));
    TouchDriver::wait(0.5);
    QVShareController::resetForTesting();

    // Tag 4 pushes the Comments screen.
    home->cellButtonPressedWithTag(4, IndexPath::forRow(2, 1));
    TouchDriver::wait(0.5);
    ASSERT_EQ(navigation()->viewControllers().size(), 2u);
    EXPECT_EQ(navigation()->topViewController()->title(), "Comments");
    navigation()->popViewController(false);

    // A tap on a row's title pushes the Details screen for that theme's id.
    ASSERT_TRUE(driver->tapText("Theme 2"));
    TouchDriver::wait(0.5);
    ASSERT_EQ(navigation()->viewControllers().size(), 2u);
    EXPECT_EQ(navigation()->topViewController()->title(), "Details");
    auto page = std::dynamic_pointer_cast<ThemeViewerController>(navigation()->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->themeID(), "2");
}

TEST_F(BrowseViewControllerTest, ACategoryRowOpensThatCategory)
{
    ASSERT_TRUE(driver->tapText("Categories"));
    // Categories answer with a bare array of id and name pairs, one row each.
    answer(lastSent("charts.categories"), R"({"result":[{"id":"4","name":"Dark"},{"id":"5","name":"Light"}]})");
    EXPECT_EQ(listRows(), 2);
    ASSERT_TRUE(driver->tapText("Light"));
    TouchDriver::wait(0.5);
    ASSERT_EQ(navigation()->viewControllers().size(), 2u);
    // The pushed category screen takes its title from the category's name.
    EXPECT_EQ(navigation()->topViewController()->title(), "Light");
}

TEST_F(BrowseViewControllerTest, ASignInEmptiesTheListsAndAsksForFeaturedAgain)
{
    showFeatured(3, "0", Json::array({ { { "id", "7" }, { "name", "A" }, { "thumb", "" } } }));
    ASSERT_TRUE(driver->tapText("Popular"));
    answer(lastSent("charts.popular"), pageAnswer("1", themes(50, 3), "0"));
    int asked = countSent("charts.featured");

    // A failed sign-in changes nothing: Popular (index 1) stays selected and no request is sent.
    home->didGetLoginResponse(false, "no");
    EXPECT_EQ(home->segmentedControl()->selectedSegmentIndex(), 1u);
    EXPECT_EQ(countSent("charts.featured"), asked);

    // A successful sign-in selects Featured, asks for it once more, and empties the adverts and
    // Popular while hiding the table.
    home->didGetLoginResponse(true, std::nullopt);
    EXPECT_EQ(home->segmentedControl()->selectedSegmentIndex(), 0u);
    EXPECT_EQ(countSent("charts.featured"), asked + 1);
    EXPECT_TRUE(home->adverts().empty());
    EXPECT_EQ(home->popular().count(), 0u);
    EXPECT_TRUE(table().isHidden());
}

TEST_F(BrowseViewControllerTest, AnswersOfUnexpectedShapesSayTheListFailed)
{
    // A string result, an array of numbers, and a body without any result at all.
    for (char const* body : { R"({"result":"none"})", R"({"result":[1,2]})", R"({"page":"1"})" }) {
        ASSERT_NO_THROW(answer(lastSent("charts.featured"), body)) << body;
        TouchDriver::wait(0.1);
        // An answer without its list at all is also shown as unreadable.
        while (TouchDriver::pressAlertButton("OK"))
            TouchDriver::wait(0.5);
        EXPECT_EQ(listRows(), 1) << body;
        EXPECT_EQ(table().numberOfRowsInSection(0), 0) << body;
        // Each unreadable shape leaves a single retry row in section 1 and no banner row.
        EXPECT_TRUE(driver->isTextVisible("Loading failed. Tap to retry.")) << body;
    }
    // A list whose parts have odd types is a list all the same.
    answer(lastSent("charts.featured"), R"({"result":{"themes":{"a":1},"page":[],"more":{}},"adverts":"x"})");
    TouchDriver::wait(0.1);
    EXPECT_EQ(listRows(), 1);
    EXPECT_TRUE(driver->isTextVisible("No themes are featured.\n\nQuorvalent or your Internet\nconnection may be experiencing issues."));
}

TEST_F(BrowseViewControllerTest, AListThatFailsSaysSoAndATapOnItOrItsSegmentAsksAgain)
{
    struct Case {
        char const* segment;
        char const* action;
        char const* list;
    } const cases[] = {
        { "Featured", "charts.featured", R"({"result":{"themes":[{"id":"1","name":"Back Again"}],"page":"1","more":"0"}})" },
        { "Popular", "charts.popular", R"({"result":{"themes":[{"id":"2","name":"Back Again"}],"page":"1","more":"0"}})" },
        { "Categories", "charts.categories", R"({"result":[{"id":"4","name":"Back Again"}]})" },
    };
    TouchDriver::wait(0.1); // the notice of the fixture's sign-in has come and gone
    for (auto const& c : cases) {
        SCOPED_TRACE(c.segment);
        if (std::string(c.segment) != "Featured") {
            ASSERT_TRUE(driver->tapText(c.segment));
        }
        int asked = countSent(c.action);
        // A failed request brings up an alert, then leaves the retry row in a visible table.
        fail(lastSent(c.action));
        TouchDriver::pressAlertButton("OK");
        EXPECT_FALSE(table().isHidden());
        EXPECT_FALSE(home->isLoading()->isAnimating());
        EXPECT_EQ(listRows(), 1);
        EXPECT_TRUE(driver->isTextVisible("Loading failed. Tap to retry.")) << driver->describeScreen();

        // A tap on the failure asks again, and shows the loading look.
        ASSERT_TRUE(driver->tapText("Loading failed. Tap to retry."));
        EXPECT_EQ(countSent(c.action), asked + 1);
        // A retry hides the table again and starts the spinner, just as a first load does.
        EXPECT_TRUE(table().isHidden());
        EXPECT_TRUE(home->isLoading()->isAnimating());

        // So does the selected segment, touched again.
        answer(lastSent(c.action), "<html>Internal Server Error</html>", 500);
        TouchDriver::pressAlertButton("OK");
        EXPECT_TRUE(driver->isTextVisible("Loading failed. Tap to retry."));
        ASSERT_TRUE(driver->tapText(c.segment));
        EXPECT_EQ(countSent(c.action), asked + 2);

        answer(lastSent(c.action), c.list);
        // A good answer replaces the retry row and raises no alert.
        EXPECT_TRUE(driver->isTextVisible("Back Again")) << driver->describeScreen();
        EXPECT_FALSE(driver->isTextVisible("Loading failed. Tap to retry."));
        EXPECT_TRUE(alertTexts().empty());
    }
}

TEST_F(BrowseViewControllerTest, AFailedNextPageSaysSoInItsRowAndATapAsksAgain)
{
    showFeatured(20, "1");
    scrollListTo(table().contentSize().height - table().frame().height());
    ASSERT_TRUE(driver->tapText("Show more..."));
    ASSERT_EQ(countSent("charts.featured"), 2);

    // The body ends partway through, so the next page cannot be read.
    answer(lastSent("charts.featured"), R"({"result":{"themes":[{"id":"21")");
    TouchDriver::pressAlertButton("OK");
    // The 20 themes and the paging row are kept; only the paging row changes to the failure text.
    EXPECT_EQ(listRows(), 21) << "the held themes stay";
    EXPECT_FALSE(row(20)->loadMore()->isAnimating());
    EXPECT_TRUE(driver->isTextVisible("Loading failed. Tap to retry.")) << driver->describeScreen();

    ASSERT_TRUE(driver->tapText("Loading failed. Tap to retry."));
    EXPECT_EQ(countSent("charts.featured"), 3);
    // The retry asks for the same page, start 2, and the row goes back to Show more... with its
    // spinner running.
    EXPECT_EQ(field(*lastSent("charts.featured"), "start"), "2");
    EXPECT_TRUE(row(20)->loadMore()->isAnimating());
    EXPECT_TRUE(driver->isTextVisible("Show more..."));

    answer(lastSent("charts.featured"), pageAnswer("2", themes(21, 5), "0"));
    EXPECT_EQ(listRows(), 25);
}

namespace {

// Home on Popular when the service ends the session; the sign-in that
// follows may be answered to another screen, or to Home itself.
class HomeAfterAnEndedSessionTest : public BrowseViewControllerTest {
protected:
    void endTheSessionOnPopular()
    {
        // Featured is loaded before Popular is shown, so the ended session meets a list that
        // already holds rows.
        showFeatured(3);
        ASSERT_TRUE(driver->tapText("Popular"));
        // error_code "102" ends the session; the wait covers the sign-out and the tabs going back
        // to their roots.
        answer(lastSent("charts.popular"), R"({"error":"Your session has expired.","error_code":"102"})");
        EXPECT_TRUE(driver->isTextVisible("Loading failed. Tap to retry."));
        TouchDriver::wait(2.5); // the sign-out, and the tabs going back to their roots
        ASSERT_FALSE(source().isLoggedIn());
    }

    // A password sign-in, with what it leads to kept among the requests.
    void signInKeepingRequests()
    {
        // Clearing the record first means the counts that follow cover only what the sign-in leads
        // to.
        sent.clear();
        source().loginWithUsername("kim", "hunter2");
        answer(lastSent("login"), R"({"success":"TOKEN-2","userID":"42","username":"kim","usericon":"http://i/kim.png","syncapps":"1","syncapps_asked":"1"})");
    }

    // Either way Home starts over on Featured, asked once.
    void expectHomeOnFeatured()
    {
        // The helper expects one Featured request from start 1, no Popular request, both segment
        // indexes at 0, and the answer's themes to replace the list.
        TouchDriver::wait(0.1);
        EXPECT_EQ(countSent("charts.popular"), 0);
        ASSERT_EQ(countSent("charts.featured"), 1);
        EXPECT_EQ(field(*lastSent("charts.featured"), "start"), "1");
        EXPECT_EQ(home->segmentedControl()->selectedSegmentIndex(), 0u);
        EXPECT_EQ(home->lastSelectedSegmentIndex(), 0u);
        EXPECT_TRUE(home->isLoading()->isAnimating());
        answer(lastSent("charts.featured"), pageAnswer("1", themes(50, 3), "0"));
        EXPECT_EQ(home->featured().count(), 3u);
        EXPECT_EQ(featuredRecord(0)->id, "50");
        EXPECT_FALSE(table().isHidden());
    }
};

}

TEST_F(HomeAfterAnEndedSessionTest, ASignInToldToAnotherScreenStartsHomeOverOnFeatured)
{
    // Here a recording screen is made the delegate, so the sign-in answer goes to it and Home must
    // start over on its own.
    endTheSessionOnPopular();
    auto other = std::make_shared<core_testing::RecordingScreen>();
    source().setDelegate(other);
    signInKeepingRequests();
    expectHomeOnFeatured();
}

TEST_F(HomeAfterAnEndedSessionTest, ASignInToldToHomeStartsItOverOnceOnly)
{
    endTheSessionOnPopular();
    // Here Home is the delegate itself; the helper's count of exactly one shows that the two ways
    // of hearing of the sign-in do not both send a request.
    source().setDelegate(std::weak_ptr<DataSourceDelegate>(home));
    signInKeepingRequests();
    expectHomeOnFeatured();
}

TEST_F(BrowseViewControllerTest, AShortListShownAfterALongScrolledOneShowsItsRows)
{
    showFeatured(3);
    ASSERT_TRUE(driver->tapText("Popular"));
    answer(lastSent("charts.popular"), pageAnswer("1", themes(50, 20), "1"));
    // Popular is scrolled to its end, so Theme 50 is out of view.
    scrollListTo(table().contentSize().height - table().frame().height());
    ASSERT_FALSE(driver->isTextVisible("Theme 50"));
    ASSERT_TRUE(driver->tapText("Featured"));
    // Going back to the shorter Featured list restores its own offset, so its first and last rows
    // are in view.
    EXPECT_TRUE(driver->isTextVisible("Theme 1")) << driver->describeScreen();
    EXPECT_TRUE(driver->isTextVisible("Theme 3"));
}

TEST_F(BrowseViewControllerTest, WithOneAdvertTheSecondPlaceStaysEmptyAndDoesNothing)
{
    showFeatured(3, "0", Json::array({ { { "id", "7" }, { "name", "Only Advert" }, { "thumb", "" } } }));
    auto const& banner = table().cellForRowAtIndexPath(IndexPath::forRow(0, 0))->contentView()->subviews();
    // One advert still builds both halves of the banner: index 3 is the first caption and index 4
    // the empty second one.
    ASSERT_EQ(banner.size(), 7u) << "background, two pictures, two captions, two buttons";
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(banner[3])->text(), "  Only Advert");
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(banner[4])->text(), "");
    // index 6 is the second button; it pushes nothing because no second advert exists.
    ASSERT_TRUE(driver->tap(*banner[6]));
    TouchDriver::wait(0.5);
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);

    // A later first page with other adverts finds the banner built already.
    home->didGetLoginResponse(true, std::nullopt);
    answer(lastSent("charts.featured"), pageAnswer("1", themes(1, 3), "0", Json::array({ { { "id", "8" }, { "name", "New" }, { "thumb", "" } } })));
    ASSERT_EQ(home->adverts().size(), 1u);
    EXPECT_EQ(home->adverts()[0].name, "New");
    ASSERT_EQ(table().numberOfRowsInSection(0), 1);
    table().layoutIfNeeded();
    ASSERT_NE(table().cellForRowAtIndexPath(IndexPath::forRow(0, 0)), nullptr) << driver->describeScreen();
    auto const& kept = table().cellForRowAtIndexPath(IndexPath::forRow(0, 0))->contentView()->subviews();
    // home->adverts() now holds "New", but the banner cell was already built and still shows the
    // first advert's caption.
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(kept[3])->text(), "  Only Advert");
}

// The three segments share one table, yet each comes back where it was left,
// and a segment seen for the first time starts at its top.
TEST_F(BrowseViewControllerTest, EachSegmentKeepsItsOwnScrollPosition)
{
    showFeatured(20, "1");
    scrollListTo(400);
    ASSERT_TRUE(driver->tapText("Popular"));
    answer(lastSent("charts.popular"), pageAnswer("1", themes(50, 20), "1"));
    // Popular has not been scrolled before, so it opens at minimumOffset and not at Featured's
    // 400.
    EXPECT_EQ(table().contentOffset().y, table().minimumOffset().y) << "Popular opens at its top";
    scrollListTo(700);

    ASSERT_TRUE(driver->tapText("Categories"));
    Json categories = Json::array();
    for (int index = 0; index < 15; ++index)
        categories.push_back({ { "id", std::to_string(index) }, { "name", "Category " + std::to_string(index) } });
    answer(lastSent("charts.categories"), Json { { "result", categories } }.dump());
    EXPECT_EQ(table().contentOffset().y, table().minimumOffset().y) << "Categories opens at its top";
    EXPECT_TRUE(driver->isTextVisible("Category 0"));

    ASSERT_TRUE(driver->tapText("Featured"));
    // Each segment returns to its own offset (Featured 400, Popular 700) and Categories stays at
    // its top.
    EXPECT_EQ(table().contentOffset().y, 400);
    ASSERT_TRUE(driver->tapText("Popular"));
    EXPECT_EQ(table().contentOffset().y, 700);
    ASSERT_TRUE(driver->tapText("Categories"));
    EXPECT_EQ(table().contentOffset().y, table().minimumOffset().y);
}

// A new account meets Home as a person first does, whatever the last one
// left: Featured at its top, and Categories asked for afresh.
TEST_F(BrowseViewControllerTest, ASignOutTakesHomeBackToFeaturedAtItsTopForTheNextAccount)
{
    showFeatured(20, "1");
    scrollListTo(400);
    ASSERT_TRUE(driver->tapText("Categories"));
    Json categories = Json::array();
    for (int index = 0; index < 15; ++index)
        categories.push_back({ { "id", std::to_string(index) }, { "name", "Category " + std::to_string(index) } });
    answer(lastSent("charts.categories"), Json { { "result", categories } }.dump());
    scrollListTo(300);

    // The sign-out resets Home to Featured, hides the table, and empties the themes and adverts.
    source().signOut();
    TouchDriver::wait(1.5); // the tabs going back to their first screens
    EXPECT_EQ(home->segmentedControl()->selectedSegmentIndex(), 0u);
    EXPECT_TRUE(table().isHidden());
    EXPECT_EQ(home->featured().count(), 0u);
    EXPECT_TRUE(home->adverts().empty());

    // signIn clears the record of sent requests, so the counts below come only from the new
    // account.
    signIn(); // forgets what was sent before
    TouchDriver::wait(0.1);
    ASSERT_EQ(countSent("charts.featured"), 1) << "the next account's Featured";
    answer(lastSent("charts.featured"), pageAnswer("1", themes(100, 20), "1"));
    EXPECT_FALSE(table().isHidden());
    // Featured opens at its top although the last account had left it at 400.
    EXPECT_EQ(table().contentOffset().y, table().minimumOffset().y);
    EXPECT_TRUE(driver->isTextVisible("Theme 100"));
    ASSERT_TRUE(driver->tapText("Categories"));
    // Categories was loaded for the last account, yet it is requested again, and it opens at its
    // top instead of at 300.
    EXPECT_EQ(countSent("charts.categories"), 1) << "asked for afresh";
    EXPECT_EQ(table().contentOffset().y, table().minimumOffset().y);
}
