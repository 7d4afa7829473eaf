#include "ProfilesFixture.h"

#include "Classes/profiles/ProfileEdit.h"
#include "Classes/profiles/ProfileFollowersController.h"
#include "tests/support/StandInViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/BlockMeasurer.h"

#include <optional>

using namespace platform;
using profiles_testing::kAvatar;
using profiles_testing::ProfilesFixture;
using profiles_testing::userRecord;
using testing_support::BlockMeasurer;

namespace {

// Adds one helper to the shared profile fixture for reading action sheets.
class ProfileViewerControllerTest : public ProfilesFixture {
protected:
    // Returns the button titles of the last sheet in the visible list, or an empty list when no
    // sheet is showing, so a comparison fails cleanly instead of dereferencing nothing.
    std::vector<std::string> sheetButtons()
    {
        auto sheets = ActionSheet::visibleSheets();
        return sheets.empty() ? std::vector<std::string> {} : sheets.back()->buttonTitles();
    }
};

}

TEST_F(ProfileViewerControllerTest, OwnAndOtherProfilesDifferInTitleRequestAndBarButton)
{
    // Each case fixes the id given to the page, the title and request kind expected, the `ifollow`
    // sent back, and the resulting bar button title and width.
    struct Case {
        char const* name;
        std::optional<std::string> userID;
        char const* title;
        char const* action;
        char const* userField;
        std::string ifollow;
        char const* button;
        double width;
    };
    // Absent, empty and "42" ids all count as the user's own profile, and there the button is Edit
    // whatever `ifollow` says. For another user, `ifollow` "1" gives Unfollow (width 76), while
    // "2" or a missing key gives Follow (width 68).
    Case const cases[] = {
        { "absent", std::nullopt, "My Profile", "my.profile", "(absent)", "2", "Edit", 65 },
        { "empty", "", "My Profile", "my.profile", "(absent)", "1", "Edit", 65 },
        { "own id", "42", "My Profile", "my.profile", "(absent)", "2", "Edit", 65 },
        { "another, not followed", "7", "Profile", "user.profile", "7", "2", "Follow", 68 },
        { "another, followed", "7", "Profile", "user.profile", "7", "1", "Unfollow", 76 },
        { "another, no ifollow", "7", "Profile", "user.profile", "7", "", "Follow", 68 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the recorded requests lets `lastSent` and `countSent` see only this case's
        // traffic.
        sent.clear();
        openProfile(c.userID);
        EXPECT_EQ(page->title(), c.title);
        // Only the other-user cases keep "7"; the own-profile cases read back as 42, the signed-in
        // user, even when the id given was empty or absent.
        EXPECT_EQ(page->userID(), c.userID && *c.userID == "7" ? "7" : "42") << "one's own profile is shown under one's own id";
        auto request = lastSent(c.action);
        ASSERT_TRUE(request);
        // Exactly one profile request goes out, of one kind or the other, never both.
        EXPECT_EQ(countSent("my.profile") + countSent("user.profile"), 1);
        // Own-profile cases expect "(absent)" for the `user` field, while other-user requests
        // carry 7.
        EXPECT_EQ(field(*request, "user"), c.userField);
        EXPECT_EQ(profileTable().numberOfSections(), 2);
        // Before the answer, section 0 is empty and the bar button is missing while the spinner
        // runs.
        EXPECT_EQ(profileTable().numberOfRowsInSection(0), 0) << "no rows before the answer";
        EXPECT_EQ(page->barButton(), nullptr) << "no bar button before the answer";
        EXPECT_TRUE(page->isLoading()->isAnimating());

        // The record's id follows the case, so an own profile is answered as user 42.
        Json record = userRecord({ { "id", c.userID && *c.userID == "7" ? "7" : "42" } });
        // An empty `ifollow` in the table stands for the key being removed, which tests the
        // fallback to Follow.
        if (c.ifollow.empty())
            record.erase("ifollow");
        else
            record["ifollow"] = c.ifollow;
        showProfile(record);
        // Once answered, section 0 holds seven rows, both loading indicators are stopped or
        // hidden, and the button is enabled.
        EXPECT_EQ(profileTable().numberOfRowsInSection(0), 7);
        EXPECT_FALSE(page->isLoading()->isAnimating());
        EXPECT_TRUE(page->isLoading2()->isHidden());
        ASSERT_TRUE(page->barButton());
        EXPECT_EQ(barTitle(), c.button);
        EXPECT_EQ(page->barButton()->frame().width(), c.width);
        EXPECT_TRUE(page->barButton()->isEnabled());
        // Popping without animation and waiting briefly returns to Browse before the next case
        // opens a new page.
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileViewerControllerTest, TheBioRowIsFiveMoreThanTheFittedBioButAtLeast44)
{
    // Text heights as the measurer gives them; the text view adds its
    // padding of 8 above and below.
    struct Case {
        char const* bio;
        double textHeight;
        int fitted;
        double row;
    };
    // The fitted height is the text height plus 16 with the fraction dropped: 24.9 + 16 = 40.9
    // gives 40. The row is fitted + 5 with a floor of 44, so 39 + 5 = 44 stays 44 and 40 + 5 = 45.
    // An empty bio fits to 0 even though the measurer reports 50.
    Case const cases[] = {
        { "", 50, 0, 44 },
        { "Short", 14, 30, 44 },
        { "Nearly", 23, 39, 44 },
        { "Just over", 24, 40, 45 },
        { "Over, with a fraction", 24.9, 40, 45 },
        { "Long", 84, 100, 105 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bio);
        // Each case installs a measurer that returns this fixed height, so the expected numbers do
        // not depend on real fonts.
        TextMeasurer::replaceForTesting(std::make_shared<BlockMeasurer>(c.textHeight));
        EXPECT_EQ(ProfileViewerController::heightOfCellWithTitle(c.bio), c.fitted);
        sent.clear();
        open(userRecord({ { "bio", c.bio } }));
        EXPECT_EQ(page->descriptionHeight(), c.row);
        EXPECT_EQ(profileTable().rectForRowAtIndexPath(IndexPath::forRow(2, 0)).height(), c.row);
        auto bio = profileCell(2);
        ASSERT_TRUE(bio);
        EXPECT_FALSE(bio->descriptionLabel()->isHidden());
        // The bio label sits 2 points down and is 5 points shorter than its row: for "Long", 105 -
        // 5 = 100.
        EXPECT_EQ(bio->descriptionLabel()->frame(), (Rect { 13, 2, 284, c.row - 5 }));
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileViewerControllerTest, AMissingBioReadsNoBioAvailableInItalics)
{
    // `bio` is JSON so the cases can cover text, an empty string, a missing key and a value that
    // is not a string.
    struct Case {
        Json bio;
        char const* shown;
        Font font;
    };
    // An empty, missing or non-string bio falls back to the italic placeholder. The row stays at
    // the 44-point minimum in all four cases.
    Case const cases[] = {
        { "I draw icons.", "I draw icons.", Font::system(15) },
        { "", "No bio available.", Font::italicSystem(15) },
        { nullptr, "No bio available.", Font::italicSystem(15) },
        { Json::array({ "not", "text" }), "No bio available.", Font::italicSystem(15) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bio.dump());
        sent.clear();
        Json record = userRecord({ { "bio", c.bio } });
        // A null case means the key is removed from the record, not sent as JSON null.
        if (c.bio.is_null())
            record.erase("bio");
        open(record);
        auto bio = profileCell(2);
        ASSERT_TRUE(bio);
        EXPECT_EQ(bio->descriptionLabel()->text(), c.shown);
        EXPECT_EQ(bio->descriptionLabel()->font(), c.font);
        EXPECT_EQ(page->descriptionHeight(), 44);
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileViewerControllerTest, TheHeaderShowsNameLocationAvatarAndCountsAsReceived)
{
    struct Case {
        // `location` is JSON so that present, empty and missing can all be tested. `retina`
        // switches the data source's screen scale.
        Json location;
        bool retina;
        Rect nameFrame;
        bool locationShown;
        double avatarSide;
    };
    // With a location the name sits at y 14; without one (empty or missing) it moves down to 23
    // and the location label is hidden. The avatar's display size doubles from 56 to 112 on a
    // retina screen.
    Case const cases[] = {
        { "Lisbon", false, { 86, 14, 95, 26 }, true, 56 },
        { "", true, { 86, 23, 95, 26 }, false, 112 },
        { nullptr, false, { 86, 23, 95, 26 }, false, 56 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.location.dump());
        sent.clear();
        // The scale is set before the page opens, so it applies to the avatar request the header
        // makes.
        source().setIsRetinaScreen(c.retina);
        // `followers` is sent as a number and `following` as formatted text, to check that both
        // are shown as they arrive.
        Json record = userRecord({ { "location", c.location }, { "followers", 12 }, { "following", "1,204" } });
        if (c.location.is_null())
            record.erase("location");
        open(record);
        auto header = profileCell(0);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->selectionStyle(), TableViewCellSelectionStyle::None);
        EXPECT_EQ(header->userTitle()->text(), "nightowl");
        EXPECT_EQ(header->userTitle()->frame(), c.nameFrame);
        EXPECT_EQ(!header->userLocation()->isHidden(), c.locationShown);
        if (c.locationShown) {
            EXPECT_EQ(header->userLocation()->text(), "Lisbon");
        }
        EXPECT_EQ(header->followersButton()->title(), "12") << "a count sent as a number reads as its text";
        EXPECT_EQ(header->followingButton()->title(), "1,204") << "counts are shown as received";
        EXPECT_FALSE(header->thumbnail()->isHidden());
        EXPECT_FALSE(header->thumbContainer()->isHidden());
        EXPECT_EQ(header->thumbnail()->lastPathToNetworkImage(), kAvatar);
        // Requests for the kAvatar address are refused straight away, so there may be no pending
        // load operation; the size is only checked when there is one.
        if (auto loading = header->thumbnail()->operation()) {
            EXPECT_EQ(loading->imageDisplaySize, (Size { c.avatarSide, c.avatarSide }));
        }
        // The header reuses the profile cell type but hides the title label and badge that the
        // list rows use.
        EXPECT_TRUE(header->titleLabel()->isHidden());
        EXPECT_TRUE(header->badge()->isHidden());
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileViewerControllerTest, BadgesShowPositiveCountsAndGrowLeftwardsFromX280)
{
    // The fixed measurer makes each digit 5.5 points wide in the badge font.
    struct Case {
        Json count;
        std::optional<Rect> badge;
        std::string title;
    };
    // Zero, empty, non-numeric and negative counts hide the badge. The number 7 and the string "7"
    // behave the same, and "9 themes" shows its leading 9. Every badge ends at x = 280: 250 + 30
    // and 238.5 + 41.5. Five digits at 5.5 points each widen the badge to 41.5, while one digit
    // keeps the width of 30.
    Case const cases[] = {
        { "0", std::nullopt, "" },
        { "", std::nullopt, "" },
        { "none", std::nullopt, "" },
        { "-3", std::nullopt, "" },
        { "7", Rect { 250, 14, 30, 17 }, "7" },
        { 7, Rect { 250, 14, 30, 17 }, "7" },
        { "12345", Rect { 238.5, 14, 41.5, 17 }, "12345" },
        { "9 themes", Rect { 250, 14, 30, 17 }, "9" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.count.dump());
        sent.clear();
        open(userRecord({ { "created", c.count }, { "comments", c.count } }));
        for (int row : { 4, 6 }) {
            auto cell = profileCell(row);
            ASSERT_TRUE(cell);
            // Rows 4 and 6 both show an accessory whether or not their badge is visible.
            EXPECT_EQ(cell->titleLabel()->text(), row == 4 ? "Themes" : "Comments");
            EXPECT_EQ(cell->titleLabel()->frame(), (Rect { 25, 0, 100, 40 }));
            EXPECT_FALSE(cell->accessory()->isHidden());
            EXPECT_EQ(!cell->badge()->isHidden(), c.badge.has_value());
            if (c.badge) {
                EXPECT_EQ(cell->badge()->frame(), *c.badge);
                EXPECT_EQ(cell->badge()->title(), c.title);
            }
        }
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileViewerControllerTest, TheWebsiteReadsHostAndPathAndOpensOnlyWebAddresses)
{
    struct Case {
        std::string website;
        std::string shown;
        bool opens;
    };
    // For http and https, the text shown keeps the host and path and drops the scheme, user info,
    // port, query and fragment. Percent escapes are decoded and IPv6 brackets removed. Addresses
    // without a scheme are shown unchanged, port included, and still open. Any other scheme has
    // its prefix removed for display but does not open.
    Case const cases[] = {
        { "http://example.com/me", "example.com/me", true },
        { "https://Example.com:8443/a/b?x=1#top", "Example.com/a/b", true },
        { "HTTP://EXAMPLE.COM", "EXAMPLE.COM", true },
        { "http://kim:pw@example.com/", "example.com/", true },
        { "http://[::1]:8080/x", "::1/x", true },
        { "http://example.com/caf%C3%A9", "example.com/café", true },
        { "example.com/me", "example.com/me", true },
        { "localhost:8080/me", "localhost:8080/me", true },
        { "ftp://files.example.com/pub", "files.example.com/pub", false },
        { "javascript:alert(1)", "alert(1)", false },
        { "mailto:me@example.com", "me@example.com", false },
        { "file:///etc/passwd", "/etc/passwd", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.website);
        // Both helpers are static, so these cases run without a page.
        EXPECT_EQ(ProfileViewerController::websiteText(c.website), c.shown);
        EXPECT_EQ(ProfileViewerController::opensWebsite(c.website), c.opens);
    }

    // On the page: the row exists only with an address, and a tap opens the
    // address as stored in the in-app browser.
    struct RowCase {
        Json website;
        int rows;
        bool opens;
    };
    // An empty, missing or non-string website removes the row from section 1 entirely. A
    // `javascript:` address still gets a row, but tapping it opens nothing.
    RowCase const rows[] = {
        { "http://127.0.0.1:9/nightowl", 1, true },
        { "javascript:alert(1)", 1, false },
        { "", 0, false },
        { nullptr, 0, false },
        { Json::object(), 0, false },
    };
    for (auto const& c : rows) {
        SCOPED_TRACE(c.website.dump());
        sent.clear();
        Json record = userRecord({ { "website", c.website } });
        if (c.website.is_null())
            record.erase("website");
        open(record);
        ASSERT_EQ(profileTable().numberOfRowsInSection(1), c.rows);
        // The header and footer heights of section 1 are checked even when the section has no
        // rows.
        EXPECT_EQ(profileTable().rectForHeaderInSection(1).height(), 5) << "the section's spaces remain";
        EXPECT_EQ(profileTable().rectForFooterInSection(1).height(), 10);
        if (c.rows) {
            auto row = profileCell(0, 1);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->detailTitleLabel()->frame(), (Rect { 20, 8, 284, 35 }));
            EXPECT_FALSE(row->detailTitleLabel()->isHidden());
            // The wait of 0.6 lets the push animation finish before the top page is compared.
            driver->tap(*row);
            TouchDriver::wait(0.6);
            // The web page the navigator makes for the address, on the
            // profile's stack.
            bool const opened = topPage() != page;
            EXPECT_EQ(opened, c.opens);
            if (opened) {
                EXPECT_EQ(topPage()->title(), "web " + c.website.get<std::string>());
                EXPECT_EQ(navigator->asked.back(), "web " + c.website.get<std::string>());
                navigator->stack()->popViewController(false);
                TouchDriver::wait(0.1);
            }
        }
        // Every row case, whether it opened a page or not, must leave the profile on top before it
        // is popped.
        ASSERT_EQ(topPage(), page);
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileViewerControllerTest, FollowWaitsForTheServiceAndUnfollowAsksFirst)
{
    // The default record is user 7 with `ifollow` "2", so the bar starts as Follow.
    open(userRecord());
    ASSERT_EQ(barTitle(), "Follow");
    EXPECT_TRUE(driver->tap(*page->barButton()));
    auto follow = lastSent("user.profile.follow");
    ASSERT_TRUE(follow);
    EXPECT_EQ(field(*follow, "user"), "7");
    // While the follow request is pending, the title stays Follow and the button is disabled,
    // which blocks a second tap.
    EXPECT_EQ(barTitle(), "Follow");
    EXPECT_FALSE(page->barButton()->isEnabled()) << "the button waits for the answer";
    EXPECT_TRUE(ActionSheet::visibleSheets().empty()) << "following asks nothing";

    // A success answer flips the button to Unfollow at width 76 and marks the record as followed.
    // The follower count goes from "12" to "13" on the page itself.
    answer(follow, R"({"success":"1"})");
    EXPECT_EQ(barTitle(), "Unfollow");
    EXPECT_EQ(page->barButton()->frame().width(), 76);
    EXPECT_TRUE(page->barButton()->isEnabled());
    EXPECT_TRUE(page->userData().followed);
    EXPECT_EQ(profileCell(0)->followersButton()->title(), "13") << "the user's own follow is counted in";

    // Unfollow opens sheet 13 first; Cancel changes nothing.
    sent.clear();
    // Unfollow only opens a confirmation sheet, shown from the tab bar, and sends nothing until a
    // button is chosen.
    EXPECT_TRUE(driver->tap(*page->barButton()));
    auto sheets = ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets.back()->tag(), ProfileViewerController::kUnfollowSheetTag);
    EXPECT_EQ(sheets.back()->title(), "");
    EXPECT_EQ(sheetButtons(), (std::vector<std::string> { "Unfollow", "Cancel" }));
    EXPECT_EQ(sheets.back()->shownFrom().get(), &navigator->tabs()->tabBar());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(TouchDriver::pressAlertButton("Cancel"));
    TouchDriver::wait(0.5);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(barTitle(), "Unfollow");
    EXPECT_TRUE(page->barButton()->isEnabled());

    // Another sheet's first button does not unfollow either.
    auto other = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(page), "Cancel", "Unfollow");
    other->setTag(35);
    other->showFromTabBar(navigator->tabs()->tabBar().shared_from_this());
    EXPECT_TRUE(TouchDriver::pressAlertButton("Unfollow"));
    TouchDriver::wait(0.5);
    EXPECT_TRUE(sent.empty());

    // Confirming on the real sheet sends the unfollow with user 7 and disables the button until
    // the answer arrives.
    EXPECT_TRUE(driver->tap(*page->barButton()));
    EXPECT_TRUE(TouchDriver::pressAlertButton("Unfollow"));
    TouchDriver::wait(0.5);
    auto unfollow = lastSent("user.profile.unfollow");
    ASSERT_TRUE(unfollow);
    EXPECT_EQ(field(*unfollow, "user"), "7");
    EXPECT_FALSE(page->barButton()->isEnabled());
    // Success brings back Follow and lowers the count from "13" to "12" locally, without another
    // profile request.
    answer(unfollow, R"({"success":"1"})");
    EXPECT_EQ(barTitle(), "Follow");
    EXPECT_TRUE(page->barButton()->isEnabled());
    EXPECT_EQ(profileCell(0)->followersButton()->title(), "12");
    EXPECT_FALSE(lastSent("user.profile")) << "counted without asking for the profile again";
}

TEST_F(ProfileViewerControllerTest, AFailedFollowEnablesTheButtonAgainInItsOldState)
{
    struct Case {
        char const* name;
        std::optional<std::string> body; // none: the service cannot be reached
        std::string title;
        bool enabled;
        bool alert;
    };
    // A refusal, a failed request and a body with neither `error` nor `success` all show an alert
    // and leave an enabled Follow button with the count still at 12. Only `success` moves the
    // button to Unfollow.
    Case const cases[] = {
        { "refused", R"({"error":"You cannot follow this user."})", "Follow", true, true },
        { "unreachable", std::nullopt, "Follow", true, true },
        { "neither error nor success", R"({"page":"1"})", "Follow", true, true },
        { "success", R"({"success":"1"})", "Unfollow", true, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        open(userRecord());
        driver->tap(*page->barButton());
        auto follow = lastSent("user.profile.follow");
        ASSERT_TRUE(follow);
        if (c.body)
            answer(follow, *c.body);
        else
            fail(follow);
        EXPECT_EQ(barTitle(), c.title);
        EXPECT_EQ(page->barButton()->isEnabled(), c.enabled);
        EXPECT_EQ(!core_testing::alertTexts().empty(), c.alert);
        EXPECT_EQ(profileCell(0)->followersButton()->title(), c.title == "Unfollow" ? "13" : "12") << "only a follow that went through counts";
        // The alert is dismissed whether or not one appeared, so no alert carries over to the next
        // case.
        TouchDriver::pressAlertButton("OK");
        TouchDriver::wait(0.5);
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileViewerControllerTest, TheCountButtonsOpenTheFollowersAndTheFollowingLists)
{
    struct Case {
        char const* tapped;
        char const* type;
        char const* title;
    };
    // The default record has 12 followers and 3 following, so tapping the text "12" opens the
    // followers list (type "1") and "3" opens the following list (type "2"), both for user 7.
    Case const cases[] = { { "12", "1", "Followers" }, { "3", "2", "Following" } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        sent.clear();
        open(userRecord());
        ASSERT_TRUE(driver->tapText(c.tapped)) << driver->describeScreen();
        TouchDriver::wait(0.6);
        auto list = std::dynamic_pointer_cast<ProfileFollowersController>(topPage());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->title(), c.title);
        EXPECT_EQ(list->userID(), "7");
        EXPECT_EQ(list->followType(), c.type);
        // The list may have pushed more pages, so the stack is first popped back to the profile,
        // then the profile is popped.
        navigator->stack()->popToViewController(*page, false);
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileViewerControllerTest, OnlyTheCommentsThemesAndWebsiteRowsOpenSomething)
{
    open(userRecord());
    // Each tap lands at x = 60, halfway down the row. Rows 0 to 3 and row 5 must leave the profile
    // on top. Row 4 (Themes) and row 6 (Comments) are the rows that open something.
    for (int row : { 0, 1, 2, 3, 5 }) {
        SCOPED_TRACE(row);
        auto path = IndexPath::forRow(row, 0);
        auto rect = profileTable().rectForRowAtIndexPath(path);
        driver->tap(profileTable().convertPoint({ 60, rect.y() + rect.height() / 2 }, nullptr));
        TouchDriver::wait(0.6);
        EXPECT_EQ(topPage(), page);
    }

    // Row 6 asks the navigator for the profile's comments under user 7, as the only recorded
    // request.
    driver->tap(*profileCell(6));
    TouchDriver::wait(0.6);
    // The profile's comments, not a theme's.
    EXPECT_EQ(navigator->asked, (std::vector<std::string> { "profile comments 7" }));
    EXPECT_EQ(topPage()->title(), "profile comments 7");
    navigator->stack()->popViewController(false);
    TouchDriver::wait(0.6);
    // After returning from the comments page, no row in the table stays selected.
    EXPECT_FALSE(profileTable().indexPathForSelectedRow().has_value()) << "the row is deselected on return";
}

TEST_F(ProfileViewerControllerTest, AFailedProfileRequestSaysSoAndATapAsksAgain)
{
    openProfile("7");
    // A failed request shows one alert. After OK, the table is empty, the spinner has stopped, the
    // retry text is shown and there is no Follow button.
    fail(lastSent("user.profile"));
    EXPECT_EQ(core_testing::alertTexts().size(), 1u);
    TouchDriver::pressAlertButton("OK");
    EXPECT_EQ(profileTable().numberOfRowsInSection(0), 0);
    EXPECT_FALSE(page->isLoading()->isAnimating());
    EXPECT_EQ(page->isLoading2()->text(), "Loading failed. Tap to retry.");
    EXPECT_EQ(page->barButton(), nullptr) << "no Follow before the profile";

    // Tapping the retry text sends a second `user.profile` and restarts the spinner. Answering it
    // fills the seven rows.
    ASSERT_TRUE(driver->tapText("Loading failed. Tap to retry."));
    EXPECT_EQ(countSent("user.profile"), 2);
    EXPECT_TRUE(page->isLoading()->isAnimating());
    answer(lastSent("user.profile"), userRecord().dump());
    EXPECT_TRUE(page->infoLoaded());
    EXPECT_EQ(profileTable().numberOfRowsInSection(0), 7);
}

TEST_F(ProfileViewerControllerTest, AnAnswerOfTheWrongShapeShowsAnEmptyProfileAndOneThatIsNoObjectFails)
{
    // An array or a bare string is treated like a failed load. An object with fields of the wrong
    // type still loads, with those fields shown as empty.
    struct Case {
        char const* body;
        bool shown;
    } const cases[] = {
        { "[1,2,3]", false },
        { R"("text")", false },
        { R"({"username":["a"],"followers":{"n":1},"created":true,"website":5})", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.body);
        sent.clear();
        openProfile("7");
        answer(lastSent("user.profile"), c.body);
        TouchDriver::pressAlertButton("OK");
        EXPECT_EQ(page->infoLoaded(), c.shown);
        if (!c.shown) {
            // The page says so, and a tap asks again.
            EXPECT_EQ(profileTable().numberOfRowsInSection(0), 0);
            EXPECT_EQ(page->isLoading2()->text(), "Loading failed. Tap to retry.");
            ASSERT_TRUE(driver->tapText("Loading failed. Tap to retry."));
            EXPECT_EQ(countSent("user.profile"), 2);
            // After a failed shape, the retry is answered with a minimal object, which is enough
            // for `infoLoaded`.
            answer(lastSent("user.profile"), R"({"username":"seven"})");
            EXPECT_TRUE(page->infoLoaded());
        } else {
            // For the loaded object case: no `ifollow` gives Follow, a username that is not a
            // string shows as empty, and `created: true` hides the Themes badge.
            EXPECT_EQ(profileTable().numberOfRowsInSection(0), 7);
            EXPECT_EQ(barTitle(), "Follow");
            auto header = profileCell(0);
            ASSERT_TRUE(header);
            EXPECT_EQ(header->userTitle()->text(), "");
            EXPECT_TRUE(profileCell(4)->badge()->isHidden());
        }
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileViewerControllerTest, EditOpensTheEditorAndASaveReloadsWithAFreshAvatarAddress)
{
    // With no id, the page is the user's own profile, so the answer is for `my.profile` and the
    // button reads Edit.
    openProfile(std::nullopt);
    showProfile(userRecord({ { "id", "42" }, { "username", "kim" }, { "icon", kAvatar } }));
    ASSERT_EQ(barTitle(), "Edit");
    std::string const first = page->userData().icon;
    // The stored icon address gets a "?" suffix added on load, so the next line checks that the
    // header loads that suffixed address rather than the plain one.
    EXPECT_TRUE(first.starts_with(std::string(kAvatar) + "?")) << first;
    EXPECT_EQ(profileCell(0)->thumbnail()->lastPathToNetworkImage(), first);

    EXPECT_TRUE(driver->tap(*page->barButton()));
    TouchDriver::wait(1);
    // Edit presents a navigation controller whose top page is the editor. The editor shares the
    // page's record object and has the page as its delegate.
    auto editor = std::dynamic_pointer_cast<NavigationController>(presented());
    ASSERT_TRUE(editor);
    auto profileEdit = std::dynamic_pointer_cast<ProfileEdit>(editor->topViewController());
    ASSERT_TRUE(profileEdit);
    EXPECT_EQ(profileEdit->userData(), page->sharedUserData()) << "the editor is handed the page's own record";
    EXPECT_EQ(profileEdit->delegate(), page);

    sent.clear();
    // Calling the delegate's `profileChanged` directly dismisses the editor and clears the table.
    // It shows the loading state and asks for `my.profile` again, with the page as the data
    // source's delegate.
    page->profileChanged();
    TouchDriver::wait(1);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(profileTable().numberOfRowsInSection(0), 0);
    EXPECT_FALSE(page->isLoading2()->isHidden());
    EXPECT_TRUE(page->isLoading()->isAnimating());
    ASSERT_TRUE(lastSent("my.profile"));
    EXPECT_EQ(source().delegate(), page);

    // The same address again gets a suffix of its own; an address with a
    // query gets it after "&"; no address stays empty.
    struct Case {
        std::string icon;
        std::string startsWith;
    };
    // The same address gets a new suffix each time. An address that already has a query gets "&"
    // plus the suffix. An empty icon stays empty.
    Case const cases[] = { { kAvatar, std::string(kAvatar) + "?" }, { std::string(kAvatar) + "?v=2", std::string(kAvatar) + "?v=2&" }, { "", "" } };
    std::string previous = first;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.icon);
        page->profileChanged();
        showProfile(userRecord({ { "id", "42" }, { "icon", c.icon } }));
        std::string const shown = page->userData().icon;
        EXPECT_TRUE(shown.starts_with(c.startsWith)) << shown;
        if (c.icon.empty()) {
            EXPECT_EQ(shown, "");
        } else {
            EXPECT_NE(shown, previous);
            // Comparing the first and last "?" checks that a second suffix is never added to an
            // address that already has one.
            EXPECT_EQ(shown.find('?'), shown.rfind('?')) << "one suffix, never two";
        }
        previous = shown;
    }
}

TEST_F(ProfileViewerControllerTest, TheEditorCanBeLeftWithCancel)
{
    openProfile("42");
    showProfile(userRecord({ { "id", "42" } }));
    EXPECT_TRUE(driver->tap(*page->barButton()));
    TouchDriver::wait(1);
    ASSERT_TRUE(presented());
    // Cancel dismisses the editor without a reload, so the seven rows stay in place.
    ASSERT_TRUE(driver->tapText("Cancel")) << driver->describeScreen();
    TouchDriver::wait(1);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(profileTable().numberOfRowsInSection(0), 7) << "a cancel keeps the page as it was";
}

TEST_F(ProfileViewerControllerTest, AFollowThatCannotLeaveForWantOfASessionDoesNotLeaveTheButtonDead)
{
    open(userRecord());
    // With a fresh data source, the follow tap finds no session. The page signs in with the saved
    // session instead of sending the follow.
    freshDataSource();
    ASSERT_TRUE(driver->tap(*page->barButton()));
    EXPECT_EQ(countSent("user.profile.follow"), 0);
    // The saved session signs in again instead; the follow is not repeated.
    EXPECT_EQ(countSent("login"), 1);
    // After a successful sign-in answer, the follow is still not sent, and the button is back to
    // an enabled Follow so the user can tap again.
    answer(lastSent("login"), R"({"success":"TOKEN-2","userID":"42","username":"kim","usericon":"","syncapps":"1","syncapps_asked":"1"})");
    EXPECT_EQ(countSent("user.profile.follow"), 0);
    EXPECT_EQ(barTitle(), "Follow");
    EXPECT_TRUE(page->barButton()->isEnabled());
}
