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
    // Home under the bar: the segments at y 66, the adverts' row, then the
    // list from y 203; a row's download button sits in its middle.
    std::string const script = "wait 3\n"
                               "expect-text Featured\n"
                               "expect-text   Paper Cranes\n"
                               "expect-text Aurora Glass\n"
                               "shot featured\n"
                               "tap 134 66\n"
                               "wait 2\n"
        + scroll
        // The demo catalogue has more popular themes than one page holds.
        + "expect-text Show more...\n"
          "shot popular-end\n"
          "tap 160 470\n"
          "wait 2\n"
        + scroll
        + "expect-text Forest Floor\n"
          "shot popular-page-2\n"
          "tap 48 66\n"
          "wait 1\n"
          "drag 160 150 160 450 0.2\n"
          "wait 0.5\n"
          "drag 160 150 160 450 0.2\n"
          "wait 1\n"
          "drag 60 232 220 232 0.2\n"
          "wait 0.5\n"
          "shot swiped\n"
          "tap 160 232\n"
          "wait 8\n"
          "shot installed\n"
          "expect-text Aurora Glass has installed. Apply this theme to your device now?\n"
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
