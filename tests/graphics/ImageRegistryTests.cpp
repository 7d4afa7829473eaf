#include "platform/foundation/Files.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/ImageCanvas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class ImageRegistryTest : public ::testing::Test {
protected:
    // Puts the settings and the registry back afterwards.
    testing_support::HandsetFixture handset;
    testing_support::TemporaryFolder bundle;

    void useScreen(int height, double scale)
    {
        Settings settings;
        settings.bundlePath = bundle.path();
        settings.screenHeight = height;
        settings.screenScale = scale;
        Settings::install(settings);
        ImageRegistry::resetForTesting();
    }

    // A picture whose width tells which file it came from.
    void addPicture(std::string const& name, int width)
    {
        ImageCanvas canvas({ double(width), 4 }, 1);
        canvas.painter().fill({ 0, 0, double(width), 4 }, Color::rgb(0, 0, 1));
        ASSERT_TRUE(canvas.finish()->writePNG(bundle / name));
    }
};

}

TEST_F(ImageRegistryTest, PicksTheVariantForTheScreen)
{
    addPicture("background.png", 1);
    addPicture("background@2x.png", 2);
    addPicture("background-568h.png", 3);
    addPicture("background-568h@2x.png", 4);
    addPicture("plain.png", 5);
    addPicture("tall-568h.png", 6);

    struct Case {
        int height;
        double scale;
        std::string name;
        int width;
        double imageScale;
    };
    std::vector<Case> cases {
        { 480, 1, "background.png", 1, 1 },
        { 480, 2, "background.png", 2, 2 },
        { 568, 1, "background.png", 3, 1 },
        { 568, 2, "background.png", 4, 2 },
        { 568, 2, "background", 4, 2 },
        { 568, 2, "plain.png", 5, 1 },
        { 480, 2, "plain.png", 5, 1 },
        { 480, 1, "tall-568h.png", 6, 1 },
        { 568, 1, "tall-568h.png", 6, 1 },
    };
    for (auto const& test : cases) {
        useScreen(test.height, test.scale);
        auto image = ImageRegistry::shared().named(test.name);
        ASSERT_TRUE(image) << test.name << " on " << test.height;
        EXPECT_EQ(image->pixelWidth(), test.width) << test.name << " on " << test.height << "@" << test.scale;
        EXPECT_EQ(image->scale(), test.imageScale) << test.name << " on " << test.height << "@" << test.scale;
    }
}

TEST_F(ImageRegistryTest, MissingOrEscapingNamesGiveNothing)
{
    addPicture("present.png", 1);
    testing_support::TemporaryFolder outside;
    ImageCanvas canvas({ 1, 1 }, 1);
    ASSERT_TRUE(canvas.finish()->writePNG(outside / "secret.png"));
    useScreen(480, 1);

    for (std::string name : std::vector<std::string> { "absent.png", "", "../secret.png", "sub/present.png", outside.path().string() + "/secret.png" })
        EXPECT_FALSE(ImageRegistry::shared().named(name)) << name;
    EXPECT_TRUE(ImageRegistry::shared().named("present.png"));
}

TEST_F(ImageRegistryTest, ABrokenBundleFileGivesNothing)
{
    useScreen(480, 1);
    ASSERT_TRUE(files::writeAtomically(bundle / "broken.png", "not a png"));
    EXPECT_FALSE(ImageRegistry::shared().named("broken.png"));
}

// The screens ask for "background" and for "background-568h"; on a tall
// screen both are one file, decoded once.
TEST_F(ImageRegistryTest, NamesOfOneFileShareOneDecodedPicture)
{
    addPicture("background@2x.png", 2);
    addPicture("background-568h@2x.png", 4);
    useScreen(568, 2);
    auto& images = ImageRegistry::shared();
    auto const plain = images.named("background.png");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pixelWidth(), 4);
    EXPECT_EQ(images.named("background-568h.png"), plain);
    EXPECT_EQ(images.named("background-568h"), plain);

    useScreen(480, 2);
    auto const small = ImageRegistry::shared().named("background.png");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelWidth(), 2);
    EXPECT_NE(ImageRegistry::shared().named("background-568h.png"), small) << "on a short screen they are two files";
}

// Start-up looks up pictures that the first screens never draw: a bundle
// picture knows its size at once and is decoded when its pixels are first
// needed. One whose pixels then do not decode (its header whole, the rest
// cut) shows as transparent at its size rather than failing late.
TEST_F(ImageRegistryTest, ABundlePictureIsDecodedWhenItsPixelsAreFirstNeeded)
{
    useScreen(480, 1);
    addPicture("later.png", 6);
    auto const picture = ImageRegistry::shared().named("later.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (Size { 6, 4 }));
    // A picture of the same size in another colour takes the file's place
    // before anything has drawn the first: what is drawn is the file as it
    // is then.
    ImageCanvas canvas({ 6, 4 }, 1);
    canvas.painter().fill({ 0, 0, 6, 4 }, Color::rgb(1, 0, 0));
    ASSERT_TRUE(canvas.finish()->writePNG(bundle / "later.png"));
    auto const stretched = picture->stretchable(2, 1);
    EXPECT_EQ(stretched->pixelAt(3, 2), (Pixel { 255, 0, 0, 255 })) << "a copy decodes for the picture it came from";
    EXPECT_EQ(picture->pixelAt(3, 2), (Pixel { 255, 0, 0, 255 })) << "and the picture shares that decoding";

    auto const whole = files::readFile(bundle / "later.png");
    ASSERT_TRUE(whole);
    ASSERT_TRUE(files::writeAtomically(bundle / "cut.png", whole->substr(0, 40)));
    auto const cut = ImageRegistry::shared().named("cut.png");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), (Size { 6, 4 }));
    EXPECT_EQ(cut->pixelAt(3, 2), (Pixel {})) << "transparent";
    ImageCanvas onto({ 6, 4 }, 1);
    onto.painter().drawImage(*cut, { 0, 0, 6, 4 });
    EXPECT_TRUE(onto.finish());
}
