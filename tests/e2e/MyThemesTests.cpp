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
    static constexpr int kScreenHeight = 568;
    // Window points on the 568-point handset, below its status bar: the My
    // Themes tab, the segments' middle line and the top of the list's first
    // row.
    static constexpr int kMyThemesTabX = 53;
    static constexpr int kSegmentsY = 86;
    static constexpr int kInstalledX = 160;
    static constexpr int kLikedX = 263;
    static constexpr int kFirstRowTop = 108;
    // The back buttons of a swiped-open row, from its top.
    static constexpr int kTrashX = 37, kTrashY = 27;
    static constexpr int kDownloadX = 160, kDownloadY = 29;

    static std::string swipeFirstRow()
    {
        std::ostringstream line;
        line << "drag 200 " << kFirstRowTop + 30 << " 120 " << kFirstRowTop + 30 << " 0.2\nwait 0.5\n";
        return line.str();
    }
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
    script << "wait 3\n"
           << "tap " << kMyThemesTabX << " " << kScreenHeight - 25 << "\n"
           << "wait-text Created 30\n"
           << "tap " << kLikedX << " " << kSegmentsY << "\n"
           << "wait-for-text 30 " << title << "\n"
           << "shot liked\n"
           << swipeFirstRow()
           << "tap " << kDownloadX << " " << kFirstRowTop + kDownloadY << "\n"
           << "wait-for-text 90 Theme Installed\n"
           << "press-alert Close\n"
           << "wait 1\n"
           << "tap " << kInstalledX << " " << kSegmentsY << "\n"
           << "wait 1\n"
           << "expect-text " << title << "\n"
           << "expect-no-text " << other << "\n"
           << "shot installed\n"
           << swipeFirstRow()
           << "tap " << kTrashX << " " << kFirstRowTop + kTrashY << "\n"
           << "wait 1\n"
           << "press-alert Delete From My Device\n"
           << "wait-text You haven't installed any themes yet. 30\n"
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
