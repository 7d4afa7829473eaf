// The real program, headless and signed in, against the local theme service:
// Home shows the featured list with its adverts, pages on, and installs a
// theme from a row into the handset root.

#include "PushedAppFixture.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Image.h"
#include "tests/service/SignedServiceClient.h"
#include "tests/support/PushHostProcess.h"
#include "tests/support/ThemeServiceProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

namespace files = platform::files;
using platform::Json;

class BrowseEndToEnd : public e2e_testing::TallHandsetAppFixture {
protected:
    int run(std::string const& script, std::string& output) { return runScript(script, output); }
};

}

TEST_F(BrowseEndToEnd, HomeShowsTheFeaturedListPagesOnAndInstallsFromARow)
{
    // Home under the status bar and the navigation bar: the segments at
    // y 86, the adverts' row, then the list from y 223; the first row's
    // download button, a picture without a text, sits in its middle once
    // the row is swiped open.
    std::string const script = "wait-text 60 Aurora Glass\n"
                               "expect-text Featured\n"
                               "expect-text   Paper Cranes\n"
                               "shot featured\n"
                               "tap-text Popular\n"
                               "wait-text 60 Sunday Drive\n"
                               // The demo catalogue has more popular themes
                               // than one page holds.
                               "scroll-to-text Show more...\n"
                               "shot popular-end\n"
                               "tap-text Show more...\n"
                               "wait-for-quiet 30\n"
                               "scroll-to-text Forest Floor\n"
                               "shot popular-page-2\n"
                               "tap-text Featured\n"
                               // Featured's list dragged down to its top,
                               // from a place in the list.
                               "drag 160 150 160 450 0.2\n"
                               "drag 160 150 160 450 0.2\n"
                               "wait-for-quiet 30\n"
                               "swipe-row Aurora Glass\n"
                               "shot swiped\n"
                               "tap 160 252\n" // the swiped row's install button, an icon
                               "wait-text 60 Aurora Glass has installed. Apply this theme to your device now?\n"
                               "shot installed\n"
                               "press-alert Close\n";
    std::string output;
    int status = run(script, output);
    ASSERT_EQ(status, 0) << output;

    std::vector<std::string> popularPages;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"]) {
        std::string action, start;
        for (auto const& field : request["fields"]) {
            if (field.value("name", "") == "action")
                action = field.value("value", "");
            if (field.value("name", "") == "start")
                start = field.value("value", "");
        }
        if (action == "charts.popular")
            popularPages.push_back(start);
    }
    EXPECT_EQ(popularPages, (std::vector<std::string> { "1", "2" }));

    auto const themesFolder = folder / "handset/private/var/mobile/Library/SummerBoard/Themes";
    bool installed = false;
    for (auto const& entry : std::filesystem::directory_iterator(themesFolder))
        installed |= entry.path().filename().string().starts_with("Aurora Glass");
    EXPECT_TRUE(installed) << output;
}
