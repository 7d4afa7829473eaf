/*
 * The theme page tested against canned answers: each test pushes the page that the store's
 * navigator makes for "theme <id>", answers its "user.theme" request with a record built by
 * `theme()`, and checks the rows, buttons and requests that follow. The pure helpers of
 * ThemeViewerRows (heights, cuts, frames) are checked case by case, then the same values on the
 * laid-out page. `openPage` must come before `showTheme`, which answers the last "user.theme"
 * request sent. The cell helpers scroll a row into view before reading its cell.
 */
#include "BrowseFixture.h"

#include "Classes/core/InstalledThemeRegistry.h"
#include "Classes/core/TransferQueue.h"
#include "Classes/store/CommentsViewController.h"
#include "Classes/store/ContentFromViewController.h"
#include "Classes/store/ThemeViewerCell.h"
#include "Classes/store/ThemeViewerController.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/BlockMeasurer.h"
#include "tests/support/TextInk.h"

#include <functional>

using namespace platform;
using core_testing::alertTexts;
using store_testing::BrowseFixture;

namespace {

using testing_support::BlockMeasurer;

// A record as the service sends it, with HTML entities in the name and the description so that
// their decoding shows; e.g. theme({{"likes", 41}}) gives likes as the number 41 and keeps every
// other member as listed.
Json theme(Json extra = Json::object())
{
    Json record { { "id", "101" }, { "name", "Aurora &amp; Dusk" }, { "thumb", "" }, { "description", "Soft gradients &lt;3" },
        { "created", "1700000000" }, { "creator", { { "id", "7" }, { "username", "ana" } } }, { "likes", "0" }, { "ilike", "2" },
        { "views", "12" }, { "downloads", "3" }, { "comments", "0" }, { "screenshots", Json::array() } };
    // Each member of `extra` overwrites the default of the same key or is added as a new one.
    for (auto const& [key, value] : extra.items())
        record[key] = value;
    return record;
}

// Browse at the root with the theme page pushed over it; `page` holds the page of the last
// openPage, or null before one.
class ThemeViewerControllerTest : public BrowseFixture {
protected:
    std::shared_ptr<ThemeViewerController> page;

    void TearDown() override
    {
        // The page is let go before the base's TearDown, so the fixture does not keep it alive
        // past the handset the base tears down.
        page.reset();
        BrowseFixture::TearDown();
    }

    // `scanned`: the launch's look at the installed themes is in, as it is
    // a moment after every start.
    void openPage(std::string const& themeID = "101", bool scanned = true)
    {
        // With `scanned` false the installed themes stay unknown, which is the state right after a
        // launch.
        if (scanned)
            DataSource::sharedDataSource().installedThemes().scanIfNeverScanned();
        // storePage turns "theme <id>" into a ThemeViewerController with that id; any other kind
        // of page fails the ASSERT below.
        page = std::dynamic_pointer_cast<ThemeViewerController>(store_testing::storePage("theme " + themeID));
        ASSERT_TRUE(page);
        navigation()->pushViewController(page, false);
        // The push needs this short wait before the page's "user.theme" request can be found in
        // `sent`.
        TouchDriver::wait(0.1);
    }
    void showTheme(Json const& record)
    {
        // Answers the newest "user.theme" request with {"theme": record}, then lays the table out
        // so the rows exist before cell() reads them.
        auto request = lastSent("user.theme");
        ASSERT_TRUE(request);
        answer(request, Json { { "theme", record } }.dump());
        page->infoTableView()->layoutIfNeeded();
    }
    void open(Json const& record)
    {
        openPage();
        showTheme(record);
    }

    TableView& table() { return *page->infoTableView(); }
    std::shared_ptr<ThemeViewerCell> cell(int row, int section)
    {
        // No scroll position and no animation: the row only has to be on screen for its cell to be
        // read. The cast gives null for a cell of another class.
        table().scrollToRowAtIndexPath(IndexPath::forRow(row, section), TableViewScrollPosition::None, false);
        return std::dynamic_pointer_cast<ThemeViewerCell>(table().cellForRowAtIndexPath(IndexPath::forRow(row, section)));
    }
    // Row 0 of section 0 holds the title, the counts, INSTALL and the like button.
    std::shared_ptr<ThemeViewerCell> header() { return cell(0, 0); }
    Button& like() { return *header()->like(); }
    static bool showsPicture(Button& button, char const* name)
    {
        // Compares the button's background with the image that the shared registry gives for
        // `name`.
        return button.backgroundImage() == ImageRegistry::shared().named(name);
    }
};

}

// The deep link that opens the page is the app's (its tabs' tests).
TEST_F(ThemeViewerControllerTest, ThePageAsksForItsThemeAndShowsItsRows)
{
    openPage("101");
    EXPECT_EQ(page->themeID(), "101");
    EXPECT_EQ(page->title(), "Details");
    auto request = lastSent("user.theme");
    ASSERT_TRUE(request);
    EXPECT_EQ(field(*request, "theme"), "101");
    EXPECT_EQ(table().numberOfRowsInSection(0), 0) << "nothing shows before the answer";

    // This record has no contentfrom and no sources, so section 1 is the comments row alone; with
    // both it has three rows (see the content-from test).
    showTheme(theme());
    EXPECT_TRUE(page->infoLoaded());
    EXPECT_TRUE(page->isLoading2()->isHidden());
    EXPECT_EQ(table().numberOfRowsInSection(0), 5);
    EXPECT_EQ(table().numberOfRowsInSection(1), 1);
    EXPECT_EQ(table().numberOfRowsInSection(2), 1);
    auto top = header();
    ASSERT_TRUE(top);
    // "&amp;" becomes "&" here, and "&lt;3" becomes "<3" in the description row.
    EXPECT_EQ(top->themeTitle()->text(), "Aurora & Dusk") << "the page decodes the name as the rows do";
    EXPECT_EQ(top->themeViewCount()->text(), "12");
    EXPECT_EQ(top->themeDownloadCount()->text(), "3");
    EXPECT_EQ(top->installButton()->title(), "INSTALL");
    EXPECT_EQ(top->like()->title(), "Like");
    EXPECT_TRUE(top->descriptionLabel()->isHidden()) << "the header row shows no description";
    EXPECT_EQ(cell(2, 0)->descriptionLabel()->text(), "Soft gradients <3");
}

TEST_F(ThemeViewerControllerTest, DescriptionRowIsAtLeast44PointsAndSixMoreThanItsTextViewNeeds)
{
    // The text view needs its text's height and 8 points of padding above
    // and below.
    struct Case {
        std::string description;
        double measured;
        double height;
    };
    // Traced: an empty description gives 44 whatever is measured; 20 gives 20+16+6=42, raised to
    // 44; 100 gives 122; 100.7 also gives 122, so the fraction is dropped.
    Case const cases[] = { { "", 100, 44 }, { "Short", 20, 44 }, { "Long", 100, 122 }, { "Taller", 100.7, 122 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.description + " " + std::to_string(c.measured));
        // Every case is told apart by its measured value alone, not by the length of its text.
        TextMeasurer::replaceForTesting(std::make_shared<BlockMeasurer>(c.measured));
        EXPECT_EQ(ThemeViewerRows::descriptionHeightFor(c.description), c.height);
    }
}

// With the real font, the row is as tall as the text its text view draws:
// the last line is never cut, whatever the text.
TEST_F(ThemeViewerControllerTest, TheDescriptionRowHoldsEveryLineItsTextViewDraws)
{
    // Null puts the real font's measurer back, so the row is sized by the same font that draws it.
    TextMeasurer::replaceForTesting(nullptr);
    struct Case {
        char const* name;
        std::string description;
    };
    Case const cases[] = {
        { "short", "Soft gradients." },
        { "long", "Frosted glass icons over a slow aurora, with a dock of smoked quartz and a lock screen that glows green at "
                  "dusk. Made for the night owls who like their home screen calm. Icons adapted from open sources." },
        { "one word too long for a line", "Glass-and-aurora-and-quartz-and-dusk-and-night-owl-icons" },
        { "Chinese, Japanese and Korean", "霜の朝に凍ったガラスのアイコン。冬の光が静かに差し込む。北极光下的玻璃图标。밤하늘의 오로라 아이콘." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        open(theme({ { "description", c.description } }));
        auto row = cell(2, 0);
        ASSERT_TRUE(row);
        auto& text = *row->descriptionLabel();
        ASSERT_FALSE(text.isHidden());
        // Equal ink ends mean that no line was cut; an end below the frame's height means the ink
        // ends inside the text view.
        auto const ends = testing_support::inkEnds(text);
        ASSERT_GT(ends.withRoom, 0);
        EXPECT_EQ(ends.asLaidOut, ends.withRoom) << "the row cut the text off";
        EXPECT_LT(ends.withRoom, text.frame().height());
        // Each case opens a fresh page, so lastSent in `open` finds that page's own request.
        navigation()->popViewController(false);
        TouchDriver::wait(0.5);
    }
}

TEST_F(ThemeViewerControllerTest, ContentFromIsCutAt60UnitsAndNeverInsideACharacter)
{
    // Units are UTF-16 units: the euro sign counts one, the face counts two as a surrogate pair.
    std::string const a59(59, 'a');
    struct Case {
        std::string text;
        std::string shown;
    };
    // 60 units are kept whole; 61 become the first 60 and "..". 59 a's and a euro sign make
    // exactly 60, so the second euro sign gives way to "..". A face in units 60 and 61 would be
    // split in half, so it is dropped whole and only 59 a's remain.
    Case const cases[] = {
        { std::string(60, 'a'), std::string(60, 'a') },
        { std::string(61, 'a'), std::string(60, 'a') + ".." },
        // The euro sign is one unit: the sixtieth is kept whole.
        { a59 + "\u20ac\u20ac", a59 + "\u20ac.." },
        // A face takes two units, the 60th and 61st: it is left out whole.
        { a59 + "\U0001F600b", a59 + ".." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ThemeViewerRows::contentFromLine(c.text), c.shown);
    }

    // One content source and a contentfrom text make section 1 three rows, the content-from row
    // first and the comments row last.
    open(theme({ { "contentfrom", std::string(61, 'a') }, { "contentsources", Json::array({ { { "name", "S" }, { "creator", "C" }, { "url", "http://x/" } } }) } }));
    EXPECT_EQ(table().numberOfRowsInSection(1), 3);
    auto row = cell(0, 1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->subtitleLabel()->text(), std::string(60, 'a') + "..");
    EXPECT_FALSE(row->subtitleLabel()->isHidden());
    // In the same section the content-from row's icon sits at y 11 and the comments row's at y 7;
    // the lone comments row of the next test puts it at y 8.
    EXPECT_EQ(row->icon()->frame(), (Rect { 15, 11, 32, 32 }));
    auto comments = cell(2, 1);
    EXPECT_EQ(comments->icon()->frame(), (Rect { 15, 7, 32, 32 }));
    EXPECT_EQ(comments->titleLabel()->frame(), (Rect { 54, 0, 100, 40 }));

    driver->tap(*row);
    TouchDriver::wait(0.6);
    EXPECT_EQ(navigator->asked, std::vector<std::string> { "content sources 1" }) << "the page of the one source opens";
    EXPECT_TRUE(std::dynamic_pointer_cast<StandInViewController>(navigation()->topViewController()));
}

TEST_F(ThemeViewerControllerTest, TheOnlyCommentsRowSitsLowerAndItsBadgeGrowsWithItsCount)
{
    struct Case {
        std::string comments;
        double titleWidth;
        std::optional<Rect> frame;
    };
    // The badge's right edge stays at 280: a title 5.5 wide gives x 250 and width 30, and one 20
    // wide gives x 246 and width 34. "0", an empty count and text that is no number get no badge.
    Case const cases[] = {
        { "7", 5.5, Rect { 250, 14, 30, 17 } },
        { "1234", 20, Rect { 246, 14, 34, 17 } },
        { "0", 5.5, std::nullopt },
        { "", 5.5, std::nullopt },
        { "many", 5.5, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.comments);
        EXPECT_EQ(ThemeViewerRows::badgeFrame(c.comments, c.titleWidth), c.frame);
    }

    // Counts sent as numbers read as their text.
    open(theme({ { "comments", 7 } }));
    auto row = cell(0, 1);
    ASSERT_TRUE(row);
    // Alone in its section, the comments row puts its icon at y 8 and its title at y 3 with height
    // 37.
    EXPECT_EQ(row->icon()->frame(), (Rect { 15, 8, 32, 32 }));
    EXPECT_EQ(row->titleLabel()->frame(), (Rect { 54, 3, 100, 37 }));
    EXPECT_EQ(row->accessory()->frame(), (Rect { 286, 15, 11, 15 }));
    EXPECT_FALSE(row->badge()->isHidden());
    EXPECT_EQ(row->badge()->title(), "7");
    EXPECT_EQ(row->badge()->frame(), (Rect { 250, 14, 30, 17 }));
    EXPECT_TRUE(row->like()->isHidden()) << "a reused cell shows none of the header's elements";

    driver->tap(*row);
    TouchDriver::wait(0.6);
    // The tap pushes the page that storePage makes for "comments 101", a CommentsViewController
    // given this theme's id.
    auto list = std::dynamic_pointer_cast<CommentsViewController>(navigation()->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->themeID(), "101");
}

TEST_F(ThemeViewerControllerTest, AnIPadThemeGetsTheWiderScreenshotFrame)
{
    struct Case {
        std::string device;
        Rect frame;
    };
    // The cases show a case-sensitive "iPad" anywhere in the name: "Apple iPad 2" gets the
    // 262-by-350 frame, while "ipad", "iPhone" and an empty name get 240 by 360.
    Case const cases[] = {
        { "iPad", { 29, 12, 262, 350 } },
        { "Apple iPad 2", { 29, 12, 262, 350 } },
        { "ipad", { 46, 8, 240, 360 } },
        { "iPhone", { 46, 8, 240, 360 } },
        { "", { 46, 8, 240, 360 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(ThemeViewerRows::screenshotFrame(c.device), c.frame);
    }
}

TEST_F(ThemeViewerControllerTest, AThemeWithoutPicturesYetShowsPlaceholdersAndTheLongestDateWhole)
{
    // A theme just built: no thumbnail and no screenshot on the service yet,
    // made in December.
    open(theme({ { "created", "1702598400" } }));
    // Both placeholders are named by constants of the controller and looked up in the shared
    // registry.
    auto const noThumbnail = ImageRegistry::shared().named(ThemeViewerController::kNoThumbnailPicture);
    auto const noScreenshot = ImageRegistry::shared().named(ThemeViewerController::kNoScreenshotPicture);
    ASSERT_TRUE(noThumbnail && noScreenshot) << "both are pictures of the bundle";
    EXPECT_EQ(header()->thumbnail()->image(), noThumbnail);
    EXPECT_EQ(cell(0, 2)->screenshot()->image(), noScreenshot);

    auto const& date = *header()->themeDate();
    EXPECT_TRUE(date.text().starts_with("December ")) << date.text();
    // December is among the longest month names, so a date that fits here leaves room for the
    // year.
    EXPECT_LE(TextMeasurer::shared().widthOf(date.text(), date.effectiveFont()), date.bounds().width()) << "the year is not cut";
}

TEST_F(ThemeViewerControllerTest, EditReplacesLikeOnlyForTheThemesOwnCreator)
{
    struct Case {
        std::string creator;
        std::string user;
        bool edit;
    };
    // Names match without regard to case, and an empty creator never edits, not even for an empty
    // user.
    Case const cases[] = {
        { "kim", "kim", true },
        { "KIM", "kim", true },
        { "", "", false },
        { "", "kim", false },
        { "ana", "kim", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.creator + "/" + c.user);
        EXPECT_EQ(ThemeViewerController::editsInstead(c.creator, c.user), c.edit);
    }

    // For this creator the like button reads Edit, so the tap below has to open the builder rather
    // than send "user.theme.like".
    open(theme({ { "creator", { { "id", "42" }, { "username", "Kim" } } } }));
    EXPECT_EQ(like().title(), "Edit");
    int const likesBefore = countSent("user.theme.like");
    driver->tap(like());
    TouchDriver::wait(0.6);
    EXPECT_EQ(countSent("user.theme.like"), likesBefore) << "Edit sends no like";
    ASSERT_FALSE(navigator->asked.empty());
    // The navigator is asked for "builder 101" and presents it in a navigation stack of its own;
    // the page keeps Edit after the presentation.
    EXPECT_EQ(navigator->asked.back(), "builder " + theme()["id"].get<std::string>()) << "the builder opens on this theme";
    auto shown = std::dynamic_pointer_cast<NavigationController>(presented());
    ASSERT_TRUE(shown) << "the builder comes up in a stack of its own";
    EXPECT_TRUE(std::dynamic_pointer_cast<StandInViewController>(shown->viewControllers().front()));
    EXPECT_EQ(like().title(), "Edit");
}

TEST_F(ThemeViewerControllerTest, LikeAndUnlikeChangeAtOnceAndAFailurePutsEverythingBack)
{
    struct Step {
        char const* answer;
        std::string title;
        std::string likes;
        std::string ilike;
        char const* picture;
    };
    struct Case {
        char const* name;
        Json likes;
        std::string ilike;
        std::vector<Step> steps;
    };
    // ilike "1" means liked and "2" not liked. A like or an unlike changes the title, count, tag
    // and picture at the tap; a count of 0 shows "Like" and any other count shows the number. Any
    // answer without success puts back the state from before the tap, even an ended session (error
    // code 102).
    Case const cases[] = {
        { "Like -> 1 -> Like", "0", "2",
            { { R"({"success":"1"})", "1", "1", "1", "viewThemeLikePressed.png" },
                { R"({"success":"1"})", "Like", "0", "2", "viewThemeLike.png" } } },
        { "41 <-> 42", 41, "2",
            { { R"({"success":"1"})", "42", "42", "1", "viewThemeLikePressed.png" },
                { R"({"success":"1"})", "41", "41", "2", "viewThemeLike.png" } } },
        { "a failed like", "0", "2", { { R"({"error":"Nope"})", "Like", "0", "2", "viewThemeLike.png" } } },
        { "a failed unlike", "12", "1", { { R"({"error":"Nope"})", "12", "12", "1", "viewThemeLikePressed.png" } } },
        { "an ended session", "5", "2", { { R"({"error":"Expired","error_code":"102"})", "5", "5", "2", "viewThemeLike.png" } } },
        { "an answer of neither kind", "5", "2", { { R"({"likes":"6"})", "5", "5", "2", "viewThemeLike.png" } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        open(theme({ { "likes", c.likes }, { "ilike", c.ilike } }));
        for (auto const& step : c.steps) {
            int const tagBefore = like().tag();
            driver->tap(like());
            // The button stays disabled until the answer comes, so a second tap cannot send a
            // second request.
            EXPECT_FALSE(like().isEnabled()) << "one like at a time";
            EXPECT_TRUE(like().looksDisabled());
            auto request = lastSent("user.theme.like");
            ASSERT_TRUE(request);
            // The tag before the tap decides the request: not liked sends likes "1", liked sends
            // "2".
            EXPECT_EQ(field(*request, "likes"), tagBefore == ThemeViewerCell::kNotLikedTag ? "1" : "2");
            // Cleared so that the next step's lastSent finds only its own request.
            sent.clear();
            answer(request, step.answer);
            EXPECT_TRUE(like().isEnabled());
            EXPECT_EQ(like().title(), step.title);
            EXPECT_EQ(std::to_string(page->themeData()->likes), step.likes);
            EXPECT_EQ(page->themeData()->liked, step.ilike == "1");
            EXPECT_EQ(like().tag(), step.ilike == "1" ? ThemeViewerCell::kLikedTag : ThemeViewerCell::kNotLikedTag);
            EXPECT_TRUE(showsPicture(like(), step.picture));
            // Closes the alert that a failed step shows, so the next step starts with no alert up.
            TouchDriver::pressAlertButton("OK");
        }
        navigation()->popToRootViewController(false);
        TouchDriver::wait(0.1);
    }
}

// Right after a start, the page of a theme installed earlier offers no
// INSTALL while the installed themes are being looked at, and MODIFY once
// they are known.
TEST_F(ThemeViewerControllerTest, UntilTheLaunchsLookAtTheInstalledThemesIsInThePageOffersNoInstall)
{
    // An installed theme with id 101 on disk, which the registry has not yet looked at because the
    // page opens with `scanned` false.
    auto const folder = platform::handsetPath(DataSource::kThemesFolder) / "Aurora";
    ASSERT_TRUE(platform::files::createFolder(folder));
    ASSERT_TRUE(InstalledThemeRegistry::writeMetadata(Json { { "id", "101" }, { "title", "Aurora" } }, folder));
    openPage("101", false);
    showTheme(theme());
    EXPECT_TRUE(header()->installButton()->isHidden());

    // The background scan is waited for up to ten seconds; once the themes are known, the install
    // button shows again, now as MODIFY.
    DataSource::sharedDataSource().scanInstalledThemesInBackground();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return DataSource::sharedDataSource().installedThemesKnown(); }, 10));
    EXPECT_FALSE(header()->installButton()->isHidden());
    EXPECT_EQ(header()->installButton()->title(), "MODIFY");
}

TEST_F(ThemeViewerControllerTest, InstallWaitsOneAndAHalfSecondsAfterQueueingAndThenReadsModify)
{
    open(theme());
    Button& install = *header()->installButton();
    // The tap disables the button and starts the tab bar's transfer animation; the id is queued
    // within 0.35 seconds.
    driver->tap(install);
    EXPECT_FALSE(install.isEnabled());
    EXPECT_TRUE(navigator->customTabBar()->isAnimatingTransfer());
    TouchDriver::wait(0.35);
    EXPECT_EQ(queuedIDs(), std::vector<std::string> { "101" });
    driver->tap(install);
    EXPECT_EQ(queuedIDs().size(), 1u) << "a second press in the pause queues nothing";
    // At 1.65 seconds after the tap the button is still disabled and looks it; by 1.95 seconds it
    // is enabled again.
    TouchDriver::wait(1.3);
    EXPECT_FALSE(header()->installButton()->isEnabled());
    EXPECT_TRUE(header()->installButton()->looksDisabled()) << "and it looks it";
    TouchDriver::wait(0.3);
    EXPECT_TRUE(header()->installButton()->isEnabled());

    // The queue finished the install and the recogniser says so.
    source().recognizedInstalledThemes()["101"] = "Aurora";
    page->didRecognizeNewThemes();
    EXPECT_EQ(header()->installButton()->title(), "MODIFY");

    driver->tap(*header()->installButton());
    // MODIFY opens the reinstall sheet, not the queue.
    auto sheets = ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->tag(), ThemeRowActions::kReinstallSheetTag);
}

TEST_F(ThemeViewerControllerTest, BeforeTheAnswerTheRecogniserAndShareDoNothing)
{
    openPage();
    // With no record yet, neither call may raise a sheet or add rows.
    page->didRecognizeNewThemes();
    page->shareOptions();
    EXPECT_TRUE(ActionSheet::visibleSheets().empty());
    EXPECT_EQ(table().numberOfRowsInSection(0), 0);
}

TEST_F(ThemeViewerControllerTest, RecordsWithOddMembersShowAPageWithoutThrowing)
{
    openPage();
    // Text in place of lists and objects, and numbers in place of text: section 1 keeps only the
    // comments row, and a device given as a number gets the phone's screenshot frame.
    answer(lastSent("user.theme"), R"({"theme":{"screenshots":"x.png","contentsources":"all","creator":"kim","likes":3,"views":9,"device":5}})");
    table().layoutIfNeeded();
    ASSERT_TRUE(header());
    EXPECT_EQ(table().numberOfRowsInSection(1), 1);
    EXPECT_EQ(cell(0, 2)->screenshot()->frame(), (Rect { 46, 8, 240, 360 }));
}

// Whatever keeps the record away, the page says so instead of waiting under
// "Loading..." or drawing an empty page with live buttons, and a tap on it
// asks again.
TEST_F(ThemeViewerControllerTest, APageWhoseRecordNeverCameSaysSoAndATapAsksAgain)
{
    struct Case {
        char const* name;
        // Each case ends the same request in its own way: no answer at all, a 500, JSON that stops
        // short, or a body or theme of the wrong type.
        std::function<void(std::shared_ptr<HttpRequest> const&)> end;
    } const cases[] = {
        { "no connection", [&](auto const& request) { fail(request); } },
        { "a server error", [&](auto const& request) { answer(request, "Internal Server Error", 500); } },
        { "cut-off JSON", [&](auto const& request) { answer(request, R"({"theme":{"id":"101","name":)"); } },
        { "JSON that is no object", [&](auto const& request) { answer(request, "[]"); } },
        { "a theme that is a list", [&](auto const& request) { answer(request, R"({"theme":[1,2]})"); } },
        { "a theme that is text", [&](auto const& request) { answer(request, R"({"theme":"101"})"); } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        openPage();
        c.end(lastSent("user.theme"));
        TouchDriver::pressAlertButton("OK");
        EXPECT_FALSE(page->isLoading()->isAnimating());
        EXPECT_FALSE(page->isLoading2()->isHidden());
        EXPECT_EQ(page->isLoading2()->text(), "Loading failed. Tap to retry.");
        // Share also stays silent while the page has no record.
        EXPECT_EQ(table().numberOfRowsInSection(0), 0) << "no page without its record";
        page->shareOptions();
        EXPECT_TRUE(ActionSheet::visibleSheets().empty());

        // A tap on the failure text sends exactly one more request and brings back the spinner and
        // "Loading...".
        int const asked = countSent("user.theme");
        ASSERT_TRUE(driver->tapText("Loading failed. Tap to retry."));
        EXPECT_EQ(countSent("user.theme"), asked + 1);
        EXPECT_TRUE(page->isLoading()->isAnimating());
        EXPECT_EQ(page->isLoading2()->text(), "Loading...");
        showTheme(theme());
        EXPECT_EQ(header()->themeTitle()->text(), "Aurora & Dusk");
        EXPECT_TRUE(page->isLoading2()->isHidden());
        EXPECT_TRUE(alertTexts().empty());
        navigation()->popToRootViewController(false);
        TouchDriver::wait(0.1);
    }
}

// The service's own answer that it has no such theme is final: the page
// says so in the service's words, and neither a tap nor a sign-in asks again.
TEST_F(ThemeViewerControllerTest, AThemeTheServiceRefusesSaysSoWithoutARetry)
{
    openPage();
    // Error code 103 is final: the service's message replaces the retry text.
    answer(lastSent("user.theme"), R"({"error":"That theme does not exist.","error_code":"103"})");
    EXPECT_EQ(alertTexts(), (std::vector<std::string> { "Error|That theme does not exist.|[OK]" }));
    TouchDriver::pressAlertButton("OK");
    EXPECT_FALSE(page->isLoading()->isAnimating());
    EXPECT_FALSE(page->isLoading2()->isHidden());
    EXPECT_EQ(page->isLoading2()->text(), "That theme does not exist.");
    EXPECT_FALSE(driver->isTextVisible("Loading failed. Tap to retry."));
    EXPECT_EQ(table().numberOfRowsInSection(0), 0);

    int const asked = countSent("user.theme");
    // A tap in the middle of the table and a posted sign-in both leave the request count as it
    // was.
    driver->tap(table().convertPoint({ 160, 150 }, nullptr));
    TouchDriver::wait(0.5);
    platform::NotificationCenter::shared().post(DataSource::kSignedInNotification);
    TouchDriver::wait(0.1);
    EXPECT_EQ(countSent("user.theme"), asked);
    EXPECT_EQ(page->isLoading2()->text(), "That theme does not exist.");
}

TEST_F(ThemeViewerControllerTest, APageOpenedSignedOutLoadsOnceTheUserSignsIn)
{
    source().signOut();
    // The wait lets the sign-out finish before `sent` is cleared, so the count starts at zero.
    TouchDriver::wait(2);
    sent.clear();
    openPage();
    EXPECT_EQ(countSent("user.theme"), 0) << "a sign-in comes first";
    // The sign-in sends the one "user.theme" request that the page held back while signed out.
    signIn();
    TouchDriver::wait(0.1);
    ASSERT_EQ(countSent("user.theme"), 1);
    showTheme(theme());
    EXPECT_TRUE(page->infoLoaded());
}
