/*
 * Runs the photo chooser as a navigation stack whose root is the album grid, which is pushed when
 * the view first loads. The grid queries and reload all go through album(), which answers null
 * until that root exists, so before then they do nothing. A pick reads and decodes the handset
 * file and turns it upright. It then either pushes the crop screen or hands the whole picture to
 * finishPicking. Cancel and finishPicking both call the weakly held delegate, or close the chooser
 * themselves when there is none. onScreen searches a list of screens, newest first, along each
 * one's chain of presented controllers.
 */
#include "ImagePickerController.h"

#include "AlertView.h"
#include "PhotoAlbumViewController.h"
#include "PhotoCropViewController.h"
#include "PhotoLibrary.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"

namespace platform {

// The default answer ignores the info and only closes the chooser, animated; a delegate that
// overrides it replaces this dismissal.
void ImagePickerControllerDelegate::imagePickerController(ImagePickerController& picker, ImagePickerMediaInfo const&)
{
    picker.dismiss(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    picker.dismiss(true);
}

ImagePickerController::ImagePickerController() = default;

ImagePickerController::~ImagePickerController() = default;

// Static and needs no chooser; only Camera is refused, so PhotoLibrary and SavedPhotosAlbum both
// pass.
bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type)
{
    // The handset here has a photo folder and no camera.
    return type != ImagePickerSourceType::Camera;
}

void ImagePickerController::setSourceType(ImagePickerSourceType type)
{
    // A refused type leaves m_sourceType as it was, PhotoLibrary unless set otherwise, so
    // sourceType() never answers Camera.
    if (!isSourceTypeAvailable(type)) {
        logLine("ImagePickerController: there is no camera; showing the photo folder");
        return;
    }
    m_sourceType = type;
}

void ImagePickerController::loadView()
{
    // The grid is pushed only onto an empty stack, so loading the view again does not stack a
    // second grid. It is in place before the base class loads.
    if (viewControllers().empty())
        pushViewController(std::make_shared<PhotoAlbumViewController>(), false);
    NavigationController::loadView();
}

std::shared_ptr<PhotoAlbumViewController> ImagePickerController::album() const
{
    // Only the bottom of the stack is looked at, so a crop screen pushed above the grid does not
    // hide it. A root of another type gives null through the cast.
    return viewControllers().empty() ? nullptr : std::dynamic_pointer_cast<PhotoAlbumViewController>(viewControllers().front());
}

std::vector<std::string> ImagePickerController::shownPicturePaths() const
{
    auto grid = album();
    // Answers an empty list while the view has not loaded.
    return grid ? grid->offeredPicturePaths() : std::vector<std::string> {};
}

bool ImagePickerController::isMakingThumbnails() const
{
    auto grid = album();
    return grid && grid->isMakingThumbnails();
}

void ImagePickerController::reloadPictures()
{
    if (auto grid = album())
        grid->reloadPictures();
}

std::optional<std::string> ImagePickerController::addPictureFile(std::filesystem::path const& file)
{
    std::string error;
    // On failure the alert shows the file's name followed by whatever importPicture wrote into
    // error.
    auto added = PhotoLibrary::importPicture(file, &error);
    if (!added) {
        std::make_shared<AlertView>("Not Added", file.filename().string() + ": " + error, std::weak_ptr<AlertViewDelegate> {}, "OK")->show();
        return std::nullopt;
    }
    // The grid is reloaded before scrolling so that it holds the new picture. With no grid yet,
    // the path is still answered.
    if (auto grid = album()) {
        grid->reloadPictures();
        grid->scrollToPicture(*added);
    }
    return added;
}

void ImagePickerController::pickPicture(std::string const& handsetPath)
{
    std::string error;
    // The read is capped at PhotoLibrary::kMaxPictureBytes. A failed read skips decoding, so
    // either failure ends in the same alert, with error set by whichever step failed.
    auto bytes = readHandsetFile(handsetPath, PhotoLibrary::kMaxPictureBytes, &error);
    auto picture = bytes ? Image::decode(*bytes, 1, &error) : nullptr;
    if (!picture) {
        // Gone or spoilt since the grid was made.
        logLine("ImagePickerController: cannot open " + handsetPath + ": " + error);
        std::make_shared<AlertView>("Cannot Open Picture", "This picture is no longer in the photo folder or cannot be read.",
            std::weak_ptr<AlertViewDelegate> {}, "OK")
            ->show();
        // Rebuilds the grid from the folder as it is now.
        reloadPictures();
        return;
    }
    // Turned upright before either branch, so the crop screen and the delegate both get the turned
    // picture.
    picture = picture->upright();
    if (m_allowsEditing) {
        // With editing on, this returns without calling the delegate; picking goes on from the
        // pushed crop screen.
        pushViewController(std::make_shared<PhotoCropViewController>(picture, handsetPath), true);
        return;
    }
    ImagePickerMediaInfo info;
    info.originalImage = picture;
    // Without editing, the crop is the whole picture in pixels: a 640 by 480 picture gives {0, 0,
    // 640, 480}. editedImage stays null.
    info.cropRect = { 0, 0, picture->pixelWidth(), picture->pixelHeight() };
    info.referencePath = handsetPath;
    finishPicking(info);
}

void ImagePickerController::cancel()
{
    // Kept alive through the delegate's call, which usually dismisses us.
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    // A delegate that has gone counts as no delegate, and the chooser closes itself.
    if (auto delegate = m_pickerDelegate.lock())
        delegate->imagePickerControllerDidCancel(*this);
    else
        dismiss(true);
}

void ImagePickerController::goBack()
{
    // More than one screen means something is pushed over the grid, so it pops back. At the root
    // the way back acts as Cancel and reaches the delegate.
    if (viewControllers().size() > 1)
        popViewController(true);
    else
        cancel();
}

void ImagePickerController::finishPicking(ImagePickerMediaInfo const& info)
{
    // Kept alive through the delegate's call, which usually dismisses us.
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    if (auto delegate = m_pickerDelegate.lock())
        delegate->imagePickerController(*this, info);
    else
        dismiss(true);
}

std::shared_ptr<ImagePickerController> ImagePickerController::onScreen(std::vector<std::shared_ptr<ViewController>> const& screens)
{
    // Walks the screens from last to first and follows each one's presentedViewController until
    // null, so a later screen's chooser wins. A chooser that is found but not on screen is passed
    // over.
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        for (auto shown = *it; shown; shown = shown->presentedViewController()) {
            if (auto picker = std::dynamic_pointer_cast<ImagePickerController>(shown); picker && picker->isOnScreen())
                return picker;
        }
    }
    // Null for an empty list or when no chooser is showing.
    return nullptr;
}

}
