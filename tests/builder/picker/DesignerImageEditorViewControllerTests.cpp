/*
 * Tests the image crop screen, presented without animation over a root controller that fills the
 * screen's window. It is fed a 200 x 100 picture whose pixels encode their own positions, along
 * with a reference path. The setup waits half a second and forces a layout before any frame is
 * read. One test checks where the bottom bar, its two buttons and the crop square sit. The other
 * taps Cancel and then Choose, and checks what reaches the delegate.
 */
#include "Classes/builder/picker/DesignerImageEditorViewController.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/shell/ScreenFixture.h"
#include "tests/support/TestPictures.h"

#include <filesystem>

using namespace platform;

namespace {

// Hears what the crop screen says, as the screen that showed it would.
class Listener final : public PhotoCropViewControllerDelegate {
public:
    // Each chosen result is kept whole, so the test can inspect its crop rect, both images and the
    // path; cancels are only counted.
    std::vector<ImagePickerMediaInfo> chosen;
    int cancelled { 0 };

    void photoCropViewController(PhotoCropViewController&, ImagePickerMediaInfo const& info) override { chosen.push_back(info); }
    void photoCropViewControllerDidCancel(PhotoCropViewController&) override { ++cancelled; }
};

class DesignerImageEditorTest : public shell_testing::BundleFixture {
protected:
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::unique_ptr<TouchDriver> driver;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<DesignerImageEditorViewController> editor;

    void SetUp() override
    {
        BundleFixture::SetUp();
        window = std::make_shared<Window>(Screen::bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver = std::make_unique<TouchDriver>(window);
        // 200 x 100 pixels, each telling where it lies.
        editor = std::make_shared<DesignerImageEditorViewController>(Image::decode(testing_support::coordinatePicture(200, 100)), "/photos/wide.png");
        editor->setDelegate(listener);
        root->present(editor, false);
        // Gives the presentation time to settle before the layout is forced and read.
        TouchDriver::wait(0.5);
        editor->view()->layoutIfNeeded();
    }

    void TearDown() override
    {
        driver.reset();
        editor.reset();
        // Clears the window state held for testing, so the next test's window starts fresh.
        Window::resetForTesting();
        BundleFixture::TearDown();
    }
};

TEST_F(DesignerImageEditorTest, TheBarWithCancelAndChooseLiesAcrossTheBottomUnderTheSquare)
{
    Rect const area = editor->view()->bounds();
    double const width = area.width();
    double const height = area.height();
    ASSERT_GT(height, 54);
    // The bar is 54 points high across the full width. Each button is 69 x 36 and sits 9 points in
    // from its side and 10 below the bar's top, which leaves 8 points beneath it.
    EXPECT_EQ(editor->bar()->frame(), (Rect { 0, height - 54, width, 54 }));
    ASSERT_TRUE(editor->bar()->image());
    EXPECT_EQ(editor->bar()->image(), ImageRegistry::shared().named("builderImagePickerBar.png"));
    EXPECT_EQ(editor->cancelButton()->frame(), (Rect { 9, height - 44, 69, 36 }));
    EXPECT_EQ(editor->chooseButton()->frame(), (Rect { width - 78, height - 44, 69, 36 }));
    EXPECT_EQ(editor->cancelButton()->title(), "Cancel");
    EXPECT_EQ(editor->chooseButton()->title(), "Choose");
    EXPECT_EQ(editor->cropFrameView()->frame(), (Rect { 0, 0, width, height - 54 }));

    // The square stands in the middle of what lies above the bar, clear of it.
    Rect const square = editor->cropArea()->convertRect(editor->cropArea()->bounds(), editor->view().get());
    EXPECT_EQ(square.width(), square.height());
    EXPECT_EQ(square.width(), std::min(width, height - 54));
    EXPECT_DOUBLE_EQ(square.midY(), (height - 54) / 2);
    EXPECT_LE(square.maxY(), height - 54);

    EXPECT_TRUE(driver->isTextVisible("Cancel"));
    EXPECT_TRUE(driver->isTextVisible("Choose"));
    // The rendering is written to the temp folder for inspection; only a successful write is
    // checked.
    auto const folder = std::filesystem::path(testing::TempDir()) / "image-editor";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(Renderer::writePNG(*window, folder / "editor.png"));
}

TEST_F(DesignerImageEditorTest, ChooseHandsBackTheSquareAndCancelGivesUp)
{
    // Cancel must not close the screen for good, because Choose is tapped on the same editor
    // afterwards.
    ASSERT_TRUE(driver->tap(*editor->cancelButton()));
    TouchDriver::wait(0.3);
    EXPECT_EQ(listener->cancelled, 1);
    EXPECT_TRUE(listener->chosen.empty());

    ASSERT_TRUE(driver->tap(*editor->chooseButton()));
    TouchDriver::wait(0.3);
    EXPECT_EQ(listener->cancelled, 1);
    ASSERT_EQ(listener->chosen.size(), 1u);
    auto const& info = listener->chosen.front();
    // The square starts in the middle of the picture.
    EXPECT_EQ(info.cropRect, (PixelRect { 50, 0, 100, 100 }));
    ASSERT_TRUE(info.editedImage);
    EXPECT_EQ(info.editedImage->pixelWidth(), 100);
    // The first pixel of the cut carries the coordinates 50, 0 of the source pixel it came from.
    EXPECT_EQ(info.editedImage->pixelAt(0, 0), (Pixel { 50, 0, 255, 255 }));
    EXPECT_EQ(info.originalImage->pixelWidth(), 200);
    EXPECT_EQ(info.referencePath, "/photos/wide.png");
}

}
