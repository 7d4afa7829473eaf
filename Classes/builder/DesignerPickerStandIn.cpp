/*
 * Shows a simple image picker sheet for the builder: a dark sheet with a title, a Done button and
 * a Use Sample button, reporting through a weak delegate. It is made either for one application's
 * icon or for a background image type, and the title follows that type. Done reports no choice.
 * Use Sample first makes sure a sample picture is in the handset's cache folder, then hands back
 * its handset path with the picker's image type. The button actions hold the controller weakly, so
 * a press after it is gone does nothing.
 */
#include "DesignerPickerStandIn.h"

#include "ThemeEditsDocument.h"

#include "platform/foundation/Files.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

using namespace platform;

// An icon picker: the ApplicationIcon type, titled with the application's name.
DesignerPickerStandIn::DesignerPickerStandIn(std::string appTitle, std::string bundleIdentifier)
    : m_imageType(ThemeEditsDocument::ApplicationIcon)
    , m_appTitle(std::move(appTitle))
    , m_bundleIdentifier(std::move(bundleIdentifier))
{
}

// A background or dock picker, with no application title or bundle identifier.
DesignerPickerStandIn::DesignerPickerStandIn(int imageType)
    : m_imageType(imageType)
{
}

// Image views read a local path under the handset, so the sample is put
// there once from the bundle.
std::string DesignerPickerStandIn::sampleImage()
{
    std::string const sample = "/private/var/mobile/Library/Caches/BuilderSample.png";
    auto const file = handsetPath(sample);
    std::error_code failed;
    // The copy happens only when the file is missing. Errors go into `failed` rather than being
    // thrown, and the handset path is returned either way.
    if (!std::filesystem::exists(file, failed)) {
        std::filesystem::create_directories(file.parent_path(), failed);
        std::filesystem::copy_file(ImageRegistry::shared().fileFor("builderWidgetPlus.png"), file, failed);
    }
    return sample;
}

std::string DesignerPickerStandIn::title() const
{
    if (m_imageType == ThemeEditsDocument::ApplicationIcon)
        return m_appTitle;
    // Any non-icon type other than DockBackground is titled "Backgrounds".
    return m_imageType == ThemeEditsDocument::DockBackground ? "Dock" : "Backgrounds";
}

void DesignerPickerStandIn::loadView()
{
    Rect const screen = Screen::bounds();
    // Screen height picks the sheet height: 455 points on a tall screen, 367 otherwise.
    double const height = Screen::isTall() ? 455 : 367;
    auto sheet = std::make_shared<View>(Rect { 0, height, screen.width(), height });
    sheet->setBackgroundColor(Color::rgb(25 / 255.0, 26 / 255.0, 28 / 255.0));

    auto heading = std::make_shared<Label>(Rect { 14, 12, screen.width() - 100, 20 });
    heading->setText(title());
    heading->setFont(Font::boldSystem(16));
    heading->setTextColor(Color::rgb(163 / 255.0, 163 / 255.0, 163 / 255.0));
    heading->setBackgroundColor(Color::clear());
    sheet->addSubview(heading);

    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // Builds one styled button on the sheet and ties it to a member action. The capture is by
    // reference, which holds because the lambda is called only within loadView.
    auto addButton = [&](std::string text, Rect const& frame, void (DesignerPickerStandIn::*action)()) {
        auto button = std::make_shared<Button>(frame);
        button->setTitle(std::move(text));
        button->setTitleColor(Color::rgb(200 / 255.0, 200 / 255.0, 200 / 255.0));
        button->setBackgroundColor(Color::rgb(45 / 255.0, 46 / 255.0, 50 / 255.0));
        button->titleLabel().setFont(Font::boldSystem(13));
        // The action runs through the weak pointer, so a press after the controller is destroyed
        // is ignored.
        button->addTarget(weakSelf, TouchUpInside, [weakSelf, action](Control&) {
            if (auto self = std::static_pointer_cast<DesignerPickerStandIn>(weakSelf.lock()))
                (self.get()->*action)();
        });
        sheet->addSubview(button);
    };
    addButton("Done", { screen.width() - 69, 9, 59, 26 }, &DesignerPickerStandIn::done);
    addButton("Use Sample", { (screen.width() - 120) / 2, 120, 120, 36 }, &DesignerPickerStandIn::useSample);
    setView(sheet);
}

void DesignerPickerStandIn::done()
{
    if (auto listener = m_delegate.lock())
        listener->dismissPickerView();
}

void DesignerPickerStandIn::useSample()
{
    // The sample is ensured on the handset on each press, before its path is handed back.
    if (auto listener = m_delegate.lock())
        listener->dismissPickerViewWithImage(sampleImage(), m_imageType);
}
