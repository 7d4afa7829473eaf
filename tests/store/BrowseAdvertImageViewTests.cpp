/*
 * Checks that BrowseAdvertImageView crops a loaded banner to a pixel rectangle chosen by the
 * screen scale in the installed Settings, and shows the result at scale 1. The place-coded picture
 * lets each case read the crop's origin and size from its corner pixels. Settings are installed
 * for each case and reset to defaults at the end.
 */
#include "Classes/store/BrowseAdvertImageView.h"

#include "platform/foundation/Settings.h"
#include "tests/support/TestPictures.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A bitmap whose every pixel tells its place: red is x, green is y.
std::shared_ptr<Image> placeCoded(int width, int height, double scale)
{
    return Image::decode(testing_support::coordinatePicture(width, height), scale);
}

}

TEST(BrowseAdvertImageViewTest, TheBannerShowsTheCutThatFitsTheScreensScale)
{
    struct Case {
        double scale;
        int width, height;
        PixelRect shown;
    };
    // Scales 1 and 3 give the same cut. For the 100 by 50 bitmap at scale 2, the cut starts at x
    // 20 and keeps 100 − 20 = 80 columns and min(170, 50) = 50 rows.
    Case const cases[] = {
        { 2, 250, 200, { 20, 0, 200, 170 } },
        { 1, 250, 200, { 10, 0, 100, 85 } },
        { 3, 250, 200, { 10, 0, 100, 85 } },
        // A bitmap smaller than the cut gives what lies inside it.
        { 2, 100, 50, { 20, 0, 80, 50 } },
    };
    for (auto const& test : cases) {
        auto settings = Settings::shared();
        settings.screenScale = test.scale;
        Settings::install(settings);
        BrowseAdvertImageView view(Rect { 24, 17, 120, 80 });
        view.networkImageViewDidLoadImage(placeCoded(test.width, test.height, test.scale));
        auto const& shown = view.image();
        ASSERT_NE(shown, nullptr) << test.scale;
        EXPECT_EQ(shown->scale(), 1) << test.scale;
        EXPECT_EQ(shown->pixelWidth(), test.shown.width) << test.scale;
        EXPECT_EQ(shown->pixelHeight(), test.shown.height) << test.scale;
        // The first pixel's red value gives the cut's x origin; the last pixel's red and green
        // give its right edge and its last row.
        auto first = shown->pixelAt(0, 0);
        EXPECT_EQ(first.red, test.shown.x) << test.scale;
        auto last = shown->pixelAt(test.shown.width - 1, test.shown.height - 1);
        EXPECT_EQ(last.red, test.shown.x + test.shown.width - 1) << test.scale;
        EXPECT_EQ(last.green, test.shown.height - 1) << test.scale;
    }
    Settings::install(Settings {});
}
