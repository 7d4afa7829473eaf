/*
 * Exercises the photo chooser end to end. Pictures are written at handset paths, an
 * ImagePickerController is presented over a window's root view controller, and TouchDriver taps
 * the grid, the crop screen and alerts as a person would. Thumbnails are made off the main thread
 * and posted back to the main run loop, so present waits for them; a test that presents directly
 * instead sees the grid before they arrive. The Chooser delegate records what is handed back or
 * cancelled and dismisses the chooser, which lets a test present again in a loop. Files standing
 * for the desktop go in a sibling folder that the fixture's destructor removes.
 */
#include "UiFixture.h"
#include "tests/support/TestPictures.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkQueue.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoAlbumViewController.h"
#include "platform/ui/PhotoCropViewController.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>

using namespace platform;
using testing_support::coordinatePicture;
using testing_support::PictureFormat;

namespace {

// Hears what the chooser hands back and closes it, as a screen does.
class Chooser final : public ImagePickerControllerDelegate {
public:
    // Every pick in order; tests read front() after a single tap.
    std::vector<ImagePickerMediaInfo> picked;
    // Counts cancellations; the cancel test resets it for each case.
    int cancelled { 0 };

    // Dismissing here is what leaves root with no presented controller after a pick.
    void imagePickerController(ImagePickerController& picker, ImagePickerMediaInfo const& info) override
    {
        picked.push_back(info);
        picker.dismiss(true);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override
    {
        ++cancelled;
        picker.dismiss(true);
    }
};

// A delegate that takes neither call.
class Indifferent final : public ImagePickerControllerDelegate { };

class ImagePickerTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
    TouchDriver driver { window };

    // The window is made key and visible so that whatever is presented shows on the screen the
    // driver searches.
    ImagePickerTest()
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // Writes a picture (or any bytes) at a handset path.
    static void put(std::string const& handsetFile, std::string const& bytes)
    {
        // handsetPath maps the handset path to a real file path, and missing parent folders are
        // made before the write.
        auto real = handsetPath(handsetFile);
        files::createFolder(real.parent_path());
        ASSERT_TRUE(files::writeAtomically(real, bytes));
    }

    // Uses the photo library source and, when no delegate is given, the shared chooser. The
    // animated presentation and one wait run before the thumbnails are awaited, so the grid is
    // complete when this returns.
    std::shared_ptr<ImagePickerController> present(bool allowsEditing = false, std::shared_ptr<ImagePickerControllerDelegate> delegate = nullptr)
    {
        auto picker = std::make_shared<ImagePickerController>();
        picker->setSourceType(ImagePickerSourceType::PhotoLibrary);
        picker->setAllowsEditing(allowsEditing);
        picker->setDelegate(delegate ? delegate : std::static_pointer_cast<ImagePickerControllerDelegate>(chooser));
        root->present(picker, true);
        TouchDriver::wait(1);
        waitForThumbnails(*picker);
        return picker;
    }

    // The thumbnails are made off the main thread and arrive as posted work.
    static void waitForThumbnails(ImagePickerController& picker)
    {
        // Runs the main loop until the picker says it has stopped making thumbnails, with a limit
        // of 30; if they never come, the test fails but goes on.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return !picker.isMakingThumbnails(); }, 30)) << "the thumbnails never came";
        TouchDriver::wait(0);
    }

    std::shared_ptr<CollectionView> grid()
    {
        // Takes the last of the grids the driver finds, or null when none is on screen.
        auto grids = driver.viewsOfClass<CollectionView>();
        return grids.empty() ? nullptr : grids.back();
    }

    void tapThumbnail(int item)
    {
        auto shown = grid();
        ASSERT_TRUE(shown);
        // The item's frame is in the grid's coordinates, so its middle is converted to window
        // coordinates before the tap.
        auto attributes = shown->layoutAttributesForItemAtIndexPath(IndexPath::forItem(item, 0));
        ASSERT_TRUE(attributes);
        driver.tap(shown->convertPoint({ attributes->frame.midX(), attributes->frame.midY() }, nullptr));
        TouchDriver::wait(1);
    }

    // A file outside the handset, as the desktop holds it.
    std::filesystem::path desktopFile(std::string const& name, std::string const& bytes)
    {
        // A folder beside the fixture's root, named after it with -desktop added, so these files
        // are reached only through addPictureFile.
        auto folder = ui.root().parent_path() / (ui.root().filename().string() + "-desktop");
        files::createFolder(folder);
        auto file = folder / name;
        EXPECT_TRUE(files::writeAtomically(file, bytes));
        // Remembered so the destructor can remove it; every call writes into this same folder.
        m_desktop = folder;
        return file;
    }

    ~ImagePickerTest() override
    {
        // Tests that made no desktop file leave nothing to remove.
        if (!m_desktop.empty())
            files::removeRecursively(m_desktop);
    }

private:
    std::filesystem::path m_desktop;
};

}

TEST_F(ImagePickerTest, ThereIsNoCameraOnlyThePhotoFolder)
{
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::SavedPhotosAlbum));
    auto picker = std::make_shared<ImagePickerController>();
    // Asking for the camera leaves the source at the photo library.
    picker->setSourceType(ImagePickerSourceType::Camera);
    EXPECT_EQ(picker->sourceType(), ImagePickerSourceType::PhotoLibrary);
}

TEST_F(ImagePickerTest, TheGridShowsEveryPictureOfTheFolderAndItsSubfoldersAndNothingElse)
{
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG", coordinatePicture(40, 30));
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0002.JPG", coordinatePicture(30, 40, PictureFormat::JPEG));
    put("/private/var/mobile/Media/DCIM/Trips/2026/beach.jpeg", coordinatePicture(20, 20, PictureFormat::JPEG));
    // Of these files only the three whole PNG and JPEG pictures are listed, including the one two
    // folders down; the text file, the empty file and the cut-off files are not.
    put("/private/var/mobile/Media/DCIM/notes.txt", "not a picture");
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0003.GIF", "GIF89a");
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0004.PNG", "\x89PNG\r\n\x1a\nthe rest is lost");
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0005.JPG", "");
    put("/private/var/mobile/Media/Elsewhere/outside.png", coordinatePicture(10, 10));
    // Elsewhere lies outside DCIM; linking it in as DCIM/Linked checks that outside.png, reachable
    // only through the link, stays unlisted.
    std::filesystem::create_directory_symlink(handsetPath("/private/var/mobile/Media/Elsewhere"), handsetPath("/private/var/mobile/Media/DCIM/Linked"));

    auto picker = present();
    EXPECT_EQ(picker->shownPicturePaths(), (std::vector<std::string> {
                                               "/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG",
                                               "/private/var/mobile/Media/DCIM/100APPLE/IMG_0002.JPG",
                                               "/private/var/mobile/Media/DCIM/Trips/2026/beach.jpeg",
                                           }));
    EXPECT_TRUE(driver.isTextVisible("Photos"));
    EXPECT_TRUE(driver.isTextVisible("Cancel"));
    ASSERT_TRUE(grid());
    auto cells = grid()->visibleCells();
    ASSERT_EQ(cells.size(), 5u) << "the two picture files that do not open keep their places";
    int withThumbnails = 0;
    for (auto const& cell : cells) {
        auto thumbnail = std::dynamic_pointer_cast<ImageView>(cell->contentView()->viewWithTag(PhotoAlbumViewController::kThumbnailTag));
        ASSERT_TRUE(thumbnail);
        if (!thumbnail->image())
            continue;
        ++withThumbnails;
        EXPECT_EQ(thumbnail->image()->size(), (Size { 75, 75 })) << "a square thumbnail";
    }
    EXPECT_EQ(withThumbnails, 3);
    // Cells are 75 square with a 4-point margin, so each step is 79: the fifth cell sits at y = 4
    // + 79 = 83 in the first column, which puts four cells on a row.
    EXPECT_EQ(cells.front()->frame(), (Rect { 4, 4, 75, 75 }));
    // The fifth starts the second line on the grid's first column, and the
    // count stands under it.
    EXPECT_EQ(grid()->cellForItemAtIndexPath(IndexPath::forItem(4, 0))->frame(), (Rect { 4, 83, 75, 75 }));
    // The count includes all five places, the two that do not open among them, though only three
    // paths are listed.
    EXPECT_TRUE(driver.isTextVisible("5 Photos")) << driver.describeScreen();
    // The first picture is 40 x 30: its thumbnail is its middle 30 x 30.
    auto first = std::dynamic_pointer_cast<ImageView>(grid()->cellForItemAtIndexPath(IndexPath::forItem(0, 0))->contentView()->viewWithTag(PhotoAlbumViewController::kThumbnailTag));
    ASSERT_TRUE(first && first->image());
    // coordinatePicture stores each pixel's x in red and y in green, so red 5 at the thumbnail's
    // (0, 0) means the 30 x 30 middle starts at x = (40 - 30) / 2 = 5.
    EXPECT_EQ(first->image()->pixelAt(0, 0), (Pixel { 5, 0, 255, 255 }));
    // The thumbnail is 75 points across but only 30 pixels wide, so it keeps the crop's own
    // pixels.
    EXPECT_EQ(first->image()->pixelWidth(), 30);
    EXPECT_FALSE(driver.isTextVisible("No Photos\n\nDrop PNG or JPEG pictures on the window to add them."));
    bool told = false;
    // Scans the device log for the line that names the cut-off PNG.
    for (auto const& line : DeviceLog::shared().recentLines())
        told = told || line.find("left out /private/var/mobile/Media/DCIM/100APPLE/IMG_0004.PNG") != std::string::npos;
    EXPECT_TRUE(told) << "the damaged picture is left out and logged";
    // And the grid says so where the picture would be.
    int saidSo = 0;
    // Counts texts equal to kNotAPicture; each of the two places of unopenable files shows it
    // once.
    for (auto const& shown : driver.textsOnScreen())
        saidSo += shown.text == PhotoAlbumViewController::kNotAPicture;
    EXPECT_EQ(saidSo, 2) << driver.describeScreen();
}

TEST_F(ImagePickerTest, APictureTooLargeToTakeSaysSoAndATapOnItDoesNothing)
{
    // Wider than any picture the chooser decodes, yet a small file.
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG", coordinatePicture(Image::kMaxSide + 1, 2));
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0002.PNG", coordinatePicture(40, 30));
    auto picker = present();
    // The picture over kMaxSide is not among the listed paths, yet it holds grid item 0 and shows
    // "Too large"; item 1 is the 40 x 30 picture.
    EXPECT_EQ(picker->shownPicturePaths(), std::vector<std::string> { "/private/var/mobile/Media/DCIM/100APPLE/IMG_0002.PNG" });
    EXPECT_TRUE(driver.isTextVisible("Too large")) << driver.describeScreen();
    // A tap on that place neither picks anything nor raises an alert.
    tapThumbnail(0);
    EXPECT_TRUE(chooser->picked.empty());
    EXPECT_TRUE(TouchDriver::alerts().empty());
    tapThumbnail(1);
    EXPECT_EQ(chooser->picked.size(), 1u);
}

TEST_F(ImagePickerTest, TheGridStandsBeforeItsThumbnailsAndATapThenStillChoosesThePicture)
{
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG", coordinatePicture(40, 30));
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0002.PNG", coordinatePicture(64, 48));
    auto picker = std::make_shared<ImagePickerController>();
    picker->setDelegate(std::static_pointer_cast<ImagePickerControllerDelegate>(chooser));
    // Shown without letting the posted thumbnails in: the grid is there
    // with its two places all the same.
    root->present(picker, false);
    ASSERT_TRUE(grid());
    grid()->layoutIfNeeded();
    EXPECT_EQ(grid()->visibleCells().size(), 2u);
    EXPECT_EQ(picker->shownPicturePaths().size(), 2u);
    auto attributes = grid()->layoutAttributesForItemAtIndexPath(IndexPath::forItem(1, 0));
    ASSERT_TRUE(attributes);
    Point const second = grid()->convertPoint({ attributes->frame.midX(), attributes->frame.midY() }, nullptr);
    // Down and up at the same point make the tap by hand, and the wait lets the pick go through.
    driver.touchDown(second);
    driver.touchUp(second);
    TouchDriver::wait(1);
    ASSERT_EQ(chooser->picked.size(), 1u) << "the first tap is never lost";
    EXPECT_EQ(chooser->picked.front().referencePath, "/private/var/mobile/Media/DCIM/100APPLE/IMG_0002.PNG");
    // Draining the thumbnails here leaves no posted work behind for the next test.
    waitForThumbnails(*picker);
}

// The thumbnails are still being made when the loop they answer to goes (as
// when a test ends and the next begins): they end afterwards, touch nothing
// of the loop that has gone (the address sanitizer would say so) and reach
// no other loop.
TEST_F(ImagePickerTest, ThumbnailsEndingAfterTheirLoopHasGoneAreDroppedAndTouchNothing)
{
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG", coordinatePicture(40, 30));
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0002.JPG", coordinatePicture(30, 40, PictureFormat::JPEG));
    // Both threads of the shared queue held, so the thumbnails wait behind.
    std::promise<void> release;
    // A shared future lets both tasks wait on the same release; each task captures its own copy.
    auto const released = release.get_future().share();
    std::mutex mutex;
    std::condition_variable changed;
    // Counts tasks that have started, under the mutex and signalled through changed, so the main
    // thread knows both are blocked before the picker queues its work.
    int holding = 0;
    for (int thread = 0; thread < 2; ++thread) {
        WorkQueue::shared().post([&, released] {
            {
                std::lock_guard lock(mutex);
                ++holding;
            }
            changed.notify_all();
            released.wait();
        });
    }
    {
        std::unique_lock lock(mutex);
        // Once both tasks are waiting, the thumbnail work posted next cannot start until the
        // release.
        changed.wait(lock, [&] { return holding == 2; });
    }
    auto picker = std::make_shared<ImagePickerController>();
    picker->setDelegate(std::static_pointer_cast<ImagePickerControllerDelegate>(chooser));
    root->present(picker, false);
    // The thumbnails are queued behind the two held tasks.
    ASSERT_TRUE(picker->isMakingThumbnails());

    // A new main loop on a manual clock takes the place of the loop the picker's work was meant to
    // answer to.
    RunLoop::resetMainForTesting(std::make_shared<ManualClock>());
    // Lets the held tasks end; finish is called so the queued work, thumbnails included, has run
    // before the checks.
    release.set_value();
    WorkQueue::shared().finish();
    // runPending returning false shows the new loop had nothing to run.
    EXPECT_FALSE(RunLoop::main().runPending()) << "nothing of the loop before reaches the new one";
    EXPECT_TRUE(picker->isMakingThumbnails()) << "the thumbnails never arrived";
}

TEST_F(ImagePickerTest, AThumbnailMadeOnceShowsAtOnceWhenTheChooserOpensAgainUntilItsFileChanges)
{
    std::string const photo = "/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG";
    put(photo, coordinatePicture(400, 300));
    // The first thumbnail in the grid, with nothing posted let in.
    auto const firstThumbnail = [&]() -> std::shared_ptr<Image> {
        auto shown = grid();
        if (!shown)
            return nullptr;
        shown->layoutIfNeeded();
        auto cell = shown->cellForItemAtIndexPath(IndexPath::forItem(0, 0));
        auto view = cell ? std::dynamic_pointer_cast<ImageView>(cell->contentView()->viewWithTag(PhotoAlbumViewController::kThumbnailTag)) : nullptr;
        return view ? view->image() : nullptr;
    };
    // Presents without animation or waiting, so anything that shows comes from what was already
    // made.
    auto const openAgain = [&] {
        auto picker = std::make_shared<ImagePickerController>();
        picker->setDelegate(std::static_pointer_cast<ImagePickerControllerDelegate>(chooser));
        root->present(picker, false);
        return picker;
    };

    auto first = present();
    ASSERT_TRUE(firstThumbnail());
    // With the chooser delegate, cancel leads to a dismissal, and the wait lets it finish.
    first->cancel();
    TouchDriver::wait(1);

    auto second = openAgain();
    // The second chooser finds the thumbnail already made for the unchanged file and starts no
    // work.
    EXPECT_FALSE(second->isMakingThumbnails());
    EXPECT_TRUE(firstThumbnail()) << "the thumbnail shows as the grid stands";
    second->cancel();
    TouchDriver::wait(1);

    // A file changed since is made anew: the grey square, then the new
    // thumbnail.
    put(photo, coordinatePicture(300, 300));
    // Rewriting the file at a new size makes the stored thumbnail stale.
    auto third = openAgain();
    EXPECT_TRUE(third->isMakingThumbnails());
    // Until the new thumbnail is posted, the first cell has no image.
    EXPECT_FALSE(firstThumbnail());
    waitForThumbnails(*third);
    EXPECT_TRUE(firstThumbnail());
}

TEST_F(ImagePickerTest, AnEmptyFolderSaysSo)
{
    auto picker = present();
    EXPECT_TRUE(picker->shownPicturePaths().empty());
    EXPECT_TRUE(driver.isTextVisible("No Photos\n\nDrop PNG or JPEG pictures on the window to add them."));
    // With no pictures the count is left out instead of reading "0 Photos".
    EXPECT_FALSE(driver.isTextVisible("0 Photos"));
}

TEST_F(ImagePickerTest, ATapOnAThumbnailHandsBackThatPicture)
{
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG", coordinatePicture(40, 30));
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0002.PNG", coordinatePicture(64, 48));
    auto picker = present();
    // Item 1 is IMG_0002, the 64 x 48 picture.
    tapThumbnail(1);
    ASSERT_EQ(chooser->picked.size(), 1u);
    auto const& info = chooser->picked.front();
    EXPECT_EQ(info.referencePath, "/private/var/mobile/Media/DCIM/100APPLE/IMG_0002.PNG");
    EXPECT_EQ(info.mediaType, "public.image");
    ASSERT_TRUE(info.originalImage);
    EXPECT_EQ(info.originalImage->pixelWidth(), 64);
    EXPECT_EQ(info.originalImage->pixelHeight(), 48);
    // The far corner's pixel holds its own coordinates, so the whole picture came back unscaled.
    EXPECT_EQ(info.originalImage->pixelAt(63, 47), (Pixel { 63, 47, 255, 255 }));
    EXPECT_EQ(info.editedImage, nullptr) << "no editing was asked for";
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the delegate closed the chooser";
}

TEST_F(ImagePickerTest, WithEditingThePersonMovesASquareOverThePictureAndChoosesIt)
{
    // 200 x 100 pixels fill the 320-point square at 3.2 points a pixel, so
    // the picture can move 320 points sideways.
    put("/private/var/mobile/Media/DCIM/100APPLE/wide.png", coordinatePicture(200, 100));
    present(true);
    tapThumbnail(0);
    EXPECT_TRUE(chooser->picked.empty());
    EXPECT_TRUE(driver.isTextVisible("Move and Scale"));
    auto crop = std::dynamic_pointer_cast<PhotoCropViewController>(driver.visibleViewController());
    ASSERT_TRUE(crop);
    // The square is the picture's full height of 100, placed in the middle at x = (200 - 100) / 2
    // = 50.
    EXPECT_EQ(crop->cropRect(), (PixelRect { 50, 0, 100, 100 })) << "the square starts in the middle";

    // A slow drag of 64 points to the left shows 20 pixels further right.
    Rect square = crop->cropArea()->convertRect(crop->cropArea()->bounds(), nullptr);
    // The crop area in window coordinates; the drag starts at its middle.
    Point start { square.midX(), square.midY() };
    // Three points, 64 points left in all, over a duration of 1.5. At 3.2 points a pixel that is
    // 64 / 3.2 = 20 pixels, so x goes from 50 to 70.
    driver.drag({ start, { start.x - 32, start.y }, { start.x - 64, start.y } }, 1.5);
    TouchDriver::wait(2);
    EXPECT_EQ(crop->cropRect(), (PixelRect { 70, 0, 100, 100 }));

    ASSERT_TRUE(driver.tapText("Choose"));
    TouchDriver::wait(1);
    ASSERT_EQ(chooser->picked.size(), 1u);
    auto const& info = chooser->picked.front();
    ASSERT_TRUE(info.editedImage);
    EXPECT_EQ(info.editedImage->pixelWidth(), 100);
    EXPECT_EQ(info.editedImage->pixelHeight(), 100);
    // The edited image's first pixel is source pixel (70, 0), so the square was cut out, not
    // scaled.
    EXPECT_EQ(info.editedImage->pixelAt(0, 0), (Pixel { 70, 0, 255, 255 }));
    // The original comes back whole beside the edit.
    EXPECT_EQ(info.originalImage->pixelWidth(), 200);
    EXPECT_EQ(info.cropRect, (PixelRect { 70, 0, 100, 100 }));
}

TEST_F(ImagePickerTest, TheChosenSquareIsHandedBackNoLargerThan640PixelsAndTheOriginalWhole)
{
    struct Case {
        int width;
        int height;
        PixelRect cropRect;
        int editedSide;
    };
    // Each square is the shorter side, centred, then scaled down to 640 when larger. 1300 x 700
    // gives side 700 at x = (1300 - 700) / 2 = 300, handed back at 640. 660 x 900 gives side 660
    // at y = 120, handed back at 640. 640 x 700 gives side 640 at y = 30, already 640. 600 x 400
    // gives side 400 at x = 100, kept at 400.
    Case const cases[] = {
        { 1300, 700, { 300, 0, 700, 700 }, 640 },
        { 660, 900, { 0, 120, 660, 660 }, 640 },
        { 640, 700, { 0, 30, 640, 640 }, 640 },
        { 600, 400, { 100, 0, 400, 400 }, 400 },
    };
    std::string const name = "/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG";
    for (auto const& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + " x " + std::to_string(test.height));
        // Cleared each pass because every case presents a fresh chooser to the same delegate, the
        // previous chooser having dismissed itself on its pick.
        chooser->picked.clear();
        put(name, coordinatePicture(test.width, test.height));
        present(true);
        tapThumbnail(0);
        ASSERT_TRUE(driver.tapText("Choose"));
        TouchDriver::wait(1);

        ASSERT_EQ(chooser->picked.size(), 1u);
        auto const& info = chooser->picked.front();
        EXPECT_EQ(info.cropRect, test.cropRect);
        ASSERT_TRUE(info.originalImage);
        EXPECT_EQ(info.originalImage->pixelWidth(), test.width);
        EXPECT_EQ(info.originalImage->pixelHeight(), test.height);
        ASSERT_TRUE(info.editedImage);
        EXPECT_EQ(info.editedImage->pixelWidth(), test.editedSide);
        EXPECT_EQ(info.editedImage->pixelHeight(), test.editedSide);
        // The middle of the square shows the middle of the crop, scaled or not.
        Pixel middle = info.editedImage->pixelAt(test.editedSide / 2, test.editedSide / 2);
        // The crop's middle in source pixels: for 1300 x 700 that is 300 + 350 = 650 across and 0
        // + 350 = 350 down, so red should be near 650 % 256 = 138 and green near 350 % 256 = 94.
        int const sourceX = test.cropRect.x + test.cropRect.width / 2;
        int const sourceY = test.cropRect.y + test.cropRect.height / 2;
        // Within 2, which allows for scaling that blends neighbouring pixels.
        EXPECT_NEAR(middle.red, sourceX % 256, 2);
        EXPECT_NEAR(middle.green, sourceY % 256, 2);
        EXPECT_EQ(middle.alpha, 255);
    }
}

TEST_F(ImagePickerTest, CancelOnTheSquareGoesBackToTheGrid)
{
    put("/private/var/mobile/Media/DCIM/100APPLE/tall.jpg", coordinatePicture(60, 120, PictureFormat::JPEG));
    auto picker = present(true);
    tapThumbnail(0);
    ASSERT_TRUE(driver.isTextVisible("Move and Scale"));
    EXPECT_FALSE(driver.isTextVisible("Photos")) << "the square's own title and buttons stand in for the bar";
    ASSERT_TRUE(driver.tapText("Cancel"));
    TouchDriver::wait(1);
    EXPECT_TRUE(driver.isTextVisible("Photos"));
    EXPECT_FALSE(driver.isTextVisible("Move and Scale"));
    EXPECT_TRUE(chooser->picked.empty());
    // Backing out of the square does not cancel the chooser: the delegate hears nothing, and the
    // chooser stays presented.
    EXPECT_EQ(chooser->cancelled, 0);
    EXPECT_EQ(root->presentedViewController(), picker);
}

TEST_F(ImagePickerTest, OneStepBackFromTheSquareLeavesTheGridWhollyUnderTheBar)
{
    // The square hides the bar while it slides in and shows it again while
    // it slides out: where each screen comes to rest follows the bar.
    put("/private/var/mobile/Media/DCIM/100APPLE/wide.png", coordinatePicture(200, 100));
    struct Case {
        char const* name;
        // Each way back receives the chooser, so the Escape route can call goBack on it.
        std::function<void(ImagePickerController&)> stepBack;
    };
    std::vector<Case> const cases {
        { "the square's Cancel", [this](ImagePickerController&) { ASSERT_TRUE(driver.tapText("Cancel")); } },
        { "the way back without a button (the desktop's Escape)", [](ImagePickerController& picker) { picker.goBack(); } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        auto picker = present(true);
        // The whole chooser in window coordinates, taken before the crop screen hides the bar.
        auto const chooserArea = picker->view()->convertRect(picker->view()->bounds(), nullptr);
        tapThumbnail(0);
        auto crop = std::dynamic_pointer_cast<PhotoCropViewController>(driver.visibleViewController());
        ASSERT_TRUE(crop);
        EXPECT_EQ(crop->view()->convertRect(crop->view()->bounds(), nullptr), chooserArea) << "the square's screen stands in for the bar";

        test.stepBack(*picker);
        TouchDriver::wait(1);
        ASSERT_TRUE(driver.isTextVisible("Photos"));
        auto const bar = picker->navigationBarView()->convertRect(picker->navigationBarView()->bounds(), nullptr);
        // The grid should fill the chooser from the bar's bottom edge down to the chooser's
        // bottom.
        Rect const below { chooserArea.x(), bar.maxY(), chooserArea.width(), chooserArea.maxY() - bar.maxY() };
        auto shown = grid();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->convertRect(shown->bounds(), nullptr), below);
        // The first thumbnail takes a tap again.
        tapThumbnail(0);
        EXPECT_TRUE(std::dynamic_pointer_cast<PhotoCropViewController>(driver.visibleViewController()));
        // Closed directly and without animation, so the next case presents a fresh chooser.
        picker->dismiss(false);
        TouchDriver::wait(1);
    }
}

TEST_F(ImagePickerTest, CancelTellsTheDelegateOrElseClosesTheChooser)
{
    struct Case {
        char const* name;
        std::shared_ptr<ImagePickerControllerDelegate> delegate;
        int cancelsHeard;
    };
    // In both cases the chooser ends up closed; only the number of cancels heard differs.
    std::vector<Case> const cases {
        { "a delegate that hears it", chooser, 1 },
        { "a delegate that does not take the call", std::make_shared<Indifferent>(), 0 },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        // Reset for each case so the count belongs to this case alone.
        chooser->cancelled = 0;
        present(false, test.delegate);
        ASSERT_TRUE(driver.tapText("Cancel"));
        TouchDriver::wait(1);
        EXPECT_EQ(chooser->cancelled, test.cancelsHeard);
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
    // Nobody to tell at all.
    auto picker = std::make_shared<ImagePickerController>();
    // With no delegate set, cancel still closes the chooser.
    root->present(picker, false);
    picker->cancel();
    TouchDriver::wait(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ImagePickerTest, APictureThatVanishedSinceTheGridWasMadeIsNotHandedBack)
{
    put("/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG", coordinatePicture(40, 30));
    auto picker = present();
    // Removed after the grid listed it, so the tap finds the file gone.
    files::unlink(handsetPath("/private/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG"));
    tapThumbnail(0);
    EXPECT_TRUE(chooser->picked.empty());
    ASSERT_EQ(TouchDriver::alerts().size(), 1u);
    EXPECT_EQ(TouchDriver::alerts().front()->title(), "Cannot Open Picture");
    // The grid also drops the vanished picture from its list.
    EXPECT_TRUE(picker->shownPicturePaths().empty());
}

TEST_F(ImagePickerTest, ADroppedPictureIsCopiedInUnderAFreeNameAndShows)
{
    auto picker = present();
    auto sunset = desktopFile("sunset.png", coordinatePicture(30, 30));
    // The first copy keeps its name; the second, finding that name taken, gets " 2" before the
    // extension.
    EXPECT_EQ(picker->addPictureFile(sunset), "/private/var/mobile/Media/DCIM/100APPLE/sunset.png");
    EXPECT_EQ(picker->addPictureFile(sunset), "/private/var/mobile/Media/DCIM/100APPLE/sunset 2.png");
    // A JPEG without an extension, and one whose name claims PNG.
    EXPECT_EQ(picker->addPictureFile(desktopFile("scan", coordinatePicture(20, 20, PictureFormat::JPEG))), "/private/var/mobile/Media/DCIM/100APPLE/scan.jpg");
    // The extension follows what the bytes are: a JPEG with no extension gets .jpg, and a JPEG
    // named .png becomes odd.jpg.
    EXPECT_EQ(picker->addPictureFile(desktopFile("odd.png", coordinatePicture(20, 20, PictureFormat::JPEG))), "/private/var/mobile/Media/DCIM/100APPLE/odd.jpg");
    // The leading dots and the characters < > ! are dropped, the space stays, and .JPEG is kept
    // because it matches the bytes.
    EXPECT_EQ(picker->addPictureFile(desktopFile("..hidden <name>!.JPEG", coordinatePicture(20, 20, PictureFormat::JPEG))),
        "/private/var/mobile/Media/DCIM/100APPLE/hidden name.JPEG");
    // Five files copied in give five listed paths and five places, with no alert.
    EXPECT_EQ(picker->shownPicturePaths().size(), 5u);
    EXPECT_EQ(grid()->visibleCells().size(), 5u);
    EXPECT_TRUE(TouchDriver::alerts().empty());
    auto copied = files::readFile(handsetPath("/private/var/mobile/Media/DCIM/100APPLE/sunset.png"));
    EXPECT_EQ(copied, files::readFile(sunset)) << "the bytes are copied as they are";
}

TEST_F(ImagePickerTest, AFileThatIsNotAPictureIsRefusedWithAnAlert)
{
    auto picker = present();
    struct Case {
        char const* name;
        std::string bytes;
    };
    // Words under a plain name or a picture's name, a few leading bytes with nothing usable after
    // them, and an empty file are each refused.
    std::vector<Case> const cases {
        { "notes.txt", "plain words" },
        { "fake.png", "plain words in a picture's name" },
        { "broken.jpg", "\xFF\xD8\xFF\xE0 and then nothing a decoder can use" },
        { "empty.png", "" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(picker->addPictureFile(desktopFile(test.name, test.bytes)), std::nullopt);
        ASSERT_FALSE(TouchDriver::alerts().empty());
        EXPECT_EQ(TouchDriver::alerts().back()->title(), "Not Added");
        // The alert's message names the refused file.
        EXPECT_NE(TouchDriver::alerts().back()->message().find(test.name), std::string::npos);
        // Each alert is dismissed before the next case, so alerts().back() always belongs to the
        // current case.
        TouchDriver::pressAlertButton("OK");
        TouchDriver::wait(1);
    }
    // A path that does not exist is refused the same way.
    EXPECT_EQ(picker->addPictureFile(ui.root() / "no such file.png"), std::nullopt);
    TouchDriver::pressAlertButton("OK");
    // Refused files leave the import folder either absent or empty.
    EXPECT_FALSE(files::exists(handsetPath(PhotoLibrary::kImportFolder)) && !files::listFolder(handsetPath(PhotoLibrary::kImportFolder))->empty());
    EXPECT_TRUE(picker->shownPicturePaths().empty());
}
