#include "PhotoAlbumViewController.h"

#include "BarButtonItem.h"
#include "ImagePickerController.h"
#include "ImageView.h"
#include "Label.h"
#include "PhotoLibrary.h"
#include "Screen.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr char const* kCellIdentifier = "Photo";

}

PhotoAlbumViewController::PhotoAlbumViewController()
    : m_layout(std::make_shared<CollectionViewFlowLayout>())
{
    m_layout->setItemSize({ kThumbnailSide, kThumbnailSide });
    m_layout->setMinimumInteritemSpacing(kSpacing);
    m_layout->setMinimumLineSpacing(kSpacing);
    m_layout->setSectionInset({ kSpacing, kSpacing, kSpacing, kSpacing });
}

void PhotoAlbumViewController::loadView()
{
    Rect screen = Screen::bounds();
    m_grid = std::make_shared<CollectionView>(screen, m_layout);
    m_grid->setBackgroundColor(Color::whiteColor());
    m_grid->setAlwaysBounceVertical(true);
    m_grid->registerCellClass(kCellIdentifier, [](Rect const& frame) {
        auto cell = std::make_shared<CollectionViewCell>(frame);
        auto thumbnail = std::make_shared<ImageView>(Rect { {}, frame.size });
        thumbnail->setTag(kThumbnailTag);
        thumbnail->setContentMode(ContentMode::ScaleAspectFill);
        thumbnail->setClipsToBounds(true);
        cell->contentView()->addSubview(thumbnail);
        // A touched thumbnail dims, as the handset's do.
        auto dimming = std::make_shared<View>(Rect { {}, frame.size });
        dimming->setBackgroundColor(Color::black().withAlpha(0.35));
        dimming->setHidden(true);
        dimming->setTag(kDimmingTag);
        cell->contentView()->addSubview(dimming);
        return cell;
    });
    m_grid->setDataSource(std::static_pointer_cast<PhotoAlbumViewController>(shared_from_this()));
    m_grid->setDelegate(std::static_pointer_cast<PhotoAlbumViewController>(shared_from_this()));

    m_emptyLabel = std::make_shared<Label>(Rect { 20, 120, screen.width() - 40, 120 });
    m_emptyLabel->setText("No Photos\n\nDrop PNG or JPEG pictures on the window to add them.");
    m_emptyLabel->setNumberOfLines(0);
    m_emptyLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_emptyLabel->setTextAlignment(TextAlignment::Center);
    m_emptyLabel->setTextColor(Color::white(0.5));
    m_emptyLabel->setFont(Font::system(16));
    m_emptyLabel->setBackgroundColor(Color::clear());
    m_grid->addSubview(m_emptyLabel);
    setView(m_grid);
}

void PhotoAlbumViewController::viewDidLoad()
{
    setTitle("Photos");
    std::weak_ptr<PhotoAlbumViewController> weakSelf = std::static_pointer_cast<PhotoAlbumViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>("Cancel", weakSelf, [weakSelf](Control&) {
        if (auto self = weakSelf.lock(); self && self->picker())
            self->picker()->cancel();
    }));
    reloadPictures();
}

std::shared_ptr<ImagePickerController> PhotoAlbumViewController::picker() const
{
    return std::dynamic_pointer_cast<ImagePickerController>(navigationController());
}

std::shared_ptr<Image> PhotoAlbumViewController::thumbnailOf(Image const& picture)
{
    // The middle square, at the screen's scale.
    int side = std::min(picture.pixelWidth(), picture.pixelHeight());
    auto square = picture.cropped({ (picture.pixelWidth() - side) / 2, (picture.pixelHeight() - side) / 2, side, side });
    if (!square)
        return nullptr;
    int pixels = int(std::lround(kThumbnailSide * Screen::scale()));
    auto small = side > pixels ? square->scaledTo(pixels, pixels, InterpolationQuality::High) : square;
    return small ? small->withScale(double(small->pixelWidth()) / kThumbnailSide) : nullptr;
}

void PhotoAlbumViewController::reloadPictures()
{
    m_pictures.clear();
    for (auto const& path : PhotoLibrary::picturePaths()) {
        std::string error;
        auto bytes = readHandsetFile(path, PhotoLibrary::kMaxPictureBytes, &error);
        auto picture = bytes ? Image::decode(*bytes, 1, &error) : nullptr;
        auto thumbnail = picture ? thumbnailOf(*picture->upright()) : nullptr;
        if (!thumbnail) {
            logLine("PhotoAlbum: left out " + path + ": " + error);
            continue;
        }
        m_pictures.push_back({ path, thumbnail });
    }
    if (!isViewLoaded())
        return;
    m_emptyLabel->setHidden(!m_pictures.empty());
    m_grid->reloadData();
}

std::vector<std::string> PhotoAlbumViewController::picturePaths() const
{
    std::vector<std::string> paths;
    for (auto const& picture : m_pictures)
        paths.push_back(picture.path);
    return paths;
}

void PhotoAlbumViewController::scrollToPicture(std::string const& handsetPath)
{
    auto found = std::find_if(m_pictures.begin(), m_pictures.end(), [&](Picture const& picture) { return picture.path == handsetPath; });
    if (found == m_pictures.end() || !m_grid)
        return;
    m_grid->scrollToItemAtIndexPath(IndexPath::forItem(int(found - m_pictures.begin()), 0), CollectionViewScrollPosition::None, false);
}

int PhotoAlbumViewController::numberOfItemsInSection(CollectionView&, int)
{
    return int(m_pictures.size());
}

std::shared_ptr<CollectionViewCell> PhotoAlbumViewController::cellForItemAtIndexPath(CollectionView& grid, IndexPath const& indexPath)
{
    auto cell = grid.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    if (!cell || indexPath.item() >= int(m_pictures.size()))
        return cell;
    if (auto thumbnail = std::dynamic_pointer_cast<ImageView>(cell->contentView()->viewWithTag(kThumbnailTag)))
        thumbnail->setImage(m_pictures[std::size_t(indexPath.item())].thumbnail);
    if (auto dimming = cell->contentView()->viewWithTag(kDimmingTag))
        dimming->setHidden(true);
    return cell;
}

void PhotoAlbumViewController::didHighlightItemAtIndexPath(CollectionView& grid, IndexPath const& indexPath)
{
    if (auto cell = grid.cellForItemAtIndexPath(indexPath); cell && cell->contentView()->viewWithTag(kDimmingTag))
        cell->contentView()->viewWithTag(kDimmingTag)->setHidden(false);
}

void PhotoAlbumViewController::didUnhighlightItemAtIndexPath(CollectionView& grid, IndexPath const& indexPath)
{
    if (auto cell = grid.cellForItemAtIndexPath(indexPath); cell && cell->contentView()->viewWithTag(kDimmingTag))
        cell->contentView()->viewWithTag(kDimmingTag)->setHidden(true);
}

void PhotoAlbumViewController::didSelectItemAtIndexPath(CollectionView& grid, IndexPath const& indexPath)
{
    grid.deselectItemAtIndexPath(indexPath, false);
    if (indexPath.item() >= int(m_pictures.size()))
        return;
    if (auto chooser = picker())
        chooser->pickPicture(m_pictures[std::size_t(indexPath.item())].path);
}

}
