/*
 * Drives the comment editor from the list it belongs to: each test opens theme 101's comments with
 * one comment, taps the new-comment row to bring up the editor, then writes text, taps Post and
 * plays the service's part by answering or failing the captured request. Requests are found with
 * lastSent and countSent, and alerts are pressed away before the next step. The checks cover when
 * a post is sent or refused, the progress overlay kept on the window, the keyboard, and what the
 * list receives once a post ends.
 */
#include "CommentsFixture.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace store_testing;

namespace {

// The comment list of theme 101 with one comment, and its editor open.
class CommentEditor : public CommentsFixture {
protected:
    // Released in TearDown before the fixture's own teardown, in the same order the fixture
    // releases its list.
    std::shared_ptr<CommentsPostViewController> screen;

    void SetUp() override
    {
        CommentsFixture::SetUp();
        openTheme("101");
        showComments(1);
        screen = openEditor();
        // openEditor gives null unless a navigation controller topped by the editor is presented;
        // a fatal failure here skips the test body, so no test reaches a null screen.
        ASSERT_TRUE(screen);
    }
    void TearDown() override
    {
        screen.reset();
        CommentsFixture::TearDown();
    }

    ProgressOverlay& overlay() { return *screen->progressOverlay(); }
    // The overlay counts as placed only when its superview is the window itself rather than the
    // editor's view, which is what lets it lie over the editor's bar buttons.
    bool overlayOnWindow() { return screen->progressOverlay()->superview() == window; }
    bool keyboardOnText() { return driver->firstResponder() == screen->textView(); }
    // Sets the text directly instead of typing it, so tabs, outer spaces and line breaks reach the
    // text view exactly as written.
    void write(std::string const& text) { screen->textView()->setText(text); }
};

TEST_F(CommentEditor, OpensWithTheKeyboardUpAndTheOverlayHiddenOnTheWindow)
{
    EXPECT_TRUE(keyboardOnText());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_TRUE(overlayOnWindow());
    EXPECT_FALSE(overlay().isShowing());
    EXPECT_EQ(overlay().labelText(), "Posting...");
    EXPECT_TRUE(overlay().dimsBackground());
    EXPECT_TRUE(driver->isTextVisible("Cancel"));
    EXPECT_TRUE(driver->isTextVisible("Post"));
}

TEST_F(CommentEditor, ABlankCommentIsRefusedButLineBreaksAndOuterSpacesAreSentAsWritten)
{
    struct Case {
        char const* text;
        bool sent;
    };
    // Only spaces and tabs count as blank: the two line breaks and the text with outer spaces are
    // each expected in the request's comment field unchanged.
    Case const cases[] = {
        { "", false },
        { "   ", false },
        { " \t \t", false },
        { "\n\n", true },
        { "  Nice theme\t ", true },
        { "Plain", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        // Cleared so that lastSent sees only this case's request, and a refused case finds none.
        sent.clear();
        write(c.text);
        post();
        auto request = lastSent("user.theme.comments.post");
        if (!c.sent) {
            EXPECT_FALSE(request);
            auto alerts = TouchDriver::alerts();
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]->title(), "Error");
            EXPECT_EQ(alerts[0]->message(), "Please enter a comment.");
            EXPECT_FALSE(overlay().isShowing());
            EXPECT_TRUE(keyboardOnText());
            // Dismissed so that each case starts with no alert up and can expect exactly one of
            // its own.
            TouchDriver::pressAlertButton("OK");
            continue;
        }
        ASSERT_TRUE(request);
        EXPECT_EQ(field(*request, "theme"), "101");
        EXPECT_EQ(field(*request, "comment"), c.text);
        EXPECT_TRUE(overlay().isShowing());
        EXPECT_FALSE(Keyboard::shared().isVisible());
        // Let it fail, so the next case starts from editing.
        fail(request);
        // The failed post raises an alert, which is pressed away before the next case writes its
        // text.
        TouchDriver::pressAlertButton("OK");
    }
}

TEST_F(CommentEditor, TheOverlayIsReleasedWheneverThePostDoesNotSucceed)
{
    struct Case {
        char const* name;
        char const* body; // null: the service could not be reached
    };
    Case const cases[] = {
        { "an error", R"({"error":"Too fast"})" },
        { "neither success nor error", R"({"id":"5"})" },
        { "not JSON", "<html>502</html>" },
        { "no connection", nullptr },
        // Last: the session ends a moment later.
        { "an ended session", R"({"error":"Expired","error_code":"102"})" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        write("Kept text");
        // Counted before each post because whether the editor first looks through the theme's
        // comments depends on how the previous case ended; when it does, that look-up is answered
        // empty so the post request follows.
        int const looks = countSent("user.theme.comments");
        post();
        // After an answer that never came whole, the comments are looked
        // through first; the text is not there, so it is posted.
        if (countSent("user.theme.comments") > looks)
            answer(lastSent("user.theme.comments"), commentsAnswer(comments(0)));
        auto request = lastSent("user.theme.comments.post");
        ASSERT_TRUE(request);
        ASSERT_TRUE(overlay().isShowing());
        if (c.body)
            answer(request, c.body);
        else
            fail(request);
        // Presses OK as long as pressAlertButton reports a press, since one case may raise more
        // than one alert.
        while (TouchDriver::pressAlertButton("OK")) { }
        TouchDriver::wait(0.5);
        EXPECT_FALSE(overlay().isShowing());
        EXPECT_TRUE(overlay().isHidden());
        EXPECT_EQ(editor(), screen) << "the editor stays";
        EXPECT_EQ(screen->textView()->text(), "Kept text");
        EXPECT_TRUE(keyboardOnText());
        // Still the single comment from SetUp: no failed post adds anything.
        EXPECT_EQ(list->comments().size(), 1u) << "the list is not told";
        // Cleared so the next case's lastSent finds only its own requests.
        sent.clear();
    }
}

TEST_F(CommentEditor, WhilePostingTheOverlayCoversTheEditor)
{
    write("Busy");
    post();
    // Waits out the fade so the overlay is fully in before its text and its place over Cancel are
    // checked.
    TouchDriver::wait(ProgressOverlay::kFadeDuration);
    EXPECT_TRUE(driver->isTextVisible("Posting..."));
    driver->tapText("Cancel");
    // Long enough for a dismiss to have finished had the tap reached Cancel.
    TouchDriver::wait(0.6);
    EXPECT_EQ(editor(), screen) << "Cancel lies under the overlay";
    EXPECT_EQ(window->subviews().back(), screen->progressOverlay());
}

TEST_F(CommentEditor, SignedOutItAsksForASignInAndSendsNothing)
{
    source().signOut();
    // Signing out shows its own sign-in screen; put it away to reach the
    // editor again before the tabs are reset.
    auto chain = driver->presentedChain();
    ASSERT_GE(chain.size(), 3u);
    chain.back()->dismiss(false);
    // After the sign-in screen is put away, the editor's navigation controller must be the top of
    // the presented chain again.
    ASSERT_EQ(driver->presentedChain().back(), screen->navigationController());
    // Clears the ask recorded by signing out, so the count below sees only the one the post makes.
    core_testing::forgetSignInAsks();
    sent.clear();
    write("Hello");
    post();
    EXPECT_FALSE(lastSent("user.theme.comments.post"));
    EXPECT_EQ(core_testing::signInAsks().size(), 1u);
    EXPECT_FALSE(overlay().isShowing());
}

TEST_F(CommentEditor, ASuccessfulPostTellsTheListAndClosesWithTheOverlayGone)
{
    write("Great");
    post();
    // The id in the success answer becomes the new comment's id at the front of the list.
    answer(lastSent("user.theme.comments.post"), R"({"success":"314"})");
    TouchDriver::wait(0.6);
    EXPECT_FALSE(presented());
    EXPECT_FALSE(overlayOnWindow());
    ASSERT_EQ(list->comments().size(), 2u);
    EXPECT_EQ(list->comments()[0].id, "314");
    EXPECT_EQ(list->comments()[0].post, "Great");
    EXPECT_TRUE(driver->isTextVisible("just now"));
}

TEST_F(CommentEditor, CancelClosesWithoutARequestAndTakesTheOverlayAway)
{
    write("Never mind");
    driver->tapText("Cancel");
    TouchDriver::wait(0.6);
    EXPECT_FALSE(presented());
    EXPECT_FALSE(lastSent("user.theme.comments.post"));
    EXPECT_FALSE(overlayOnWindow());
    EXPECT_EQ(list->comments().size(), 1u);
}

TEST_F(CommentEditor, AFailedPostCanBeSentAgain)
{
    write("Again");
    post();
    fail(lastSent("user.theme.comments.post"));
    TouchDriver::pressAlertButton("OK");
    TouchDriver::wait(0.5);
    // The post may have reached the service although no answer came: the
    // theme's comments are looked through first, and without the text
    // there it is posted again.
    int const looks = countSent("user.theme.comments");
    post();
    // Exactly one look-up precedes the second post; answering it with no comments lets the second
    // post request go out.
    ASSERT_EQ(countSent("user.theme.comments"), looks + 1);
    answer(lastSent("user.theme.comments"), commentsAnswer(comments(0)));
    EXPECT_EQ(countSent("user.theme.comments.post"), 2);
    answer(lastSent("user.theme.comments.post"), R"({"success":"5"})");
    TouchDriver::wait(0.6);
    EXPECT_FALSE(presented());
}

}
