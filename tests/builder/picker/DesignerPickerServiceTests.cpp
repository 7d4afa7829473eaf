// The image picker against the real local theme service and the real photo
// chooser over the handset's photo folder.
#include "tests/builder/BuilderFixture.h"
#include "PickerFixture.h"

#include "Classes/builder/picker/DesignerPickerImageCell.h"
#include "Classes/builder/picker/DesignerPickerUploadView.h"
#include "Classes/core/UploadPicture.h"
#include "platform/foundation/Files.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/Renderer.h"
#include "tests/support/TestPictures.h"
#include "tests/support/ThemeServiceProcess.h"

#include <httplib.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;
using namespace picker_testing;

namespace {

// Members are built in order, the handset folder, prompts and service process first, and torn down
// in reverse after TearDown has released the driver, the builder and the window.
class DesignerPickerAgainstService : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    core_testing::ConnectedPrompts prompts;
    testing_support::ThemeServiceProcess service;
    std::shared_ptr<Window> window;
    std::shared_ptr<BuilderStandIn> builder;
    std::unique_ptr<TouchDriver> driver;

    void SetUp() override
    {
        std::string error;
        // Starts the local theme service and writes its app settings into the handset folder. It
        // then sets a 480-point screen, resets the panel and data-source singletons and signs in
        // as the demo user, all before any view is made.
        ASSERT_TRUE(service.start(&error)) << error;
        ASSERT_TRUE(service.installAppSettings(handset.root(), &error)) << error;
        shell_testing::installScreen(480);
        ButtonPanel::resetForTesting();
        DataSource::resetForTesting();
        builder_testing::signInAsDemo();
        window = std::make_shared<Window>(Screen::bounds());
        builder = std::make_shared<BuilderStandIn>();
        window->setRootViewController(builder);
        window->makeKeyAndVisible();
        driver = std::make_unique<TouchDriver>(window);
    }

    void TearDown() override
    {
        driver.reset();
        builder.reset();
        window.reset();
    }

    static DataSource& source() { return DataSource::sharedDataSource(); }

    // The picker fills the 320 x 367 area below y 113, reaching the bottom of the 480-point
    // screen. The builder receives its choices. Waits up to 60 s for the presets to load from the
    // service.
    std::shared_ptr<DesignerPickerView> openPicker(std::shared_ptr<DesignerPickerView> picker)
    {
        picker->setDelegate(builder);
        builder->view()->addSubview(picker->view());
        picker->view()->setFrame({ 0, 113, 320, 367 });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return picker->presetsList().isLoaded(); }, 60));
        return picker;
    }
    std::shared_ptr<DesignerPickerView> openIconPicker() { return openPicker(std::make_shared<DesignerPickerView>(std::string(), "Notes", "com.example.notes")); }
    // On the Upload section: the upload button, then the one photo of the
    // photo folder in the chooser.
    bool pickTheOnlyPhoto(DesignerPickerView& picker)
    {
        // The header is looked up by tag. A missing header, a failed tap, or a chooser that does
        // not show exactly one picture all make the helper return false.
        auto header = std::dynamic_pointer_cast<DesignerPickerUploadView>(picker.collectionView()->viewWithTag(DesignerPickerView::kCollectionUploadView));
        if (!header || !driver->tap(header->uploadButton()))
            return false;
        TouchDriver::wait(1);
        auto chooser = std::dynamic_pointer_cast<ImagePickerController>(builder->presentedViewController());
        if (!chooser || chooser->shownPicturePaths().size() != 1)
            return false;
        chooser->pickPicture(chooser->shownPicturePaths()[0]);
        return true;
    }
    // With QV_PICKER_SHOTS set, the screen once the thumbnails have come.
    void writeShot(DesignerPickerView& picker, std::string const& name)
    {
        char const* folder = std::getenv("QV_PICKER_SHOTS");
        if (!folder)
            return;
        // Waits up to 10 s for every visible image cell's spinner to stop. The result is ignored,
        // so the shot is written even if some thumbnails are still loading.
        RunLoop::main().runUntil([&] {
            for (auto const& cell : picker.collectionView()->visibleCells()) {
                auto image = std::dynamic_pointer_cast<DesignerPickerImageCell>(cell);
                if (image && image->imageView().activityIndicator().isAnimating())
                    return false;
            }
            return true;
        },
            10);
        Renderer::writePNG(*window, std::filesystem::path(folder) / (name + ".png"), 1);
    }
    void switchTo(DesignerPickerView& picker, int section)
    {
        // After the tap, waits for the section's loading view to stop, up to 60 s, then lays out
        // the grid so item positions can be read.
        picker.sectionButtons()[std::size_t(section)]->tap();
        TouchDriver::wait(0.5);
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return !picker.loadingView()->isAnimating(); }, 60));
        picker.collectionView()->layoutIfNeeded();
    }
    Point itemPoint(DesignerPickerView& picker, int row)
    {
        auto& grid = *picker.collectionView();
        grid.layoutIfNeeded();
        auto attributes = grid.layoutAttributesForItemAtIndexPath(IndexPath::forItem(row, 0));
        EXPECT_TRUE(attributes);
        // The item's centre is converted to window coordinates for the touch driver. A missing
        // item fails the expectation and yields a default point.
        return attributes ? grid.convertPoint({ attributes->frame.midX(), attributes->frame.midY() }, nullptr) : Point {};
    }
    // The uploads the service lists for the demo user.
    std::vector<BuilderPicture> serviceUploads()
    {
        struct Lister : DataSourceDelegate {
            std::optional<Page<BuilderPicture>> answer;
            void didGetBuilderUploads(Page<BuilderPicture> const& got) override { answer = got; }
        };
        auto lister = std::make_shared<Lister>();
        source().getBuilderUploads("icons", "1", "20", lister);
        // Asks the service directly, through the data source, and waits up to 60 s for the
        // delegate's answer. A timeout returns an empty list.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return lister->answer.has_value(); }, 60));
        return lister->answer ? lister->answer->items : std::vector<BuilderPicture> {};
    }
};

}

TEST_F(DesignerPickerAgainstService, APhotoUploadedAsAnIconIsChosenAndRemoved)
{
    auto photo = handsetPath(std::string(PhotoLibrary::kImportFolder) + "/IMG_0001.PNG");
    ASSERT_TRUE(files::createFolder(photo.parent_path()));
    // Puts a single 120 x 80 PNG in the handset's photo import folder, so the chooser has exactly
    // one picture to show.
    ASSERT_TRUE(files::writeAtomically(photo, testing_support::coordinatePicture(120, 80)));

    auto picker = openIconPicker();
    EXPECT_EQ(picker->presetsList().count(), 20u);
    EXPECT_TRUE(picker->presetsList().hasMore());
    writeShot(*picker, "picker-browse");

    switchTo(*picker, DesignerPickerView::Upload);
    EXPECT_TRUE(picker->uploadsList().isEmpty());
    ASSERT_TRUE(pickTheOnlyPhoto(*picker));
    TouchDriver::wait(1);
    // Icons go through the crop screen before upload, which is why the test taps Choose on it.
    ASSERT_TRUE(driver->isTextVisible("Move and Scale")) << "icons are cut square";
    ASSERT_TRUE(driver->tapText("Choose"));
    // The upload has finished once the list shows one item and the upload button is enabled again.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return picker->uploadsList().count() == 1 && picker->uploadEnabled(); }, 15));
    std::string const image = picker->uploadsList().items()[0].image;
    EXPECT_TRUE(image.starts_with(service.address() + "/uploads/")) << image;

    // The service stored the square as a picture it serves.
    httplib::Client client(service.host(), service.port());
    // The path is the part of the stored address after the service's own address.
    auto served = client.Get(image.substr(service.address().size()));
    ASSERT_TRUE(served);
    auto picture = Image::decode(served->body);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), picture->pixelHeight());
    ASSERT_EQ(serviceUploads().size(), 1u);
    writeShot(*picker, "picker-uploaded");

    // Choosing it hands the builder the stored address.
    ASSERT_TRUE(driver->tap(itemPoint(*picker, 0), 0.05));
    TouchDriver::wait(0.3);
    EXPECT_EQ(builder->chosen, (std::vector<std::pair<std::string, int>> { { image, 0 } }));
    picker->view()->removeFromSuperview();

    // A new picker lists it and removes it after a long press.
    picker = openIconPicker();
    switchTo(*picker, DesignerPickerView::Upload);
    ASSERT_EQ(picker->uploadsList().count(), 1u);
    EXPECT_EQ(picker->uploadsList().items()[0].image, image);
    Point point = itemPoint(*picker, 0);
    // Holding the touch for 0.7 s is a long press, which puts the cell into delete mode.
    driver->touchDown(point);
    TouchDriver::wait(0.7);
    driver->touchUp(point);
    TouchDriver::wait(0.2);
    auto cell = std::dynamic_pointer_cast<DesignerPickerImageCell>(picker->collectionView()->cellForItemAtIndexPath(IndexPath::forItem(0, 0)));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->isDeleting());
    writeShot(*picker, "picker-deleting");
    // The badge frame is converted to window coordinates, so the driver can tap its centre.
    Rect badge = cell->convertRect(cell->deleteButton().frame(), nullptr);
    ASSERT_TRUE(driver->tap({ badge.midX(), badge.midY() }));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return picker->uploadsList().isEmpty(); }, 60));
    EXPECT_TRUE(driver->isTextVisible("You haven't uploaded any icons yet."));
    EXPECT_TRUE(serviceUploads().empty());
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

// A camera-sized photo is more than the service takes: it goes out as the
// JPEG it was, brought down to just cover the handset's screen.
TEST_F(DesignerPickerAgainstService, AWallpaperPhotoTooLargeToUploadIsSentSmallerInItsOwnFormat)
{
    auto photo = handsetPath(std::string(PhotoLibrary::kImportFolder) + "/IMG_0002.JPG");
    ASSERT_TRUE(files::createFolder(photo.parent_path()));
    ASSERT_TRUE(files::writeAtomically(photo, testing_support::noisePicture(3000, 2400, testing_support::PictureFormat::JPEG)));
    // Anything over 5 × 1024 × 1024 = 5,242,880 bytes makes this photo too large to upload as it
    // is.
    ASSERT_GT(files::readFile(photo)->size(), (5u * 1024 * 1024)) << "the photo must be too large as it is";

    // A picker opened with 1 instead of an app name; per the test's name, it lists wallpapers.
    auto picker = openPicker(std::make_shared<DesignerPickerView>(1));
    switchTo(*picker, DesignerPickerView::Upload);
    ASSERT_TRUE(pickTheOnlyPhoto(*picker));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return picker->uploadsList().count() == 1 && picker->uploadEnabled(); }, 30))
        << TouchDriver::alerts().size() << " alerts";
    EXPECT_TRUE(AlertView::visibleAlerts().empty());

    std::string const image = picker->uploadsList().items()[0].image;
    httplib::Client client(service.host(), service.port());
    auto served = client.Get(image.substr(service.address().size()));
    ASSERT_TRUE(served);
    EXPECT_EQ(Image::formatOf(served->body), ImageFormat::JPEG);
    auto picture = Image::decode(served->body);
    ASSERT_TRUE(picture);
    // Covering 320 x 480 from 3000 x 2400 means scaling by max(320 / 3000, 480 / 2400) = 0.2,
    // which gives 600 x 480.
    EXPECT_EQ(picture->pixelWidth(), 600) << "the 320 x 480 screen, covered";
    EXPECT_EQ(picture->pixelHeight(), 480);
}
