// The real program, headless, showing the Transfers tab while the desktop web
// site pushes it a theme to install and apply: the theme's row comes in with
// its download's progress and goes once the theme is installed.

#include "PushedAppFixture.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

using e2e_testing::AppProcess;
using platform::Json;

class TransfersTest : public e2e_testing::PushedAppFixture {
protected:
    static constexpr int kScreenHeight = 568;

    void adjustSettings(Json& settings) override
    {
        settings["screen_height"] = kScreenHeight;
        settings["screen_scale"] = 1;
    }

    std::filesystem::path shot(std::string const& name) const { return folder / "shots" / (name + ".png"); }

    // The longest run of the bar's blue along any line of the rows' area
    // right of the thumbnails: how far the first row's bar reaches.
    static int longestBarRun(platform::Image const& picture)
    {
        int longest = 0;
        for (int y = 40; y < 200; ++y) {
            int run = 0;
            for (int x = 88; x < 310; ++x) {
                auto pixel = picture.pixelAt(x, y);
                bool blue = int(pixel.blue) - int(pixel.red) > 60 && pixel.blue > 150;
                run = blue ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    }
};

}

TEST_F(TransfersTest, APushedThemeShowsItsRowWithItsProgressAndTheRowGoesOnceItIsInstalled)
{
    // The archive stops half way until the row has been shot, so that the
    // shot finds the bar at the middle of its track.
    auto const held = holdPushedTheme(0.5);
    ASSERT_TRUE(held);
    std::string const& title = held->title;

    std::ofstream(folder / "script.txt") << "tap-text Transfers\n"
                                         << "wait-text 10 No pending transfers.\n"
                                         << "shot empty\n"
                                         << "wait-for-text 60 " << title << "\n"
                                         // On once the download stands where it is held.
                                         << markAndWait("downloading")
                                         // The bar slides to the held progress.
                                         << "wait-for-still 30\n"
                                         << "shot downloading\n"
                                         << markAndWait("shot")
                                         << "wait-for-no-text 60 " << title << "\n"
                                         << "expect-text No pending transfers.\n"
                                         << "shot done\n";
    AppProcess app;
    startApp(app, "output.txt", { "--script", (folder / "script.txt").string(), "--shots", (folder / "shots").string() });
    // The empty list first, then the push.
    ASSERT_TRUE(e2e_testing::eventually([&] { return std::filesystem::exists(shot("empty")); }, std::chrono::seconds(60)))
        << output("output.txt");
    ASSERT_TRUE(pushTheme()) << output("output.txt");
    ASSERT_TRUE(actOnMark(folder / "shots", "downloading", [&] { return downloadReportedAt(held->progress); })) << output("output.txt");
    ASSERT_TRUE(actOnMark(folder / "shots", "shot", [&] {
        letArchiveGo();
        return true;
    })) << output("output.txt");
    ASSERT_EQ(app.wait(std::chrono::seconds(120)), 0) << output("output.txt");

    auto const entries = themeEntries();
    ASSERT_EQ(entries.size(), 1u) << testing::PrintToString(entries);
    EXPECT_EQ(entries.front(), title) << "installed under its own name";

    if (char const* keep = std::getenv("QV_SHOTS"))
        std::filesystem::copy(folder / "shots", keep, std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    auto const empty = platform::Image::load(shot("empty"));
    auto const downloading = platform::Image::load(shot("downloading"));
    auto const done = platform::Image::load(shot("done"));
    ASSERT_TRUE(empty && downloading && done) << output("output.txt");
    EXPECT_EQ(longestBarRun(*empty), 0);
    // Half of the bar's 214 points, give or take the shading of its ends.
    EXPECT_NEAR(longestBarRun(*downloading), 107, 3) << "the bar stands where the download does, half way";
    EXPECT_EQ(longestBarRun(*done), 0);
}
