/*
 * Tests the followers and following list screen. Each test pushes a new controller for a user onto
 * the fixture's navigator. It then answers the captured "user.followers" request with a JSON body
 * and checks the table's rows, cells, spinners and the requests that were sent. The helpers run in
 * a fixed order: openList builds and pushes the screen, showPage answers the last request and lays
 * the table out, and rowAt or userRow scroll a row into place before fetching its cell. shownNames
 * reads the controller's held users instead of the table, so it leaves out the empty and "Show
 * more..." rows.
 */
#include "ProfilesFixture.h"

#include "Classes/profiles/ProfileFollowersController.h"
#include "Classes/shell/NoResultsCell.h"
#include "Classes/shell/SwipableCell.h"
#include "platform/ui/SystemSounds.h"

using namespace platform;
using profiles_testing::ProfilesFixture;

namespace {

// `count` user rows with ids from `first` on.
Json users(int first, int count)
{
    Json list = Json::array();
    // With first 21 and count 5, this gives ids 21 to 25, names user21 to user25 and icon paths
    // ending in 21.png to 25.png.
    for (int id = first; id < first + count; ++id)
        list.push_back({ { "id", std::to_string(id) }, { "username", "user" + std::to_string(id) },
            { "icon", "http://127.0.0.1:9/avatars/" + std::to_string(id) + ".png" } });
    return list;
}

// Builds the answer with page, more and list under "result". As the tests below show, more "1"
// adds a "Show more..." row and more "2" adds none.
std::string followersAnswer(std::string const& page, Json const& list, std::string const& more)
{
    return Json { { "result", { { "page", page }, { "more", more }, { "list", list } } } }.dump();
}

class ProfileFollowersControllerTest : public ProfilesFixture {
protected:
    std::shared_ptr<ProfileFollowersController> list;

    // The controller is released before the fixture's own teardown runs, so it goes while the
    // navigator it was pushed onto still exists.
    void TearDown() override
    {
        list.reset();
        ProfilesFixture::TearDown();
    }

    // The 0.1 second wait lets the push finish and the first request go out, because callers read
    // lastSent right after.
    void openList(std::string const& followType, std::string const& userID = "7")
    {
        list = std::make_shared<ProfileFollowersController>();
        list->setUserID(userID);
        list->setFollowType(followType);
        navigator->stack()->pushViewController(list, false);
        TouchDriver::wait(0.1);
    }
    // Answers whatever "user.followers" request was sent last, so the page number in the body
    // alone decides whether rows are appended or replaced.
    void showPage(std::string const& page, Json const& rows, std::string const& more)
    {
        auto request = lastSent("user.followers");
        ASSERT_TRUE(request);
        answer(request, followersAnswer(page, rows, more));
        // The table is laid out so that row counts and cells reflect the answer before the test
        // reads them.
        table().layoutIfNeeded();
    }

    QVSwipeableTableView& table() { return *list->infoTableView(); }
    int rows() { return table().numberOfRowsInSection(0); }
    std::shared_ptr<TableViewCell> rowAt(int index)
    {
        auto path = IndexPath::forRow(index, 0);
        // The row is scrolled into view without animation first, so the table has a cell to return
        // for it.
        table().scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
        return table().cellForRowAtIndexPath(path);
    }
    // Returns null for rows that are not SwipableCell, such as the empty-text NoResultsCell.
    std::shared_ptr<SwipableCell> userRow(int index) { return std::dynamic_pointer_cast<SwipableCell>(rowAt(index)); }
    std::vector<std::string> shownNames()
    {
        std::vector<std::string> names;
        for (std::size_t index = 0; index < list->userCount(); ++index)
            names.push_back(list->users().items()[index].username);
        return names;
    }
};

}

// An empty follow type falls to the same title, request list and empty text as type "2".
TEST_F(ProfileFollowersControllerTest, EachTypeHasItsTitleRequestAndEmptyText)
{
    struct Case {
        char const* type;
        char const* title;
        char const* list;
        char const* empty;
    };
    Case const cases[] = {
        { "1", "Followers", "followers", "Nobody follows me yet." },
        { "2", "Following", "following", "I'm not following anyone yet." },
        { "", "Following", "following", "I'm not following anyone yet." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.type);
        // Clearing the sent requests makes lastSent and the later checks see only this case's
        // screen.
        sent.clear();
        openList(c.type);
        EXPECT_EQ(list->title(), c.title);
        auto request = lastSent("user.followers");
        ASSERT_TRUE(request);
        // The first request asks for page 1 (start "1") with 20 rows per page.
        EXPECT_EQ(ownFields(*request),
            (core_testing::Pairs { { "action", "user.followers" }, { "user", "7" }, { "list", c.list }, { "start", "1" }, { "max", "20" } }));
        EXPECT_TRUE(table().isHidden()) << "the list waits for its first answer";
        EXPECT_FALSE(table().isScrollEnabled());
        EXPECT_TRUE(list->isLoading()->isAnimating());
        EXPECT_EQ(list->navigationItem().rightBarButtonItem(), nullptr) << "no Build button";

        // An empty list with more "2" leaves exactly one row, the empty-text cell.
        showPage("1", Json::array(), "2");
        EXPECT_FALSE(table().isHidden());
        EXPECT_TRUE(table().isScrollEnabled());
        EXPECT_TRUE(list->isLoading2()->isHidden());
        ASSERT_EQ(rows(), 1);
        auto empty = std::dynamic_pointer_cast<NoResultsCell>(rowAt(0));
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->noResultsLabel()->text(), c.empty);
        // The empty row fills the table's height less 80 points.
        EXPECT_EQ(table().rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), table().frame().height() - 80);
        EXPECT_EQ(table().separatorColor(), Color::clear());
        driver->tap(*empty);
        TouchDriver::wait(0.6);
        EXPECT_EQ(topPage(), list) << "the empty row opens nothing";
        // Popping the screen lets the next case push its own screen onto the same stack.
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileFollowersControllerTest, PagesOfTwentyAreAppendedThroughShowMore)
{
    openList("1");
    // Twenty users with more "1" give 21 rows, the last being "Show more...".
    showPage("1", users(1, 20), "1");
    ASSERT_EQ(rows(), 21);
    EXPECT_EQ(table().separatorColor(), Color::black());
    auto more = userRow(20);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->themeNameLabel()->text(), "Show more...");
    EXPECT_TRUE(more->themeImageView()->isHidden());
    EXPECT_TRUE(more->chevron()->isHidden());

    sent.clear();
    // Two taps land before any answer arrives, and only one request may result from them.
    driver->tap(*more);
    driver->tap(*userRow(20));
    TouchDriver::wait(0.3);
    ASSERT_EQ(countSent("user.followers"), 1) << "a second tap while the spinner turns asks nothing";
    // start counts pages, not rows: after 20 rows the next request asks for start "2".
    EXPECT_EQ(field(*lastSent("user.followers"), "start"), "2");
    EXPECT_TRUE(userRow(20)->loadMore()->isAnimating());

    // Five more users with more "2" make 25 rows, and the "Show more..." row goes away.
    showPage("2", users(21, 5), "2");
    EXPECT_EQ(rows(), 25) << "the Show more row goes with the last page";
    EXPECT_EQ(shownNames().front(), "user1");
    EXPECT_EQ(shownNames().back(), "user25");
    EXPECT_EQ(list->users().page(), 2);

    // A first page replaces all that was held.
    showPage("1", users(100, 2), "1");
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "user100", "user101" }));
    // Two users plus the "Show more..." row give 3 rows, since more is "1".
    EXPECT_EQ(rows(), 3);
}

TEST_F(ProfileFollowersControllerTest, AvatarsAreAskedForAtTheScreensScaleAndShownIn43Points)
{
    for (bool retina : { false, true }) {
        SCOPED_TRACE(retina);
        // The same list is checked on a non-retina screen, then on a retina one.
        source().setIsRetinaScreen(retina);
        sent.clear();
        openList("1");
        showPage("1", users(1, 2), "2");
        auto row = userRow(1);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->themeNameLabel()->text(), "user2");
        EXPECT_EQ(row->themeNameLabel()->frame(), (Rect { 70, 10, 195, 40 }));
        EXPECT_TRUE(row->dateLabel()->isHidden());
        EXPECT_FALSE(row->chevron()->isHidden());
        auto const& avatar = row->themeImageView();
        EXPECT_EQ(avatar->frame(), (Rect { 9, 8, 43, 43 }));
        EXPECT_EQ(avatar->borderRadius(), 3);
        // The 47-point thumbnail frame sits 2 points outside the 43-point avatar on each side.
        EXPECT_EQ(row->thumbnailImageView()->frame(), (Rect { 7, 6, 47, 47 }));
        EXPECT_EQ(avatar->lastPathToNetworkImage(), "http://127.0.0.1:9/avatars/2.png");
        // The requested display size is checked only while a load operation is held. On retina it
        // is 86 by 86, which is twice the 43 points shown.
        if (auto loading = avatar->operation()) {
            double const side = retina ? 86 : 43;
            EXPECT_EQ(loading->imageDisplaySize, (Size { side, side }));
        }
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileFollowersControllerTest, RowsNeverSwipeOpenAndATapOpensThatUsersProfile)
{
    // The profile is the one the app's navigator makes, made real here.
    navigator->makePage = [](std::string const& asked) -> std::shared_ptr<ViewController> {
        // Only requests that start with "profile " get a page; any other request gets null.
        if (asked.rfind("profile ", 0) != 0)
            return nullptr;
        auto profile = std::make_shared<ProfileViewerController>();
        // For the request "profile 6", the text after the prefix gives the user id "6".
        profile->setUserID(asked.substr(std::string("profile ").size()));
        return profile;
    };
    openList("2");
    // The users are 5 to 7, so row 1 holds user6.
    showPage("1", users(5, 3), "2");
    auto row = userRow(1);
    auto rect = table().rectForRowAtIndexPath(IndexPath::forRow(1, 0));
    // The drag starts at x 200 in the middle of row 1 and is converted to window coordinates for
    // the touch driver.
    Point const start = table().convertPoint({ 200, rect.y() + rect.height() / 2 }, nullptr);
    driver->touchDown(start);
    driver->touchMove({ start.x - 80, start.y });
    driver->touchUp({ start.x - 80, start.y });
    TouchDriver::wait(0.5);
    // A drag 80 points to the left reveals no back view, opens nothing and plays no sound.
    EXPECT_TRUE(row->backView()->isHidden());
    EXPECT_EQ(topPage(), list);
    EXPECT_TRUE(SystemSounds::shared().played().empty());

    driver->tap(*row);
    TouchDriver::wait(0.6);
    EXPECT_EQ(navigator->asked, std::vector<std::string> { "profile 6" });
    auto profile = std::dynamic_pointer_cast<ProfileViewerController>(topPage());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->userID(), "6");
    EXPECT_EQ(profile->title(), "Profile");
    ASSERT_TRUE(lastSent("user.profile"));
    EXPECT_EQ(field(*lastSent("user.profile"), "user"), "6");

    navigator->stack()->popViewController(false);
    TouchDriver::wait(0.6);
    // After returning from the profile, the selection is cleared and the screen is again the
    // source's delegate.
    EXPECT_FALSE(table().indexPathForSelectedRow().has_value());
    EXPECT_EQ(source().delegate(), list);
}

TEST_F(ProfileFollowersControllerTest, RowsThatAreNoUsersAreLeftOutAndAnswersOfTheWrongShapeShowTheEmptyText)
{
    struct Case {
        char const* body;
        std::vector<std::string> names;
        // An answer that holds no list at all is a failure, said as such.
        bool failed { false };
    };
    Case const cases[] = {
        { R"({"result":{"page":"1","more":"2","list":[{"id":"1","username":"a"},"b",3,null,{"id":"4","username":7}]}})", { "a", "7" } },
        { R"({"result":{"page":"1","list":{"id":"1"}}})", {} },
        { R"({"result":[1,2]})", {}, true },
        { R"({"list":[{"id":"1","username":"a"}]})", {}, true },
        { R"([])", {}, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.body);
        sent.clear();
        openList("1");
        answer(lastSent("user.followers"), c.body);
        // Dismisses the failure alert that the failing cases raise before the rows are checked.
        TouchDriver::pressAlertButton("OK");
        EXPECT_EQ(shownNames(), c.names);
        EXPECT_FALSE(table().isHidden());
        if (c.names.empty()) {
            auto empty = std::dynamic_pointer_cast<NoResultsCell>(rowAt(0));
            ASSERT_TRUE(empty);
            // The failure text stands in for the empty text only when the answer held no usable
            // result.
            EXPECT_EQ(empty->noResultsLabel()->text() == "Loading failed. Tap to retry.", c.failed);
        }
        if (c.failed) {
            ASSERT_TRUE(driver->tapText("Loading failed. Tap to retry."));
            EXPECT_EQ(countSent("user.followers"), 2) << "a tap on the failure asks again";
        }
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(ProfileFollowersControllerTest, AFailedRequestSaysSoAndATapAsksAgain)
{
    openList("1");
    // A failed request raises one alert. After OK, the table shows the failure row with its
    // spinner stopped.
    fail(lastSent("user.followers"));
    EXPECT_EQ(core_testing::alertTexts().size(), 1u);
    TouchDriver::pressAlertButton("OK");
    EXPECT_FALSE(table().isHidden());
    EXPECT_FALSE(list->isLoading()->isAnimating());
    EXPECT_TRUE(driver->isTextVisible("Loading failed. Tap to retry."));

    // Tapping the failure row sends a second request and starts the spinner again. Its answer then
    // fills the list normally.
    ASSERT_TRUE(driver->tapText("Loading failed. Tap to retry."));
    EXPECT_EQ(countSent("user.followers"), 2);
    EXPECT_TRUE(list->isLoading()->isAnimating());
    answer(lastSent("user.followers"), R"({"result":{"page":"1","more":"2","list":[{"id":"1","username":"a"}]}})");
    EXPECT_EQ(shownNames(), std::vector<std::string> { "a" });
}
