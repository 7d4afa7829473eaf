/*
 * Lets the user move and zoom a picture inside a square and hands back that square cut from the
 * picture. loadView builds a scroll view inside a frame view, a title and a bar of Cancel and
 * Choose buttons; the root view's onLayout calls layoutEditor, which places them and then sizes
 * the picture to fill the square. choose turns the scroll view's visible bounds into a pixel
 * rectangle with cropRect and gives the result to the delegate when there is one, or else to the
 * ImagePickerController holding the screen. The navigation bar is hidden while this screen shows
 * and brought back when it goes.
 */
#include "PhotoCropViewController.h"

#include "Button.h"
#include "ContainerView.h"
#include "ImagePickerController.h"
#include "ImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "Screen.h"
#include "ScrollView.h"

#include <algorithm>
#include <cmath>

namespace platform {

PhotoCropViewController::PhotoCropViewController(std::shared_ptr<Image> picture, std::string handsetPath)
    : m_picture(std::move(picture))
    , m_path(std::move(handsetPath))
{
}

void PhotoCropViewController::loadView()
{
    // Sized to the application frame here; the parts get their frames only when onLayout runs.
    auto view = std::make_shared<ContainerView>(Rect { {}, Screen::applicationFrame().size });
    view->setBackgroundColor(Color::black());
    m_cropArea = std::make_shared<ScrollView>();
    m_cropArea->setClipsToBounds(true);
    m_cropArea->setShowsVerticalScrollIndicator(false);
    m_cropArea->setShowsHorizontalScrollIndicator(false);
    m_cropArea->setBackgroundColor(Color::black());
    m_imageView = std::make_shared<ImageView>(m_picture);
    m_imageView->setContentMode(ContentMode::ScaleToFill);
    m_cropArea->addSubview(m_imageView);
    // The scroll view sits in its own frame view, so layoutCropArea can center a square inside
    // whatever rectangle cropFrame gives.
    m_cropFrameView = std::make_shared<View>();
    m_cropFrameView->addSubview(m_cropArea);
    view->addSubview(m_cropFrameView);

    m_titleLabel = std::make_shared<Label>();
    m_titleLabel->setText("Move and Scale");
    m_titleLabel->setFont(Font::boldSystem(18));
    m_titleLabel->setTextColor(Color::whiteColor());
    m_titleLabel->setBackgroundColor(Color::clear());
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    view->addSubview(m_titleLabel);
    m_buttonBar = std::make_shared<View>();
    m_buttonBar->setBackgroundColor(Color::white(0.1, 0.9));
    m_cancelButton = makeButton("Cancel", Color::white(0.3), &PhotoCropViewController::cancel);
    m_chooseButton = makeButton("Choose", Color::rgb(0.2, 0.42, 0.85), &PhotoCropViewController::choose);
    m_buttonBar->addSubview(m_cancelButton);
    m_buttonBar->addSubview(m_chooseButton);
    view->addSubview(m_buttonBar);

    // onLayout holds the controller weakly, so the view it owns does not keep it alive.
    std::weak_ptr<PhotoCropViewController> weakSelf = std::static_pointer_cast<PhotoCropViewController>(shared_from_this());
    view->onLayout = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->layoutEditor(self->view()->bounds());
    };
    setView(view);
}

std::shared_ptr<Button> PhotoCropViewController::makeButton(std::string title, Color const& color, void (PhotoCropViewController::*action)())
{
    auto button = std::make_shared<Button>();
    button->setTitle(std::move(title));
    button->setTitleColor(Color::whiteColor());
    button->titleLabel().setFont(Font::boldSystem(14));
    button->setBackgroundColor(color);
    button->setCornerRadius(6);
    std::weak_ptr<PhotoCropViewController> weakSelf = std::static_pointer_cast<PhotoCropViewController>(shared_from_this());
    // action is a member pointer called on the locked controller, so a button calls cancel or
    // choose only while the controller lives.
    button->addTarget(weakSelf, TouchUpInside, [weakSelf, action](Control&) {
        if (auto self = weakSelf.lock())
            (self.get()->*action)();
    });
    return button;
}

void PhotoCropViewController::viewDidLoad()
{
    setTitle("Move and Scale");
}

void PhotoCropViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Kept here because, once popped, the screen no longer finds its navigation controller in
    // viewWillDisappear.
    m_navigation = navigationController();
    if (auto navigation = m_navigation.lock())
        navigation->setNavigationBarHidden(true);
}

void PhotoCropViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Popped, this screen has already left the stack.
    if (auto navigation = m_navigation.lock())
        navigation->setNavigationBarHidden(false);
}

void PhotoCropViewController::cancel()
{
    // A delegate takes over completely; only without one does the screen pop itself.
    if (auto delegate = m_delegate.lock()) {
        delegate->photoCropViewControllerDidCancel(*this);
        return;
    }
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void PhotoCropViewController::layoutEditor(Rect const& area)
{
    m_titleLabel->setFrame({ 0, 0, area.width(), kTitleHeight });
    m_buttonBar->setFrame({ 0, area.height() - kButtonBarHeight, area.width(), kButtonBarHeight });
    m_cancelButton->setFrame({ 10, 10, 90, kButtonBarHeight - 20 });
    // Choose's x of width minus 100 leaves 10 points at the right for its 90-point width,
    // mirroring Cancel's 10 at the left.
    m_chooseButton->setFrame({ area.width() - 100, 10, 90, kButtonBarHeight - 20 });
    m_cropFrameView->setFrame(cropFrame(area));
    layoutCropArea();
}

void PhotoCropViewController::layoutCropArea()
{
    Rect const area = m_cropFrameView->bounds();
    double side = std::min(area.width(), area.height());
    m_cropArea->setFrame({ (area.width() - side) / 2, (area.height() - side) / 2, side, side });
    // The picture fills the square and can move along its longer side.
    Size size = m_picture->size();
    // Scales the shorter side to the square: a 400x300-point picture in a 300-point square gets
    // fill 1 and moves 100 points sideways; a picture with no size keeps fill 1.
    double fill = size.width > 0 && size.height > 0 ? side / std::min(size.width, size.height) : 1;
    Size shown { size.width * fill, size.height * fill };
    // Layout runs on every onLayout; while the filling size is the same, the offset and zoom the
    // user set are left alone.
    if (m_fillingSize == shown)
        return;
    m_fillingSize = shown;
    m_imageView->setFrame({ 0, 0, shown.width, shown.height });
    m_cropArea->setContentSize(shown);
    m_cropArea->setZoomingView(m_imageView);
    m_cropArea->setMaximumZoomScale(kMaxZoom);
    // Starts in the middle.
    m_cropArea->setContentOffset({ (shown.width - side) / 2, (shown.height - side) / 2 });
}

PixelRect PhotoCropViewController::cropRect() const
{
    // Before layout, or with no content, there is no crop and an empty rectangle is returned.
    if (!m_cropArea || m_cropArea->contentSize().width <= 0)
        return {};
    Rect square = m_cropArea->bounds();
    // A 4000-pixel-wide picture filled to 400 points gives 10 pixels per point; a 300-point square
    // at offset 50, 0 then gives side 3000, x 500, y 0.
    double pixelsPerPoint = double(m_picture->pixelWidth()) / m_cropArea->contentSize().width;
    // Zoomed in, the square holds less of the picture.
    int side = std::min(m_picture->pixelWidth(), m_picture->pixelHeight());
    // Kept between one pixel and the picture's shorter side.
    side = std::clamp(int(std::lround(square.width() * pixelsPerPoint)), 1, side);
    int x = int(std::lround(square.x() * pixelsPerPoint));
    int y = int(std::lround(square.y() * pixelsPerPoint));
    // A picture let go past its edge springs back; take where it comes to rest.
    x = std::clamp(x, 0, m_picture->pixelWidth() - side);
    y = std::clamp(y, 0, m_picture->pixelHeight() - side);
    return { x, y, side, side };
}

void PhotoCropViewController::choose()
{
    auto delegate = m_delegate.lock();
    auto picker = std::dynamic_pointer_cast<ImagePickerController>(navigationController());
    // With neither a delegate nor a picker there is no one to hand the result to.
    if (!delegate && !picker)
        return;
    ImagePickerMediaInfo info;
    info.originalImage = m_picture;
    info.cropRect = cropRect();
    // If the cut fails, editedImage stays null and the info is still handed on with the original
    // and the rectangle.
    info.editedImage = m_picture->cropped(info.cropRect);
    // The handset's own chooser hands an edited picture back no larger than
    // this; a square cut from a full-size photo would make an avatar upload
    // the service refuses.
    if (info.editedImage && info.editedImage->pixelWidth() > kMaxEditedSide)
        info.editedImage = info.editedImage->scaledTo(kMaxEditedSide, kMaxEditedSide, InterpolationQuality::High);
    info.referencePath = m_path;
    // The delegate, when set, is chosen over the picker.
    if (delegate)
        delegate->photoCropViewController(*this, info);
    else
        picker->finishPicking(info);
}

}
