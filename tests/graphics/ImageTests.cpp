#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCanvas.h"

#include "tests/support/TestPictures.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace platform;

namespace {

Pixel const kRed { 255, 0, 0, 255 };
Pixel const kGreen { 0, 255, 0, 255 };
Pixel const kBlue { 0, 0, 255, 255 };
Pixel const kWhite { 255, 255, 255, 255 };
Pixel const kNothing { 0, 0, 0, 0 };

// 20 x 20 pixels: red, green / blue, white quadrants of 10 x 10.
std::shared_ptr<Image> quadrants(double scale = 1)
{
    ImageCanvas canvas({ 20 / scale, 20 / scale }, scale);
    auto& painter = canvas.painter();
    double half = 10 / scale;
    painter.fill({ 0, 0, half, half }, Color::rgb(1, 0, 0));
    painter.fill({ half, 0, half, half }, Color::rgb(0, 1, 0));
    painter.fill({ 0, half, half, half }, Color::rgb(0, 0, 1));
    painter.fill({ half, half, half, half }, Color::rgb(1, 1, 1));
    return canvas.finish();
}

std::string jpegBytes(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), { red, green, blue });
    std::string bytes;
    stbi_write_jpg_to_func([](void* out, void* data, int size) { static_cast<std::string*>(out)->append(static_cast<char*>(data), size); },
        &bytes, width, height, 3, pixels.data(), 95);
    return bytes;
}

void expectNear(Pixel actual, Pixel expected, int tolerance, std::string const& where)
{
    EXPECT_NEAR(actual.red, expected.red, tolerance) << where;
    EXPECT_NEAR(actual.green, expected.green, tolerance) << where;
    EXPECT_NEAR(actual.blue, expected.blue, tolerance) << where;
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance) << where;
}

}

TEST(Image, PngBytesComeBackWithTheSamePixels)
{
    auto original = quadrants();
    auto png = original->pngData();
    ASSERT_TRUE(png);

    std::string error;
    auto decoded = Image::decode(*png, 2, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->pixelWidth(), 20);
    EXPECT_EQ(decoded->size(), (Size { 10, 10 }));
    EXPECT_EQ(decoded->pixelAt(2, 2), kRed);
    EXPECT_EQ(decoded->pixelAt(15, 2), kGreen);
    EXPECT_EQ(decoded->pixelAt(2, 15), kBlue);
    EXPECT_EQ(decoded->pixelAt(19, 19), kWhite);
    EXPECT_EQ(decoded->pixelAt(20, 0), kNothing) << "outside the bitmap reads as nothing";
    EXPECT_EQ(decoded->pixelAt(-1, 5), kNothing);
}

TEST(Image, TranslucentPngPixelsArePremultiplied)
{
    std::vector<std::uint8_t> rgba { 200, 100, 50, 128 };
    std::string bytes;
    stbi_write_png_to_func([](void* out, void* data, int size) { static_cast<std::string*>(out)->append(static_cast<char*>(data), size); },
        &bytes, 1, 1, 4, rgba.data(), 4);

    auto image = Image::decode(bytes);
    ASSERT_TRUE(image);
    expectNear(image->pixelAt(0, 0), { 100, 50, 25, 128 }, 1, "premultiplied");
}

TEST(Image, JpegDecodesToItsColours)
{
    auto image = Image::decode(jpegBytes(16, 8, 30, 120, 220));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 16);
    EXPECT_EQ(image->pixelHeight(), 8);
    expectNear(image->pixelAt(7, 4), { 30, 120, 220, 255 }, 6, "middle");
}

TEST(Image, BytesThatAreNoPictureGiveNoImageAndAReason)
{
    auto png = *quadrants()->pngData();
    struct Case {
        std::string name;
        std::string bytes;
    };
    // A PNG header that claims 30000 x 30000 pixels: refused before decoding.
    std::string huge = png.substr(0, 33);
    huge[16] = 0, huge[17] = 0, huge[18] = 0x75, huge[19] = 0x30;
    huge[20] = 0, huge[21] = 0, huge[22] = 0x75, huge[23] = 0x30;
    std::vector<Case> cases {
        { "empty", "" },
        { "text", "this is not a picture" },
        { "truncated png", png.substr(0, png.size() / 2) },
        { "truncated jpeg", jpegBytes(32, 32, 1, 2, 3).substr(0, 40) },
        { "huge png header", huge },
    };
    for (auto const& test : cases) {
        std::string error;
        EXPECT_FALSE(Image::decode(test.bytes, 1, &error)) << test.name;
        EXPECT_FALSE(error.empty()) << test.name;
    }
}

TEST(Image, CropScaleRoundAndDrawCases)
{
    struct Check {
        int x;
        int y;
        Pixel expected;
    };
    struct Case {
        std::string name;
        std::function<std::shared_ptr<Image>(Image const&)> make;
        int width;
        int height;
        std::vector<Check> checks;
    };
    // Radius 5: the corner pixel's centre lies 6.4 points from the arc's
    // centre, so only antialiasing could reach it.
    std::vector<Case> cases {
        { "crop inside keeps that part", [](Image const& image) { return image.cropped({ 10, 0, 10, 10 }); }, 10, 10,
            { { 0, 0, kGreen }, { 9, 9, kGreen } } },
        { "crop with a negative origin keeps the overlap",
            [](Image const& image) { return image.cropped({ -5, -5, 10, 10 }); }, 5, 5, { { 0, 0, kRed }, { 4, 4, kRed } } },
        { "crop reaching past the right edge is cut at it",
            [](Image const& image) { return image.cropped({ 15, 15, 100, 100 }); }, 5, 5, { { 4, 4, kWhite } } },
        { "crop outside the picture gives nothing", [](Image const& image) { return image.cropped({ 25, 0, 5, 5 }); }, 0, 0, {} },
        { "crop with a huge size does not overflow",
            [](Image const& image) { return image.cropped({ 2147483000, 0, 2147483000, 5 }); }, 0, 0, {} },
        { "a picture smaller than the target is scaled up",
            [](Image const& image) { return image.scaledTo(40, 40, InterpolationQuality::None); }, 40, 40,
            { { 5, 5, kRed }, { 35, 5, kGreen }, { 5, 35, kBlue }, { 39, 39, kWhite } } },
        { "scaling down keeps the layout",
            [](Image const& image) { return image.scaledTo(4, 4, InterpolationQuality::None); }, 4, 4,
            { { 0, 0, kRed }, { 3, 3, kWhite } } },
        { "rounding clears the corners outside the quarter circles",
            [](Image const& image) { return image.roundedCorners(5, { 20, 20 }); }, 20, 20,
            { { 0, 0, kNothing }, { 19, 0, kNothing }, { 0, 19, kNothing }, { 19, 19, kNothing }, { 7, 0, kRed }, { 5, 5, kRed } } },
        { "a radius larger than half the side makes a circle",
            [](Image const& image) { return image.roundedCorners(50, { 20, 20 }); }, 20, 20,
            { { 1, 1, kNothing }, { 18, 18, kNothing }, { 9, 1, kRed }, { 1, 9, kRed }, { 10, 18, kWhite } } },
        { "drawing into a rectangle with a negative origin shows its far part",
            [](Image const& image) {
                ImageCanvas canvas({ 10, 10 }, 1);
                canvas.painter().drawImage(image, { -10, -10, 20, 20 }, InterpolationQuality::None);
                return canvas.finish();
            },
            10, 10, { { 0, 0, kWhite }, { 9, 9, kWhite } } },
        { "drawing into a larger rectangle stretches",
            [](Image const& image) {
                ImageCanvas canvas({ 30, 30 }, 1);
                canvas.painter().drawImage(image, { 5, 5, 20, 20 }, InterpolationQuality::None);
                return canvas.finish();
            },
            30, 30, { { 2, 2, kNothing }, { 7, 7, kRed }, { 22, 22, kWhite }, { 27, 27, kNothing } } },
    };
    auto picture = quadrants();
    for (auto const& test : cases) {
        auto result = test.make(*picture);
        if (test.width == 0) {
            EXPECT_FALSE(result) << test.name;
            continue;
        }
        ASSERT_TRUE(result) << test.name;
        EXPECT_EQ(result->pixelWidth(), test.width) << test.name;
        EXPECT_EQ(result->pixelHeight(), test.height) << test.name;
        for (auto const& check : test.checks)
            expectNear(result->pixelAt(check.x, check.y), check.expected, 2, test.name + " at " + std::to_string(check.x) + "," + std::to_string(check.y));
    }
}

TEST(Image, RoundedCopyIsAtScaleOneWhateverTheSourceScale)
{
    auto picture = quadrants(2);
    EXPECT_EQ(picture->size(), (Size { 10, 10 }));
    auto rounded = picture->roundedCorners(3, { 50, 50 });
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->scale(), 1);
    EXPECT_EQ(rounded->pixelWidth(), 50);
    // Only a sliver of the corner pixel lies inside the quarter circle.
    EXPECT_LT(rounded->pixelAt(0, 0).alpha, 16);
    EXPECT_EQ(rounded->pixelAt(12, 0), kRed);
    EXPECT_EQ(rounded->pixelAt(49, 49).alpha, rounded->pixelAt(0, 0).alpha);
}

TEST(Image, StretchableImageKeepsItsCapsWhenDrawnWider)
{
    // Columns: 2 red, 1 green, 2 blue.
    ImageCanvas source({ 5, 4 }, 1);
    source.painter().fill({ 0, 0, 2, 4 }, Color::rgb(1, 0, 0));
    source.painter().fill({ 2, 0, 1, 4 }, Color::rgb(0, 1, 0));
    source.painter().fill({ 3, 0, 2, 4 }, Color::rgb(0, 0, 1));
    auto stretchable = source.finish()->stretchable(2, 0);

    ImageCanvas canvas({ 20, 4 }, 1);
    canvas.painter().drawImage(*stretchable, { 0, 0, 20, 4 }, InterpolationQuality::None);
    auto drawn = canvas.finish();
    EXPECT_EQ(drawn->pixelAt(0, 1), kRed);
    EXPECT_EQ(drawn->pixelAt(1, 1), kRed);
    EXPECT_EQ(drawn->pixelAt(3, 1), kGreen);
    EXPECT_EQ(drawn->pixelAt(10, 1), kGreen);
    EXPECT_EQ(drawn->pixelAt(17, 1), kGreen);
    EXPECT_EQ(drawn->pixelAt(18, 1), kBlue);
    EXPECT_EQ(drawn->pixelAt(19, 1), kBlue);
}

TEST(Image, UprightTurnsThePixelsByTheOrientation)
{
    auto picture = quadrants()->cropped({ 0, 0, 20, 10 }); // red | green, 20 x 10
    ASSERT_TRUE(picture);
    struct Case {
        ImageOrientation orientation;
        int width;
        Pixel topLeft;
    };
    std::vector<Case> cases {
        { ImageOrientation::Up, 20, kRed },
        { ImageOrientation::Down, 20, kGreen },
        { ImageOrientation::Right, 10, kRed },
        { ImageOrientation::Left, 10, kGreen },
    };
    for (auto const& test : cases) {
        auto upright = picture->withOrientation(test.orientation)->upright();
        ASSERT_TRUE(upright);
        EXPECT_EQ(upright->pixelWidth(), test.width) << int(test.orientation);
        EXPECT_EQ(upright->pixelAt(1, 1), test.topLeft) << int(test.orientation);
        EXPECT_EQ(upright->orientation(), ImageOrientation::Up);
    }
}

TEST(ImageDecoding, PicturesClaimingSidesPastTheLimitAreRefusedUnread)
{
    // A real 1 x 1 PNG whose header is made to claim other sides; the
    // decoder must refuse on the header alone.
    std::string const tiny = testing_support::coordinatePicture(1, 1);
    auto claiming = [&](std::uint32_t width, std::uint32_t height) {
        std::string bytes = tiny;
        for (int index = 0; index < 4; ++index) {
            bytes[std::size_t(16 + index)] = char((width >> (24 - 8 * index)) & 0xFF);
            bytes[std::size_t(20 + index)] = char((height >> (24 - 8 * index)) & 0xFF);
        }
        // A header whose check sum fails is refused for that alone; this
        // one must be refused for its size.
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t at = 12; at < 29; ++at) {
            crc ^= static_cast<unsigned char>(bytes[at]);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        for (int index = 0; index < 4; ++index)
            bytes[std::size_t(29 + index)] = char((crc >> (24 - 8 * index)) & 0xFF);
        return bytes;
    };
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        char const* error;
    } const cases[] = {
        { 8193, 1, "picture too large to decode" },
        { 1, 8193, "picture too large to decode" },
        { 8193, 8193, "picture too large to decode" },
        { 100000, 100000, "picture too large to decode" },
    };
    for (auto const& c : cases) {
        std::string error;
        EXPECT_FALSE(Image::decode(claiming(c.width, c.height), 1, &error)) << c.width << " x " << c.height;
        EXPECT_EQ(error, c.error) << c.width << " x " << c.height;
    }
    EXPECT_TRUE(Image::decode(tiny));
}

// What a shot is written with: each kind of pixel must read back as drawn,
// colour channels in their places and translucent ones not darkened.
TEST(Image, AnEncodedPictureReadsBackWithTheSamePixels)
{
    struct Case {
        char const* name;
        Color color;
    };
    Case const cases[] = {
        { "opaque red", Color::rgb(1, 0, 0) },
        { "opaque blue", Color::rgb(0, 0, 1) },
        { "half-clear green", Color::rgb(0, 1, 0).withAlpha(0.5) },
        { "faint white", Color::rgb(1, 1, 1).withAlpha(0.25) },
        { "clear", Color::rgb(0.3, 0.6, 0.9).withAlpha(0) },
    };
    int const count = int(std::size(cases));
    ImageCanvas canvas({ double(count), 1 }, 1);
    for (int index = 0; index < count; ++index)
        canvas.painter().fill({ double(index), 0, 1, 1 }, cases[index].color);
    auto const drawn = canvas.finish();
    auto const png = drawn->pngData();
    ASSERT_TRUE(png);
    auto const back = Image::decode(*png);
    ASSERT_TRUE(back);
    for (int index = 0; index < count; ++index) {
        SCOPED_TRACE(cases[index].name);
        auto const want = drawn->pixelAt(index, 0);
        auto const got = back->pixelAt(index, 0);
        EXPECT_NEAR(got.red, want.red, 1);
        EXPECT_NEAR(got.green, want.green, 1);
        EXPECT_NEAR(got.blue, want.blue, 1);
        EXPECT_EQ(got.alpha, want.alpha);
    }
}

// An upload keeps the format it was picked in: JPEG writes back as JPEG with
// its colours where they were, and a file's first bytes tell the formats apart.
TEST(Image, AJpegWrittenReadsBackWithItsColoursAndFormat)
{
    auto const drawn = quadrants();
    auto const jpeg = drawn->jpegData();
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(Image::formatOf(*jpeg), ImageFormat::JPEG);
    EXPECT_EQ(Image::formatOf(*drawn->pngData()), ImageFormat::PNG);
    EXPECT_EQ(Image::formatOf("GIF89a"), std::nullopt);
    EXPECT_EQ(Image::formatOf(""), std::nullopt);
    EXPECT_EQ(drawn->encoded(ImageFormat::JPEG), jpeg);

    auto const back = Image::decode(*jpeg);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 20);
    EXPECT_EQ(back->pixelHeight(), 20);
    expectNear(back->pixelAt(2, 2), kRed, 40, "top left");
    expectNear(back->pixelAt(17, 2), kGreen, 40, "top right");
    expectNear(back->pixelAt(2, 17), kBlue, 40, "bottom left");
    expectNear(back->pixelAt(17, 17), kWhite, 40, "bottom right");
}

// Pictures with no translucent pixel are drawn by copying rather than
// blending, so whether a picture counts as opaque must look at every pixel:
// one clear pixel anywhere must still let what lies beneath show through, and
// an opaque picture must keep full alpha through every copy made of it, and
// when a drawn picture is held without its unused alpha.
TEST(Image, ADecodedJpegIsOpaqueAndCoversWhatLiesBeneath)
{
    // A JPEG has no alpha channel, so it is held without one unseen.
    std::vector<std::uint8_t> const rgb(8 * 8 * 3, 200);
    std::string bytes;
    stbi_write_jpg_to_func([](void* out, void* data, int size) { static_cast<std::string*>(out)->append(static_cast<char*>(data), size); },
        &bytes, 8, 8, 3, rgb.data(), 95);
    auto const picture = Image::decode(bytes);
    ASSERT_TRUE(picture);
    ImageCanvas canvas({ 8, 8 }, 1);
    canvas.painter().fill({ 0, 0, 8, 8 }, Color::rgb(0, 1, 0));
    canvas.painter().drawImage(*picture, { 0, 0, 8, 8 }, InterpolationQuality::None);
    auto const drawn = canvas.finish();
    for (int x = 0; x < 8; x += 7) {
        EXPECT_EQ(picture->pixelAt(x, x).alpha, 255);
        expectNear(drawn->pixelAt(x, x), picture->pixelAt(x, x), 1, "drawn over green at " + std::to_string(x));
    }
}

TEST(Image, DecodedPicturesCoverWhatLiesBeneathByTheirOwnAlpha)
{
    struct Case {
        char const* name;
        std::vector<std::uint8_t> rgba; // 3 x 1 pixels
        std::vector<Pixel> drawnOverGreen;
    };
    Pixel const red = kRed;
    Pixel const blue = kBlue;
    Pixel const green = kGreen;
    std::vector<Case> const cases {
        { "opaque", { 255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255 }, { red, blue, red } },
        { "clear last pixel", { 255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0 }, { red, blue, green } },
        { "half-clear first pixel", { 0, 0, 255, 128, 0, 0, 255, 255, 255, 0, 0, 255 }, { { 0, 127, 128, 255 }, blue, red } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        std::string bytes;
        stbi_write_png_to_func([](void* out, void* data, int size) { static_cast<std::string*>(out)->append(static_cast<char*>(data), size); },
            &bytes, 3, 1, 4, test.rgba.data(), 12);
        auto const picture = Image::decode(bytes);
        ASSERT_TRUE(picture);
        ImageCanvas copy({ 3, 1 }, 1);
        copy.painter().drawImage(*picture, { 0, 0, 3, 1 }, InterpolationQuality::None);
        auto const settled = copy.finish()->withoutUnusedAlpha();

        for (auto const& [kind, shown] : { std::pair { "decoded", picture }, std::pair { "drawn and settled", settled } }) {
            SCOPED_TRACE(kind);
            ImageCanvas canvas({ 3, 1 }, 1);
            canvas.painter().fill({ 0, 0, 3, 1 }, Color::rgb(0, 1, 0));
            canvas.painter().drawImage(*shown, { 0, 0, 3, 1 }, InterpolationQuality::None);
            auto const drawn = canvas.finish();
            auto const back = Image::decode(*shown->pngData());
            auto const doubled = shown->scaledTo(6, 2, InterpolationQuality::None);
            auto const right = shown->cropped({ 1, 0, 2, 1 });
            ASSERT_TRUE(back && doubled && right);
            for (int x = 0; x < 3; ++x) {
                expectNear(drawn->pixelAt(x, 0), test.drawnOverGreen[std::size_t(x)], 1, "drawn over green at " + std::to_string(x));
                EXPECT_EQ(back->pixelAt(x, 0), picture->pixelAt(x, 0)) << "encoded again, at " << x;
                EXPECT_EQ(doubled->pixelAt(2 * x + 1, 1), picture->pixelAt(x, 0)) << "scaled, at " << x;
                EXPECT_EQ(shown->pixelAt(x, 0), picture->pixelAt(x, 0)) << "read at " << x;
                EXPECT_EQ(picture->pixelAt(x, 0).alpha, test.rgba[std::size_t(4 * x + 3)]) << "alpha read at " << x;
            }
            EXPECT_EQ(right->pixelAt(1, 0), picture->pixelAt(2, 0)) << "cropped";
        }
    }
}

// The pictures of the fuzzing corpus, ordinary and hostile: each decodes to
// its size or is refused with a reason, and the hostile ones cost no more
// than their declared size (the sanitizers of the test build watch the
// decoders' reads and writes).
TEST(ImageDecoding, HostilePicturesAreRefusedOrDecodeWithinTheirDeclaredSize)
{
    struct Case {
        char const* file;
        int width; // 0: refused
        int height;
    } const cases[] = {
        { "jpeg-baseline.jpg", 24, 16 },
        { "jpeg-progressive.jpg", 24, 16 },
        { "jpeg-gray.jpg", 16, 16 },
        { "jpeg-cmyk.jpg", 16, 8 },
        { "png-rgb.png", 8, 8 },
        { "png-rgba.png", 8, 8 },
        { "png-palette-trns.png", 8, 4 },
        { "png-gray16-alpha-interlaced.png", 1, 1 },
        // A Huffman table counting more codes than it may hold.
        { "jpeg-dht-overflow.jpg", 0, 0 },
        // A scan using tables the file never defines.
        { "jpeg-undefined-huffman.jpg", 0, 0 },
        // Hundreds of copies of one progressive scan.
        { "jpeg-repeated-scan.jpg", 0, 0 },
        // 1 x 1 pixels followed by 200 MB of compressed zeros, and a
        // compressed comment of 64 MB: only the one pixel is inflated.
        { "png-inflation-bomb.png", 1, 1 },
        { "png-inflation-bomb-ztxt.png", 1, 1 },
    };
    auto const folder = std::filesystem::path(QV_SOURCE_DIR) / "fuzz/corpus/picture";
    for (auto const& c : cases) {
        std::ifstream in(folder / c.file, std::ios::binary);
        std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << c.file;
        std::string error;
        auto const picture = Image::decode(bytes, 1, &error);
        if (c.width == 0) {
            EXPECT_FALSE(picture) << c.file;
            EXPECT_FALSE(error.empty()) << c.file;
            continue;
        }
        ASSERT_TRUE(picture) << c.file << ": " << error;
        EXPECT_EQ(picture->pixelWidth(), c.width) << c.file;
        EXPECT_EQ(picture->pixelHeight(), c.height) << c.file;
    }
}

// A window that shows the handset's screen at 1.35 pixels a point draws
// every scale-2 picture from a copy resampled once. After a long scroll the
// image cache holds thousands of pictures: their copies share one budget, so
// they are not a second, unbounded cache beside it.
TEST(Image, CopiesResampledForAWindowsScaleShareOneBudgetAndAreMadeAgainWhenDrawnAgain)
{
    double const windowScale = 768.0 / 568.0;
    auto colourOf = [](int index) { return Color::rgb((index % 251) / 255.0, ((index * 7) % 253) / 255.0, 0.5); };
    std::vector<std::shared_ptr<Image>> pictures;
    for (int index = 0; index < 200; ++index) {
        // 200 x 200 pixels: a copy at the window's scale is 135 x 135.
        ImageCanvas source({ 100, 100 }, 2);
        source.painter().fill({ 0, 0, 100, 100 }, colourOf(index));
        pictures.push_back(source.finish());
    }
    std::size_t const before = Image::resampledCopyBytes();
    ImageCanvas window({ 100, 100 }, windowScale);
    for (auto const& picture : pictures)
        window.painter().drawImage(*picture, { 0, 0, 100, 100 });
    EXPECT_GT(Image::resampledCopyBytes(), before);
    EXPECT_LE(Image::resampledCopyBytes(), Image::resampledCopyBudget());

    // The first picture's copy was pushed out long ago: drawn again it shows
    // its own colour, not a freed copy's or another picture's.
    ImageCanvas again({ 100, 100 }, windowScale);
    again.painter().drawImage(*pictures.front(), { 0, 0, 100, 100 });
    auto shown = again.finish();
    Color const first = colourOf(0);
    expectNear(shown->pixelAt(60, 60), Pixel { std::uint8_t(std::lround(first.red * 255)), std::uint8_t(std::lround(first.green * 255)), std::uint8_t(std::lround(first.blue * 255)), 255 },
        2, "the first picture drawn again");

    // Pictures that go take their copies with them.
    pictures.clear();
    EXPECT_LE(Image::resampledCopyBytes(), before);
}

// A view that clips what it holds, at a scale that puts its edges between
// pixels (a window showing the handset's screen at 1.35 pixels a point):
// the clip takes whole pixels, each edge at its nearest pixel, so nothing
// inside is drawn half covered along it.
TEST(ImageCanvasClip, AClipToPixelsTakesEachEdgeToItsNearestPixel)
{
    constexpr double kScale = 768.0 / 568.0;
    ImageCanvas canvas({ 100, 80 }, kScale);
    ASSERT_TRUE(canvas.isValid());
    Rect const clipped { 10, 8, 64, 43 };
    canvas.painter().translate(0.25, 0);
    canvas.painter().clipToPixels(clipped);
    canvas.painter().fill(Rect { 0, 0, 100, 80 }, Color::whiteColor());
    auto const shot = canvas.finish();
    ASSERT_TRUE(shot);
    auto const nearest = [](double points) { return int(std::floor(points * kScale + 0.5)); };
    int const left = nearest(10.25), right = nearest(74.25), top = nearest(8), bottom = nearest(51);
    for (int y = 0; y < shot->pixelHeight(); ++y) {
        for (int x = 0; x < shot->pixelWidth(); ++x) {
            bool const inside = x >= left && x < right && y >= top && y < bottom;
            ASSERT_EQ(shot->pixelAt(x, y).alpha, inside ? 255 : 0) << x << "," << y;
        }
    }
}
