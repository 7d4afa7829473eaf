#include "CoreFixture.h"

#include "Classes/core/UploadPicture.h"
#include "platform/graphics/Image.h"
#include "tests/support/TestPictures.h"

#include <algorithm>

using namespace core_testing;
using platform::Image;
using platform::ImageFormat;
using testing_support::PictureFormat;

namespace {

class UploadPictureTest : public DataSourceFixture { };

std::shared_ptr<Image> noise(int width, int height, PictureFormat format = PictureFormat::PNG)
{
    return Image::decode(testing_support::noisePicture(width, height, format));
}

// A picture that fits goes as it is, in the format it was picked in; one that
// does not is brought to the screen's pixels it is given (640 x 960, a
// 320 x 480-point screen at two pixels a point) and smaller still until it fits, keeping its proportions.
namespace {

struct FittingCase {
    char const* name;
    int width;
    int height;
    ImageFormat format;
    bool coversScreen;
    std::size_t limit;
    // Zero: smaller than the screen's size, in proportion.
    int sentWidth;
    int sentHeight;
};

constexpr std::size_t kLimit = 5 * 1024 * 1024;

FittingCase const fittingCases[] = {
    { "ASmallPicture", 100, 60, ImageFormat::PNG, true, kLimit, 100, 60 },
    { "ASmallJpeg", 100, 60, ImageFormat::JPEG, true, kLimit, 100, 60 },
    { "AWallpaperTooLarge", 1600, 1600, ImageFormat::PNG, true, kLimit, 960, 960 },
    { "ATallWallpaper", 1200, 2400, ImageFormat::PNG, true, kLimit, 640, 1280 },
    { "ADockTooLarge", 1600, 1000, ImageFormat::PNG, false, kLimit, 640, 400 },
    { "AWallpaperStillTooLargeAtTheScreensSize", 1600, 1600, ImageFormat::PNG, true, 1024 * 1024, 0, 0 },
    { "AJpegWallpaper", 1600, 1600, ImageFormat::JPEG, true, 512 * 1024, 0, 0 },
};

// One picture each: encoding noise over and over under the sanitizers is
// slow, and all seven in one case passed a case's limit on a loaded machine.
class UploadPictureFitting : public UploadPictureTest, public ::testing::WithParamInterface<FittingCase> { };

}

TEST_P(UploadPictureFitting, APictureLargerThanTheLimitIsScaledDownInItsOwnFormat)
{
    auto const& c = GetParam();
    auto picture = noise(c.width, c.height, c.format == ImageFormat::JPEG ? PictureFormat::JPEG : PictureFormat::PNG);
    ASSERT_TRUE(picture);
    auto const upload = UploadPicture::fitting(*picture, c.format, c.coversScreen, { 640, 960 }, c.limit);
    EXPECT_LE(upload.bytes.size(), c.limit);
    EXPECT_EQ(Image::formatOf(upload.bytes), c.format);
    EXPECT_EQ(upload.fileName, c.format == ImageFormat::JPEG ? "upload.jpg" : "upload.png");
    EXPECT_EQ(upload.contentType, c.format == ImageFormat::JPEG ? "image/jpeg" : "image/png");
    auto const sent = Image::decode(upload.bytes);
    ASSERT_TRUE(sent);
    if (c.sentWidth) {
        EXPECT_EQ(sent->pixelWidth(), c.sentWidth);
        EXPECT_EQ(sent->pixelHeight(), c.sentHeight);
    } else {
        EXPECT_LT(sent->pixelWidth(), 960);
        EXPECT_NEAR(double(sent->pixelWidth()) / sent->pixelHeight(), double(c.width) / c.height, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(UploadPictureTest, UploadPictureFitting, ::testing::ValuesIn(fittingCases),
    [](::testing::TestParamInfo<FittingCase> const& info) { return std::string(info.param.name); });

// The builder's upload goes out as the picker hands it over: a JPEG as JPEG,
// brought within the service's limit.
TEST_F(UploadPictureTest, ABuilderUploadSendsTheFittedPicture)
{
    signIn();
    auto picture = noise(2000, 2000, PictureFormat::JPEG);
    ASSERT_TRUE(picture);
    auto screen = std::make_shared<RecordingScreen>();
    ASSERT_TRUE(source().uploadBuilderImage(*picture, 1, screen, ImageFormat::JPEG));
    ASSERT_EQ(sent.size(), 1u);
    auto const& parts = sent[0]->formBody().parts();
    auto file = std::find_if(parts.begin(), parts.end(), [](auto const& part) { return part.isFile; });
    ASSERT_NE(file, parts.end());
    EXPECT_EQ(file->name, "icon");
    EXPECT_EQ(file->fileName, "upload.jpg");
    EXPECT_EQ(file->contentType, "image/jpeg");
    EXPECT_LE(file->value.size(), (5u * 1024 * 1024));
    EXPECT_EQ(Image::formatOf(file->value), ImageFormat::JPEG);
}

}
