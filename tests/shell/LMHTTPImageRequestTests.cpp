// Preparing a picture for display: crop, fit by content mode, redraw at the
// screen's scale, round the corners; and the refusals of local files.

#include "Classes/shell/LMHTTPImageRequest.h"
#include "ShellPictures.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/net/HttpClient.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testing_support::coordinatePicture;

namespace {

// Decodes a test picture whose pixels record their own coordinates, read back by originOf.
std::shared_ptr<Image> picture(int width, int height)
{
    return Image::decode(coordinatePicture(width, height));
}

// Where a pixel of the result came from in a coordinate picture.
struct Origin {
    int x;
    int y;
};

// Red is read as the source x and green as the source y, so a result pixel tells which source
// pixel it was copied from.
Origin originOf(Pixel pixel)
{
    return { pixel.red, pixel.green };
}

}

TEST(LMHTTPImageRequestProcessing, PicturesAreCutFittedAndScaledAsTheModesSay)
{
    // Screen scale 2 holds for every case here; a case that expects scale 1 shows where the result
    // drops to one pixel per point.
    shell_testing::ScreenScale screen(2);
    struct Case {
        char const* name;
        int width;
        int height;
        ContentMode mode;
        Size display;
        int options;
        int radius;
        int expectedPixelWidth;
        int expectedPixelHeight;
        double expectedScale;
        Rect crop {};
    };
    // Aspect fill of 300×200 into 64×43 points at scale 2 gives 128×86 pixels, and fit gives the
    // same for 200×300. Halves round on the point size before scaling: 10.5 becomes 11 and then 22
    // pixels, and 20.5 becomes 21 and then 42. A display size with a zero side keeps the decoded
    // size at scale 1, as does no display size, where a crop or radius applies to the picture's
    // own size.
    std::vector<Case> const cases {
        { "aspect fill", 300, 200, ContentMode::ScaleAspectFill, { 64, 43 }, 0, 0, 128, 86, 2 },
        { "aspect fit", 200, 300, ContentMode::ScaleAspectFit, { 64, 43 }, 0, 0, 128, 86, 2 },
        { "fill widened by option 2", 300, 200, ContentMode::ScaleAspectFill, { 64, 43 }, 2, 0, 130, 86, 2 },
        { "fit narrowed by option 1", 200, 300, ContentMode::ScaleAspectFit, { 64, 43 }, 1, 0, 58, 86, 2 },
        { "radius 3 gives scale 1", 80, 80, ContentMode::ScaleToFill, { 50, 50 }, 0, 3, 50, 50, 1 },
        { "radius 0 keeps the screen's scale", 80, 80, ContentMode::ScaleToFill, { 50, 50 }, 0, 0, 100, 100, 2 },
        { "halves round away from zero", 40, 40, ContentMode::ScaleToFill, { 10.5, 20.5 }, 0, 0, 22, 42, 2 },
        { "small picture in the centre mode", 40, 30, ContentMode::Center, { 60, 40 }, 0, 0, 120, 80, 2 },
        { "no display size keeps the decoded size", 30, 20, ContentMode::ScaleAspectFill, { 0, 43 }, 0, 0, 30, 20, 1 },
        { "crop without display size", 300, 200, ContentMode::ScaleToFill, {}, 0, 0, 150, 200, 1, { 0.5, 0, 0.5, 1 } },
        { "radius without display size rounds the picture's own size", 30, 20, ContentMode::ScaleToFill, {}, 0, 4, 30, 20, 1 },
    };
    for (auto const& test : cases) {
        // The options argument changes the output size: 1 narrows a fitted 200×300 to its own
        // width of about 29 points, 58 pixels at scale 2, and 2 widens the filled 300×200 from 128
        // to 130 pixels.
        auto result = LMHTTPImageRequest::imageFromSource(picture(test.width, test.height), test.mode, test.crop, test.display, test.options,
            InterpolationQuality::Default, test.radius);
        ASSERT_TRUE(result) << test.name;
        EXPECT_EQ(result->pixelWidth(), test.expectedPixelWidth) << test.name;
        EXPECT_EQ(result->pixelHeight(), test.expectedPixelHeight) << test.name;
        EXPECT_EQ(result->scale(), test.expectedScale) << test.name;
    }
}

TEST(LMHTTPImageRequestProcessing, EachContentModeKeepsItsPartOfThePicture)
{
    struct Case {
        char const* name;
        Size picture;
        Size display;
        ContentMode mode;
        Rect kept;
    };
    // Aspect fill keeps a centred slice with the display's shape: 200×64/43 ≈ 297.7 columns of the
    // 300, rounded to 298 in the check, starting at x 1. Fixed-position modes keep a display-sized
    // window: centring 60×40 in 100×60 starts it at (20, 10), Right starts it at x 40 and Bottom
    // at y 20. A picture smaller than the window gives negative origins, and a zero display keeps
    // the whole picture.
    std::vector<Case> const cases {
        { "aspect fill", { 300, 200 }, { 64, 43 }, ContentMode::ScaleAspectFill, { 1, 0, 298, 200 } },
        { "aspect fit keeps all", { 200, 300 }, { 64, 43 }, ContentMode::ScaleAspectFit, { 0, 0, 200, 300 } },
        { "scale to fill keeps all", { 200, 300 }, { 64, 43 }, ContentMode::ScaleToFill, { 0, 0, 200, 300 } },
        { "centre", { 100, 60 }, { 60, 40 }, ContentMode::Center, { 20, 10, 60, 40 } },
        { "left", { 100, 60 }, { 60, 40 }, ContentMode::Left, { 0, 10, 60, 40 } },
        { "right", { 100, 60 }, { 60, 40 }, ContentMode::Right, { 40, 10, 60, 40 } },
        { "top", { 100, 60 }, { 60, 40 }, ContentMode::Top, { 20, 0, 60, 40 } },
        { "bottom", { 100, 60 }, { 60, 40 }, ContentMode::Bottom, { 20, 20, 60, 40 } },
        { "bottom right", { 100, 60 }, { 60, 40 }, ContentMode::BottomRight, { 40, 20, 60, 40 } },
        { "small picture in the centre", { 40, 30 }, { 60, 40 }, ContentMode::Center, { -10, -5, 60, 40 } },
        { "aspect fill of a zero display never divides", { 40, 30 }, { 0, 0 }, ContentMode::ScaleAspectFill, { 0, 0, 40, 30 } },
    };
    // Only width and height are rounded; x and y must match exactly.
    for (auto const& test : cases) {
        Rect const kept = LMHTTPImageRequest::sourceRectWithImageSize(test.picture, test.display, test.mode);
        EXPECT_EQ(kept.x(), test.kept.x()) << test.name;
        EXPECT_EQ(kept.y(), test.kept.y()) << test.name;
        EXPECT_EQ(std::round(kept.width()), test.kept.width()) << test.name;
        EXPECT_EQ(std::round(kept.height()), test.kept.height()) << test.name;
    }
    // Fitting 200×300 into 64×43 scales by 43/300, giving a width of about 28.7, rounded to 29 in
    // the check, placed at x 17 across the full 43-point height.
    Rect const fitted = LMHTTPImageRequest::destinationRectWithImageSize({ 200, 300 }, { 64, 43 }, ContentMode::ScaleAspectFit);
    EXPECT_EQ(fitted.x(), 17);
    EXPECT_EQ(fitted.y(), 0);
    EXPECT_EQ(std::round(fitted.width()), 29);
    EXPECT_EQ(fitted.height(), 43);
    // A zero picture size yields the whole display rect.
    EXPECT_EQ(LMHTTPImageRequest::destinationRectWithImageSize({ 0, 0 }, { 64, 43 }, ContentMode::ScaleAspectFit), (Rect { 0, 0, 64, 43 }));
}

TEST(LMHTTPImageRequestProcessing, FixedPositionModesCopyTheirWindowPixelForPixel)
{
    // At scale 1 and with no interpolation, each result pixel is a straight copy of one source
    // pixel.
    shell_testing::ScreenScale screen(1);
    struct Case {
        char const* name;
        ContentMode mode;
        int originX;
        int originY;
    };
    std::vector<Case> const cases {
        { "centre", ContentMode::Center, 20, 10 },
        { "left", ContentMode::Left, 0, 10 },
        { "right", ContentMode::Right, 40, 10 },
        { "top left", ContentMode::TopLeft, 0, 0 },
    };
    for (auto const& test : cases) {
        auto result = LMHTTPImageRequest::imageFromSource(picture(100, 60), test.mode, {}, { 60, 40 }, 0, InterpolationQuality::None, 0);
        ASSERT_TRUE(result) << test.name;
        // The corner pixel gives the window's origin, and the opposite corner must lie 59 and 39
        // further on, so the window was copied unscaled.
        Origin const corner = originOf(result->pixelAt(0, 0));
        Origin const far = originOf(result->pixelAt(59, 39));
        EXPECT_EQ(corner.x, test.originX) << test.name;
        EXPECT_EQ(corner.y, test.originY) << test.name;
        EXPECT_EQ(far.x, test.originX + 59) << test.name;
        EXPECT_EQ(far.y, test.originY + 39) << test.name;
    }
}

TEST(LMHTTPImageRequestProcessing, CropsKeepTheirFractionOfThePicture)
{
    struct Case {
        char const* name;
        Rect crop;
        int width;
        int firstX;
    };
    std::vector<Case> const cases {
        { "empty", {}, 300, 0 },
        { "whole", { 0, 0, 1, 1 }, 300, 0 },
        { "right half", { 0.5, 0, 0.5, 1 }, 150, 150 },
    };
    auto source = picture(300, 200);
    for (auto const& test : cases) {
        auto result = LMHTTPImageRequest::imageFromSource(source, ContentMode::ScaleToFill, test.crop, {}, 0, InterpolationQuality::None, 0);
        ASSERT_TRUE(result) << test.name;
        EXPECT_EQ(result->pixelWidth(), test.width) << test.name;
        EXPECT_EQ(result->pixelHeight(), 200) << test.name;
        EXPECT_EQ(originOf(result->pixelAt(0, 0)).x, test.firstX) << test.name;
    }
    // A crop starting at twice the picture's size lies wholly outside it, and the very same image
    // object comes back.
    auto outside = LMHTTPImageRequest::imageFromSource(source, ContentMode::ScaleToFill, { 2, 2, 0.5, 0.5 }, { 20, 20 }, 0, InterpolationQuality::None, 0);
    EXPECT_EQ(outside, source) << "a crop off the picture hands it on unprocessed";
}

TEST(LMHTTPImageRequestProcessing, AspectFitLeavesTransparentMarginsBesideThePicture)
{
    shell_testing::ScreenScale screen(1);
    // The fitted 200×300 at scale 1 occupies columns 17 to 45 of the 64; the columns on either
    // side are left transparent, not filled.
    auto result = LMHTTPImageRequest::imageFromSource(picture(200, 300), ContentMode::ScaleAspectFit, {}, { 64, 43 }, 0, InterpolationQuality::Default, 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelAt(10, 20).alpha, 0);
    EXPECT_EQ(result->pixelAt(16, 20).alpha, 0);
    EXPECT_EQ(result->pixelAt(17, 20).alpha, 255);
    EXPECT_EQ(result->pixelAt(45, 20).alpha, 255);
    EXPECT_EQ(result->pixelAt(46, 20).alpha, 0);
}

TEST(LMHTTPImageRequestProcessing, RoundedCornersAreTransparentOutsideTheirQuarterCircles)
{
    shell_testing::ScreenScale screen(2);
    struct Case {
        char const* name;
        int radius;
        Size display;
    };
    // A radius larger than the picture is held to half its shorter side.
    std::vector<Case> const cases { { "radius 3", 3, { 50, 50 } }, { "radius past the sides", 500, { 50, 30 } } };
    // Whatever pixel size the radius leads to, the four corner pixels must be nearly transparent
    // and the centre fully opaque.
    for (auto const& test : cases) {
        auto result = LMHTTPImageRequest::imageFromSource(picture(80, 80), ContentMode::ScaleToFill, {}, test.display, 0, InterpolationQuality::Default, test.radius);
        ASSERT_TRUE(result) << test.name;
        int const right = result->pixelWidth() - 1;
        int const bottom = result->pixelHeight() - 1;
        // The corner pixel is only grazed by the smoothed arc.
        EXPECT_LT(result->pixelAt(0, 0).alpha, 16) << test.name;
        EXPECT_LT(result->pixelAt(right, 0).alpha, 16) << test.name;
        EXPECT_LT(result->pixelAt(0, bottom).alpha, 16) << test.name;
        EXPECT_LT(result->pixelAt(right, bottom).alpha, 16) << test.name;
        EXPECT_EQ(result->pixelAt(right / 2, bottom / 2).alpha, 255) << test.name;
    }
}

namespace {

// A temporary handset whose root holds a picture, a folder, a link out of the
// root and an oversized file.
class LocalPictureTest : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    // Holds the file that escape.png links to, outside the handset root.
    testing_support::TemporaryFolder outside;
    HttpClient client;

    std::shared_ptr<LMHTTPImageRequest> load(std::string const& path)
    {
        auto request = LMHTTPImageRequest::create("file://" + path);
        request->imageDisplaySize = { 10, 10 };
        request->delegate = recorder;
        request->start(client);
        RunLoop::main().runUntil([&] { return recorder->answers > 0; }, 5);
        return request;
    }

    // Counts each delegate call; answers adds finishes and failures together so load can wait for
    // either.
    struct Recorder : LMHTTPImageRequestDelegate {
        int started { 0 };
        int finished { 0 };
        int failed { 0 };
        int answers { 0 };
        void requestStarted(LMHTTPImageRequest&) override { ++started; }
        void requestDidFinish(LMHTTPImageRequest&) override { ++finished, ++answers; }
        void requestDidFail(LMHTTPImageRequest&) override { ++failed, ++answers; }
    };
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

}

TEST_F(LocalPictureTest, OnlyARegularFileUnderTheHandsetRootIsRead)
{
    auto const folder = handsetPath("/private/var/mobile/Pictures");
    ASSERT_TRUE(files::createFolder(folder));
    ASSERT_TRUE(files::writeAtomically(folder / "good.png", coordinatePicture(20, 20)));
    ASSERT_TRUE(files::writeAtomically(outside / "secret.png", coordinatePicture(20, 20)));
    std::filesystem::create_symlink(outside / "secret.png", folder / "escape.png");
    std::filesystem::create_symlink("/dev/zero", folder / "zero.png");
    {
        // ftruncate makes the file one byte past 16 MiB without writing any bytes.
        int descriptor = ::open((folder / "huge.png").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::ftruncate(descriptor, off_t(16 * 1024 * 1024) + 1), 0);
        ::close(descriptor);
    }
    ASSERT_TRUE(files::writeAtomically(folder / "text.png", "not a picture"));

    struct Case {
        char const* path;
        bool shown;
    };
    // Only good.png may be shown. A link out of the root, a link to a device, a device path, a
    // folder, an oversized file, a file that is not a picture, a missing file and a path climbing
    // above the root must each end in requestDidFail.
    std::vector<Case> const cases {
        { "/private/var/mobile/Pictures/good.png", true },
        { "/private/var/mobile/Pictures/escape.png", false },
        { "/private/var/mobile/Pictures/zero.png", false },
        { "/dev/zero", false },
        { "/private/var/mobile/Pictures", false },
        { "/private/var/mobile/Pictures/huge.png", false },
        { "/private/var/mobile/Pictures/text.png", false },
        { "/private/var/mobile/Pictures/missing.png", false },
        { "/../../../etc/hostname", false },
    };
    for (auto const& test : cases) {
        // A fresh recorder for each case, since load hands the current one to each request, so the
        // counts start from zero.
        recorder = std::make_shared<Recorder>();
        auto request = load(test.path);
        EXPECT_EQ(recorder->started, 1) << test.path;
        EXPECT_EQ(recorder->finished, test.shown ? 1 : 0) << test.path;
        EXPECT_EQ(recorder->failed, test.shown ? 0 : 1) << test.path;
        // A refused path leaves no processed image behind.
        EXPECT_EQ(request->imageCroppedAndSizedForDisplay() != nullptr, test.shown) << test.path;
    }
}

TEST_F(LocalPictureTest, ACancelledLocalReadNeverReports)
{
    auto const folder = handsetPath("/private/var/mobile/Pictures");
    ASSERT_TRUE(files::createFolder(folder));
    ASSERT_TRUE(files::writeAtomically(folder / "good.png", coordinatePicture(20, 20)));
    auto request = LMHTTPImageRequest::create("file:///private/var/mobile/Pictures/good.png");
    request->delegate = recorder;
    request->start(client);
    // Cancelled straight after start; the loop then runs the full 0.3 s, because its condition
    // never holds.
    request->cancel();
    RunLoop::main().runUntil([] { return false; }, 0.3);
    // Not even requestStarted arrives, so start does not report synchronously, and the cancel
    // stops every later report.
    EXPECT_EQ(recorder->started + recorder->answers, 0);
}
