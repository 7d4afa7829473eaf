/*
 * Drives My Themes row buttons through the fixture's signed-in screen: a row is swiped open, a
 * back button is pressed, and the action sheet is answered by a button title. The tests check the
 * sheet each segment opens, the requests each choice sends, which theme folders go from the
 * handset, the rows left and the transfer queue. Several cases change the list or a folder's
 * metadata between the press and the answer. These show that the action follows the theme that was
 * pressed rather than whatever now fills the row. Service requests wait until the test answers
 * them through the fixture.
 */
#include "MyThemesFixture.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace profiles_testing;

namespace {

class MyThemesRowActionsTest : public MyThemesFixture {
protected:
    // The open sheet as "tag|title|[button][button]".
    static std::string openSheet()
    {
        // Any count other than one gives a marker string instead, so a missing or doubled sheet
        // fails the comparison rather than reading an empty vector.
        auto sheets = ActionSheet::visibleSheets();
        if (sheets.size() != 1)
            return "(" + std::to_string(sheets.size()) + " sheets)";
        std::string buttons;
        for (auto const& title : sheets[0]->buttonTitles())
            buttons += "[" + title + "]";
        return std::to_string(sheets[0]->tag()) + "|" + sheets[0]->title() + "|" + buttons;
    }

    static std::vector<std::string> removalAlert()
    {
        // The one alert a refused removal leaves, in the same text form that alertTexts gives.
        return { std::string("Error|") + ThemeRowActions::kRemoveFailedMessage + "|[OK]" };
    }

    void dismissAlerts()
    {
        // Stops once no alert is left or no OK button could be pressed, so an alert without OK
        // cannot keep the loop going.
        while (!AlertView::visibleAlerts().empty() && TouchDriver::pressAlertButton("OK"))
            TouchDriver::wait(0.5);
    }
};

}

// Button 1 on each segment opens its own sheet; Cancel leaves everything as
// it was, the destructive button removes the theme the row showed.
TEST_F(MyThemesRowActionsTest, TheFirstButtonConfirmsEachRemovalWithItsSegmentsSheet)
{
    // reloadTransferList starts the scan of the themes folder and waitForInstalledCheck waits for
    // it to land, so Installed shows the Aurora row.
    installOnHandset("Aurora.theme", "501", "Aurora");
    screen->reloadTransferList();
    waitForInstalledCheck();
    // Created gets themes 1 and 2 and Liked gets 31 and 32, both on page 1 with no more to fetch.
    answerMyThemes(accountList("1", accountThemes(1, 2)), accountList("1", accountThemes(31, 2)));
    auto const folder = handsetPath(DataSource::kThemesFolder) / "Aurora.theme";
    struct Case {
        int segment;
        char const* sheet;
        char const* confirm;
        std::vector<std::string> left;
    };
    // Each segment has its own sheet tag and confirm title, and only Created's sheet has a warning
    // title. Installed runs last, so its removal leaves the empty text that is checked after the
    // loop.
    Case const cases[] = {
        { 0, "35|This action cannot be undone.|[Delete From My Account][Cancel]", "Delete From My Account", { "Theme 2" } },
        { 2, "37||[Unlike This Theme][Cancel]", "Unlike This Theme", { "Theme 32" } },
        { 1, "36||[Delete From My Device][Cancel]", "Delete From My Device", {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.segment);
        chooseSegment(c.segment);
        auto const before = rowNames();
        // Counting the requests before the press lets the Cancel step prove the sheet sent
        // nothing.
        int const requests = int(sent.size());
        // Row 0 is Theme 1 on Created, Theme 31 on Liked and Aurora on Installed; these are the
        // themes each confirm takes away.
        pressRowButton(0, 1);
        EXPECT_EQ(openSheet(), c.sheet);
        ASSERT_TRUE(TouchDriver::pressAlertButton("Cancel"));
        TouchDriver::wait(0.5);
        EXPECT_EQ(rowNames(), before);
        EXPECT_EQ(int(sent.size()), requests);
        EXPECT_TRUE(files::exists(folder));

        pressRowButton(0, 1);
        ASSERT_TRUE(TouchDriver::pressAlertButton(c.confirm));
        TouchDriver::wait(0.5);
        EXPECT_EQ(rowNames(), c.left);
        EXPECT_TRUE(core_testing::alertTexts().empty());
    }
    // Only the last request of each kind is checked: the account deletion names theme 1, and the
    // unlike names theme 31 with likes at "2".
    auto deleted = lastSent("my.themes.delete");
    ASSERT_TRUE(deleted);
    EXPECT_EQ(field(*deleted, "theme"), "1");
    auto unliked = lastSent("user.theme.like");
    ASSERT_TRUE(unliked);
    EXPECT_EQ(field(*unliked, "theme"), "31");
    EXPECT_EQ(field(*unliked, "likes"), "2");
    EXPECT_FALSE(files::exists(folder));
    // Deleting from the device also drops 501 from the recognised installed themes and sets the
    // queue's flag to read the installed list again.
    EXPECT_FALSE(source().recognizedInstalledThemes().contains("501"));
    EXPECT_TRUE(TransferQueue::shared().shouldUpdateInstalled());
    EXPECT_EQ(emptyRowText(), "You haven't installed any themes yet.");
}

// Only a folder of ours directly in the themes folder that still names the
// theme is ever deleted; anything else is refused with the removal alert and
// the row stays.
TEST_F(MyThemesRowActionsTest, DeleteFromMyDeviceRemovesOnlyTheFolderThatNamesTheTheme)
{
    answerMyThemes(accountList("1", Json::array()), accountList("1", Json::array()));
    chooseSegment(1);
    struct Case {
        char const* folderName;
        char const* idAtDeletion;
        bool removed;
    };
    // A name without ".theme" is still removed. A folder named only ".theme" is refused, and so is
    // a folder whose metadata names another id by the time of deletion.
    Case const cases[] = {
        { "Aurora.theme", "501", true },
        { "Aurora", "501", true },
        { ".theme", "501", false },
        { "Aurora.theme", "999", false },
    };
    auto const themes = handsetPath(DataSource::kThemesFolder);
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.folderName) + " naming " + c.idAtDeletion);
        // Each case starts from an empty themes folder, so the previous case's folder cannot show
        // up as a second row.
        files::removeRecursively(themes);
        auto const folder = installOnHandset(c.folderName, "501", "Aurora");
        screen->reloadTransferList();
        waitForInstalledCheck();
        ASSERT_EQ(rowNames(), std::vector<std::string> { "Aurora" });
        // Changed on the handset after the list was read.
        writeMetadata(folder, c.idAtDeletion, "Aurora");
        // Cleared so the check below shows whether this deletion itself set the flag.
        TransferQueue::shared().setShouldUpdateInstalled(false);

        pressRowButton(0, 1);
        ASSERT_TRUE(TouchDriver::pressAlertButton("Delete From My Device"));
        TouchDriver::wait(0.5);
        EXPECT_EQ(files::exists(folder), !c.removed);
        EXPECT_EQ(TransferQueue::shared().shouldUpdateInstalled(), c.removed);
        if (c.removed) {
            EXPECT_TRUE(core_testing::alertTexts().empty());
            EXPECT_EQ(emptyRowText(), "You haven't installed any themes yet.");
        } else {
            EXPECT_EQ(core_testing::alertTexts(), removalAlert());
            EXPECT_EQ(rowNames(), std::vector<std::string> { "Aurora" });
            // Cleared so the next case starts with no alert on screen.
            dismissAlerts();
        }
    }
}

TEST_F(MyThemesRowActionsTest, DeletingTheLastCreatedThemeShowsTheEmptyTextAtOnceAndKeepsShowMore)
{
    // One created theme with more set to "1" gives two rows: the theme and the "Show more..." row.
    answerMyThemes(accountList("1", accountThemes(1, 1), "1"), accountList("1", Json::array()));
    ASSERT_EQ(rows(), 2);
    pressRowButton(0, 1);
    ASSERT_TRUE(TouchDriver::pressAlertButton("Delete From My Account"));
    TouchDriver::wait(0.5);
    // Still two rows right after the confirm, before any answer: the empty text takes row 0 and
    // "Show more..." stays at row 1.
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(emptyRowText(), "You haven't created any themes yet.\n\nTap Build to create one.");
    EXPECT_EQ(row(1)->themeNameLabel()->text(), "Show more...");
    // The service's refusal is its alert only; the row stays gone.
    answer(lastSent("my.themes.delete"), R"({"error":"Not yours."})");
    EXPECT_EQ(emptyRowText(), "You haven't created any themes yet.\n\nTap Build to create one.");
}

// The sheet removes the theme that was pressed, even when the list was read
// again while it was open and another theme now stands in that row.
TEST_F(MyThemesRowActionsTest, ASheetActsOnThePressedThemeAfterTheListChanged)
{
    installOnHandset("Aurora.theme", "501", "Aurora");
    screen->reloadTransferList();
    waitForInstalledCheck();
    answerMyThemes(accountList("1", accountThemes(1, 2)), accountList("1", Json::array()));
    // Row 1 is Theme 2. The second answer, while the sheet is open, lists themes 2 to 4, so Theme
    // 3 now stands in that row.
    pressRowButton(1, 1);
    answerMyThemes(accountList("1", accountThemes(2, 3)), accountList("1", Json::array()));
    ASSERT_TRUE(TouchDriver::pressAlertButton("Delete From My Account"));
    TouchDriver::wait(0.5);
    // The deletion names theme 2, the pressed one, and the list read again shows 3 and 4 with 2
    // taken out.
    EXPECT_EQ(field(*lastSent("my.themes.delete"), "theme"), "2");
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "Theme 3", "Theme 4" }));
}

TEST_F(MyThemesRowActionsTest, RemoveKeepsAnAccountRowAndItsInstallButtonThenInstalls)
{
    // The folder's metadata names theme 1, so the first Created row is both on the account and
    // installed, and button 3 opens the Reinstall/Remove sheet.
    auto const folder = installOnHandset("Aurora.theme", "1", "Theme 1");
    screen->reloadTransferList();
    waitForInstalledCheck();
    answerMyThemes(accountList("1", accountThemes(1, 2)), accountList("1", Json::array()));
    pressRowButton(0, 3);
    EXPECT_EQ(openSheet(), "2395||[Reinstall][Remove][Cancel]");
    ASSERT_TRUE(TouchDriver::pressAlertButton("Cancel"));
    TouchDriver::wait(0.5);
    EXPECT_TRUE(files::exists(folder));
    EXPECT_TRUE(queuedIDs().empty());

    pressRowButton(0, 3);
    ASSERT_TRUE(TouchDriver::pressAlertButton("Remove"));
    TouchDriver::wait(0.5);
    // Remove deletes the folder but keeps the row, because the theme is still on the account, and
    // queues nothing.
    EXPECT_FALSE(files::exists(folder));
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "Theme 1", "Theme 2" })) << "the row stays";
    EXPECT_TRUE(queuedIDs().empty());

    // With the folder gone, button 3 opens no sheet and queues theme 1 after the short flight
    // delay, hence the wait before the check.
    pressRowButton(0, 3);
    EXPECT_TRUE(ActionSheet::visibleSheets().empty());
    TouchDriver::wait(0.4);
    EXPECT_EQ(queuedIDs(), std::vector<std::string> { "1" });
}

TEST_F(MyThemesRowActionsTest, RemoveOnInstalledTakesTheRowAwayAndReinstallQueuesTheTheme)
{
    installOnHandset("Aurora.theme", "501", "Aurora");
    auto const borealis = installOnHandset("Borealis.theme", "502", "Borealis");
    screen->reloadTransferList();
    waitForInstalledCheck();
    answerMyThemes(accountList("1", Json::array()), accountList("1", Json::array()));
    chooseSegment(1);
    ASSERT_EQ(rows(), 2);
    // The row is found by id because nothing here fixes the order of the two installed rows. The
    // handler is called directly, without a swipe.
    int const aurora = int(*screen->lists().rowOfTheme(MyThemesLists::Installed, "501"));
    screen->cellButtonPressedWithTag(3, IndexPath::forRow(aurora, 0));
    ASSERT_TRUE(TouchDriver::pressAlertButton("Remove"));
    TouchDriver::wait(0.5);
    EXPECT_EQ(rowNames(), std::vector<std::string> { "Borealis" });

    screen->cellButtonPressedWithTag(3, IndexPath::forRow(0, 0));
    ASSERT_TRUE(TouchDriver::pressAlertButton("Reinstall"));
    TouchDriver::wait(0.5);
    // Reinstall queues 502 and leaves its folder in place.
    EXPECT_TRUE(files::exists(borealis)) << "the installed copy stays until the new one is whole";
    EXPECT_EQ(queuedIDs(), std::vector<std::string> { "502" });
}

TEST_F(MyThemesRowActionsTest, TheInstallFliesTheRowsPictureFromUnderItsThumbnail)
{
    answerMyThemes(accountList("1", accountThemes(1, 3)), accountList("1", Json::array()));
    auto picture = Image::blank(64, 43);
    row(0)->themeImageView()->setImage(picture);
    screen->cellButtonPressedWithTag(3, IndexPath::forRow(0, 0));
    // The tab bar starts its transfer animation at once, but the theme is queued only after about
    // 0.3 seconds.
    EXPECT_TRUE(navigator->customTabBar()->isAnimatingTransfer());
    TouchDriver::wait(0.31);
    EXPECT_EQ(queuedIDs(), std::vector<std::string> { "1" });
    // The row's picture sets off from under its thumbnail, at (42, 136) in
    // the window; the flight itself is the app's tabs' (their tests).
    EXPECT_EQ(navigator->installFlights, (std::vector<Rect> { { 42, 136, 64, 43 } }));
    ASSERT_EQ(navigator->installPictures.size(), 1u);
    EXPECT_EQ(navigator->installPictures[0], picture);
    // The segments still answer while the picture flies.
    chooseSegment(1);
    EXPECT_EQ(screen->segmentedControl()->selectedSegmentIndex(), 1u);
}

// A row that shows another theme by the time the flight starts lends it no
// picture; the theme that was pressed is still the one queued.
TEST_F(MyThemesRowActionsTest, AnInstallFromARowThatChangedMeanwhileQueuesThePressedThemeWithoutAPicture)
{
    answerMyThemes(accountList("1", accountThemes(1, 3)), accountList("1", Json::array()));
    screen->cellButtonPressedWithTag(3, IndexPath::forRow(0, 0));
    // The list changes before the flight starts, so row 0 now shows theme 90, and a picture is set
    // on it only afterwards.
    answerMyThemes(accountList("1", accountThemes(90, 3)), accountList("1", Json::array()));
    row(0)->themeImageView()->setImage(Image::blank(64, 43));
    TouchDriver::wait(0.31);
    ASSERT_EQ(queuedIDs(), std::vector<std::string> { "1" });
    EXPECT_EQ(TransferQueue::shared().transferList()[0].title, "Theme 1");
    ASSERT_EQ(navigator->installPictures.size(), 1u);
    // No picture is lent, yet the queue's entry is titled Theme 1, the pressed theme.
    EXPECT_EQ(navigator->installPictures[0], nullptr);
}

TEST_F(MyThemesRowActionsTest, ShareCommentsAndThePageActOnTheRowsTheme)
{
    answerMyThemes(accountList("1", accountThemes(1, 2)), accountList("1", Json::array()));
    // Tag 5 and then tag 4 on row 1 each push one screen; navigator->asked records theme 2's page
    // first, then its comments.
    screen->cellButtonPressedWithTag(5, IndexPath::forRow(1, 0));
    TouchDriver::wait(0.5);
    ASSERT_EQ(stack()->viewControllers().size(), 2u);
    // Popping back without animation lets the second press start from the list alone.
    stack()->popToRootViewController(false);
    screen->cellButtonPressedWithTag(4, IndexPath::forRow(1, 0));
    TouchDriver::wait(0.5);
    ASSERT_EQ(stack()->viewControllers().size(), 2u);
    EXPECT_EQ(navigator->asked, (std::vector<std::string> { "theme 2", "comments 2" }));
}

TEST_F(MyThemesRowActionsTest, ARemovalWhoseFolderCannotBeDeletedSaysSoAndAReinstallLeavesTheFolderAlone)
{
    auto const folder = installOnHandset("Aurora.theme", "1", "Theme 1");
    screen->reloadTransferList();
    waitForInstalledCheck();
    answerMyThemes(accountList("1", accountThemes(1, 2)), accountList("1", Json::array()));
    // Another theme's metadata by the time the sheet is answered.
    writeMetadata(folder, "77", "Someone Else");
    // Remove now meets a folder that names theme 77. It refuses with the removal alert, keeps the
    // folder and both rows, and queues nothing.
    pressRowButton(0, 3);
    ASSERT_TRUE(TouchDriver::pressAlertButton("Remove"));
    TouchDriver::wait(0.5);
    EXPECT_EQ(core_testing::alertTexts(), removalAlert());
    EXPECT_TRUE(files::exists(folder));
    EXPECT_TRUE(queuedIDs().empty());
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "Theme 1", "Theme 2" }));
    ASSERT_TRUE(TouchDriver::pressAlertButton("OK"));

    pressRowButton(0, 3);
    // After the refusal, Reinstall raises no alert and queues theme 1, while the folder naming 77
    // is left where it is.
    ASSERT_TRUE(TouchDriver::pressAlertButton("Reinstall"));
    TouchDriver::wait(0.5);
    EXPECT_TRUE(core_testing::alertTexts().empty());
    EXPECT_TRUE(files::exists(folder)) << "a reinstall deletes nothing before its new copy is whole";
    EXPECT_EQ(queuedIDs(), std::vector<std::string> { "1" });
}
