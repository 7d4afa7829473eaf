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
#include "tests/socketio/PushHostProcess.h"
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
    std::string scroll;
    for (int swipe = 0; swipe < 6; ++swipe)
        scroll += "drag 160 450 160 100 0.2\nwait 0.5\n";
    // Home under the status bar and the navigation bar: the segments at
    // y 86, the adverts' row, then the list from y 223; a row's download
    // button sits in its middle.
    std::string const script = "wait-text Aurora Glass 60\n"
                               "expect-text Featured\n"
                               "expect-text   Paper Cranes\n"
                               "shot featured\n"
                               "tap 134 86\n"
                               "wait-text Sunday Drive 60\n"
        + scroll
        // The demo catalogue has more popular themes than one page holds.
        + "expect-text Show more...\n"
          "shot popular-end\n"
          "tap 160 470\n"
          "wait 2\n"
        + scroll
        + "expect-text Forest Floor\n"
          "shot popular-page-2\n"
          "tap 48 86\n"
          "wait 1\n"
          "drag 160 150 160 450 0.2\n"
          "wait 0.5\n"
          "drag 160 150 160 450 0.2\n"
          "wait 1\n"
          "drag 60 252 220 252 0.2\n"
          "wait 0.5\n"
          "shot swiped\n"
          "tap 160 252\n"
          "wait-text Aurora Glass has installed. Apply this theme to your device now? 60\n"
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
