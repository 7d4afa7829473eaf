/*
 * Gets a picture for upload. offer() records who presents, then either opens the image picker at
 * once or shows a two-button sheet whose choice opens it on the camera or the library. The
 * picker's result, the edited cut if there is one and otherwise the original, goes to the Picked
 * callback together with the format read from the picked file. The object must be owned by a
 * shared_ptr, because it hands weak pointers to itself to the sheet and to the picker.
 */
#include "DesignerPickerPhotoChooser.h"

#include "platform/foundation/Files.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/PhotoLibrary.h"

#include <string>
#include <vector>

using namespace platform;

namespace {

// A picture goes out in the format it was picked in; one whose file cannot
// be read again goes as PNG.
ImageFormat pickedFormat(std::string const& handsetPath)
{
    // Reads at most the library's picture limit; an unreadable file and an unknown format both end
    // as PNG.
    auto bytes = readHandsetFile(handsetPath, PhotoLibrary::kMaxPictureBytes);
    auto format = bytes ? Image::formatOf(*bytes) : std::nullopt;
    return format.value_or(ImageFormat::PNG);
}

}

void DesignerPickerPhotoChooser::offer(bool cameraAvailable, std::shared_ptr<View> const& over, std::weak_ptr<ViewController> presenter)
{
    m_presenter = std::move(presenter);
    if (!cameraAvailable) {
        open(ImagePickerSourceType::PhotoLibrary);
        return;
    }
    auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(shared_from_this()), "Cancel", "",
        std::vector<std::string> { "Take Photo", "Choose from Library" });
    sheet->setCancelButtonOnlyCloses(true);
    sheet->showInView(over);
}

void DesignerPickerPhotoChooser::actionSheetDidDismiss(ActionSheet&, int index)
{
    // Only indexes 0 and 1 open a picker; any other index opens nothing.
    if (index == 0)
        open(ImagePickerSourceType::Camera);
    else if (index == 1)
        open(ImagePickerSourceType::PhotoLibrary);
}

void DesignerPickerPhotoChooser::open(ImagePickerSourceType source)
{
    auto presenter = m_presenter.lock();
    // If the presenter has gone away, the choice does nothing.
    if (!presenter)
        return;
    auto chooser = std::make_shared<ImagePickerController>();
    chooser->setDelegate(std::weak_ptr<ImagePickerControllerDelegate>(shared_from_this()));
    chooser->setAllowsEditing(m_cutsSquares);
    chooser->navigationBar().setBackgroundImage(ImageRegistry::shared().named("navBar.png"));
    chooser->setSourceType(source);
    presenter->present(chooser, true);
}

void DesignerPickerPhotoChooser::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    picker.dismiss(true);
}

void DesignerPickerPhotoChooser::imagePickerController(ImagePickerController& picker, ImagePickerMediaInfo const& info)
{
    picker.dismiss(true);
    // The edited picture is preferred; the original is used when there is no edit.
    auto const& picture = info.editedImage ? info.editedImage : info.originalImage;
    if (!picture || !m_picked)
        return;
    m_picked(*picture, pickedFormat(info.referencePath));
}
