/*
 * Renders view trees into images with Renderer and checks chosen pixels: colours, transparency,
 * hiding, clipping, scrolled bounds, rounded corners, a view half-way through an animation,
 * patterns, aspect-fit pictures, navigation bar images, highlighted buttons and labels of several
 * lines. The fixture gives a 480-point-high screen at scale 2, so points are doubled into pixels
 * unless render is given a scale of 1, which makes pixel and point coordinates equal.
 * keepForLooking writes PNG copies only when QV_RENDER_DIR is set. One test also checks how Screen
 * takes its size and scale from the fixture's height and scale.
 */
#include "UiFixture.h"

#include "platform/graphics/ImageCanvas.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/TextInk.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

// Pixel values are listed as red, green, blue, alpha, each from 0 to 255, all fully opaque here.
Pixel const kWhite { 255, 255, 255, 255 };
Pixel const kRed { 255, 0, 0, 255 };
Pixel const kBlue { 0, 0, 255, 255 };
Pixel const kGreen { 0, 255, 0, 255 };
Pixel const kYellow { 255, 255, 0, 255 };

std::shared_ptr<View> box(Rect const& frame, Color const& color)
{
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(color);
    return view;
}

// Where a rendered picture is kept for a person to look at, when asked.
void keepForLooking(Image const& image, std::string const& name)
{
    // With the variable unset nothing is written, so ordinary runs leave no files behind.
    if (char const* folder = std::getenv("QV_RENDER_DIR"))
        image.writePNG(std::filesystem::path(folder) / name);
}

class RenderTest : public ::testing::Test {
protected:
    // A scale-2 screen, as the handset's own.
    testing_support::UiFixture ui { 480, 2 };
};

}

TEST_F(RenderTest, AViewTreeDrawsItsColoursWhereTheViewsAre)
{
    // The root is 60 by 40 points; at scale 2 that is the 120-pixel width checked below.
    auto root = box({ 0, 0, 60, 40 }, Color::whiteColor());
    root->addSubview(box({ 5, 5, 10, 10 }, Color::rgb(1, 0, 0)));
    auto translucent = box({ 20, 5, 10, 10 }, Color::rgb(0, 0, 1));
    translucent->setAlpha(0.5);
    root->addSubview(translucent);
    auto hidden = box({ 35, 5, 10, 10 }, Color::rgb(0, 1, 0));
    hidden->setHidden(true);
    root->addSubview(hidden);
    auto clipper = box({ 0, 20, 10, 10 }, Color::clear());
    clipper->setClipsToBounds(true);
    clipper->addSubview(box({ 5, 5, 20, 20 }, Color::rgb(1, 1, 0)));
    root->addSubview(clipper);
    auto scrolled = box({ 40, 20, 20, 20 }, Color::clear());
    // A bounds origin of x 10 shifts the child's x 10 back to the parent's left edge, so the green
    // child is drawn at root point (40, 20) and the check at (42, 22) finds it.
    scrolled->setBounds({ 10, 0, 20, 20 });
    scrolled->addSubview(box({ 10, 0, 5, 5 }, Color::rgb(0, 1, 0)));
    root->addSubview(scrolled);
    // A 12-point square with a 6-point radius is a circle, so its corner point (20.5, 25.5) lies
    // outside the curve.
    auto rounded = box({ 20, 25, 12, 12 }, Color::rgb(0, 0, 1));
    rounded->setCornerRadius(6);
    root->addSubview(rounded);

    auto image = Renderer::render(*root);
    ASSERT_TRUE(image);
    keepForLooking(*image, "tree.png");
    EXPECT_EQ(image->pixelWidth(), 120) << "drawn at the screen's scale";

    struct Check {
        std::string name;
        Point point;
        Pixel expected;
    };
    // Blue at alpha 0.5 over white leaves red and green at about 255 × 0.5 ≈ 127 and keeps blue at
    // 255; the red box spans points 5 to 15, so 14.9 is inside it and 15.1 is not.
    std::vector<Check> checks {
        { "background", { 2, 2 }, kWhite },
        { "red box", { 10, 10 }, kRed },
        { "red box's last point", { 14.9, 14.9 }, kRed },
        { "just past the red box", { 15.1, 10 }, kWhite },
        { "half-transparent blue over white", { 25, 10 }, { 127, 127, 255, 255 } },
        { "hidden green is not drawn", { 40, 10 }, kWhite },
        { "yellow inside its clipping parent", { 7, 27 }, kYellow },
        { "yellow cut off by its parent", { 12, 27 }, kWhite },
        { "a scrolled parent shows its child at the top left", { 42, 22 }, kGreen },
        { "rounded box's middle", { 26, 31 }, kBlue },
        { "rounded box's corner stays clear", { 20.5, 25.5 }, kWhite },
    };
    for (auto const& check : checks) {
        // Points are doubled for scale 2 and truncated: 14.9 becomes pixel 29, the red box's last
        // column (pixels 10 to 29), and 15.1 becomes pixel 30, the first one outside it.
        Pixel pixel = image->pixelAt(int(check.point.x * 2), int(check.point.y * 2));
        // A tolerance of 2 allows for rounding when colours are blended.
        EXPECT_NEAR(pixel.red, check.expected.red, 2) << check.name;
        EXPECT_NEAR(pixel.green, check.expected.green, 2) << check.name;
        EXPECT_NEAR(pixel.blue, check.expected.blue, 2) << check.name;
        EXPECT_NEAR(pixel.alpha, check.expected.alpha, 2) << check.name;
    }
}

TEST_F(RenderTest, AMovingViewIsDrawnWhereItIsShownNow)
{
    auto root = box({ 0, 0, 100, 20 }, Color::whiteColor());
    auto mover = box({ 0, 0, 10, 10 }, Color::rgb(1, 0, 0));
    root->addSubview(mover);
    AnimationOptions options;
    options.duration = 1;
    options.curve = TimingFunction::linear();
    // A linear move of x from 0 to 80 over one second puts the box at x 40 to 50 after half a
    // second, so pixel 45 is red and 85 white; after the full second the box is at 80 to 90, and
    // the two checks swap.
    Animator::animate(options, [&] { mover->setFrame({ 80, 0, 10, 10 }); });

    ui.clock().advance(0.5);
    auto image = Renderer::render(*root, 1);
    EXPECT_EQ(image->pixelAt(45, 5), kRed);
    EXPECT_EQ(image->pixelAt(85, 5), kWhite);
    ui.clock().advance(0.5);
    image = Renderer::render(*root, 1);
    EXPECT_EQ(image->pixelAt(45, 5), kWhite);
    EXPECT_EQ(image->pixelAt(85, 5), kRed);
}

TEST_F(RenderTest, PicturesAndPatternsFillTheirViews)
{
    // A 2 by 2 tile whose left column is red and right column blue.
    ImageCanvas tile({ 2, 2 }, 1);
    tile.painter().fill({ 0, 0, 1, 2 }, Color::rgb(1, 0, 0));
    tile.painter().fill({ 1, 0, 1, 2 }, Color::rgb(0, 0, 1));
    auto pattern = tile.finish();

    auto root = box({ 0, 0, 40, 20 }, Color::whiteColor());
    auto patterned = std::make_shared<View>(Rect { 0, 0, 10, 10 });
    patterned->setBackgroundPattern(pattern);
    root->addSubview(patterned);
    auto picture = std::make_shared<ImageView>(Rect { 20, 0, 20, 10 });
    picture->setImage(pattern);
    // The 2 by 2 picture scaled to fit 20 by 10 grows five times to 10 by 10 and is centred at
    // root x 25 to 35; with no interpolation, its halves stay pure red (25 to 30) and blue (30 to
    // 35), and x 22 and 38 remain white.
    picture->setContentMode(ContentMode::ScaleAspectFit);
    picture->setInterpolationQuality(InterpolationQuality::None);
    root->addSubview(picture);

    auto image = Renderer::render(*root, 1);
    // The pattern tiles from the view's origin, so even columns are red and odd ones blue; column
    // 8 repeats column 0.
    EXPECT_EQ(image->pixelAt(0, 3), kRed);
    EXPECT_EQ(image->pixelAt(1, 3), kBlue);
    EXPECT_EQ(image->pixelAt(8, 9), kRed) << "the pattern repeats";
    EXPECT_EQ(image->pixelAt(22, 5), kWhite) << "fitting proportionally leaves the sides";
    EXPECT_EQ(image->pixelAt(26, 5), kRed);
    EXPECT_EQ(image->pixelAt(34, 5), kBlue);
    EXPECT_EQ(image->pixelAt(38, 5), kWhite);
}

TEST_F(RenderTest, AScreenWithTextAndAnAlertCanBeLookedAt)
{
    TextMeasurer::replaceForTesting(nullptr);
    auto screen = std::make_shared<ViewController>();
    screen->setTitle("Featured");
    auto navigation = NavigationController::withRoot(screen);
    auto window = std::make_shared<Window>();
    window->setBackgroundColor(Color::black());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    screen->view()->setBackgroundColor(Color::white(0.2));
    auto label = std::make_shared<Label>(Rect { 10, 20, 300, 30 });
    label->setText("Hello from the theme store");
    label->setTextColor(Color::whiteColor());
    label->setBackgroundColor(Color::clear());
    screen->view()->addSubview(label);
    auto button = std::make_shared<Button>(Rect { 10, 60, 120, 40 });
    button->setBackgroundColor(Color::rgb(0.2, 0.4, 0.8));
    button->setTitle("Install");
    screen->view()->addSubview(button);
    // The alert has no delegate, a "Later" button and one other button, "Apply".
    std::make_shared<AlertView>("Theme Installed", "Apply it now?", std::weak_ptr<AlertViewDelegate>(), "Later",
        std::vector<std::string> { "Apply" })
        ->show();

    auto image = Renderer::render(*window);
    ASSERT_TRUE(image);
    keepForLooking(*image, "screen.png");
    // No scale is given, so the fixture's scale 2 turns the 320 by 480 point window into 640 by
    // 960 pixels.
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 960);
    // The label's text leaves light pixels on the dark (and dimmed) screen.
    int light = 0;
    // Rows cover the label's 20 to 50 points counted from 44 points down the window, doubled to
    // pixels; x 20 to 600 is its 10 to 300 point width.
    for (int y = 2 * (44 + 20); y < 2 * (44 + 50); ++y) {
        // Each comparison adds 0 or 1, so light counts the pixels whose green channel is above 90.
        for (int x = 20; x < 600; ++x)
            light += image->pixelAt(x, y).green > 90;
    }
    EXPECT_GT(light, 100);
    auto png = image->pngData();
    ASSERT_TRUE(png);
    // A PNG file starts with a signature whose bytes 1 to 3 are the ASCII letters "PNG".
    EXPECT_EQ(png->substr(1, 3), "PNG");
}

TEST_F(RenderTest, TheNavigationBarDrawsItsPicturesAndItsShadowOverTheScreen)
{
    ImageCanvas red({ 10, 44 }, 1);
    red.painter().fill({ 0, 0, 10, 44 }, Color::rgb(1, 0, 0));
    ImageCanvas blue({ 320, 2 }, 1);
    blue.painter().fill({ 0, 0, 320, 2 }, Color::rgb(0, 0, 1));
    auto screen = std::make_shared<ViewController>();
    auto navigation = NavigationController::withRoot(screen);
    // The 10-pixel-wide red picture is stretched across the bar, so the bar's middle, at (160,
    // 20), must come out red.
    navigation->navigationBar().setBackgroundImage(red.finish()->stretchable(4, 0));
    navigation->navigationBar().setShadowImage(blue.finish());
    screen->view()->setBackgroundColor(Color::whiteColor());

    auto image = Renderer::render(*navigation->view(), 1);
    EXPECT_EQ(image->pixelAt(160, 20), kRed);
    // The bar is 44 points high and the 2-point blue shadow covers rows 44 and 45 of the screen
    // below it, so row 47 shows the white screen.
    EXPECT_EQ(image->pixelAt(160, 45), kBlue) << "the shadow lies over the screen below the bar";
    EXPECT_EQ(image->pixelAt(160, 47), kWhite);
}

TEST(Screen, SizeAndScaleComeFromTheSettings)
{
    struct Case {
        int height;
        double scale;
        Rect bounds;
        double expectedScale;
    };
    // A height and scale of 0 fall back to 320 by 480 at scale 1; a height of 1136 with scale 3 is
    // expected to give 568-point bounds at scale 2.
    std::vector<Case> cases {
        { 480, 1, { 0, 0, 320, 480 }, 1 },
        { 568, 2, { 0, 0, 320, 568 }, 2 },
        { 0, 0, { 0, 0, 320, 480 }, 1 },
        { 1136, 3, { 0, 0, 320, 568 }, 2 },
    };
    for (auto const& test : cases) {
        testing_support::UiFixture ui(test.height, test.scale);
        EXPECT_EQ(Screen::bounds(), test.bounds) << test.height;
        EXPECT_EQ(Screen::scale(), test.expectedScale) << test.scale;
        // Tall means more than 480 points high, which holds only in the 568-point cases.
        EXPECT_EQ(Screen::isTall(), test.bounds.height() > 480);
    }
}

TEST_F(RenderTest, APressedButtonDarkensItsPictureUnlessToldNotTo)
{
    ImageCanvas white({ 10, 10 }, 1);
    white.painter().fill({ 0, 0, 10, 10 }, Color::whiteColor());
    auto picture = white.finish();
    auto root = box({ 0, 0, 30, 10 }, Color::clear());
    auto plain = std::make_shared<Button>(Rect { 0, 0, 10, 10 });
    plain->setBackgroundImage(picture);
    auto steady = std::make_shared<Button>(Rect { 10, 0, 10, 10 });
    steady->setBackgroundImage(picture);
    steady->setAdjustsImageWhenHighlighted(false);
    auto ownPicture = std::make_shared<Button>(Rect { 20, 0, 10, 10 });
    ownPicture->setBackgroundImage(picture);
    // This button gets a highlighted picture of its own; the other two have only the normal one.
    ownPicture->setBackgroundImage(picture, Highlighted);
    for (auto const& button : { plain, steady, ownPicture }) {
        root->addSubview(button);
        button->setHighlighted(true);
    }
    auto image = Renderer::render(*root, 1);
    // The plain button's white picture is darkened to about 171 of 255 when highlighted and stays
    // opaque; the steady button and the one with its own picture keep pure white.
    EXPECT_NEAR(image->pixelAt(5, 5).red, 171, 2);
    EXPECT_EQ(image->pixelAt(5, 5).alpha, 255);
    EXPECT_EQ(image->pixelAt(15, 5), kWhite);
    EXPECT_EQ(image->pixelAt(25, 5), kWhite);
}

// A label of several lines that cuts its text wraps first, keeps to the lines
// its height holds and ends the last of them with the ellipsis; it is never
// drawn as one line with the room below left empty.
TEST_F(RenderTest, ACutLabelOfSeveralLinesWrapsThenCutsItsLastLine)
{
    TextMeasurer::replaceForTesting(nullptr);
    auto& measurer = TextMeasurer::shared();
    double const line = measurer.lineHeight(Font::system(15));
    std::string const text = "Icons adapted from open sources, a dock of smoked quartz and a lock screen that glows green at dusk.";
    struct Case {
        char const* name;
        int numberOfLines;
        double lines;
        int shown;
    };
    Case const cases[] = {
        { "any number, two lines of room", 0, 2.5, 2 },
        { "any number, three lines of room", 0, 3.2, 3 },
        { "at most two, room for three", 2, 3.2, 2 },
        { "one line", 1, 3.2, 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The height is floored, so for example 2.5 lines of room holds two whole lines and no
        // part of a third.
        auto label = std::make_shared<Label>(Rect { 0, 0, 200, std::floor(line * c.lines) });
        label->setFont(Font::system(15));
        label->setNumberOfLines(c.numberOfLines);
        label->setText(text);
        // linesShown reports how many lines fit, limited by numberOfLines where it is above 0.
        EXPECT_EQ(label->linesShown(label->bounds()), c.shown);
        int const ink = testing_support::lowestInkRow(*label);
        // Centred in the label: the text takes its lines and no more.
        double const top = (label->bounds().height() - line * c.shown) / 2;
        // The lowest ink must lie inside the last shown line, below that line's top and at most
        // one row past its bottom; ink further down would mean an extra line was drawn.
        EXPECT_GT(ink, top + line * (c.shown - 1)) << "the last line is drawn";
        EXPECT_LT(ink, top + line * c.shown + 1);
    }
}
