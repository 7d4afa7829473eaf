// The real program, headless and signed in, against the local theme service:
// a quorvalent://theme/ link handed to it while it runs opens the theme's page, where the theme is
// liked and then installed from its INSTALL button.

#include "PushedAppFixture.h"

#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using platform::Json;

class ThemePageEndToEnd : public e2e_testing::TallHandsetAppFixture { };

}

TEST_F(ThemePageEndToEnd, ALinkOpensThePageWhereTheThemeIsLikedAndInstalled)
{
    Json const theme = client->action({ { "action", "user.theme" }, { "theme", kThemeID } });
    std::string const title = platform::jsonTextOr(theme["theme"], "name");
    ASSERT_FALSE(title.empty()) << theme.dump();
    // The demo user likes the theme in the catalogue; take that back first,
    // so that the page's press is a like.
    client->action({ { "action", "user.theme.like" }, { "theme", kThemeID }, { "likes", "2" } });
    client->control("/test/journal/clear");

    // The Like button reads the theme's likes. The link comes once the
    // start's own requests have settled.
    long const likesBefore = likesOf(kThemeID);
    std::ostringstream script;
    script << "wait-text 60 Aurora Glass\n"
           << "wait-for-quiet 30\n"
           << "open-url quorvalent://theme/" << kThemeID << "\n"
           << "wait-text 60 INSTALL\n"
           << "expect-text Details\n"
           << "expect-text " << title << "\n"
           << "shot page\n"
           << "tap-text " << likeTitle(likesBefore) << "\n"
           << "wait-for-text 20 " << likeTitle(likesBefore + 1) << "\n"
           << "shot liked\n"
           << "tap-text INSTALL\n"
           << "wait-for-text 60 MODIFY\n"
           << "shot installed\n";
    std::string printed;
    ASSERT_EQ(runScript(script.str(), printed), 0) << printed;

    std::vector<std::string> likes;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"]) {
        if (fieldOf(request, "action") == "user.theme.like" && fieldOf(request, "theme") == kThemeID)
            likes.push_back(fieldOf(request, "likes"));
    }
    EXPECT_EQ(likes, std::vector<std::string> { "1" });
    Json const after = client->action({ { "action", "user.theme" }, { "theme", kThemeID } });
    EXPECT_EQ(platform::jsonTextOr(after["theme"], "ilike"), "1");

    auto const entries = themeEntries();
    ASSERT_EQ(entries.size(), 1u) << testing::PrintToString(entries);
    EXPECT_EQ(entries.front(), title);
}
