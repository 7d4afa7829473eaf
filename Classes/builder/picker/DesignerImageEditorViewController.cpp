/*
 * Wraps the platform's crop editor for the builder. loadView builds the base editor, hides its
 * button bar, and adds the bar picture with Cancel and Choose buttons, which call the base's
 * cancel and choose. It then lays everything out. cropFrame keeps the crop area above the bar, and
 * layoutEditor places the bar and the buttons on every layout pass after the base has laid out.
 */
#include "DesignerImageEditorViewController.h"

#include "DesignerPickerBars.h"

#include "platform/graphics/ImageRegistry.h"

using namespace platform;

DesignerImageEditorViewController::DesignerImageEditorViewController(std::shared_ptr<Image> picture, std::string handsetPath)
    : PhotoCropViewController(std::move(picture), std::move(handsetPath))
{
}

void DesignerImageEditorViewController::loadView()
{
    PhotoCropViewController::loadView();
    // This bar takes the place of the editor's own.
    buttonBar().setHidden(true);
    // The bar is added after the base's views, so it is drawn on top of them.
    m_bar = std::make_shared<ImageView>(ImageRegistry::shared().named(kBarPicture));
    view()->addSubview(m_bar);
    m_cancelButton = makeButton("Cancel", &PhotoCropViewController::cancel);
    m_chooseButton = makeButton("Choose", &PhotoCropViewController::choose);
    view()->addSubview(m_cancelButton);
    view()->addSubview(m_chooseButton);
    layoutEditor(view()->bounds());
}

// The button holds only a weak pointer, so it never keeps the controller alive. The action is a
// member of the base class, called on the locked controller. shared_from_this requires that the
// controller is already owned by a shared_ptr when loadView runs.
std::shared_ptr<Button> DesignerImageEditorViewController::makeButton(std::string title, void (PhotoCropViewController::*action)())
{
    auto button = DesignerPickerBars::barButton({}, std::move(title));
    std::weak_ptr<DesignerImageEditorViewController> weakSelf = std::static_pointer_cast<DesignerImageEditorViewController>(shared_from_this());
    button->addTarget(weakSelf, TouchUpInside, [weakSelf, action](Control&) {
        if (auto self = weakSelf.lock())
            (self.get()->*action)();
    });
    return button;
}

Rect DesignerImageEditorViewController::cropFrame(Rect const& area) const
{
    // For example, a 320x480 area gives a crop frame of 320x426.
    return { 0, 0, area.width(), area.height() - kBarHeight };
}

void DesignerImageEditorViewController::layoutEditor(Rect const& area)
{
    PhotoCropViewController::layoutEditor(area);
    // Made in loadView, after the editor's own first layout.
    if (!m_bar)
        return;
    double const width = area.width();
    double const height = area.height();
    // At height 480 the bar spans y 426 to 480. The 36-point buttons start at 436, which leaves 8
    // points below them.
    m_bar->setFrame({ 0, height - kBarHeight, width, kBarHeight });
    m_cancelButton->setFrame({ 9, height - 44, 69, 36 });
    // Choose's right edge is at width - 9, mirroring Cancel's 9-point left inset.
    m_chooseButton->setFrame({ width - 78, height - 44, 69, 36 });
}
