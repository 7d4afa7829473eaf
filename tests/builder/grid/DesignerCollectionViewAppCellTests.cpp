/*
 * Tests the 80 x 95 app cell of the grid. A loopback server serves three 59 x 60 icons: a fully
 * transparent one, an opaque coordinate picture, and the same opaque picture 200 ms late. load()
 * sets an address and waits until the image view stops loading. The tests cover the frames and
 * separator, the name's side margins at three scales, the corner radius chosen from a loaded
 * icon's first pixel, ignored empty inputs, a reused cell dropping a load that is still running,
 * and the darkening button shown on touch or selection.
 */
#include "tests/builder/BuilderScreenFixture.h"

#include "Classes/builder/grid/DesignerCollectionViewAppCell.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Renderer.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/net/HttpClient.h"
#include "tests/shell/ScreenFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestPictures.h"

#include <chrono>
#include <thread>

using namespace builder_testing;
using namespace platform;

namespace {

class DesignerCollectionViewAppCellTest : public shell_testing::BundleFixture {
protected:
    testing_support::LoopbackServer loopback;
    std::shared_ptr<DesignerCollectionViewAppCell> cell;

    // Icons on loopback: "/clear.png" fully transparent, "/opaque.png" and
    // "/slow.png" (a moment late) opaque.
    void SetUp() override
    {
        BundleFixture::SetUp();
        std::string const opaque = testing_support::coordinatePicture(59, 60);
        // The transparent icon is the PNG encoding of a blank image of the same size.
        std::string const clear = *Image::blank(59, 60)->pngData();
        auto& server = loopback.server();
        server.Get("/clear.png", [clear](httplib::Request const&, httplib::Response& response) { response.set_content(clear, "image/png"); });
        server.Get("/opaque.png", [opaque](httplib::Request const&, httplib::Response& response) { response.set_content(opaque, "image/png"); });
        // The 200 ms delay keeps this load running while the test reuses the cell.
        server.Get("/slow.png", [opaque](httplib::Request const&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            response.set_content(opaque, "image/png");
        });
        loopback.start();
        cell = std::make_shared<DesignerCollectionViewAppCell>(Rect { 0, 0, 80, 95 });
    }

    void TearDown() override
    {
        cell.reset();
        BundleFixture::TearDown();
    }

    // Loads the icon at `address` and waits for it.
    void load(std::string const& address)
    {
        cell->setIconImage(address);
        ASSERT_TRUE(runUntil([&] { return !cell->imageView().isLoading(); }));
    }
};

TEST_F(DesignerCollectionViewAppCellTest, TheIconStandsInTheMiddleWithItsNameAndLineUnderIt)
{
    // The 59-point icon sits 11 points from the cell's left edge and 10 from its right.
    EXPECT_EQ(cell->imageView().frame(), (Rect { 11, 8, 59, 60 }));
    // 6 + 68 + 6 fills the 80-point width.
    EXPECT_EQ(cell->displayNameLabel().frame(), (Rect { 6, 72, 68, 12 }));
    // The separator covers the last 2 points: 93 + 2 = 95.
    EXPECT_EQ(cell->separator().frame(), (Rect { 0, 93, 80, 2 }));
    EXPECT_TRUE(cell->separator().image()) << "the line is the bundle's picture";
    EXPECT_TRUE(cell->clipsToBounds());
    EXPECT_TRUE(cell->imageView().clipsToBounds()) << "rounded corners clip the icon";

    cell->setShowsSeparator(false);
    EXPECT_TRUE(cell->separator().isHidden());
    cell->setShowsSeparator(true);
    EXPECT_FALSE(cell->separator().isHidden());
}

// A long name is shortened within its cell, leaving a margin at each side
// free, so that it never runs into the next name or to the screen's edge.
TEST_F(DesignerCollectionViewAppCellTest, ALongNameStaysClearOfTheCellsSides)
{
    TextMeasurer::replaceForTesting(nullptr);
    cell->setDisplayName("Game Center Extra Long Name");
    // A fractional scale (768 / 568) is included next to 1 and 2 so pixel rounding at the margins
    // is exercised.
    for (double scale : { 1.0, 768.0 / 568.0, 2.0 }) {
        SCOPED_TRACE(scale);
        auto const shot = Renderer::render(*cell, scale);
        ASSERT_TRUE(shot);
        int inked = 0;
        // Only the label's rows, 72 to 84 points, converted to pixels.
        for (int y = int(72 * scale); y < int(84 * scale); ++y) {
            for (int x = 0; x < shot->pixelWidth(); ++x) {
                // Margin columns lie within kNameMargin of either edge; the left test subtracts
                // one pixel, so the column at the rounded margin's edge is not counted.
                bool const margin = x < int(DesignerCollectionViewAppCell::kNameMargin * scale) - 1
                    || x > shot->pixelWidth() - int(DesignerCollectionViewAppCell::kNameMargin * scale);
                bool const ink = shot->pixelAt(x, y).alpha > 40;
                inked += ink;
                EXPECT_FALSE(margin && ink) << "at " << x << "," << y;
            }
        }
        EXPECT_GT(inked, 20) << "the name is drawn";
    }
}

TEST_F(DesignerCollectionViewAppCellTest, ALoadedIconIsSquareOnlyWhenItsFirstPixelIsTransparent)
{
    struct Case {
        bool opaque;
        double radius;
    };
    // Each case resets the radius to 5 first, so a change to 0 or 10 can only come from the load.
    for (auto const& c : { Case { false, 0 }, Case { true, 10 } }) {
        SCOPED_TRACE(c.opaque ? "opaque" : "transparent");
        cell->imageView().setCornerRadius(5);
        load(loopback.url(c.opaque ? "/opaque.png" : "/clear.png"));
        ASSERT_TRUE(cell->imageView().image()) << cell->imageView().lastPathToNetworkImage();
        EXPECT_EQ(cell->imageView().cornerRadius(), c.radius);
    }

    // A picture given as it is keeps the corners the cell has.
    cell->imageView().setCornerRadius(5);
    // An image set directly leaves the radius alone.
    cell->setIconImage(Image::blank(59, 59));
    EXPECT_EQ(cell->imageView().cornerRadius(), 5);
}

TEST_F(DesignerCollectionViewAppCellTest, NoPictureAndNoAddressChangeNothing)
{
    auto shown = Image::blank(59, 59);
    cell->setIconImage(shown);
    // A null image and an empty address are both ignored.
    cell->setIconImage(std::shared_ptr<Image>());
    cell->setIconImage(std::string());
    EXPECT_EQ(cell->imageView().image(), shown);
    EXPECT_FALSE(cell->imageView().isLoading());
}

TEST_F(DesignerCollectionViewAppCellTest, ALoadStillRunningNeverReachesTheCellsNextApplication)
{
    auto next = Image::blank(59, 59);
    cell->imageView().setCornerRadius(5);
    cell->setIconImage(loopback.url("/slow.png"));
    ASSERT_TRUE(cell->imageView().isLoading());

    // Reused for an application that brings its picture.
    cell->prepareForReuse();
    cell->setIconImage(next);
    // The predicate is never true, so this simply waits the full 0.6, longer than the 200 ms
    // delay, giving the dropped load time to land.
    runUntil([] { return false; }, 0.6);
    EXPECT_EQ(cell->imageView().image(), next);
    EXPECT_EQ(cell->imageView().cornerRadius(), 5) << "the dropped load set no corners";

    // Reused for one with no picture at all: it shows the blank icon, not
    // the last.
    cell->setIconImage(loopback.url("/slow.png"));
    cell->prepareForReuse();
    runUntil([] { return false; }, 0.6);
    auto const blank = ImageRegistry::shared().named(DesignerCollectionViewAppCell::kBlankIcon);
    ASSERT_TRUE(blank) << "the bundle has the blank icon";
    EXPECT_EQ(cell->imageView().image(), blank);
}

TEST_F(DesignerCollectionViewAppCellTest, ATouchedOrSelectedApplicationShowsItsIconDarkened)
{
    cell->setIconImage(Image::blank(59, 59));
    for (bool selected : { false, true }) {
        SCOPED_TRACE(selected ? "selected" : "highlighted");
        // Picks setSelected or setHighlighted for the case.
        auto set = [&](bool on) { selected ? cell->setSelected(on) : cell->setHighlighted(on); };
        set(true);
        // The image view's button is what darkens the icon; it is shown only while the state is
        // on.
        EXPECT_FALSE(cell->imageView().button().isHidden());
        set(false);
        EXPECT_TRUE(cell->imageView().button().isHidden());
    }
}

}
