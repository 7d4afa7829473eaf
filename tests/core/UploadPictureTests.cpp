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
TEST_F(UploadPictureTest, APictureLargerThanTheLimitIsScaledDownInItsOwnFormat)
{
    std::size_t const limit = UploadPicture::kUploadLimit;
    struct Case {
        char const* name;
        int width;
        int height;
        ImageFormat format;
        bool coversScreen;
        std::size_t limit;
        // Zero: smaller than the screen's size, in proportion.
        int sentWidth;
        int sentHeight;
    } const cases[] = {
        { "a small picture", 100, 60, ImageFormat::PNG, true, limit, 100, 60 },
        { "a small JPEG", 100, 60, ImageFormat::JPEG, true, limit, 100, 60 },
        { "a wallpaper too large", 1600, 1600, ImageFormat::PNG, true, limit, 960, 960 },
        { "a tall wallpaper", 1200, 2400, ImageFormat::PNG, true, limit, 640, 1280 },
        { "a dock too large", 1600, 1000, ImageFormat::PNG, false, limit, 640, 400 },
        { "a wallpaper still too large at the screen's size", 1600, 1600, ImageFormat::PNG, true, 1024 * 1024, 0, 0 },
        { "a JPEG wallpaper", 1600, 1600, ImageFormat::JPEG, true, 512 * 1024, 0, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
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
}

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
