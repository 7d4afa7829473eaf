// The real program, headless and signed in, against the local theme service:
// a theme the account likes is installed from its row on My Themes, shows up
// under Installed, and is deleted from the handset from there.

#include "PushedAppFixture.h"

#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using platform::Json;

class MyThemesEndToEnd : public e2e_testing::TallHandsetAppFixture {
protected:
    // Window points on the 568-point handset, below its status bar: the
    // top of the list's first row.
    static constexpr int kFirstRowTop = 108;
    // The back buttons of a swiped-open row, from its top: pictures
    // without a text.
    static constexpr int kTrashX = 37, kTrashY = 27;
    static constexpr int kDownloadX = 160, kDownloadY = 29;
};

}

TEST_F(MyThemesEndToEnd, ALikedThemeIsInstalledFromItsRowListedUnderInstalledAndDeletedFromTheHandset)
{
    Json const liked = client->action({ { "action", "my.themes" }, { "list", "liked" }, { "start", "1" }, { "max", "20" } });
    ASSERT_TRUE(liked["liked"]["themes"].is_array() && !liked["liked"]["themes"].empty()) << liked.dump();
    Json const& first = liked["liked"]["themes"][0];
    std::string const title = platform::jsonTextOr(first, "name");
    ASSERT_FALSE(title.empty()) << first.dump();
    ASSERT_TRUE(themeEntries().empty());
    // Another liked theme, which Installed must not show.
    ASSERT_GE(liked["liked"]["themes"].size(), 2u);
    std::string const other = platform::jsonTextOr(liked["liked"]["themes"][1], "name");

    std::ostringstream script;
    script << "wait-text 60 Aurora Glass\n"
           << "tap-text My Themes\n"
           << "wait-text 30 Created\n"
           << "tap-text Liked\n"
           << "wait-for-text 30 " << title << "\n"
           << "shot liked\n"
           << "swipe-row " << title << "\n"
           << "tap " << kDownloadX << " " << kFirstRowTop + kDownloadY << "\n"
           << "wait-for-text 90 Theme Installed\n"
           << "press-alert Close\n"
           << "tap-text Installed\n"
           << "wait-for-no-text 10 " << other << "\n"
           << "expect-text " << title << "\n"
           << "shot installed\n"
           << "swipe-row " << title << "\n"
           << "tap " << kTrashX << " " << kFirstRowTop + kTrashY << "\n"
           << "press-alert Delete From My Device\n"
           << "wait-text 30 You haven't installed any themes yet.\n"
           << "expect-no-text " << title << "\n"
           << "shot removed\n";
    std::string printed;
    ASSERT_EQ(runScript(script.str(), printed), 0) << printed;

    EXPECT_TRUE(themeEntries().empty()) << testing::PrintToString(themeEntries());
    std::vector<std::string> installs;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"]) {
        if (fieldOf(request, "action") == "user.theme.download")
            installs.push_back(fieldOf(request, "theme"));
    }
    EXPECT_EQ(installs, std::vector<std::string> { platform::jsonTextOr(first, "id") });
}
