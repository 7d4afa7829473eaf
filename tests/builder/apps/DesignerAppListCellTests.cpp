/*
 * Tests the app list row cell. A face drawn at scale 2 before any text is set is the baseline, and
 * differenceIn compares a later drawing with it pixel by pixel inside an area to find where text
 * landed, how bright it is and where its black shadow lies. The fixture serves a 41 x 42
 * coordinate picture from a loopback HTTP server so that the icon's network path can run, and
 * after each test it stops the server and resets the shared HTTP client. The tests cover the
 * views' frames and stacking, the icon inputs that are accepted or ignored, the selection and
 * highlight backgrounds, and the texts' fonts, greys, shadows and truncation.
 */
#include "tests/builder/BuilderScreenFixture.h"

#include "Classes/builder/apps/DesignerAppListCell.h"
#include "Classes/builder/apps/DesignerAppListCellView.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Renderer.h"
#include "tests/shell/ScreenFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestPictures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace builder_testing;
using namespace platform;

namespace {

// Where a drawing differs from the row without texts, in points, and what
// the changed pixels hold.
struct Difference {
    // Count of pixels that differ from the plain drawing; when it is zero, the bounds below keep
    // their starting values.
    int changed { 0 };
    // The bounds start at impossible extremes (1e9 and -1), so the first changed pixel sets each
    // of them through min or max.
    double left { 1e9 };
    double right { -1 };
    double top { 1e9 };
    double bottom { -1 };
    // Highest red channel among the changed pixels, with the pixel that holds it; the expected
    // text colours are greys, so red stands for all three channels.
    int brightest { 0 };
    Pixel brightestPixel;
    // Changed pixels whose channels are all below 6, counted as shadow.
    int blackPixels { 0 };
    // The highest rows of the text's own colour and of its black shadow.
    double topOfText { 1e9 };
    double topOfShadow { 1e9 };
};

// Walks the area in pixels, using the drawn image's scale and clamping to its pixel size, and
// converts every hit back to points: at scale 2, pixel column 120 gives left 60 and right 60.5.
// The plain image must be at least as large as the drawn one.
Difference differenceIn(Image const& drawn, Image const& plain, Rect const& area)
{
    Difference found;
    double const scale = drawn.scale();
    // Clamping to the drawn image's height keeps an area that runs past its bottom from reading
    // outside it.
    for (int y = int(area.y() * scale); y < int(area.maxY() * scale) && y < drawn.pixelHeight(); ++y) {
        for (int x = int(area.x() * scale); x < int(area.maxX() * scale) && x < drawn.pixelWidth(); ++x) {
            Pixel const p = drawn.pixelAt(x, y);
            Pixel const q = plain.pixelAt(x, y);
            // Pixels that match the baseline are background and count for nothing.
            if (p == q)
                continue;
            ++found.changed;
            found.left = std::min(found.left, x / scale);
            found.right = std::max(found.right, (x + 1) / scale);
            found.top = std::min(found.top, y / scale);
            found.bottom = std::max(found.bottom, (y + 1) / scale);
            if (p.red > found.brightest) {
                found.brightest = p.red;
                found.brightestPixel = p;
            }
            // A pixel with every channel below 6 counts as shadow.
            bool const black = p.red < 6 && p.green < 6 && p.blue < 6;
            found.blackPixels += black;
            if (black)
                found.topOfShadow = std::min(found.topOfShadow, y / scale);
            // A pixel more than 40 redder than the baseline counts as text, which leaves out the
            // shadow's dark pixels.
            if (p.red > q.red + 40)
                found.topOfText = std::min(found.topOfText, y / scale);
        }
    }
    return found;
}

class DesignerAppListCellTest : public shell_testing::BundleFixture {
protected:
    testing_support::LoopbackServer loopback;
    std::shared_ptr<DesignerAppListCell> cell;

    // Registers the /icon.png route before starting the server, then makes a cell with the Default
    // style.
    void SetUp() override
    {
        BundleFixture::SetUp();
        std::string const icon = testing_support::coordinatePicture(41, 42);
        // The handler captures the PNG bytes by value, so they stay valid after SetUp returns.
        loopback.server().Get("/icon.png", [icon](httplib::Request const&, httplib::Response& response) { response.set_content(icon, "image/png"); });
        loopback.start();
        cell = std::make_shared<DesignerAppListCell>(TableViewCellStyle::Default, "App");
        // As a table lays its rows out.
        cell->setFrame({ 0, 0, 320, DesignerAppListCell::kHeight });
    }

    // The cell is dropped before the server stops, and the shared client is reset last.
    void TearDown() override
    {
        cell.reset();
        loopback.stop();
        HttpClient::resetSharedForTesting();
        BundleFixture::TearDown();
    }

    // Renders only the face view, not the icon, at scale 2, so pixel coordinates are twice the
    // point ones.
    std::shared_ptr<Image> drawnFace() { return Renderer::render(*cell->cellView(), 2); }
};

TEST_F(DesignerAppListCellTest, TheFaceAndTheIconLieOnTheCellItself)
{
    EXPECT_EQ(cell->selectionStyle(), TableViewCellSelectionStyle::None);
    EXPECT_EQ(cell->cellView()->frame(), (Rect { 0, 0, 320, 56 })) << "as wide as the cell was made";
    // The icon frame is 41 x 42, the size of the served picture.
    EXPECT_EQ(cell->iconView()->frame(), (Rect { 9, 7, 41, 42 }));
    auto const& subviews = cell->subviews();
    auto const face = std::find(subviews.begin(), subviews.end(), cell->cellView());
    auto const icon = std::find(subviews.begin(), subviews.end(), cell->iconView());
    ASSERT_NE(face, subviews.end()) << "not in the content view";
    ASSERT_NE(icon, subviews.end());
    // Subviews are ordered back to front, so an earlier position is drawn beneath a later one.
    EXPECT_LT(face, icon) << "the icon lies over the face";
}

TEST_F(DesignerAppListCellTest, TheIconComesFromAPictureOrAnAddressAndNothingElse)
{
    auto const picture = Image::blank(41, 42);
    cell->setAppIcon(picture);
    EXPECT_EQ(cell->iconView()->image(), picture) << "a picture shows as it is";
    EXPECT_FALSE(cell->iconView()->isLoading());

    // An empty AppIcon and one holding a null image pointer are both ignored: the earlier picture
    // stays and no load starts.
    for (auto const& ignored : { AppIcon {}, AppIcon { std::shared_ptr<Image>() } }) {
        cell->setAppIcon(ignored);
        EXPECT_EQ(cell->iconView()->image(), picture);
        EXPECT_FALSE(cell->iconView()->isLoading());
    }

    cell->setAppIcon(loopback.url("/icon.png"));
    EXPECT_EQ(cell->iconView()->lastPathToNetworkImage(), loopback.url("/icon.png"));
    // Waits up to 60 for the load to finish and for a new image to replace the earlier picture.
    ASSERT_TRUE(runUntil([&] { return !cell->iconView()->isLoading() && cell->iconView()->image() != picture; }, 60));
    auto const loaded = cell->iconView()->image();
    ASSERT_TRUE(loaded);
    // The coordinate picture's pixels say where they came from.
    Pixel const corner = loaded->pixelAt(loaded->pixelWidth() - 1, loaded->pixelHeight() - 1);
    EXPECT_GT(corner.red, 0);
    EXPECT_GT(corner.green, 0);
}

TEST_F(DesignerAppListCellTest, SelectionAndHighlightShowTheSelectedPicture)
{
    // Both backgrounds come from the bundle by name.
    auto const normal = ImageRegistry::shared().named(DesignerAppListCellView::kBackgroundPicture);
    auto const selected = ImageRegistry::shared().named(DesignerAppListCellView::kSelectedBackgroundPicture);
    ASSERT_TRUE(normal && selected) << "the bundle has both pictures";
    // A spot of the row that no text reaches.
    auto shownAtSpot = [&] {
        auto face = drawnFace();
        // Point (300, 45), scaled to pixels.
        return face->pixelAt(int(300 * face->scale()), int(45 * face->scale()));
    };
    auto pictureAtSpot = [](Image const& picture) { return picture.pixelAt(int(300 * picture.scale()), int(45 * picture.scale())); };
    // The spot must differ between the two pictures, or the comparisons below could not tell them
    // apart.
    ASSERT_NE(pictureAtSpot(*normal), pictureAtSpot(*selected));

    EXPECT_EQ(shownAtSpot(), pictureAtSpot(*normal));
    // One state change: the setter to call through a member pointer, the value to pass, and
    // whether the face should then show the selected picture.
    struct Step {
        char const* what;
        void (DesignerAppListCell::*set)(bool, bool);
        bool on;
        bool shownSelected;
    };
    Step const steps[] = {
        { "selected", &DesignerAppListCell::setSelected, true, true },
        { "deselected", &DesignerAppListCell::setSelected, false, false },
        { "pressed", &DesignerAppListCell::setHighlighted, true, true },
        { "let go", &DesignerAppListCell::setHighlighted, false, false },
    };
    // Each step renders first, so needsDisplay is clear and the check after the setter proves the
    // setter marked the face.
    for (auto const& step : steps) {
        SCOPED_TRACE(step.what);
        drawnFace();
        ASSERT_FALSE(cell->cellView()->needsDisplay());
        ((*cell).*step.set)(step.on, false);
        EXPECT_TRUE(cell->cellView()->needsDisplay()) << "the face is drawn anew";
        EXPECT_EQ(cell->cellView()->selected(), step.shownSelected);
        EXPECT_EQ(shownAtSpot(), pictureAtSpot(step.shownSelected ? *selected : *normal));
    }
}

// The title in bold 14 and grey 163 from (60, 10), the subtitle in bold 11
// and grey 111 from (60, 29), each with a hard black shadow a point above.
TEST_F(DesignerAppListCellTest, TheTwoTextsAreDrawnInTheirFontsColoursAndShadows)
{
    // Baseline with no texts; the second render clears needsDisplay so the check below shows
    // setAppTitle set it.
    auto const plain = drawnFace();
    drawnFace();
    cell->setAppTitle("Notes");
    EXPECT_TRUE(cell->cellView()->needsDisplay());
    cell->setAppSubtitle("com.apple.mobilenotes");
    auto const drawn = drawnFace();
    auto& measurer = TextMeasurer::shared();

    struct Case {
        char const* what;
        Rect area;
        std::string text;
        Font font;
        int grey;
        double top;
    };
    // The title is searched in the top 26 points and the subtitle in the remaining 30, which
    // together make the 56-point row.
    Case const cases[] = {
        { "title", { 0, 0, 320, 26 }, "Notes", DesignerAppListCellView::titleFont(), 163, 10 },
        { "subtitle", { 0, 26, 320, 30 }, "com.apple.mobilenotes", DesignerAppListCellView::subtitleFont(), 111, 29 },
    };
    EXPECT_EQ(DesignerAppListCellView::titleFont(), Font::boldSystem(14));
    EXPECT_EQ(DesignerAppListCellView::subtitleFont(), Font::boldSystem(11));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Difference const d = differenceIn(*drawn, *plain, c.area);
        // More than 20 changed pixels means the text was drawn at all.
        ASSERT_GT(d.changed, 20);
        EXPECT_NEAR(d.left, 60, 2);
        // As wide as the text in its bold font.
        EXPECT_NEAR(d.right - d.left, measurer.widthOf(c.text, c.font), 2);
        // The text's top row must fall in [top, top + 5), for example 10 to under 15 for the
        // title.
        EXPECT_GE(d.topOfText, c.top);
        EXPECT_LT(d.topOfText, c.top + 5);
        // For example, text whose top row is at 11 needs its shadow's top row at 10.
        EXPECT_EQ(d.topOfText - d.topOfShadow, 1) << "the shadow lies a point above the text";
        // The brightest pixel is the text colour, within 2 of the grey, for example 163 for the
        // title.
        EXPECT_NEAR(d.brightestPixel.red, c.grey, 2);
        EXPECT_NEAR(d.brightestPixel.green, c.grey, 2);
        EXPECT_NEAR(d.brightestPixel.blue, c.grey, 2);
        EXPECT_GT(d.blackPixels, 5) << "the shadow is black and unblurred";
    }
    // Writes the whole cell as a PNG into the test temp folder.
    auto const folder = std::filesystem::path(testing::TempDir()) / "app-list-cell";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(Renderer::writePNG(*cell, folder / "cell.png", 2));
}

TEST_F(DesignerAppListCellTest, TextsLongerThan200PointsAreCutAtTheirTail)
{
    auto const plain = drawnFace();
    std::string const title = "An Application With A Very Long Name Indeed";
    std::string const subtitle = "com.example.an.application.with.a.very.long.identifier";
    // Guards that both strings really exceed 200 points in their fonts; otherwise the truncation
    // checks would prove nothing.
    ASSERT_GT(TextMeasurer::shared().widthOf(title, DesignerAppListCellView::titleFont()), 200);
    ASSERT_GT(TextMeasurer::shared().widthOf(subtitle, DesignerAppListCellView::subtitleFont()), 200);
    cell->setAppTitle(title);
    cell->setAppSubtitle(subtitle);
    auto const drawn = drawnFace();
    for (auto const& area : { Rect { 0, 0, 320, 26 }, Rect { 0, 26, 320, 30 } }) {
        Difference const d = differenceIn(*drawn, *plain, area);
        // Text starts near x 60, so 60 + 200 plus a point for rounding gives the 261 limit.
        EXPECT_LE(d.right, 261) << "nothing past 200 points from the start";
        EXPECT_GT(d.right, 240) << "the text runs up to its limit";
        // A height under 20 points rules out wrapping onto a second line.
        EXPECT_LT(d.bottom - d.top, 20) << "on one line";
    }
}

}
