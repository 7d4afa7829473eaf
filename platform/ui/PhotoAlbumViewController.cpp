/*
 * Builds the chooser's grid of picture thumbnails and fills it in as they are made. reloadPictures
 * lists the photo folder, reuses a finished row or a thumbnail found in ImageMemoryCache, and
 * posts each remaining picture to the work queue, where makeThumbnail reads, decodes and crops it.
 * The result comes back on the main loop to thumbnailArrived, which updates m_pictures and the
 * cell on screen. m_generation ties each result to the reading that asked for it, and
 * s_thumbnailsBeingMade counts results still on their way across every chooser. Cells are built by
 * the registered factory and their parts found again by tag.
 */
#include "PhotoAlbumViewController.h"

#include "BarButtonItem.h"
#include "ImagePickerController.h"
#include "ImageView.h"
#include "Label.h"
#include "PhotoLibrary.h"
#include "Screen.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedResets.h"
#include "platform/foundation/WorkQueue.h"
#include "platform/graphics/ImageMemoryCache.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace platform {

namespace {

// The reuse identifier under which loadView registers the cell factory and cellForItemAtIndexPath
// dequeues cells; the two must match.
constexpr char const* kCellIdentifier = "Photo";

}

// Raised for each thumbnail posted to the work queue and lowered when its answer runs on the main
// loop; the reset registered in reloadPictures sets it back to zero.
int PhotoAlbumViewController::s_thumbnailsBeingMade = 0;

PhotoAlbumViewController::PhotoAlbumViewController()
    : m_layout(std::make_shared<CollectionViewFlowLayout>())
{
    // Square items of kThumbnailSide points with kSpacing gaps; the larger bottom inset leaves
    // kCountHeight of room under the last line for the count label that showCount places there.
    m_layout->setItemSize({ kThumbnailSide, kThumbnailSide });
    m_layout->setMinimumInteritemSpacing(kSpacing);
    m_layout->setMinimumLineSpacing(kSpacing);
    m_layout->setSectionInset({ kSpacing, kSpacing, kSpacing + kCountHeight, kSpacing });
    // A folder of one or two pictures still shows them on the grid's
    // columns, from its left.
    m_layout->setKeepsColumns(true);
}

void PhotoAlbumViewController::loadView()
{
    Rect screen = Screen::bounds();
    m_grid = std::make_shared<CollectionView>(screen, m_layout);
    m_grid->setBackgroundColor(Color::whiteColor());
    m_grid->setAlwaysBounceVertical(true);
    // Each cell gets three subviews found later by tag: the thumbnail image view, a hidden dimming
    // overlay and a hidden reason label over the thumbnail; showPicture and the highlight handlers
    // depend on these tags.
    m_grid->registerCellClass(kCellIdentifier, [](Rect const& frame) {
        auto cell = std::make_shared<CollectionViewCell>(frame);
        auto thumbnail = std::make_shared<ImageView>(Rect { {}, frame.size });
        thumbnail->setTag(kThumbnailTag);
        thumbnail->setContentMode(ContentMode::ScaleAspectFill);
        thumbnail->setClipsToBounds(true);
        // What shows until the thumbnail comes, and behind a reason.
        thumbnail->setBackgroundColor(Color::white(0.35));
        cell->contentView()->addSubview(thumbnail);
        // A touched thumbnail dims, as the handset's do.
        auto dimming = std::make_shared<View>(Rect { {}, frame.size });
        dimming->setBackgroundColor(Color::black().withAlpha(0.35));
        dimming->setHidden(true);
        dimming->setTag(kDimmingTag);
        cell->contentView()->addSubview(dimming);
        auto reason = std::make_shared<Label>(Rect { 2, 0, frame.size.width - 4, frame.size.height });
        reason->setTag(kReasonTag);
        reason->setFont(Font::boldSystem(12));
        reason->setTextColor(Color::white(0.85));
        reason->setBackgroundColor(Color::clear());
        reason->setTextAlignment(TextAlignment::Center);
        reason->setNumberOfLines(2);
        reason->setLineBreakMode(LineBreakMode::WordWrap);
        reason->setHidden(true);
        cell->contentView()->addSubview(reason);
        return cell;
    });
    // The grid is given the controller through shared_from_this, so the controller must already be
    // owned by a shared_ptr when its view loads.
    m_grid->setDataSource(std::static_pointer_cast<PhotoAlbumViewController>(shared_from_this()));
    m_grid->setDelegate(std::static_pointer_cast<PhotoAlbumViewController>(shared_from_this()));

    // Added to the grid itself, so it scrolls with it; reloadPictures hides it whenever the folder
    // holds any picture.
    m_emptyLabel = std::make_shared<Label>(Rect { 20, 120, screen.width() - 40, 120 });
    m_emptyLabel->setText("No Photos\n\nDrop PNG or JPEG pictures on the window to add them.");
    m_emptyLabel->setNumberOfLines(0);
    m_emptyLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_emptyLabel->setTextAlignment(TextAlignment::Center);
    m_emptyLabel->setTextColor(Color::white(0.5));
    m_emptyLabel->setFont(Font::system(16));
    m_emptyLabel->setBackgroundColor(Color::clear());
    m_grid->addSubview(m_emptyLabel);
    // Its vertical place is set by showCount, which moves it just under the last line of
    // thumbnails.
    m_countLabel = std::make_shared<Label>(Rect { 0, 0, screen.width(), kCountHeight });
    m_countLabel->setTextAlignment(TextAlignment::Center);
    m_countLabel->setTextColor(Color::white(0.5));
    m_countLabel->setFont(Font::system(17));
    m_countLabel->setBackgroundColor(Color::clear());
    m_grid->addSubview(m_countLabel);
    setView(m_grid);
}

void PhotoAlbumViewController::viewDidLoad()
{
    setTitle("Photos");
    std::weak_ptr<PhotoAlbumViewController> weakSelf = std::static_pointer_cast<PhotoAlbumViewController>(shared_from_this());
    // The button holds the controller weakly and does nothing if the controller is gone or is not
    // inside an ImagePickerController.
    navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>("Cancel", weakSelf, [weakSelf](Control&) {
        if (auto self = weakSelf.lock(); self && self->picker())
            self->picker()->cancel();
    }));
    // Called after loadView, so the grid and labels exist when reloadPictures shows its result.
    reloadPictures();
}

std::shared_ptr<ImagePickerController> PhotoAlbumViewController::picker() const
{
    // Null when there is no navigation controller or it is not an ImagePickerController.
    return std::dynamic_pointer_cast<ImagePickerController>(navigationController());
}

std::shared_ptr<Image> PhotoAlbumViewController::thumbnailOf(Image const& picture, double scale)
{
    // The middle square, at the screen's scale.
    int side = std::min(picture.pixelWidth(), picture.pixelHeight());
    // The middle square of the shorter side: a 4000x3000 picture gives side 3000, cut from x 500,
    // y 0; a 100x120 one is cut at x 0, y 10.
    auto square = picture.cropped({ (picture.pixelWidth() - side) / 2, (picture.pixelHeight() - side) / 2, side, side });
    if (!square)
        return nullptr;
    // Pixels for a kThumbnailSide-point side at the screen scale: at scale 2 this is 150.
    int pixels = int(std::lround(kThumbnailSide * scale));
    // Only shrunk, never enlarged: a square already no larger than the target keeps its own
    // pixels.
    auto small = side > pixels ? square->scaledTo(pixels, pixels, InterpolationQuality::High) : square;
    // The scale makes the image measure kThumbnailSide points whatever its pixel count: 150 pixels
    // give scale 2, the 100-pixel square above about 1.33.
    return small ? small->withScale(double(small->pixelWidth()) / kThumbnailSide) : nullptr;
}

// Static, and given only the path and scale, so it touches no controller state while it runs off
// the main loop.
PhotoAlbumViewController::Thumbnail PhotoAlbumViewController::makeThumbnail(std::string const& handsetPath, double scale)
{
    std::string error;
    // Each step runs only when the one before produced something, so error holds the first failure
    // from the reader or the decoder.
    auto bytes = readHandsetFile(handsetPath, PhotoLibrary::kMaxPictureBytes, &error);
    auto picture = bytes ? Image::decode(*bytes, 1, &error) : nullptr;
    auto thumbnail = picture ? thumbnailOf(*picture->upright(), scale) : nullptr;
    if (thumbnail) {
        logLine("PhotoAlbum: made the thumbnail of " + handsetPath);
        return { thumbnail, {} };
    }
    logLine("PhotoAlbum: left out " + handsetPath + ": " + error);
    // The reader and the decoder both say "too large" for a file or a
    // picture beyond what the chooser takes; anything else is no picture
    // it can show.
    return { nullptr, error.find("too large") != std::string::npos ? kTooLarge : kNotAPicture };
}

// Joins scale, byte size, last write time and path, so a rewritten file, another screen scale or
// another path all miss the cache; std::to_string gives six decimals, so scale 2 makes the prefix
// "photo-thumbnail:2.000000:".
std::optional<std::string> PhotoAlbumViewController::thumbnailKey(std::string const& handsetPath, double scale)
{
    std::error_code error;
    auto const file = platform::handsetPath(handsetPath);
    auto const size = std::filesystem::file_size(file, error);
    // A file that cannot be sized or dated gets no key: its thumbnail is still made but never
    // stored in the cache.
    if (error)
        return std::nullopt;
    auto const written = std::filesystem::last_write_time(file, error);
    if (error)
        return std::nullopt;
    return "photo-thumbnail:" + std::to_string(scale) + ":" + std::to_string(size) + ":" + std::to_string(written.time_since_epoch().count()) + ":" + handsetPath;
}

void PhotoAlbumViewController::reloadPictures()
{
    // Raised first, so answers still pending from the previous reading are ignored by
    // thumbnailArrived.
    ++m_generation;
    double const scale = Screen::scale();
    auto const& cache = ImageMemoryCache::shared();
    // What was made for a picture still in the folder is kept, and so is
    // what an earlier opening made of a file that has not changed since.
    std::vector<Picture> before = std::move(m_pictures);
    // The moved-from vector is left in a valid but unspecified state, so it is cleared before
    // being refilled.
    m_pictures.clear();
    std::vector<std::optional<std::string>> keys;
    for (auto const& path : PhotoLibrary::picturePaths()) {
        // Only a finished row, Shown or LeftOut, is reused; one still Coming is made again,
        // because its pending answer carries the old generation and will be dropped.
        auto kept = std::find_if(before.begin(), before.end(), [&](Picture const& picture) { return picture.path == path && picture.status != Status::Coming; });
        // Taken for every path and kept in keys at the row's index, so the task posted below can
        // store its result under it.
        auto key = thumbnailKey(path, scale);
        if (kept != before.end())
            m_pictures.push_back(*kept);
        else if (auto made = key ? cache->image(*key) : nullptr)
            m_pictures.push_back(Picture { path, made, Status::Shown, {} });
        else
            m_pictures.push_back(Picture { path, nullptr, Status::Coming, {} });
        // A cache hit is shown at once and gets no work posted.
        keys.push_back(std::move(key));
    }
    std::weak_ptr<PhotoAlbumViewController> weakSelf = std::static_pointer_cast<PhotoAlbumViewController>(shared_from_this());
    // The answers go to the loop of the moment, named here on its own thread
    // and held weakly: a thumbnail that ends after the loop has gone is
    // dropped (and the count of those on their way starts again with the
    // next loop's state).
    auto const answer = RunLoop::main().handle();
    // Lets a state reset set the shared counter back to zero, since answers addressed to a loop
    // that has gone never arrive to lower it.
    registerReset(ResetStage::State, "PhotoAlbumViewController thumbnails being made", [] { s_thumbnailsBeingMade = 0; });
    for (std::size_t index = 0; index < m_pictures.size(); ++index) {
        auto const& picture = m_pictures[index];
        // Only rows left Coming get work; reused and cached rows are skipped.
        if (picture.status != Status::Coming)
            continue;
        ++s_thumbnailsBeingMade;
        // The task carries copies of all it needs and holds the controller weakly, so it can
        // finish after the controller is gone.
        WorkQueue::shared().post([weakSelf, generation = m_generation, path = picture.path, key = keys[index], scale, answer] {
            auto made = makeThumbnail(path, scale);
            answer.post([weakSelf, generation, path, key, made] {
                // The counter and the cache are touched only here, on the loop captured above,
                // since the counter is for the main loop only.
                --s_thumbnailsBeingMade;
                // Kept even when the chooser has closed meanwhile: the next
                // one shows it at once.
                if (key && made.image)
                    ImageMemoryCache::shared()->store(*key, made.image);
                // thumbnailArrived still checks the generation, so a result from an earlier
                // reading is cached but not shown.
                if (auto self = weakSelf.lock())
                    self->thumbnailArrived(generation, path, made);
            });
        });
    }
    // Before the view loads there is no grid or label to update; the rows wait in m_pictures for
    // the grid to ask for them.
    if (!isViewLoaded())
        return;
    m_emptyLabel->setHidden(!m_pictures.empty());
    m_grid->reloadData();
    showCount();
}

void PhotoAlbumViewController::showCount()
{
    std::size_t const count = m_pictures.size();
    m_countLabel->setHidden(count == 0);
    m_countLabel->setText(std::to_string(count) + (count == 1 ? " Photo" : " Photos"));
    double const width = m_grid->bounds().width();
    // At least one per line, so a very narrow grid still gets a count; a 320-point width gives
    // (320 - 4) / 79 = 4 per line, and 12 pictures make 3 lines.
    auto const perLine = std::max<std::size_t>(1, std::size_t((width - kSpacing) / (kThumbnailSide + kSpacing)));
    auto const lines = (count + perLine - 1) / perLine;
    // For those 3 lines the label's top is 4 + 3 × 79 = 241, just under the last line and inside
    // the bottom inset.
    double const bottom = kSpacing + double(lines) * (kThumbnailSide + kSpacing);
    m_countLabel->setFrame({ 0, bottom, width, kCountHeight });
}

void PhotoAlbumViewController::thumbnailArrived(unsigned generation, std::string const& path, Thumbnail const& thumbnail)
{
    // An answer from an earlier reading is dropped; its path may now sit at another index or be
    // gone.
    if (generation != m_generation)
        return;
    auto found = std::find_if(m_pictures.begin(), m_pictures.end(), [&](Picture const& picture) { return picture.path == path; });
    if (found == m_pictures.end())
        return;
    found->thumbnail = thumbnail.image;
    // A failed thumbnail marks the row LeftOut with makeThumbnail's reason; from then on
    // offeredPicturePaths omits it and taps on it are ignored.
    found->status = thumbnail.image ? Status::Shown : Status::LeftOut;
    found->reason = thumbnail.reason;
    if (!isViewLoaded())
        return;
    auto indexPath = IndexPath::forItem(int(found - m_pictures.begin()), 0);
    // Only a cell now on screen is updated; one scrolled out gets the row from
    // cellForItemAtIndexPath when it comes back.
    if (auto cell = m_grid->cellForItemAtIndexPath(indexPath))
        showPicture(*cell, *found);
}

std::vector<std::string> PhotoAlbumViewController::picturePaths() const
{
    std::vector<std::string> paths;
    for (auto const& picture : m_pictures)
        paths.push_back(picture.path);
    return paths;
}

std::vector<std::string> PhotoAlbumViewController::offeredPicturePaths() const
{
    std::vector<std::string> paths;
    for (auto const& picture : m_pictures) {
        // Rows still Coming are offered too, as they can be chosen before their thumbnail arrives.
        if (picture.status != Status::LeftOut)
            paths.push_back(picture.path);
    }
    return paths;
}

std::string PhotoAlbumViewController::leftOutReason(std::string const& handsetPath) const
{
    auto found = std::find_if(m_pictures.begin(), m_pictures.end(), [&](Picture const& picture) { return picture.path == handsetPath; });
    // An unknown path gives an empty string, and so does any row not left out, since its reason is
    // empty.
    return found == m_pictures.end() ? std::string {} : found->reason;
}

bool PhotoAlbumViewController::isMakingThumbnails() const
{
    // Looks only at this controller's rows, unlike the static count, which spans every chooser.
    return std::any_of(m_pictures.begin(), m_pictures.end(), [](Picture const& picture) { return picture.status == Status::Coming; });
}

void PhotoAlbumViewController::scrollToPicture(std::string const& handsetPath)
{
    auto found = std::find_if(m_pictures.begin(), m_pictures.end(), [&](Picture const& picture) { return picture.path == handsetPath; });
    // Does nothing before the view loads or for a path the grid does not hold.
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
    // A cell dequeued for an index past the rows is returned unfilled.
    if (!cell || indexPath.item() >= int(m_pictures.size()))
        return cell;
    showPicture(*cell, m_pictures[std::size_t(indexPath.item())]);
    // A reused cell may still be dimmed from its last touch, so it starts undimmed.
    if (auto dimming = cell->contentView()->viewWithTag(kDimmingTag))
        dimming->setHidden(true);
    return cell;
}

// A thumbnail on its way shows as a grey square; one left out says why.
void PhotoAlbumViewController::showPicture(CollectionViewCell& cell, Picture const& picture)
{
    // A null thumbnail clears the image and leaves the grey background; the reason label shows
    // only for LeftOut rows.
    if (auto thumbnail = std::dynamic_pointer_cast<ImageView>(cell.contentView()->viewWithTag(kThumbnailTag)))
        thumbnail->setImage(picture.thumbnail);
    if (auto reason = std::dynamic_pointer_cast<Label>(cell.contentView()->viewWithTag(kReasonTag))) {
        reason->setText(picture.reason);
        reason->setHidden(picture.status != Status::LeftOut);
    }
}

void PhotoAlbumViewController::didHighlightItemAtIndexPath(CollectionView& grid, IndexPath const& indexPath)
{
    // Only cells on screen are dimmed; the overlay is the one the cell factory laid over the
    // thumbnail.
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
    // Deselected at once, so no cell stays selected; the choice goes to the picker instead.
    grid.deselectItemAtIndexPath(indexPath, false);
    // A picture whose thumbnail is still coming can be chosen all the same.
    if (indexPath.item() >= int(m_pictures.size()) || m_pictures[std::size_t(indexPath.item())].status == Status::LeftOut)
        return;
    // Nothing happens when the controller is not inside an ImagePickerController.
    if (auto chooser = picker())
        chooser->pickPicture(m_pictures[std::size_t(indexPath.item())].path);
}

}
