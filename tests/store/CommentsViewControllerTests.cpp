/*
 * Exercises the comment list on its own: each test pushes a list for a theme or a profile, answers
 * the captured comments request with a built JSON body, and checks the table's rows, heights and
 * cells, the loading indicators, and what taps open. Row 0 is the new-comment field; each comment
 * follows a 2-point separator, and with no comments a single invitation row takes their place, so
 * n comments give 2n+1 rows and an empty list gives 3. The helpers compute expected heights from
 * the shared text measurer, as the list does, and find a row's picture by its tag.
 */
#include "CommentsFixture.h"

#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"
#include "tests/support/TextInk.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using namespace store_testing;

namespace {

class CommentsList : public CommentsFixture { };

// A comment row's height from its text, as the list lays it out: the text
// wrapped where the post's text view wraps it.
double commentHeight(std::string const& text)
{
    // The wrap width is the post view's width less the text view's padding on both sides; the
    // height adds the fixed chrome to the measured text at system size 13.
    double const wrap = CommentsViewController::kPostViewWidth - 2 * TextView::kPadding;
    return CommentsViewController::kCommentChromeHeight + TextMeasurer::shared().sizeOf(text, Font::system(13), wrap).height;
}

std::shared_ptr<Image> backgroundPicture(TableViewCell& cell)
{
    // The background picture is the image view tagged 2; null when the view is missing or of
    // another type, so callers can assert on it.
    auto picture = std::dynamic_pointer_cast<ImageView>(cell.backgroundView()->viewWithTag(2));
    return picture ? picture->image() : nullptr;
}

TEST_F(CommentsList, AsksForTheThemesFirstFiftyAndShowsNoRowsUntilTheyCome)
{
    openTheme("101");
    auto request = lastSent("user.theme.comments");
    ASSERT_TRUE(request);
    EXPECT_EQ(field(*request, "theme"), "101");
    // The first page starts at 1 and asks for at most 50 comments.
    EXPECT_EQ(field(*request, "start"), "1");
    EXPECT_EQ(field(*request, "max"), "50");
    EXPECT_EQ(list->navigationItem().title(), "Comments");
    EXPECT_EQ(rows(), 0);
    // While waiting, the spinner animates and the loading label shows, with no rows at all.
    EXPECT_TRUE(list->isLoading()->isAnimating());
    EXPECT_FALSE(list->isLoading2()->isHidden());
    EXPECT_FALSE(list->navigationItem().rightBarButtonItem()) << "no Build button";
}

TEST_F(CommentsList, RowsAreTheNewCommentRowThenASeparatorAndARowForEachComment)
{
    struct Case {
        int comments;
        std::vector<double> heights; // negative: a comment's own height
    };
    // A negative height in a case stands for a comment row, whose height is computed from its text
    // below.
    double const comment = -1;
    Case const cases[] = {
        { 0, { 50, 2, 50 } },
        { 1, { 50, 2, comment } },
        { 3, { 50, 2, comment, 2, comment, 2, comment } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.comments);
        openTheme();
        showComments(c.comments);
        ASSERT_EQ(rows(), int(c.heights.size()));
        for (int row = 0; row < rows(); ++row) {
            double expected = c.heights[row];
            if (expected < 0) {
                // The comment at row r is number r/2, matching comments(), which numbers from 1:
                // row 2 holds "Comment 1", row 6 "Comment 3".
                expected = commentHeight("Comment " + std::to_string(row / 2));
                // The last comment row is expected 6 points taller than its text needs; with no
                // comments the invitation row's 50 is given directly instead.
                if (row == rows() - 1)
                    expected += 6;
            }
            EXPECT_DOUBLE_EQ(height(row), expected) << "row " << row;
        }
        EXPECT_FALSE(list->isLoading()->isAnimating());
        EXPECT_TRUE(list->isLoading2()->isHidden());
        // Popped so the next case pushes a fresh list and sends a fresh request.
        navigator->stack()->popViewController(false);
    }
}

TEST_F(CommentsList, AnEmptyListInvitesTheFirstCommentOnTheBottomPicture)
{
    openTheme();
    showComments(0);
    // Row 2 is the invitation row when there are no comments; it hides the avatar and its button
    // and keeps a background picture.
    auto cell = commentRow(2);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->nocomments()->isHidden());
    EXPECT_EQ(cell->nocomments()->text(), "No comments yet. Be the first!");
    EXPECT_TRUE(cell->icon()->isHidden());
    EXPECT_TRUE(cell->iconContainer()->isHidden());
    EXPECT_TRUE(cell->viewProfileButton()->isHidden());
    EXPECT_TRUE(driver->isTextVisible("No comments yet. Be the first!"));
    EXPECT_TRUE(backgroundPicture(*cell));
}

TEST_F(CommentsList, ACommentRowShowsItsAuthorWhenAndText)
{
    openTheme();
    answer(lastSent("user.theme.comments"),
        commentsAnswer(Json::array({ { { "id", "1" }, { "user", "7" }, { "username", "ann" }, { "user_icon", "http://127.0.0.1:9/ann.png" },
            { "posted", "3 days ago" }, { "post", "Lovely icons" } } })));
    platform::TouchDriver::wait(0.1);
    auto cell = commentRow(2);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->user()->text(), "ann");
    EXPECT_EQ(cell->date()->text(), "3 days ago");
    EXPECT_EQ(cell->post()->text(), "Lovely icons");
    EXPECT_TRUE(cell->nocomments()->isHidden());
    EXPECT_FALSE(cell->icon()->isHidden());
    // The avatar address is on a loopback port where nothing listens; the check is on the address
    // asked for, not a loaded image.
    EXPECT_EQ(cell->icon()->lastPathToNetworkImage(), "http://127.0.0.1:9/ann.png");
    EXPECT_EQ(cell->post()->frame().x(), 57);
    EXPECT_EQ(cell->post()->frame().width(), 248);
    for (char const* text : { "ann", "3 days ago", "Lovely icons" })
        EXPECT_TRUE(driver->isTextVisible(text)) << text;
}

// With the real font, each row is as tall as the text its post's text view
// draws: the text ends inside the row and nothing of it is cut.
TEST_F(CommentsList, EachRowHoldsEveryLineItsPostDraws)
{
    // Passing null drops the test measurer, so the row heights and the drawing both come from the
    // real font; the posts cover a short line, a wrapped paragraph, one unbreakable word and mixed
    // Japanese, Chinese and Korean text.
    TextMeasurer::replaceForTesting(nullptr);
    std::vector<std::string> const posts {
        "Lovely icons",
        "The dock is perfect and the wallpaper works with every icon on my second page, though the clock widget could "
        "be a little lighter at night. Thanks for sharing this one!",
        "Thankyouthankyouthankyouthankyouthankyouthankyou",
        "霜の朝に凍ったガラスのアイコン、とても綺麗です。北极光下的玻璃图标。밤하늘의 오로라 아이콘이 좋아요.",
    };
    Json list = Json::array();
    for (std::size_t index = 0; index < posts.size(); ++index)
        list.push_back({ { "id", std::to_string(index) }, { "user", "7" }, { "username", "ann" }, { "user_icon", "" },
            { "posted", "now" }, { "post", posts[index] } });
    openTheme();
    answer(lastSent("user.theme.comments"), commentsAnswer(list));
    platform::TouchDriver::wait(0.1);
    for (std::size_t index = 0; index < posts.size(); ++index) {
        SCOPED_TRACE(posts[index]);
        // Comment i sits at row 2+2i, after the field, a separator and one separator between each
        // pair of comments.
        int const row = 2 + 2 * int(index);
        auto cell = commentRow(row);
        ASSERT_TRUE(cell);
        auto& text = *cell->post();
        ASSERT_EQ(text.text(), posts[index]);
        auto const ends = testing_support::inkEnds(text);
        ASSERT_GT(ends.withRoom, 0);
        // The ink's end as laid out must equal its end with unlimited room: if the view were too
        // short, the laid-out ink would end sooner.
        EXPECT_EQ(ends.asLaidOut, ends.withRoom) << "the post's view cut its text off";
        // The text view's top plus its last ink must stay within the row's height.
        EXPECT_LE(text.frame().y() + ends.withRoom, height(row)) << "the text runs past its row";
    }
}

TEST_F(CommentsList, MiddleAndLastRowsHaveTheirOwnPictures)
{
    openTheme();
    showComments(3);
    auto middle = backgroundPicture(*commentRow(2));
    auto last = backgroundPicture(*commentRow(6));
    ASSERT_TRUE(middle);
    ASSERT_TRUE(last);
    // Rows 2 and 4 share the middle picture; row 6, the last, has a different one.
    EXPECT_NE(middle, last);
    EXPECT_EQ(backgroundPicture(*commentRow(4)), middle);
}

TEST_F(CommentsList, ADragOnACommentsTextScrollsTheList)
{
    openTheme();
    showComments(12);
    auto const& text = *commentRow(4)->post();
    // The start point is in the middle of row 4's text, converted to window coordinates so the
    // drag begins on the text view.
    Point const start = text.convertPoint({ 40, text.bounds().height() / 2 }, nullptr);
    driver->drag(start, { start.x, start.y - 150 }, 0.3);
    TouchDriver::wait(1);
    // An offset past 100 after a 150-point upward drag shows the text view passed the drag to the
    // table.
    EXPECT_GT(table().contentOffset().y, 100);
}

TEST_F(CommentsList, AFurtherPageIsNeverOfferedNorAskedFor)
{
    openTheme();
    // A more flag of "1" says the service has further pages; the list still shows 2·3+1 rows.
    showComments(3, "1");
    EXPECT_EQ(rows(), 7);
    // Scrolls to the very bottom, clamped at 0 when the content is shorter than the table.
    table().setContentOffset({ 0, std::max(0.0, table().contentSize().height - table().frame().height()) }, false);
    platform::TouchDriver::wait(0.1);
    EXPECT_EQ(countSent("user.theme.comments"), 1);
}

// Whatever keeps the comments away, the list says so rather than waiting
// under "Loading..." or reading "No comments yet", and a tap asks again.
TEST_F(CommentsList, AFailedLoadSaysSoAndATapAsksAgain)
{
    struct Case {
        char const* name;
        std::function<void(std::shared_ptr<HttpRequest> const&)> end;
    } const cases[] = {
        { "the service's own error", [&](auto const& request) { answer(request, R"({"error":"Nope"})"); } },
        { "no connection", [&](auto const& request) { fail(request); } },
        { "a server error", [&](auto const& request) { answer(request, "Internal Server Error", 500); } },
        { "cut-off JSON", [&](auto const& request) { answer(request, R"({"result":{"list":[{"id":"c1","post":)"); } },
        { "JSON that is no object", [&](auto const& request) { answer(request, "[]"); } },
        { "a result without a list", [&](auto const& request) { answer(request, R"({"result":{"page":"1"}})"); } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        openTheme();
        c.end(lastSent("user.theme.comments"));
        // Dismisses any alert the failure raised before the list's own state is checked.
        TouchDriver::pressAlertButton("OK");
        EXPECT_EQ(rows(), 0);
        EXPECT_FALSE(list->isLoading()->isAnimating());
        EXPECT_EQ(list->isLoading2()->text(), "Loading failed. Tap to retry.");
        EXPECT_FALSE(driver->isTextVisible("No comments yet. Be the first!"));

        int const asked = countSent("user.theme.comments");
        ASSERT_TRUE(driver->tapText("Loading failed. Tap to retry."));
        EXPECT_EQ(countSent("user.theme.comments"), asked + 1);
        EXPECT_TRUE(list->isLoading()->isAnimating());
        showComments(2);
        // Two comments after the retry give 5 rows.
        EXPECT_EQ(rows(), 5);
        EXPECT_TRUE(list->isLoading2()->isHidden());
        // No alert is left over once the retry succeeds.
        EXPECT_TRUE(core_testing::alertTexts().empty());
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

TEST_F(CommentsList, AnEmptyThemeSelectsTheProfilesWall)
{
    // A profile page with no theme asks for the profile's wall instead of a theme's comments.
    openPage(storePage("profile comments 77"));
    EXPECT_FALSE(lastSent("user.theme.comments"));
    auto request = lastSent("user.profile.comments");
    ASSERT_TRUE(request);
    EXPECT_EQ(field(*request, "user"), "77");
    EXPECT_EQ(field(*request, "start"), "1");
    EXPECT_EQ(field(*request, "max"), "50");
    answer(request, commentsAnswer(comments(2)));
    TouchDriver::wait(0.1);
    EXPECT_EQ(rows(), 5);

    auto editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->userID(), "77");
    // With the theme id empty the editor posts to the profile, as the request checked below shows.
    EXPECT_EQ(editor->themeID(), "");
    driver->type("Hello wall");
    post();
    auto sentPost = lastSent("user.profile.comments.post");
    ASSERT_TRUE(sentPost);
    EXPECT_EQ(field(*sentPost, "user"), "77");
    EXPECT_EQ(field(*sentPost, "comment"), "Hello wall");
}

TEST_F(CommentsList, TheNewCommentFieldOpensTheEditorInsteadOfAKeyboard)
{
    openTheme("101");
    showComments(1);
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->themeID(), "101");
    // The list is the editor's delegate, which is how a successful post reaches it.
    EXPECT_EQ(editor->delegate(), std::dynamic_pointer_cast<CommentsPostViewControllerDelegate>(list));
    EXPECT_EQ(editor->navigationItem().title(), "Comment");
    // The keyboard that is up is the editor's.
    EXPECT_EQ(driver->firstResponder(), editor->textView());
}

TEST_F(CommentsList, APostedCommentGoesToTheTopAtOnce)
{
    struct Case {
        int before;
        int rowsAfter;
    };
    // Before and after counts: an empty list's invitation row gives way to the new comment, so 0
    // stays at 3 rows; otherwise two rows are added.
    Case const cases[] = { { 0, 3 }, { 1, 5 }, { 3, 9 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.before);
        openTheme();
        showComments(c.before);
        auto editor = openEditor();
        ASSERT_TRUE(editor);
        driver->type("  Fresh one ");
        post();
        answer(lastSent("user.theme.comments.post"), R"({"success":"900"})");
        TouchDriver::wait(0.6);
        EXPECT_FALSE(presented()) << "the editor closed";
        EXPECT_EQ(rows(), c.rowsAfter);
        // The new comment is inserted from the post's answer without asking for the list again.
        EXPECT_EQ(countSent("user.theme.comments"), 1) << "nothing asked again";

        auto const& mine = list->comments().front();
        EXPECT_EQ(mine.id, "900");
        // The author is the signed-in user set up by the fixture, with the fixture's own avatar
        // address.
        EXPECT_EQ(mine.username, "kim");
        EXPECT_EQ(mine.userIcon, kOwnAvatar);
        // Outer spaces typed in the editor survive into the stored comment.
        EXPECT_EQ(mine.post, "  Fresh one ");
        EXPECT_TRUE(mine.user.empty()) << "it opens the signed-in user's own profile";
        auto cell = commentRow(2);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->user()->text(), "kim");
        EXPECT_EQ(cell->date()->text(), "just now");
        EXPECT_EQ(cell->post()->text(), "  Fresh one ");
        EXPECT_TRUE(cell->nocomments()->isHidden());
        EXPECT_EQ(cell->icon()->lastPathToNetworkImage(), kOwnAvatar);
        // The new row is inserted with the top animation.
        EXPECT_EQ(table().lastRowAnimation(), TableViewRowAnimation::Top);
        navigator->stack()->popViewController(false);
        sent.clear();
    }
}

TEST_F(CommentsList, AnAvatarOpensItsAuthorsProfileAlsoAfterAPost)
{
    openTheme();
    showComments(2);
    // Row 4 holds comment 2, whose user is u2.
    driver->tap(avatarOfRow(4));
    TouchDriver::wait(0.6);
    EXPECT_EQ(navigator->asked, std::vector<std::string> { "profile u2" });
    EXPECT_EQ(std::dynamic_pointer_cast<StandInViewController>(topPage())->interfaceName(), "profile u2") << "the profile shows";
    navigator->stack()->popViewController(false);
    TouchDriver::wait(0.1);

    openEditor();
    driver->type("Mine");
    post();
    answer(lastSent("user.theme.comments.post"), R"({"success":"900"})");
    TouchDriver::wait(0.6);

    struct Case {
        int row;
        std::string user;
    };
    // Row 2 is the comment just posted: its author is the one signed in,
    // whose own profile the empty id opens.
    Case const cases[] = { { 4, "u1" }, { 6, "u2" }, { 2, "" } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.row);
        driver->tap(avatarOfRow(c.row));
        TouchDriver::wait(0.6);
        ASSERT_FALSE(navigator->asked.empty());
        EXPECT_EQ(navigator->asked.back(), "profile " + c.user);
        auto opened = std::dynamic_pointer_cast<StandInViewController>(topPage());
        ASSERT_TRUE(opened) << "the profile shows";
        EXPECT_EQ(opened->interfaceName(), "profile " + c.user);
        navigator->stack()->popViewController(false);
        TouchDriver::wait(0.1);
    }
}

}
