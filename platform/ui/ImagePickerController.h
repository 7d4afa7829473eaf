#pragma once

#include "NavigationController.h"

#include "platform/graphics/Image.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ImagePickerController;
class PhotoAlbumViewController;

enum class ImagePickerSourceType { PhotoLibrary,
    Camera,
    SavedPhotosAlbum };

// What the chooser hands back for a picked picture.
struct ImagePickerMediaInfo {
    static constexpr char const* kImageMediaType = "public.image";

    std::string mediaType { kImageMediaType };
    // The whole picture, upright.
    std::shared_ptr<Image> originalImage;
    // The square the person chose, when the chooser allows editing.
    std::shared_ptr<Image> editedImage;
    PixelRect cropRect;
    // The picture's handset path in the photo folder.
    std::string referencePath;
};

// Told when the person picks a picture or gives up. Unanswered, either one
// closes the chooser, as the handset's own chooser does for a delegate that
// does not take the call.
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerController(ImagePickerController& picker, ImagePickerMediaInfo const& info);
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

// The photo chooser: a screen of ours over the handset's photo folder (see
// PhotoLibrary), shown as a grid of thumbnails under "Photos" with a Cancel
// button. A tap on a thumbnail picks that picture; when editing is allowed
// the person first moves a square over it ("Move and Scale") and chooses.
// There is no camera here: asking for the camera as the source is refused
// and the chooser shows the photo folder. Presented modally by the screen
// that wants a picture, which dismisses it from its delegate calls.
class ImagePickerController : public NavigationController {
public:
    ImagePickerController();
    ~ImagePickerController() override;

    static bool isSourceTypeAvailable(ImagePickerSourceType type);

    ImagePickerSourceType sourceType() const { return m_sourceType; }
    // A source that is not available is refused (and logged).
    void setSourceType(ImagePickerSourceType type);
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }

    using NavigationController::setDelegate;
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { m_pickerDelegate = std::move(delegate); }
    std::shared_ptr<ImagePickerControllerDelegate> imagePickerDelegate() const { return m_pickerDelegate.lock(); }

    void loadView() override;

    // The handset paths of the pictures the grid offers, in its order: all
    // it shows but those it leaves out, saying why.
    std::vector<std::string> shownPicturePaths() const;
    // Whether thumbnails are still being made off the main thread.
    bool isMakingThumbnails() const;
    // Reads the photo folder again.
    void reloadPictures();
    // A picture file from the desktop (dropped on the window): copied into
    // the photo folder and shown in the grid; a file that is not a picture
    // is refused with an alert saying why. Answers the copy's handset path.
    std::optional<std::string> addPictureFile(std::filesystem::path const& file);

    // The person's choices.
    void pickPicture(std::string const& handsetPath);
    void cancel();
    // The way back a person takes without a button (the desktop's Escape):
    // from the square back to the grid, from the grid out as Cancel.
    void goBack();
    void finishPicking(ImagePickerMediaInfo const& info);

    // The chooser on screen among `screens` (or what they present), if any.
    static std::shared_ptr<ImagePickerController> onScreen(std::vector<std::shared_ptr<ViewController>> const& screens);

private:
    std::shared_ptr<PhotoAlbumViewController> album() const;

    ImagePickerSourceType m_sourceType { ImagePickerSourceType::PhotoLibrary };
    bool m_allowsEditing { false };
    std::weak_ptr<ImagePickerControllerDelegate> m_pickerDelegate;
};

}
