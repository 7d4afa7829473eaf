// The real program, headless and signed in, against the local theme service:
// the comments button of Home's first row opens the comments on Aurora Glass,
// and a comment written in the editor reaches the service and shows at the
// top of the list at once.

#include "PushedAppFixture.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/Settings.h"

#include <gtest/gtest.h>

namespace {

using platform::Json;

class CommentsEndToEnd : public e2e_testing::TallHandsetAppFixture { };

}

TEST_F(CommentsEndToEnd, APostedCommentReachesTheServiceAndShowsAtTheTop)
{
    std::string const comment = "Lovely glass, thanks!";
    // Below the status bar, Home's first row (Aurora Glass, theme 101) is
    // at y 252; swiped open, its comments button, a picture without a
    // text, is at x 224.
    std::string const script = "wait-text 60 Aurora Glass\n"
                               "swipe-row Aurora Glass\n"
                               "tap 224 252\n"
                               "wait-text 60 New comment...\n"
                               "shot comments\n"
                               "tap-text New comment...\n"
                               "type "
        + comment
        + "\n"
          "shot editor\n"
          "press-button Post\n"
          "wait-text 60 just now\n"
          "expect-no-text Posting...\n"
          "expect-text "
        + comment
        + "\n"
          "shot posted\n";
    std::string output;
    ASSERT_EQ(runScript(script, output), 0) << output;

    std::vector<std::string> posted;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"]) {
        if (fieldOf(request, "action") == "user.theme.comments.post") {
            EXPECT_EQ(fieldOf(request, "theme"), kThemeID);
            posted.push_back(fieldOf(request, "comment"));
        }
    }
    EXPECT_EQ(posted, std::vector<std::string> { comment });

    // The service now lists it first on the theme.
    Json const answer = client->action({ { "action", "user.theme.comments" }, { "theme", kThemeID }, { "start", "1" }, { "max", "50" } });
    auto const* list = platform::jsonMember(answer["result"], "list");
    ASSERT_TRUE(list && list->is_array() && !list->empty()) << answer.dump();
    EXPECT_EQ(platform::jsonTextOr((*list)[0], "post"), comment);
}
