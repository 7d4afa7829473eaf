/*
 * Tests the themes screen opened from a profile. The screen holds two lists, Created and Liked,
 * and shows one at a time through a segment. Each "user.themes" answer may carry either list or
 * both, and a page number decides whether a list is replaced or appended to. The screen is opened
 * either as another user's (id 7, the first button likes) or as one's own (id 42, trash on), and
 * showLists answers the last request. Tests then drive segments, row buttons, action sheets,
 * installs and the pull to reload, checking the requests sent and each list's held ids. Where no
 * touch is needed, the helpers call the screen's own select, button and scroll methods directly.
 */
#include "ProfilesFixture.h"

#include "Classes/core/TransferQueue.h"
#include "Classes/profiles/ProfileThemesViewer.h"
#include "Classes/shell/NoResultsCell.h"
#include "Classes/shell/SwipableCell.h"
#include "Classes/shell/lists/ThemeRowActions.h"
#include "tests/shell/lists/ThemeListAnswers.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SystemSounds.h"

#include <algorithm>

using namespace platform;
using profiles_testing::ProfilesFixture;
using profiles_testing::userRecord;
using shell_testing::themes;

namespace {

// One list of a `user.themes` answer.
Json section(std::string const& page, Json const& list, std::string const& more)
{
    // more "1" leaves a "Show more..." row under the list, and "2" leaves none.
    return { { "page", page }, { "more", more }, { "themes", list } };
}

class ProfileThemesViewerTest : public ProfilesFixture {
protected:
    std::shared_ptr<ProfileThemesViewer> screen;

    void TearDown() override
    {
        screen.reset();
        ProfilesFixture::TearDown();
    }

    // The lists as the profile page opens them: another user's (7), or
    // one's own.
    void openThemes(bool own)
    {
        // The trash flag is set together with the user id, which is how the profile page opens
        // this screen.
        screen = std::make_shared<ProfileThemesViewer>();
        screen->setUserID(own ? "42" : "7");
        screen->setUsesTrash(own);
        navigator->stack()->pushViewController(screen, false);
        TouchDriver::wait(0.1);
    }
    void showLists(Json const& answerBody)
    {
        auto request = lastSent("user.themes");
        ASSERT_TRUE(request);
        answer(request, answerBody.dump());
        table().layoutIfNeeded();
    }
    // Created 1..created, Liked 50.., with the given `ilike`.
    void open(bool own, int created, int liked, std::string const& more = "2", std::string const& ilike = "2")
    {
        // Created theme ids start at 1 and Liked ids at 50, so the ids alone show which list a
        // theme came from.
        openThemes(own);
        showLists({ { "created", section("1", themes(1, created, ilike), more) }, { "liked", section("1", themes(50, liked, ilike), more) } });
    }

    QVSwipeableTableView& table() { return *screen->infoTableView(); }
    int rows() { return table().numberOfRowsInSection(0); }
    std::shared_ptr<SwipableCell> row(int index)
    {
        // Unlike rowAt in the followers tests, this does not scroll. It returns null when the
        // table has no cell for that row.
        return std::dynamic_pointer_cast<SwipableCell>(table().cellForRowAtIndexPath(IndexPath::forRow(index, 0)));
    }
    void choose(ProfileThemesViewer::Segment segment)
    {
        // The segment changes on touch-down. The touch is then cancelled, so no tap ever
        // completes.
        ASSERT_TRUE(driver->touchDown(screen->segmentedControl()->buttons()[segment]->convertPoint({ 20, 16 }, nullptr)));
        driver->cancelTouch();
        table().layoutIfNeeded();
    }
    std::vector<std::string> ids(ProfileThemesViewer::Segment segment)
    {
        std::vector<std::string> found;
        // Reads the screen's held list for a segment, whichever segment is shown.
        auto const& list = screen->themesOf(segment);
        for (std::size_t index = 0; index < list.count(); ++index)
            found.push_back(list.themeAt(index)->id);
        return found;
    }
    std::string emptyText()
    {
        auto cell = std::dynamic_pointer_cast<NoResultsCell>(table().cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
        // When there is no empty row, this text is returned so that a failed comparison shows the
        // reason.
        return cell ? cell->noResultsLabel()->text() : "(no empty row)";
    }
    // Calls the screen's button handler as a row press would. Tag 1 is the row's first button (the
    // trash or the like), and tag 3 is the install button.
    void pressButton(int tag, int index) { screen->cellButtonPressedWithTag(tag, IndexPath::forRow(index, 0)); }
};

}

TEST_F(ProfileThemesViewerTest, TheProfilesThemesRowOpensTheListsWithTheTrashOnlyOnOnesOwn)
{
    struct Case {
        std::optional<std::string> opened;
        std::string recordID;
        std::string listed;
        bool trash;
    };
    Case const cases[] = {
        { std::nullopt, "42", "42", true },
        { "42", "42", "42", true },
        { "7", "7", "7", false },
        // A record without its id lists the user the page was opened on.
        { "7", "", "7", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.opened.value_or("(none)") + " " + c.recordID);
        sent.clear();
        openProfile(c.opened);
        // The profile record's id is the one compared against, except when it is empty.
        showProfile(userRecord({ { "id", c.recordID } }));
        ASSERT_TRUE(driver->tapText("Themes"));
        TouchDriver::wait(0.6);
        screen = std::dynamic_pointer_cast<ProfileThemesViewer>(topPage());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), "Themes");
        EXPECT_EQ(screen->userID(), c.listed);
        EXPECT_EQ(screen->usesTrash(), c.trash);
        auto request = lastSent("user.themes");
        ASSERT_TRUE(request);
        EXPECT_EQ(ownFields(*request),
            (core_testing::Pairs { { "action", "user.themes" }, { "user", c.listed }, { "list", "both" }, { "start", "1" }, { "max", "20" } }));
        EXPECT_TRUE(table().isHidden());
        EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
        showLists({ { "created", section("1", themes(1, 1), "2") }, { "liked", section("1", Json::array(), "2") } });
        ASSERT_TRUE(row(0));
        EXPECT_EQ(row(0)->hidesTrash(), !c.trash) << "the first button is the trash on one's own list, else the like";
        // Pops back past both the themes screen and the profile that opened it.
        navigator->stack()->popToRootViewController(false);
        TouchDriver::wait(0.1);
        screen.reset();
    }
}

TEST_F(ProfileThemesViewerTest, AnswersMergeAsOnMyThemesAndEachSegmentShowsItsList)
{
    openThemes(false);
    EXPECT_EQ(screen->segmentedControl()->buttons().size(), 2u);
    // Two created themes with more "1" give 3 rows on the default Created segment.
    showLists({ { "created", section("1", themes(1, 2), "1") }, { "liked", section("1", themes(50, 1), "1") } });
    EXPECT_FALSE(table().isHidden());
    EXPECT_TRUE(table().isScrollEnabled());
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(row(2)->themeNameLabel()->text(), "Show more...");
    // Every row names the theme's creator after its date.
    EXPECT_EQ(row(0)->dateLabel()->text(), longDateText(1700000000) + " - maker");

    // A later page of Created appends to Created only, even beside a Liked.
    showLists({ { "created", section("2", themes(3, 1), "2") }, { "liked", section("1", themes(60, 5), "1") } });
    EXPECT_EQ(ids(ProfileThemesViewer::Created), (std::vector<std::string> { "1", "2", "3" }));
    // The Liked section of that answer was page 1, yet it is not applied when Created arrives as
    // page 2.
    EXPECT_EQ(ids(ProfileThemesViewer::Liked), (std::vector<std::string> { "50" }));
    EXPECT_EQ(rows(), 3) << "Created has no more page";

    // A later page of Liked without a Created appends to Liked.
    showLists({ { "liked", section("3", themes(51, 2), "2") } });
    EXPECT_EQ(ids(ProfileThemesViewer::Liked), (std::vector<std::string> { "50", "51", "52" }));
    EXPECT_EQ(ids(ProfileThemesViewer::Created).size(), 3u);

    // Liked holds 3 themes, so after switching its rows show 50, 51 and 52.
    choose(ProfileThemesViewer::Liked);
    EXPECT_EQ(screen->shownSegment(), ProfileThemesViewer::Liked);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(row(1)->themeNameLabel()->text(), "Theme 51");
    EXPECT_EQ(row(1)->dateLabel()->text(), longDateText(1700000000) + " - maker");

    // A first page replaces both.
    showLists({ { "created", section("1", Json::array(), "2") }, { "liked", section("1", themes(70, 1), "2") } });
    EXPECT_EQ(ids(ProfileThemesViewer::Liked), (std::vector<std::string> { "70" }));
    EXPECT_TRUE(ids(ProfileThemesViewer::Created).empty());
    choose(ProfileThemesViewer::Created);
    EXPECT_EQ(rows(), 1);
    // Created now holds nothing, so its only row is the empty text.
    EXPECT_EQ(emptyText(), "I haven't created any themes yet.");
}

TEST_F(ProfileThemesViewerTest, EmptyListsSpeakInTheFirstPersonAndFillTheTableButFor124Points)
{
    for (bool own : { false, true }) {
        SCOPED_TRACE(own);
        sent.clear();
        // The empty texts speak as "I" whether the list is one's own or another user's.
        open(own, 0, 0);
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(emptyText(), "I haven't created any themes yet.");
        // The empty row fills the table's height less 124 points.
        EXPECT_EQ(table().rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), table().frame().height() - 124);
        choose(ProfileThemesViewer::Liked);
        EXPECT_EQ(emptyText(), "I haven't liked any themes yet.");
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileThemesViewerTest, ShowMoreAsksForTheNextPageOfTheShownListOnce)
{
    struct Case {
        ProfileThemesViewer::Segment segment;
        char const* list;
    };
    for (auto const& c : { Case { ProfileThemesViewer::Created, "created" }, Case { ProfileThemesViewer::Liked, "liked" } }) {
        SCOPED_TRACE(c.list);
        sent.clear();
        // Twenty themes in each list with more "1" put a "Show more..." row at index 20 on either
        // segment.
        open(false, 20, 20, "1");
        choose(c.segment);
        ASSERT_EQ(rows(), 21);
        sent.clear();
        table().scrollToRowAtIndexPath(IndexPath::forRow(20, 0), TableViewScrollPosition::None, false);
        table().layoutIfNeeded();
        // Two selections of "Show more..." before an answer produce a single request. It names
        // only the shown list and asks for start "2".
        screen->didSelectRowAtIndexPath(table(), IndexPath::forRow(20, 0));
        screen->didSelectRowAtIndexPath(table(), IndexPath::forRow(20, 0));
        ASSERT_EQ(countSent("user.themes"), 1);
        EXPECT_EQ(ownFields(*lastSent("user.themes")),
            (core_testing::Pairs { { "action", "user.themes" }, { "user", "7" }, { "list", c.list }, { "start", "2" }, { "max", "20" } }));
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

// An empty page that says there is more keeps "Show more..." under the
// empty text, so the next page can still be reached.
TEST_F(ProfileThemesViewerTest, AnEmptyListWithAnotherPageStillShowsMore)
{
    openThemes(false);
    showLists({ { "created", section("1", Json::array(), "1") }, { "liked", section("1", Json::array(), "2") } });
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(emptyText(), "I haven't created any themes yet.");
    ASSERT_TRUE(row(1));
    EXPECT_EQ(row(1)->themeNameLabel()->text(), "Show more...");
    sent.clear();
    // Selecting row 1, the "Show more..." row under the empty text, asks for Created's page 2.
    screen->didSelectRowAtIndexPath(table(), IndexPath::forRow(1, 0));
    ASSERT_EQ(countSent("user.themes"), 1);
    EXPECT_EQ(field(*lastSent("user.themes"), "list"), "created");
    EXPECT_EQ(field(*lastSent("user.themes"), "start"), "2");
    choose(ProfileThemesViewer::Liked);
    EXPECT_EQ(rows(), 1) << "Liked has no further page";
}

TEST_F(ProfileThemesViewerTest, OnAnotherUsersListTheFirstButtonTogglesTheLikeAndTheRowKeepsIt)
{
    open(false, 2, 2, "2", "2");
    ASSERT_TRUE(row(0)->hidesTrash());
    // The button is forced unselected so that the next press counts as a like.
    row(1)->button1()->setSelected(false);
    sent.clear();
    pressButton(1, 1);
    auto like = lastSent("user.theme.like");
    ASSERT_TRUE(like);
    EXPECT_EQ(field(*like, "theme"), "2");
    // A like is sent with likes "1". The button then shows selected, and the later unlike sends
    // "2".
    EXPECT_EQ(field(*like, "likes"), "1");
    EXPECT_TRUE(row(1)->button1()->isSelected());
    EXPECT_TRUE(ActionSheet::visibleSheets().empty()) << "no sheet on another user's list";

    // Away to Liked and back: the row still shows the like.
    choose(ProfileThemesViewer::Liked);
    choose(ProfileThemesViewer::Created);
    // The like is stored on the held theme, not only on the button, which is why it lasts through
    // a segment switch.
    EXPECT_TRUE(screen->themesOf(ProfileThemesViewer::Created).themeAt(1)->liked);
    EXPECT_TRUE(row(1)->button1()->isSelected());

    pressButton(1, 1);
    EXPECT_EQ(field(*lastSent("user.theme.like"), "likes"), "2");
    EXPECT_FALSE(row(1)->button1()->isSelected());
    EXPECT_FALSE(screen->themesOf(ProfileThemesViewer::Created).themeAt(1)->liked);
}

TEST_F(ProfileThemesViewerTest, OnOnesOwnListTheTrashDeletesOrUnlikesAfterItsSheet)
{
    struct Case {
        char const* name;
        ProfileThemesViewer::Segment segment;
        int themesOnList;
        int pressedRow;
        int tag;
        char const* title;
        char const* confirm;
        char const* action;
        int rowsAfter;
        std::string emptyAfter;
    };
    // Deleting a created theme uses sheet tag 35 with a warning title. Unliking uses tag 37 with
    // no title. Removing the last theme leaves the empty row.
    Case const cases[] = {
        { "the only created theme", ProfileThemesViewer::Created, 1, 0, 35, "This action cannot be undone.", "Delete From My Account", "my.themes.delete",
            1, "I haven't created any themes yet." },
        { "one of three created", ProfileThemesViewer::Created, 3, 1, 35, "This action cannot be undone.", "Delete From My Account", "my.themes.delete",
            2, "" },
        { "the only liked theme", ProfileThemesViewer::Liked, 1, 0, 37, "", "Unlike This Theme", "user.theme.like", 1,
            "I haven't liked any themes yet." },
        { "one of three liked", ProfileThemesViewer::Liked, 3, 2, 37, "", "Unlike This Theme", "user.theme.like", 2, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        open(true, c.themesOnList, c.themesOnList);
        choose(c.segment);
        auto const other = c.segment == ProfileThemesViewer::Created ? ProfileThemesViewer::Liked : ProfileThemesViewer::Created;
        auto const otherBefore = ids(other);
        // The id is read before the removal so that the request can be checked against the theme
        // that was pressed.
        std::string const pressedID = ids(c.segment)[std::size_t(c.pressedRow)];

        // Cancel first: nothing changes.
        pressButton(1, c.pressedRow);
        auto sheets = ActionSheet::visibleSheets();
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets.back()->tag(), c.tag);
        EXPECT_EQ(sheets.back()->title(), c.title);
        EXPECT_EQ(sheets.back()->buttonTitles(), (std::vector<std::string> { c.confirm, "Cancel" }));
        // The sheet is shown from the tab bar of the navigator's tabs.
        EXPECT_EQ(sheets.back()->shownFrom().get(), &navigator->tabs()->tabBar());
        ASSERT_TRUE(TouchDriver::pressAlertButton("Cancel"));
        TouchDriver::wait(0.5);
        EXPECT_EQ(countSent(c.action), 0);
        EXPECT_EQ(int(ids(c.segment).size()), c.themesOnList);

        pressButton(1, c.pressedRow);
        ASSERT_TRUE(TouchDriver::pressAlertButton(c.confirm));
        TouchDriver::wait(0.5);
        auto request = lastSent(c.action);
        ASSERT_TRUE(request);
        EXPECT_EQ(field(*request, "theme"), pressedID);
        if (c.tag == 37) {
            EXPECT_EQ(field(*request, "likes"), "2");
        }
        // The theme leaves the held list as soon as the sheet is confirmed, before any answer
        // arrives.
        EXPECT_EQ(int(ids(c.segment).size()), c.themesOnList - 1);
        EXPECT_EQ(ids(other), otherBefore) << "the other list is untouched";
        table().layoutIfNeeded();
        EXPECT_EQ(rows(), c.rowsAfter);
        if (!c.emptyAfter.empty()) {
            EXPECT_EQ(emptyText(), c.emptyAfter) << "shown at once, whatever the service answers";
            // When the last theme goes, the empty row fades in; otherwise the removed row slides
            // out to the right.
            EXPECT_EQ(table().lastRowAnimation(), TableViewRowAnimation::Fade);
        } else {
            EXPECT_EQ(table().lastRowAnimation(), TableViewRowAnimation::Right);
        }
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileThemesViewerTest, ASheetRemovesTheThemeThatWasPressedEvenAfterTheListChanged)
{
    open(true, 3, 0);
    // Row 2 holds theme "3" when the sheet opens.
    pressButton(1, 2);
    ASSERT_EQ(ActionSheet::visibleSheets().size(), 1u);
    // A refreshed first page puts another theme first meanwhile.
    showLists({ { "created", section("1", Json::array({ themes(9, 1)[0], themes(3, 1)[0], themes(1, 1)[0] }), "2") },
        { "liked", section("1", Json::array(), "2") } });
    ASSERT_TRUE(TouchDriver::pressAlertButton("Delete From My Account"));
    TouchDriver::wait(0.5);
    // The refresh reorders the list to 9, 3, 1. The delete still sends "3" and removes it by id,
    // which leaves 9 and 1.
    EXPECT_EQ(field(*lastSent("my.themes.delete"), "theme"), "3");
    EXPECT_EQ(ids(ProfileThemesViewer::Created), (std::vector<std::string> { "9", "1" }));
}

TEST_F(ProfileThemesViewerTest, RemoveOnAnInstalledThemeKeepsTheRowAndTheNextPressInstalls)
{
    auto const folder = installThemeFolder("2");
    open(true, 3, 0);
    // Row 1 holds theme "2", which has an installed folder, so the install button offers the
    // reinstall sheet instead of queuing.
    pressButton(3, 1);
    auto sheets = ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets.back()->tag(), ThemeRowActions::kReinstallSheetTag);
    ASSERT_TRUE(TouchDriver::pressAlertButton("Remove"));
    TouchDriver::wait(0.5);
    EXPECT_FALSE(files::exists(folder));
    EXPECT_FALSE(source().recognizedInstalledThemes().contains("2"));
    EXPECT_TRUE(TransferQueue::shared().shouldUpdateInstalled());
    // Remove deletes the folder and forgets the installed id, but the theme stays on the list.
    EXPECT_EQ(ids(ProfileThemesViewer::Created), (std::vector<std::string> { "1", "2", "3" })) << "the row stays";
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(queuedIDs().empty());

    // Once the theme is no longer installed, the press shows no sheet and queues the theme after
    // the wait.
    pressButton(3, 1);
    EXPECT_TRUE(ActionSheet::visibleSheets().empty());
    TouchDriver::wait(0.5);
    EXPECT_EQ(queuedIDs(), std::vector<std::string> { "2" });
}

// The flight carries the picture of the row pressed on the shown segment,
// and none once that row shows another theme; the pressed theme is queued
// either way.
TEST_F(ProfileThemesViewerTest, TheInstallFliesThePressedRowsPictureOnTheShownSegment)
{
    open(false, 3, 3);
    choose(ProfileThemesViewer::Liked);
    struct Case {
        char const* what;
        int row;
        bool listChanges;
        std::vector<std::string> queued;
    };
    Case const cases[] = {
        { "the row still shows the theme", 0, false, { "50" } },
        { "a first page put another theme in the row", 1, true, { "50", "51" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // A 64 by 43 blank image set on the row lets the flight's picture be compared by pointer.
        auto picture = Image::blank(64, 43);
        row(c.row)->themeImageView()->setImage(picture);
        auto const flights = navigator->installFlights.size();
        pressButton(3, c.row);
        if (c.listChanges) {
            // The refresh gives Liked the ids 90 to 92, so row 1 now shows another theme than the
            // 51 that was pressed.
            showLists({ { "created", section("1", themes(1, 3), "2") }, { "liked", section("1", themes(90, 3), "2") } });
            // The row gets the same picture again, but the flight still carries none, because the
            // row no longer shows the pressed theme.
            row(c.row)->themeImageView()->setImage(picture);
        }
        TouchDriver::wait(0.31);
        // Queued ids accumulate across the cases, so the second case expects 50 and then 51.
        EXPECT_EQ(queuedIDs(), c.queued);
        // One flight, from under the row's thumbnail; the flight itself is
        // the app's tabs' (their tests).
        ASSERT_EQ(navigator->installFlights.size(), flights + 1);
        EXPECT_EQ(navigator->installPictures.back(), c.listChanges ? nullptr : picture);
        // The flight starts at x 42 and y 136 plus 60 points per row, with the thumbnail's 64 by
        // 43 size.
        EXPECT_EQ(navigator->installFlights.back(), (Rect { 42, 136 + 60.0 * c.row, 64, 43 }));
        // The two-second wait lets this flight end before the next case starts one.
        TouchDriver::wait(2);
    }
}

TEST_F(ProfileThemesViewerTest, AFingerSwipesARowOpenAndItsTrashOpensTheSheet)
{
    open(true, 2, 0);
    auto rect = table().rectForRowAtIndexPath(IndexPath::forRow(0, 0));
    Point const start = table().convertPoint({ 200, rect.y() + rect.height() / 2 }, nullptr);
    driver->touchDown(start);
    driver->touchMove({ start.x - 80, start.y });
    driver->touchUp({ start.x - 80, start.y });
    // The drag 80 points to the left opens the row once the reveal time has passed. Opening it
    // plays one sound.
    TouchDriver::wait(QVSwipeableTableViewCell::kRevealDuration + 0.05);
    auto opened = row(0);
    ASSERT_FALSE(opened->backView()->isHidden());
    EXPECT_EQ(SystemSounds::shared().played().size(), 1u) << "the tick";
    // On one's own Created list, the revealed first button opens the delete-from-account sheet.
    ASSERT_TRUE(driver->tap(*opened->button1()));
    TouchDriver::wait(0.3);
    auto sheets = ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets.back()->tag(), MyThemesRowActions::kDeleteFromAccountSheetTag);
}

TEST_F(ProfileThemesViewerTest, APullReloadsTheFirstPageOfBothLists)
{
    open(false, 3, 3);
    sent.clear();
    auto& list = table();
    // Simulates a pull by calling the drag callbacks in order around a content offset of 70 points
    // above the top.
    screen->scrollViewWillBeginDragging(list);
    list.setContentOffset({ 0, -70 }, false);
    screen->scrollViewDidScroll(list);
    screen->scrollViewDidEndDragging(list, true);
    TouchDriver::wait(0.6);
    auto request = lastSent("user.themes");
    ASSERT_TRUE(request);
    EXPECT_EQ(field(*request, "list"), "both");
    EXPECT_EQ(field(*request, "start"), "1");
    showLists({ { "created", section("1", themes(30, 1), "2") }, { "liked", section("1", themes(40, 1), "2") } });
    // Once the answer arrives the reload flag clears, and page 1 replaces Created with just theme
    // 30.
    EXPECT_FALSE(screen->reloading());
    EXPECT_EQ(ids(ProfileThemesViewer::Created), (std::vector<std::string> { "30" }));
}

TEST_F(ProfileThemesViewerTest, ListsOfTheWrongShapeCountAsEmpty)
{
    openThemes(false);
    // Created is given as a string, and Liked's themes as an object instead of an array; both
    // lists stay empty.
    showLists({ { "created", "nothing" }, { "liked", { { "page", 1 }, { "themes", { { "id", "1" } } } } } });
    EXPECT_TRUE(ids(ProfileThemesViewer::Created).empty());
    EXPECT_TRUE(ids(ProfileThemesViewer::Liked).empty());
    EXPECT_EQ(emptyText(), "I haven't created any themes yet.");
}
