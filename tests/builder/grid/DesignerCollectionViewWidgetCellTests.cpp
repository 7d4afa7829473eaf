/*
 * Tests the builder grid's widget card, placed at 15,15 with size 290 x 205 in a 320 x 480 window,
 * with a delegate that records picker requests. Each test drives the card through the fixture's
 * show(), which sets the kind first, then both image strings, then asks for a redraw. The tests
 * check the slot frames for each kind, which image type each add button asks the picker for, and
 * that the plus placeholder stays in an empty slot. They also follow a picture fetched from a
 * deliberately slow loopback route, and compare renderings of each kind pixel by pixel.
 */
#include "tests/builder/BuilderScreenFixture.h"

#include "Classes/builder/grid/DesignerCollectionViewWidgetCell.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/shell/ScreenFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestPictures.h"

#include <chrono>
#include <thread>

using namespace builder_testing;
using namespace platform;

namespace {

// Keeps every image type the card asks a picker for, in call order, so a test can compare the
// whole sequence at once.
class RecordingCardDelegate : public DesignerCollectionViewWidgetDelegate {
public:
    std::vector<int> pickers;
    void presentPickerViewWithImageType(int imageType) override { pickers.push_back(imageType); }
};

// A card in a window, and a picture server on loopback whose "/slow.png"
// takes a moment to answer.
class DesignerCollectionViewWidgetCellTest : public shell_testing::BundleFixture {
protected:
    testing_support::LoopbackServer loopback;
    std::shared_ptr<Window> window;
    std::unique_ptr<TouchDriver> driver;
    // Made fresh with each fixture, so every test starts with an empty record of picker requests.
    std::shared_ptr<RecordingCardDelegate> listener = std::make_shared<RecordingCardDelegate>();
    std::shared_ptr<DesignerCollectionViewWidgetCell> card;

    void SetUp() override
    {
        BundleFixture::SetUp();
        std::string const picture = testing_support::coordinatePicture(78, 117);
        // The route is registered before the server starts. The 300 ms sleep keeps a load in
        // flight long enough for runUntil to see the loading state before the 78 x 117 picture,
        // the wallpaper slot's size, arrives.
        loopback.server().Get("/slow.png", [picture](httplib::Request const&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            response.set_content(picture, "image/png");
        });
        loopback.start();
        window = std::make_shared<Window>(Rect { 0, 0, 320, 480 });
        window->makeKeyAndVisible();
        driver = std::make_unique<TouchDriver>(window);
        card = std::make_shared<DesignerCollectionViewWidgetCell>(Rect { 15, 15, 290, 205 });
        card->setDelegate(listener);
        window->addSubview(card);
    }

    // Drops the card before the driver and the window that host it, and only then lets the base
    // fixture tear down.
    void TearDown() override
    {
        card.reset();
        driver.reset();
        window.reset();
        BundleFixture::TearDown();
    }

    // The kind goes in before the images, so any picture that arrives at once meets the slot
    // frames of its own kind. The tests pass "none" as well as nullopt, and both leave the plus
    // showing.
    void show(int kind, std::optional<std::string> image1, std::optional<std::string> image2 = std::nullopt)
    {
        card->setWidgetType(kind);
        card->setImage1(image1);
        card->setImage2(image2);
        card->setNeedsDisplay();
    }
    // The tests compare this with EXPECT_EQ on shared pointers, so they rely on the registry
    // handing back the same image object for the same name each time.
    static std::shared_ptr<Image> plus() { return ImageRegistry::shared().named("builderWidgetPlus.png"); }
};

TEST_F(DesignerCollectionViewWidgetCellTest, AReusedCardTakesItsNewSizeAfterItIsSetUp)
{
    // The grid reuses the dock card for the wallpapers: set up first, then
    // given the taller frame.
    card->setFrame({ 15, 15, 290, 135 });
    // The card is laid out at the shorter 135-point height and set up as a dock and then as
    // wallpapers before it gets the taller frame. The later layout alone must then stretch the
    // cell view and place the second slot.
    card->layoutIfNeeded();
    show(1, "none");
    show(0, "none");
    card->setFrame({ 15, 15, 290, 205 });
    card->layoutIfNeeded();
    EXPECT_EQ(card->cellView().frame(), (Rect { 0, 0, 290, 205 }));
    EXPECT_EQ(card->addButton2().frame(), (Rect { 168, 50, 78, 117 }));
    EXPECT_FALSE(card->addButton2().isHidden());
}

// A picture that comes at once from the cache is fitted to its loader's
// frame as the builder hands it over: a card reused for the other kind must
// have its own kind's frames by then.
TEST_F(DesignerCollectionViewWidgetCellTest, AReusedCardTakesItsKindsSlotsBeforeItsPictures)
{
    // The dock slot runs from x 44 to 246, which is the same right edge as the second wallpaper
    // slot (168 + 78).
    show(1, "none");
    ASSERT_EQ(card->imageView1().frame(), (Rect { 44, 50, 202, 59 }));
    // Only the kind changes here, with no new images, so the image views must move to the new
    // kind's slots from setWidgetType itself.
    card->setWidgetType(0);
    EXPECT_EQ(card->imageView1().frame(), (Rect { 43, 50, 78, 117 })) << "the lock screen's slot, not the dock's";
    EXPECT_EQ(card->imageView2().frame(), (Rect { 168, 50, 78, 117 }));
    card->setWidgetType(1);
    EXPECT_EQ(card->imageView1().frame(), (Rect { 44, 50, 202, 59 }));
}

TEST_F(DesignerCollectionViewWidgetCellTest, EachSlotOpensThePickerForItsKindOfImage)
{
    show(0, "none");
    EXPECT_EQ(card->cellView().frame(), card->contentView()->bounds());
    EXPECT_EQ(card->addButton1().frame(), (Rect { 43, 50, 78, 117 }));
    EXPECT_EQ(card->addButton2().frame(), (Rect { 168, 50, 78, 117 }));
    EXPECT_EQ(card->addButton1().image(), plus()) << "an empty lock screen shows the plus";
    EXPECT_EQ(card->addButton2().image(), plus()) << "so does a slot with nothing stored";
    // ASSERT makes sure each tap landed before the recorded order is checked: lock screen (2),
    // then home screen (1).
    ASSERT_TRUE(driver->tap(card->addButton1()));
    ASSERT_TRUE(driver->tap(card->addButton2()));
    EXPECT_EQ(listener->pickers, (std::vector<int> { 2, 1 })) << "lock screen, then home screen";

    listener->pickers.clear();
    show(1, std::nullopt);
    EXPECT_EQ(card->addButton1().frame(), (Rect { 44, 50, 202, 59 }));
    EXPECT_TRUE(card->addButton2().isHidden()) << "the dock has one slot";
    ASSERT_TRUE(driver->tap(card->addButton1()));
    EXPECT_EQ(listener->pickers, (std::vector<int> { 3 }));

    // Kind 5 shows neither add button.
    show(5, std::nullopt);
    EXPECT_TRUE(card->addButton1().isHidden());
    EXPECT_TRUE(card->addButton2().isHidden());
}

TEST_F(DesignerCollectionViewWidgetCellTest, ALoadingSlotShowsOnlyItsColourThenThePicture)
{
    show(0, loopback.url("/slow.png"), "none");
    // The plus must clear while the slow route is still sleeping, and the image view must report
    // that it is loading.
    ASSERT_TRUE(runUntil([&] { return !card->addButton1().image(); })) << "the plus goes when the load starts";
    EXPECT_TRUE(card->imageView1().isLoading());
    EXPECT_EQ(card->addButton2().image(), plus());

    ASSERT_TRUE(runUntil([&] { return !card->imageView1().isLoading(); }));
    ASSERT_TRUE(card->addButton1().image());
    // Once loading ends, the button shows the very image object that the image view holds.
    EXPECT_EQ(card->addButton1().image(), card->imageView1().image());
}

TEST_F(DesignerCollectionViewWidgetCellTest, AnEmptiedSlotStaysEmptyWhenAnEarlierLoadEnds)
{
    show(0, loopback.url("/slow.png"));
    // Waits until the slow load has begun, then empties the slot while that load is still in
    // flight.
    ASSERT_TRUE(runUntil([&] { return !card->addButton1().image(); }));
    show(0, "none");
    // The predicate never becomes true, so this just runs the loop for 0.8 s, well past the 300 ms
    // reply, and lets the earlier load finish.
    runUntil([] { return false; }, 0.8);
    EXPECT_EQ(card->addButton1().image(), plus());
    EXPECT_FALSE(card->imageView1().image());
}

}

namespace {

// Whether any pixel inside `rect` differs between two renderings.
bool differsWithin(Image const& a, Image const& b, PixelRect const& rect)
{
    // Walks the rows from rect.y up to rect.y + height, exclusive, and stops at the first
    // differing pixel. A rect with zero width or height yields false. Callers keep rect inside
    // both images, because every coordinate in it is read.
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            if (a.pixelAt(x, y) != b.pixelAt(x, y))
                return true;
        }
    }
    return false;
}

TEST_F(DesignerCollectionViewWidgetCellTest, EachKindOfCardDrawsItsOwnSlotFramesAndTheIconOptionsCardNone)
{
    // Renders a bare cell view, without any card, at scale 1 so that the pixel rects below match
    // points.
    auto render = [](int kind) {
        auto view = std::make_shared<DesignerCollectionViewWidgetCellView>(Rect { 0, 0, 290, 205 });
        view->setWidgetType(kind);
        return Renderer::render(*view, 1);
    };
    auto const wallpapers = render(DesignerCollectionViewWidgetCellView::Wallpapers);
    auto const dock = render(DesignerCollectionViewWidgetCellView::Dock);
    auto const options = render(DesignerCollectionViewWidgetCellView::IconOptions);
    ASSERT_TRUE(wallpapers && dock && options);

    // The lock strip (x 40 to 43) ends right at the left edge of the lock slot at x 43. The dock
    // strip (y 47 to 50) ends right at the top of the dock slot at y 50. The captions band (y 175
    // to 190) lies below the slots, which end at 50 + 117 = 167.
    PixelRect const lockFrameEdge { 40, 120, 3, 10 };
    PixelRect const dockFrameEdge { 120, 47, 10, 3 };
    PixelRect const captions { 40, 175, 210, 15 };
    PixelRect const title { 15, 8, 120, 18 };
    EXPECT_TRUE(differsWithin(*wallpapers, *options, lockFrameEdge));
    EXPECT_TRUE(differsWithin(*wallpapers, *options, captions));
    EXPECT_TRUE(differsWithin(*dock, *options, dockFrameEdge));
    EXPECT_FALSE(differsWithin(*dock, *options, captions)) << "only the wallpapers have captions";
    EXPECT_TRUE(differsWithin(*wallpapers, *options, title)) << "each kind has its own title";
    EXPECT_STREQ(DesignerCollectionViewWidgetCellView::titleFor(DesignerCollectionViewWidgetCellView::IconOptions), "Icon Options");
}

}
