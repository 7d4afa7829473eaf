#include "PhotoCropViewController.h"

#include "BarButtonItem.h"
#include "ContainerView.h"
#include "ImagePickerController.h"
#include "ImageView.h"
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
    auto view = std::make_shared<ContainerView>(Screen::bounds());
    view->setBackgroundColor(Color::black());
    m_cropArea = std::make_shared<ScrollView>();
    m_cropArea->setClipsToBounds(true);
    m_cropArea->setShowsVerticalScrollIndicator(false);
    m_cropArea->setShowsHorizontalScrollIndicator(false);
    m_cropArea->setBackgroundColor(Color::black());
    m_imageView = std::make_shared<ImageView>(m_picture);
    m_imageView->setContentMode(ContentMode::ScaleToFill);
    m_cropArea->addSubview(m_imageView);
    view->addSubview(m_cropArea);
    std::weak_ptr<PhotoCropViewController> weakSelf = std::static_pointer_cast<PhotoCropViewController>(shared_from_this());
    view->onLayout = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->layoutCropArea();
    };
    setView(view);
}

void PhotoCropViewController::viewDidLoad()
{
    setTitle("Move and Scale");
    navigationItem().setHidesBackButton(true);
    std::weak_ptr<PhotoCropViewController> weakSelf = std::static_pointer_cast<PhotoCropViewController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>("Cancel", weakSelf, [weakSelf](Control&) {
        if (auto self = weakSelf.lock(); self && self->navigationController())
            self->navigationController()->popViewController(true);
    }));
    navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>("Choose", weakSelf, [weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->choose();
    }));
}

void PhotoCropViewController::layoutCropArea()
{
    Rect area = view()->bounds();
    double side = std::min(area.width(), area.height());
    m_cropArea->setFrame({ (area.width() - side) / 2, (area.height() - side) / 2, side, side });
    // The picture fills the square and can move along its longer side.
    Size size = m_picture->size();
    double fill = size.width > 0 && size.height > 0 ? side / std::min(size.width, size.height) : 1;
    Size shown { size.width * fill, size.height * fill };
    m_imageView->setFrame({ 0, 0, shown.width, shown.height });
    m_cropArea->setContentSize(shown);
    // Starts in the middle.
    m_cropArea->setContentOffset({ (shown.width - side) / 2, (shown.height - side) / 2 });
}

PixelRect PhotoCropViewController::cropRect() const
{
    if (!m_cropArea || m_cropArea->contentSize().width <= 0)
        return {};
    Rect square = m_cropArea->bounds();
    double pixelsPerPoint = double(m_picture->pixelWidth()) / m_cropArea->contentSize().width;
    int side = std::min(m_picture->pixelWidth(), m_picture->pixelHeight());
    int x = int(std::lround(square.x() * pixelsPerPoint));
    int y = int(std::lround(square.y() * pixelsPerPoint));
    // A picture let go past its edge springs back; take where it comes to rest.
    x = std::clamp(x, 0, m_picture->pixelWidth() - side);
    y = std::clamp(y, 0, m_picture->pixelHeight() - side);
    return { x, y, side, side };
}

void PhotoCropViewController::choose()
{
    auto picker = std::dynamic_pointer_cast<ImagePickerController>(navigationController());
    if (!picker)
        return;
    ImagePickerMediaInfo info;
    info.originalImage = m_picture;
    info.cropRect = cropRect();
    info.editedImage = m_picture->cropped(info.cropRect);
    info.referencePath = m_path;
    picker->finishPicking(info);
}

}
