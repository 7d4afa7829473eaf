/*
 * Runs the image picker sheet. It builds the grid and bars, pages the Browse and Upload lists
 * through the shared data source, and serves as the grid's data source, delegate and gesture
 * handler. Answers come back to the sender that makeSender picks: pages and failures change the
 * lists in m_paging, and the grid is refreshed only when the changed section is the one shown. A
 * picked picture goes from the photo chooser to the data source, and m_upload mirrors its state on
 * the Upload header. A long press in Upload puts one cell into delete mode, which a tap, a drag or
 * a delete ends. The picker must be owned by a shared_ptr, because most steps call
 * shared_from_this.
 */
#include "DesignerPickerView.h"

#include "DesignerPickerEmptyCell.h"
#include "DesignerPickerImageCell.h"
#include "DesignerPickerLayout.h"
#include "DesignerPickerOptionCell.h"
#include "DesignerPickerUploadView.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Screen.h"

#include <algorithm>

using namespace platform;

namespace {

Color rgb255(int red, int green, int blue, double alpha = 1)
{
    return Color::rgb(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

// Only pictures from the web are shown: an address of any other kind (a
// local path, say) from the service shows nothing.
std::string webAddress(std::string const& address)
{
    return address.starts_with("http://") || address.starts_with("https://") ? address : std::string();
}

}

// The icon picker: its kind is 0, and the app's title, icon and bundle identifier feed the title
// bar, the rename check and the icon presets request.
DesignerPickerView::DesignerPickerView(AppIcon appIcon, std::string appTitle, std::string bundleIdentifier)
    : m_imageType(0)
    , m_appTitle(std::move(appTitle))
    , m_bundleIdentifier(std::move(bundleIdentifier))
    , m_appIcon(std::move(appIcon))
    , m_paging(0)
{
}

DesignerPickerView::DesignerPickerView(int imageType)
    : m_imageType(imageType)
    , m_paging(imageType)
{
}

DesignerPickerView::~DesignerPickerView() = default;

void DesignerPickerView::loadView()
{
    Rect const screen = Screen::bounds();
    double const width = screen.width();
    // Screens taller than 480 points get a 455-point sheet, others 367.
    double const height = screen.height() > 480 ? 455 : 367;
    // One sheet height down: the builder moves it up into view.
    auto sheet = std::make_shared<View>(Rect { 0, height, width, height });
    sheet->setBackgroundColor(rgb255(25, 26, 28));
    setView(sheet);

    buildGrid(width, height);
    auto const actions = barActions();
    m_bars.buildTitleBar(*sheet, width, m_imageType, m_appTitle, m_appIcon, actions);
    // Asked for once the grid and spinner exist, since getImagesForPage drives the spinner.
    getImagesForPage(1);
    m_bars.buildSectionButtons(*sheet, width, actions);

    // The closure holds the picker weakly, so the chooser never keeps it alive.
    std::weak_ptr<DesignerPickerView> self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    // Square cutting is allowed only for icons, kind 0.
    m_photoChooser = std::make_shared<DesignerPickerPhotoChooser>(m_imageType == 0, [self](Image const& picture, ImageFormat format) {
        if (auto picker = self.lock())
            picker->uploadPicture(picture, format);
    });
}

// Every action holds the picker weakly, so the bars never keep it alive.
DesignerPickerBars::Actions DesignerPickerView::barActions()
{
    std::weak_ptr<DesignerPickerView> self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    return {
        self,
        [self] {
            if (auto picker = self.lock())
                picker->doneButton();
        },
        [self](int section) {
            if (auto picker = self.lock())
                picker->sectionButtonPressed(section);
        },
    };
}

void DesignerPickerView::buildGrid(double width, double height)
{
    auto self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    // The grid starts 80 points down and takes the rest of the sheet's height.
    m_collectionView = std::make_shared<DesignerPickerGridView>(Rect { 0, 80, width, height - 80 }, std::make_shared<CollectionViewFlowLayout>());
    m_collectionView->setAlwaysBounceVertical(true);
    m_collectionView->setDataSource(std::weak_ptr<CollectionViewDataSource>(self));
    m_collectionView->setDelegate(std::weak_ptr<CollectionViewDelegate>(self));
    m_collectionView->setGestures(std::weak_ptr<DesignerPickerGridGestures>(self));
    // Image and option cells are made through make(), which wires each to its own parts; the empty
    // cell is built from its class alone.
    m_collectionView->registerCellClass("Image", [](Rect const& frame) { return DesignerPickerImageCell::make(frame); });
    m_collectionView->registerCellClass<DesignerPickerEmptyCell>("Empty");
    m_collectionView->registerCellClass("Option", [](Rect const& frame) { return DesignerPickerOptionCell::make(frame); });
    m_collectionView->registerSupplementaryViewClass(kCollectionElementKindSectionHeader, "Upload",
        [](Rect const& frame) { return DesignerPickerUploadView::make(frame); });
    view()->addSubview(m_collectionView);

    // Inside the grid, so that it scrolls with the content.
    m_loadingView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::White);
    // Centred across the grid, 120 points from its top.
    m_loadingView->setFrame({ (width - 20) / 2, 120, 20, 20 });
    m_loadingView->setHidesWhenStopped(true);
    m_loadingView->startAnimating();
    m_collectionView->addSubview(m_loadingView);
    m_collectionView->bringSubviewToFront(*m_loadingView);
}

// --- The user's actions ---

void DesignerPickerView::doneButton()
{
    if (auto delegate = m_delegate.lock())
        delegate->dismissPickerView();
}

void DesignerPickerView::sectionButtonPressed(int section)
{
    // A press on the section already shown, or on an unknown index, is ignored.
    if (section == m_currentSection || (section != Browse && section != Upload))
        return;
    m_currentSection = section;
    m_bars.selectSection(section);

    std::weak_ptr<DesignerPickerView> self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    // The grid fades out before its data changes; the switch completes only if the fade finished.
    Animator::animate(
        kFadeDuration, [this] { m_collectionView->setAlpha(0); },
        [self](bool finished) {
            if (auto picker = self.lock(); picker && finished)
                picker->finishSectionSwitch();
        });
}

void DesignerPickerView::finishSectionSwitch()
{
    m_collectionView->reloadData();
    // Back to the top without animation, while the grid is invisible.
    m_collectionView->setContentOffset(m_collectionView->minimumOffset(), false);
    if (m_currentSection == Browse)
        m_deleteMode.end();
    // The spinner follows the newly shown list and stays hidden once that list has loaded.
    if (currentList().isLoaded())
        m_loadingView->stopAnimating();
    else
        m_loadingView->startAnimating();
    std::weak_ptr<DesignerPickerView> self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    Animator::animate(
        kFadeDuration, [this] { m_collectionView->setAlpha(1); },
        [self](bool finished) {
            // A list that holds only its first page is refreshed; later
            // pages stay as they are.
            if (auto picker = self.lock(); picker && finished)
                picker->getImagesForPage(1);
        });
}

void DesignerPickerView::didSelectItemAtIndexPath(CollectionView&, IndexPath const& indexPath)
{
    auto const* item = currentItem(indexPath.item());
    // No item at this row means the empty cell was tapped; after a failure, that tap asks for the
    // first page again.
    if (!item) {
        if (currentList().hasFailed())
            getImagesForPage(1);
        return;
    }
    // The delegate closes the picker; nothing more may be chosen meanwhile.
    view()->setUserInteractionEnabled(false);
    // Copied out, because the list may change before the delayed call runs.
    std::string const image = item->image;
    std::weak_ptr<DesignerPickerView> self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    // The choice is reported after kChoiceDelay, and only if the picker still exists then.
    RunLoop::main().after(kChoiceDelay, self, [self, image] {
        if (auto picker = self.lock())
            picker->dismissPickerViewWithImage(image);
    });
}

void DesignerPickerView::dismissPickerViewWithImage(std::string const& imageURL)
{
    if (auto delegate = m_delegate.lock())
        delegate->dismissPickerViewWithImage(imageURL, m_imageType);
}

void DesignerPickerView::uploadImage()
{
    // The delegate presents the chooser if it is a view controller; if not, the weak pointer is
    // empty and open() does nothing.
    m_photoChooser->offer(isCameraAvailable(), view(), std::dynamic_pointer_cast<ViewController>(m_delegate.lock()));
}

bool DesignerPickerView::isCameraAvailable() const
{
    return ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera);
}

void DesignerPickerView::uploadPicture(Image const& picture, ImageFormat format)
{
    // The button is disabled and the progress reset before the request goes out, so a second
    // upload cannot start in the meantime.
    m_upload.begin();
    showUploadState(true);
    DataSource::sharedDataSource().uploadBuilderImage(picture, m_imageType, makeSender(), format);
}

void DesignerPickerView::deleteImage(DesignerPickerImageCell& cell)
{
    auto indexPath = m_collectionView->indexPathForCell(cell);
    if (!indexPath)
        return;
    std::weak_ptr<DesignerPickerView> self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    // Delete mode ends after kDeletionEndDelay whatever happens next, even when no request is
    // sent.
    RunLoop::main().after(kDeletionEndDelay, self, [self] {
        if (auto picker = self.lock())
            picker->cancelDeletion();
    });
    // Only uploads can be deleted; for any other section, only the timed end of delete mode is
    // scheduled.
    if (m_currentSection != Upload)
        return;
    auto const* item = currentItem(indexPath->item());
    if (!item)
        return;
    std::string const image = item->image;
    // The answer's row is not used: didDeleteUpload finds the item again by its address.
    DataSource::sharedDataSource().deleteBuilderImage(image, m_imageType, indexPath->item(), makeSender());
}

void DesignerPickerView::cancelDeletion()
{
    // end() returns the row that was in delete mode, if any, and that cell is then shown normally
    // again.
    auto const ended = m_deleteMode.end();
    if (m_currentSection == Upload)
        setCellDeleting(ended, false);
}

void DesignerPickerView::setCellDeleting(std::optional<IndexPath> const& row, bool deleting)
{
    if (!row)
        return;
    if (auto cell = std::dynamic_pointer_cast<DesignerPickerImageCell>(m_collectionView->cellForItemAtIndexPath(*row)))
        cell->setDeleting(deleting);
}

void DesignerPickerView::optionUpdated(int optionType, std::string const& value)
{
    if (optionType != 0)
        return;
    // A title equal to the app's own is not kept as the user's, so the rename is dropped.
    if (value == m_appTitle)
        m_userDefinedTitle.reset();
    else
        m_userDefinedTitle = value;
}

void DesignerPickerView::gridWasTapped()
{
    cancelDeletion();
}

void DesignerPickerView::scrollViewWillBeginDragging(ScrollView&)
{
    cancelDeletion();
}

// A long press starts only over an item, never over the header or the gaps between items.
bool DesignerPickerView::longPressShouldReceiveTouch(Point point)
{
    return m_collectionView->indexPathForItemAtPoint(point).has_value();
}

bool DesignerPickerView::longPressShouldBegin()
{
    return m_currentSection == Upload;
}

void DesignerPickerView::handleLongPress(Point point)
{
    if (m_currentSection != Upload)
        return;
    auto indexPath = m_collectionView->indexPathForItemAtPoint(point);
    if (!indexPath)
        return;
    auto cell = std::dynamic_pointer_cast<DesignerPickerImageCell>(m_collectionView->cellForItemAtIndexPath(*indexPath));
    // Pressing the cell already in delete mode changes nothing; the empty cell is not an image
    // cell, so it is skipped.
    if (!cell || m_deleteMode.row() == indexPath)
        return;
    // begin() returns the row that was in delete mode before, which goes back to normal, so only
    // one cell is in delete mode at a time.
    setCellDeleting(m_deleteMode.begin(*indexPath), false);
    cell->setDeleting(true);
}

// --- The answers ---

void DesignerPickerView::getImagesForPage(long page)
{
    // Paging decides per section; Nothing leaves even the spinner untouched.
    auto const ask = m_paging.ask(shownSection(), page);
    if (ask == DesignerPickerPaging::Ask::Nothing)
        return;
    // Once a list has loaded, later pages load without showing the spinner.
    if (currentList().isLoaded())
        m_loadingView->stopAnimating();
    else
        m_loadingView->startAnimating();
    if (ask == DesignerPickerPaging::Ask::Send)
        sendListRequest(page);
}

void DesignerPickerView::sendListRequest(long page)
{
    auto& source = DataSource::sharedDataSource();
    // Kind 0 is "icons", 3 is "docks" and any other kind is "wallpapers"; the same word names both
    // the uploads request and the presets request.
    std::string const kind = m_imageType == 0 ? "icons" : m_imageType == 3 ? "docks"
                                                                           : "wallpapers";
    std::string const pageText = std::to_string(page);
    // Browse for icons asks for this app's icons by bundle identifier; presets serve the other
    // kinds.
    if (m_currentSection == Upload)
        source.getBuilderUploads(kind, pageText, kPageSize, makeSender());
    else if (m_imageType == 0)
        source.getBuilderIconsForBundleIdentifier(m_bundleIdentifier, pageText, kPageSize, makeSender());
    else
        source.getBuilderPresets(kind, pageText, kPageSize, makeSender());
}

void DesignerPickerView::didGetBuilderPresets(Page<BuilderPicture> const& page)
{
    mergePage(Browse, page);
}

void DesignerPickerView::didGetBuilderUploads(Page<BuilderPicture> const& page)
{
    mergePage(Upload, page);
}

// The list shows again as it was held, and can be asked for once more.
void DesignerPickerView::didFailGettingBuilderPresets()
{
    m_paging.fail(Browse);
    showListChange(Browse);
}

void DesignerPickerView::didFailGettingBuilderUploads()
{
    m_paging.fail(Upload);
    showListChange(Upload);
}

// A page is stored even when its section is hidden; only the shown section is redrawn.
void DesignerPickerView::mergePage(Section section, Page<BuilderPicture> const& page)
{
    m_paging.receive(section, page);
    showListChange(section);
}

void DesignerPickerView::showListChange(Section section)
{
    // Answers can arrive before loadView has built the grid; they are then only stored.
    if (section != m_currentSection || !m_collectionView)
        return;
    m_loadingView->stopAnimating();
    m_collectionView->reloadData();
}

void DesignerPickerView::setProgress(double progress)
{
    m_upload.setProgress(progress);
    if (auto header = uploadHeader())
        header->setProgress(m_upload.progress(), true);
}

void DesignerPickerView::didUploadBuilderImage(std::string const& imageURL)
{
    auto& uploads = m_paging.list(Upload);
    // The new upload goes first whether or not Upload is shown, so switching there shows it.
    uploads.insertFirst(DesignerPickerUpload::itemFor(imageURL, Screen::scale()));
    m_upload.end();
    showUploadState(true);
    if (m_currentSection != Upload)
        return;
    // The grid always has at least one item, so a first upload replaces the empty cell instead of
    // adding a row.
    if (uploads.count() == 1)
        m_collectionView->reloadItemsAtIndexPaths({ IndexPath::forItem(0, 0) });
    else
        m_collectionView->insertItemsAtIndexPaths({ IndexPath::forItem(0, 0) });
}

void DesignerPickerView::didFailUploadingBuilderImage()
{
    m_upload.end();
    showUploadState(true);
}

void DesignerPickerView::showUploadState(bool animated)
{
    if (auto header = uploadHeader()) {
        header->setProgress(m_upload.progress(), animated);
        header->setUploadEnabled(m_upload.isEnabled());
    }
}

void DesignerPickerView::didDeleteUpload(std::string const& imageURL)
{
    auto& uploads = m_paging.list(Upload);
    // The item is found by address, not by the row that was sent, because items may have been
    // added or removed since.
    auto const row = DesignerPickerDeleteMode::rowOf(uploads.items(), imageURL);
    if (!row)
        return;
    uploads.removeAt(*row);
    if (m_currentSection != Upload)
        return;
    // Deleting the last upload turns row 0 back into the empty cell rather than removing it.
    if (uploads.isEmpty())
        m_collectionView->reloadItemsAtIndexPaths({ IndexPath::forItem(0, 0) });
    else
        m_collectionView->deleteItemsAtIndexPaths({ IndexPath::forItem(int(*row), 0) });
}

std::shared_ptr<DataSourceDelegate> DesignerPickerView::makeSender()
{
    auto self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    // Without a success token, answers go to the delegate if it is a DataSourceDelegate; otherwise
    // they go to the picker itself.
    if (!DataSource::sharedDataSource().successToken()) {
        // The sign-in is presented over its sender: the builder's screen,
        // since the picker's own view may not be on screen yet.
        if (auto builder = std::dynamic_pointer_cast<DataSourceDelegate>(m_delegate.lock()))
            return builder;
    }
    return self;
}

void DesignerPickerView::didDeleteBuilderImage(int, std::string const& imageURL)
{
    didDeleteUpload(imageURL);
}

// --- The grid ---

DesignerPickerLayout DesignerPickerView::layout() const
{
    // Rebuilt on every call, so each answer reflects the list as it is at that moment.
    return DesignerPickerLayout(m_imageType, shownSection(), currentList());
}

BuilderPicture const* DesignerPickerView::currentItem(int row) const
{
    return row < 0 ? nullptr : currentList().at(std::size_t(row));
}

int DesignerPickerView::numberOfItemsInSection(CollectionView&, int)
{
    // Never zero: an empty or loading list still has its one empty cell.
    return std::max<int>(1, int(currentList().count()));
}

std::shared_ptr<CollectionViewCell> DesignerPickerView::cellForItemAtIndexPath(CollectionView& grid, IndexPath const& indexPath)
{
    auto const* item = currentItem(indexPath.item());
    if (!item) {
        auto empty = std::dynamic_pointer_cast<DesignerPickerEmptyCell>(grid.dequeueReusableCellWithReuseIdentifier("Empty", indexPath));
        // Left blank while the spinner runs, so no empty-list text shows under it.
        if (empty)
            empty->setEmptyText(m_loadingView->isAnimating() ? "" : layout().emptyText());
        return empty;
    }
    auto cell = std::dynamic_pointer_cast<DesignerPickerImageCell>(grid.dequeueReusableCellWithReuseIdentifier("Image", indexPath));
    if (cell) {
        cell->setDelegate(std::weak_ptr<DesignerPickerImageDelegate>(std::static_pointer_cast<DesignerPickerView>(shared_from_this())));
        cell->setImageType(m_imageType);
        cell->setImageURL(webAddress(item->thumb));
    }
    // One of the last nine items brings the next page.
    int const count = int(currentList().count());
    // With 30 items, for example, rows 21 to 29 ask for the next page; paging ignores repeat asks
    // while a page is out.
    if (indexPath.item() > count - 10 && currentList().hasMore())
        getImagesForPage(currentList().nextPage());
    return cell;
}

std::shared_ptr<CollectionReusableView> DesignerPickerView::viewForSupplementaryElementOfKind(CollectionView& grid, std::string const& kind,
    IndexPath const& indexPath)
{
    // Only Upload has a header; in Browse none is given, and its reference size is zero.
    if (m_currentSection != Upload || kind != kCollectionElementKindSectionHeader)
        return nullptr;
    auto header = std::dynamic_pointer_cast<DesignerPickerUploadView>(grid.dequeueReusableSupplementaryViewOfKind(kind, "Upload", indexPath));
    if (!header)
        return nullptr;
    header->setDelegate(std::weak_ptr<DesignerPickerUploadDelegate>(std::static_pointer_cast<DesignerPickerView>(shared_from_this())));
    header->setProgress(m_upload.progress(), false);
    header->setUploadEnabled(m_upload.isEnabled());
    // Tagged so that uploadHeader() can find the shown header later.
    header->setTag(kCollectionUploadView);
    return header;
}

std::shared_ptr<DesignerPickerUploadView> DesignerPickerView::uploadHeader() const
{
    if (m_currentSection != Upload || !m_collectionView)
        return nullptr;
    // Null when the header is not in the grid; the upload state is applied when the header is next
    // made.
    return std::dynamic_pointer_cast<DesignerPickerUploadView>(m_collectionView->viewWithTag(kCollectionUploadView));
}

std::optional<Size> DesignerPickerView::sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout const&, IndexPath const&)
{
    return layout().itemSize(m_collectionView->frame().width());
}

std::optional<EdgeInsets> DesignerPickerView::insetForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int)
{
    return layout().insets();
}

std::optional<double> DesignerPickerView::minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int)
{
    return layout().interitemSpacing();
}

std::optional<double> DesignerPickerView::minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int)
{
    return layout().lineSpacing();
}

std::optional<Size> DesignerPickerView::referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout const&, int)
{
    if (m_currentSection != Upload)
        return Size { 0, 0 };
    return Size { m_collectionView->frame().width(), kUploadHeaderHeight };
}
