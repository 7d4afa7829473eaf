/*
 * Runs the builder's image picker sheet. It shows a grid of either the service's presets (Browse)
 * or the user's uploads (Upload) for one image type, with a title bar, a Done button and a section
 * switch. Each section keeps its own JSON list holding "list", "page" and "more", plus its own
 * loading, loaded and failed flags, and the grid reads whichever section is current. Requests go
 * out with a sender from makeSender; their answers return through mergeAnswer or listFailed, which
 * update that section's list and reload the grid if it shows. Choosing an image ends in the
 * delegate, while uploads and removals go through the shared data source.
 */
#include "DesignerPickerView.h"

#include "DesignerPickerEmptyCell.h"
#include "DesignerPickerImageCell.h"
#include "DesignerPickerOptionCell.h"
#include "DesignerPickerUploadView.h"

#include "Classes/core/DataSource.h"
#include "Classes/shell/QVViewController.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/OutsideNumber.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/net/HttpProgressReceiver.h"
#include "platform/ui/Animator.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

// A picture goes out in the format it was picked in; one whose file cannot
// be read again goes as PNG.
ImageFormat pickedFormat(std::string const& handsetPath)
{
    // Reads at most the photo library's size limit. A missing or unreadable file, or bytes of no
    // known format, fall back to PNG.
    auto bytes = readHandsetFile(handsetPath, PhotoLibrary::kMaxPictureBytes);
    auto format = bytes ? Image::formatOf(*bytes) : std::nullopt;
    return format.value_or(ImageFormat::PNG);
}

Color rgb255(int red, int green, int blue, double alpha = 1)
{
    // Takes 0–255 channels, e.g. 163 becomes about 0.639.
    return Color::rgb(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

std::shared_ptr<Image> named(char const* name)
{
    return ImageRegistry::shared().named(name);
}

// A page number as the service writes it; anything unreadable counts as
// no page at all.
int pageNumber(Json const& list)
{
    // A missing "page" reads as "0". For example, "3" gives 3, while "abc", "-2" or "2000000" all
    // give 0.
    auto text = jsonText(list, "page").value_or("0");
    auto const value = integerFromText<int>(text);
    if (!value || *value < 0 || *value > 1'000'000)
        return 0;
    return *value;
}

// Only pictures from the web are shown: an address of any other kind (a
// local path, say) from the service shows nothing.
std::string webAddress(std::string const& address)
{
    return address.starts_with("http://") || address.starts_with("https://") ? address : std::string();
}

Json emptySection()
{
    // A section before its first answer: no items, page "0" and no "more", so any page request
    // passes the page check.
    return Json { { "list", Json::array() }, { "page", "0" } };
}

}

// The sender of the picker's requests. It holds the picker weakly, so a
// picker that was closed hears nothing more; a removal also keeps the
// address of the upload it removes.
class DesignerPickerView::Request : public DataSourceDelegate, public ProgressReceiver {
public:
    // The picker is held weakly; the removed address is used only when a removal is answered.
    Request(std::weak_ptr<DesignerPickerView> picker, std::optional<std::string> removedImage)
        : m_picker(std::move(picker))
        , m_removedImage(std::move(removedImage))
    {
    }

    void didGetBuilderPresets(Json const& answer) override
    {
        if (auto picker = m_picker.lock())
            picker->didGetBuilderPresets(answer);
    }
    void didGetBuilderUploads(Json const& answer) override
    {
        if (auto picker = m_picker.lock())
            picker->didGetBuilderUploads(answer);
    }
    void didFailGettingBuilderPresets() override
    {
        if (auto picker = m_picker.lock())
            picker->didFailGettingBuilderPresets();
    }
    void didFailGettingBuilderUploads() override
    {
        if (auto picker = m_picker.lock())
            picker->didFailGettingBuilderUploads();
    }
    void didUploadBuilderImage(std::string const& imageURL) override
    {
        if (auto picker = m_picker.lock())
            picker->didUploadBuilderImage(imageURL);
    }
    void didFailUploadingBuilderImage() override
    {
        if (auto picker = m_picker.lock())
            picker->didFailUploadingBuilderImage();
    }
    // The service's row index goes unused. The upload is found again by the kept address, and
    // without one nothing is reported.
    void didDeleteBuilderImage(int) override
    {
        if (auto picker = m_picker.lock(); picker && m_removedImage)
            picker->didDeleteUpload(*m_removedImage);
    }
    void setProgress(double progress) override
    {
        if (auto picker = m_picker.lock())
            picker->setProgress(progress);
    }

private:
    std::weak_ptr<DesignerPickerView> m_picker;
    std::optional<std::string> m_removedImage;
};

// An icon picker: image type 0, with the application's title, bundle identifier and icon (a
// picture or a network address) for the title bar.
DesignerPickerView::DesignerPickerView(AppIcon appIcon, std::string appTitle, std::string bundleIdentifier)
    : m_imageType(0)
    , m_appTitle(std::move(appTitle))
    , m_bundleIdentifier(std::move(bundleIdentifier))
    , m_appIcon(std::move(appIcon))
{
}

// A picker for a non-icon type; buildTitleBar titles type 3 "Dock" and any other type
// "Backgrounds".
DesignerPickerView::DesignerPickerView(int imageType)
    : m_imageType(imageType)
{
}

DesignerPickerView::~DesignerPickerView() = default;

void DesignerPickerView::loadView()
{
    Rect const screen = Screen::bounds();
    double const width = screen.width();
    // Screens taller than 480 points get the 455-point sheet, e.g. a height of 568 gives 455 and
    // 480 gives 367.
    double const height = screen.height() > 480 ? 455 : 367;
    // One sheet height down: the builder moves it up into view.
    auto sheet = std::make_shared<View>(Rect { 0, height, width, height });
    sheet->setBackgroundColor(rgb255(25, 26, 28));
    setView(sheet);

    // Both sections start empty and unpaged, and uploading stays allowed until a picture is sent.
    m_presetsList = emptySection();
    m_uploadsList = emptySection();
    m_uploadEnabled = true;

    // getImagesForPage sets the spinner's state, so buildGrid, which creates the spinner, must run
    // first.
    buildGrid(width, height);
    buildTitleBar(width);
    // Asks for the first page of the current section.
    getImagesForPage("1");
    buildSectionButtons(width);
}

void DesignerPickerView::buildGrid(double width, double height)
{
    // The picker serves the grid as data source, delegate and gesture handler, each held weakly by
    // the grid.
    auto self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    // The grid fills the sheet below the 80 points of title and section bars.
    m_collectionView = std::make_shared<DesignerPickerGridView>(Rect { 0, 80, width, height - 80 }, std::make_shared<CollectionViewFlowLayout>());
    m_collectionView->setAlwaysBounceVertical(true);
    m_collectionView->setDataSource(std::weak_ptr<CollectionViewDataSource>(self));
    m_collectionView->setDelegate(std::weak_ptr<CollectionViewDelegate>(self));
    m_collectionView->setGestures(std::weak_ptr<DesignerPickerGridGestures>(self));
    // The grid creates cells under these names, which cellForItemAtIndexPath and
    // viewForSupplementaryElementOfKind dequeue: "Image" for items, "Empty" for the placeholder
    // and "Upload" for the section header.
    m_collectionView->registerCellClass("Image", [](Rect const& frame) { return DesignerPickerImageCell::make(frame); });
    m_collectionView->registerCellClass<DesignerPickerEmptyCell>("Empty");
    m_collectionView->registerCellClass("Option", [](Rect const& frame) { return DesignerPickerOptionCell::make(frame); });
    m_collectionView->registerSupplementaryViewClass(kCollectionElementKindSectionHeader, "Upload",
        [](Rect const& frame) { return DesignerPickerUploadView::make(frame); });
    view()->addSubview(m_collectionView);

    // Inside the grid, so that it scrolls with the content.
    m_loadingView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::White);
    m_loadingView->setFrame({ (width - 20) / 2, 120, 20, 20 });
    m_loadingView->setHidesWhenStopped(true);
    // It spins from the start, since no list has been answered yet.
    m_loadingView->startAnimating();
    m_collectionView->addSubview(m_loadingView);
    // Kept above the cells so the spinner is not hidden behind them.
    m_collectionView->bringSubviewToFront(*m_loadingView);
}

void DesignerPickerView::buildTitleBar(double width)
{
    // Header and section-bar art fill the top 45 and the next 37 points of the sheet.
    auto header = std::make_shared<ImageView>(Rect { 0, 0, width, 45 });
    header->setImage(named("builderPickerHeader.png"));
    view()->addSubview(header);
    auto sections = std::make_shared<ImageView>(Rect { 0, 45, width, 37 });
    sections->setImage(named("builderPickerSections.png"));
    view()->addSubview(sections);

    m_headerLabel = std::make_shared<Label>(Rect { 14, 12, width - 100, 20 });
    m_headerLabel->setFont(Font::boldSystem(16));
    m_headerLabel->setTextColor(rgb255(163, 163, 163));
    m_headerLabel->setBackgroundColor(Color::clear());
    m_headerLabel->setShadowColor(Color::black());
    m_headerLabel->setShadowOffset({ 0, 1 });
    view()->addSubview(m_headerLabel);

    // Holds the application's icon left of its title; for non-icon types it stays empty.
    m_headerIcon = std::make_shared<QVNetworkImageView>(Rect { 10, 9, 27, 27 });
    view()->addSubview(m_headerIcon);

    m_doneButton = std::make_shared<Button>(Rect { width - 69, 9, 59, 26 });
    m_doneButton->setTitle("Done", Normal);
    m_doneButton->setTitleColor(rgb255(200, 200, 200), Normal);
    m_doneButton->setTitleShadowColor(Color::white(0, 0.75), Normal);
    m_doneButton->titleLabel().setShadowOffset({ 0, -1 });
    m_doneButton->titleLabel().setFont(Font::boldSystem(13));
    // A background image is set only when the registry has it; without one the button keeps its
    // default look.
    if (auto done = named("builderPickerDone.png"))
        m_doneButton->setBackgroundImage(done->stretchable(5, 5), Normal);
    if (auto pressed = named("builderPickerDonePressed.png"))
        m_doneButton->setBackgroundImage(pressed->stretchable(5, 5), Highlighted);
    // Captured weakly, so the button never keeps the picker alive.
    std::weak_ptr<DesignerPickerView> self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    m_doneButton->addTarget(self, TouchUpInside, [self](Control&) {
        if (auto picker = self.lock())
            picker->doneButton();
    });
    view()->addSubview(m_doneButton);

    // Non-icon pickers get a fixed title that keeps its full width, with no icon.
    if (m_imageType != 0) {
        m_headerLabel->setText(m_imageType == 3 ? "Dock" : "Backgrounds");
        return;
    }
    m_headerLabel->setText(m_appTitle);
    // Narrowed and moved right to make room for the 27-point icon at x 10.
    m_headerLabel->setFrame({ 45, 12, width - 130, 20 });
    // Sets the icon from whichever alternative it holds: a picture is shown at once and an address
    // is fetched over the network. Anything else leaves the icon blank.
    if (auto const* picture = std::get_if<std::shared_ptr<Image>>(&m_appIcon))
        m_headerIcon->setImage(*picture);
    else if (auto const* address = std::get_if<std::string>(&m_appIcon))
        m_headerIcon->setPathToNetworkImage(*address);
}

void DesignerPickerView::buildSectionButtons(double width)
{
    static constexpr char const* kTitles[] = { "Browse", "Upload" };
    int const count = 2;
    std::weak_ptr<DesignerPickerView> self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    auto selected = named("builderPickerSectionSelected.png");
    for (int index = 0; index < count; ++index) {
        // Two 80-point buttons on a 100-point pitch, centred as a pair. On a 320-point screen,
        // floor(120 / 2) + 5 puts Browse at x 65 and Upload at x 165.
        auto button = std::make_shared<Button>(Rect { std::floor((width - count * 100) / 2) + index * 100 + 5, 45, 80, 35 });
        // The tag is the section index, which sectionButtonPressed compares to select one button.
        button->setTag(index);
        button->setTitle(kTitles[index], Normal);
        if (selected) {
            button->setBackgroundImage(selected->stretchable(9, 11), Selected);
            button->setBackgroundImage(selected->stretchable(9, 11), Selected | Highlighted);
        }
        button->setTitleColor(Color::whiteColor(), Highlighted);
        button->setTitleColor(Color::whiteColor(), Selected);
        button->setTitleColor(Color::whiteColor(), Selected | Highlighted);
        button->setTitleColor(rgb255(120, 120, 120), Normal);
        button->setTitleShadowColor(Color::white(0, 0.4), Normal);
        button->titleLabel().setShadowOffset({ 0, -1 });
        button->titleLabel().setFont(Font::boldSystem(12));
        button->addTarget(self, TouchUpInside, [self, index](Control&) {
            if (auto picker = self.lock())
                picker->sectionButtonPressed(index);
        });
        // Only Browse starts selected.
        button->setSelected(index == Browse);
        view()->addSubview(button);
        m_sectionButtons.push_back(button);
    }
}

// --- The user's actions ---

void DesignerPickerView::doneButton()
{
    if (auto delegate = m_delegate.lock())
        delegate->dismissPickerView();
}

void DesignerPickerView::sectionButtonPressed(int section)
{
    // Pressing the section already shown, or an index that is neither section, does nothing.
    if (section == m_currentSection || (section != Browse && section != Upload))
        return;
    m_currentSection = section;
    for (auto const& button : m_sectionButtons)
        button->setSelected(button->tag() == section);

    std::weak_ptr<DesignerPickerView> self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    // The grid fades out first. Only when that fade finishes does finishSectionSwitch swap in the
    // new section's list; an interrupted fade goes no further.
    Animator::animate(kFadeDuration, [this] { m_collectionView->setAlpha(0); },
        [self](bool finished) {
            if (auto picker = self.lock(); picker && finished)
                picker->finishSectionSwitch();
        });
}

void DesignerPickerView::finishSectionSwitch()
{
    // Reloads from the new section's list and jumps back to the top without animation.
    m_collectionView->reloadData();
    m_collectionView->setContentOffset(m_collectionView->minimumOffset(), false);
    // A pending removal mark belongs to the uploads, so switching to Browse drops it.
    if (m_currentSection == Browse)
        m_deletingRow.reset();
    // The spinner runs only while currentLoaded() is false for the new section.
    if (currentLoaded())
        m_loadingView->stopAnimating();
    else
        m_loadingView->startAnimating();
    std::weak_ptr<DesignerPickerView> self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    Animator::animate(kFadeDuration, [this] { m_collectionView->setAlpha(1); },
        [self](bool finished) {
            // A list that holds only its first page is refreshed; later
            // pages stay as they are.
            if (auto picker = self.lock(); picker && finished)
                picker->getImagesForPage("1");
        });
}

void DesignerPickerView::didSelectItemAtIndexPath(CollectionView&, IndexPath const& indexPath)
{
    // The placeholder row has no item. Tapping it retries page 1 after a failure and otherwise
    // does nothing.
    auto const* item = currentItem(indexPath.item());
    if (!item) {
        if (currentFailed())
            getImagesForPage("1");
        return;
    }
    // The delegate closes the picker; nothing more may be chosen meanwhile.
    view()->setUserInteractionEnabled(false);
    // The chosen item's "image" address is passed on after kChoiceDelay. If the picker is gone by
    // then, the weak pointer drops it.
    std::string const image = jsonTextOr(*item, "image");
    std::weak_ptr<DesignerPickerView> self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    RunLoop::main().after(kChoiceDelay, self, [self, image] {
        if (auto picker = self.lock())
            picker->dismissPickerViewWithImage(image);
    });
}

void DesignerPickerView::dismissPickerViewWithImage(std::string const& imageURL)
{
    // The delegate gets the address with this picker's image type.
    if (auto delegate = m_delegate.lock())
        delegate->dismissPickerViewWithImage(imageURL, m_imageType);
}

void DesignerPickerView::uploadImage()
{
    // Without a camera, the photo library opens at once. Otherwise a sheet offers both sources,
    // and actionSheetDidDismiss handles the answer.
    if (!isCameraAvailable()) {
        openPhotoChooser(ImagePickerSourceType::PhotoLibrary);
        return;
    }
    auto self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(self), "Cancel", "",
        std::vector<std::string> { "Take Photo", "Choose from Library" });
    sheet->showInView(view());
}

bool DesignerPickerView::isCameraAvailable() const
{
    return ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera);
}

void DesignerPickerView::actionSheetDidDismiss(ActionSheet&, int index)
{
    // Indexes follow the sheet's buttons: 0 is Take Photo and 1 is Choose from Library. Any other
    // index does nothing.
    if (index == 0)
        openPhotoChooser(ImagePickerSourceType::Camera);
    else if (index == 1)
        openPhotoChooser(ImagePickerSourceType::PhotoLibrary);
}

void DesignerPickerView::openPhotoChooser(ImagePickerSourceType source)
{
    // The delegate presents the chooser and must be a view controller; otherwise nothing opens.
    auto presenter = std::dynamic_pointer_cast<ViewController>(m_delegate.lock());
    if (!presenter)
        return;
    auto chooser = std::make_shared<ImagePickerController>();
    chooser->setDelegate(std::weak_ptr<ImagePickerControllerDelegate>(std::static_pointer_cast<DesignerPickerView>(shared_from_this())));
    // Icons are square: the chooser lets the person cut one out.
    chooser->setAllowsEditing(m_imageType == 0);
    chooser->navigationBar().setBackgroundImage(named("navBar.png"));
    chooser->setSourceType(source);
    presenter->present(chooser, true);
}

void DesignerPickerView::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    picker.dismiss(true);
}

void DesignerPickerView::imagePickerController(ImagePickerController& picker, ImagePickerMediaInfo const& info)
{
    picker.dismiss(true);
    // The cut-out picture is used when there is one, else the original. With neither, nothing is
    // sent and the header stays as it was.
    auto const& picture = info.editedImage ? info.editedImage : info.originalImage;
    if (!picture)
        return;
    // Progress drops to zero and the header refuses another upload until resetUploadHeader runs,
    // after the upload succeeds or fails.
    m_uploadProgress = 0;
    m_uploadEnabled = false;
    if (auto header = uploadHeader()) {
        header->setProgress(0, true);
        header->setUploadEnabled(false);
    }
    // The format comes from the file the chooser reports, so a picked JPEG stays JPEG.
    DataSource::sharedDataSource().uploadBuilderImage(*picture, m_imageType, makeSender(), pickedFormat(info.referencePath));
}

void DesignerPickerView::deleteImage(DesignerPickerImageCell& cell)
{
    // A cell no longer in the grid is ignored.
    auto indexPath = m_collectionView->indexPathForCell(cell);
    if (!indexPath)
        return;
    std::weak_ptr<DesignerPickerView> self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    // The removal mark is cleared after kDeletionEndDelay, even when nothing is sent below.
    RunLoop::main().after(kDeletionEndDelay, self, [self] {
        if (auto picker = self.lock())
            picker->cancelDeletion();
    });
    // Only uploads can be removed. The sender keeps the address so the answer can find the row
    // again.
    if (m_currentSection != Upload)
        return;
    auto const* item = currentItem(indexPath->item());
    if (!item)
        return;
    std::string const image = jsonTextOr(*item, "image");
    DataSource::sharedDataSource().deleteBuilderImage(image, m_imageType, indexPath->item(), makeSender(image));
}

void DesignerPickerView::cancelDeletion()
{
    // With no marked row there is nothing to clear. The cell is unmarked only while Upload shows,
    // since only then does the grid hold the uploads.
    if (!m_deletingRow)
        return;
    if (m_currentSection == Upload) {
        if (auto cell = std::dynamic_pointer_cast<DesignerPickerImageCell>(m_collectionView->cellForItemAtIndexPath(*m_deletingRow)))
            cell->setDeleting(false);
    }
    m_deletingRow.reset();
}

void DesignerPickerView::optionUpdated(int optionType, std::string const& value)
{
    // Only option type 0 is handled. A value equal to the application's own title clears the
    // custom title, e.g. "Mail" for Mail; any other value becomes the custom title.
    if (optionType != 0)
        return;
    if (value == m_appTitle)
        m_userDefinedTitle.reset();
    else
        m_userDefinedTitle = value;
}

void DesignerPickerView::gridWasTapped()
{
    // A tap on the grid clears any removal mark.
    cancelDeletion();
}

void DesignerPickerView::scrollViewWillBeginDragging(ScrollView&)
{
    // Starting a drag also clears the mark, so a marked cell never scrolls away still marked.
    cancelDeletion();
}

bool DesignerPickerView::longPressShouldReceiveTouch(Point point)
{
    // A long press is received only over an item, and it begins only in Upload.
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
    // Pressing a non-image cell or the already marked row changes nothing. Another row takes the
    // mark from the previous one, so at most one row is marked.
    if (!cell || m_deletingRow == indexPath)
        return;
    if (m_deletingRow) {
        if (auto previous = std::dynamic_pointer_cast<DesignerPickerImageCell>(m_collectionView->cellForItemAtIndexPath(*m_deletingRow)))
            previous->setDeleting(false);
        m_deletingRow.reset();
    }
    m_deletingRow = *indexPath;
    cell->setDeleting(true);
}

// --- The answers ---

void DesignerPickerView::getImagesForPage(std::string const& page)
{
    // A page is asked for only if it is not behind the page held. With page 2 held, "1" is dropped
    // while "2" or "3" go on; an unreadable page counts as 0.
    Json const& list = currentList();
    if (pageNumber(list) > integerFromText<int>(page).value_or(0))
        return;
    // The spinner follows whether the current section has been answered yet.
    if (currentLoaded())
        m_loadingView->stopAnimating();
    else
        m_loadingView->startAnimating();
    // Each section has its own in-flight flag, so each sends only one list request at a time.
    bool& loading = m_currentSection == Browse ? m_loadingPresets : m_loadingUploads;
    if (loading)
        return;
    loading = true;
    // The dock's uploads are few: their first page is fetched once.
    if (m_currentSection == Upload && m_imageType == 3 && m_loadedUploads)
        return;
    sendListRequest(page);
}

void DesignerPickerView::sendListRequest(std::string const& page)
{
    auto& source = DataSource::sharedDataSource();
    // Type 0 asks for icons, type 3 for docks and any other type for wallpapers.
    std::string const kind = m_imageType == 0 ? "icons" : m_imageType == 3 ? "docks" : "wallpapers";
    // Uploads are listed by kind. Browse asks for an application's icons by bundle identifier when
    // the type is 0, and for the kind's presets otherwise.
    if (m_currentSection == Upload)
        source.getBuilderUploads(kind, page, kPageSize, makeSender());
    else if (m_imageType == 0)
        source.getBuilderIconsForBundleIdentifier(m_bundleIdentifier, page, kPageSize, makeSender());
    else
        source.getBuilderPresets(kind, page, kPageSize, makeSender());
}

void DesignerPickerView::didGetBuilderPresets(Json const& answer)
{
    mergeAnswer(Browse, answer);
}

void DesignerPickerView::didGetBuilderUploads(Json const& answer)
{
    mergeAnswer(Upload, answer);
}

void DesignerPickerView::didFailGettingBuilderPresets()
{
    listFailed(Browse);
}

void DesignerPickerView::didFailGettingBuilderUploads()
{
    listFailed(Upload);
}

// The list shows again as it was held, and can be asked for once more.
void DesignerPickerView::listFailed(Section section)
{
    (section == Browse ? m_loadingPresets : m_loadingUploads) = false;
    (section == Browse ? m_presetsFailed : m_uploadsFailed) = true;
    // Only the current section's grid refreshes, now showing the failure text. A picker without a
    // grid only records the failure.
    if (section != m_currentSection || !m_collectionView)
        return;
    m_loadingView->stopAnimating();
    m_collectionView->reloadData();
}

void DesignerPickerView::mergeAnswer(Section section, Json const& answer)
{
    (section == Browse ? m_loadedPresets : m_loadedUploads) = true;
    (section == Browse ? m_loadingPresets : m_loadingUploads) = false;
    (section == Browse ? m_presetsFailed : m_uploadsFailed) = false;
    Json& list = section == Browse ? m_presetsList : m_uploadsList;
    // A missing or non-object "result" is read as empty: the items stay, and "page" and "more" are
    // removed.
    Json const* result = jsonMember(answer, "result");
    Json const empty = Json::object();
    if (!result || !result->is_object())
        result = &empty;

    auto page = jsonText(*result, "page");
    // Page "1" replaces the list and any other page appends to it, e.g. 20 items of page "2" after
    // 20 held gives 40.
    if (page == "1")
        list["list"] = Json::array();
    if (Json const* items = jsonMember(*result, "list"); items && items->is_array()) {
        for (auto const& item : *items) {
            // Only records can be shown or chosen.
            if (item.is_object())
                list["list"].push_back(item);
        }
    }
    auto more = jsonText(*result, "more");
    // "page" and "more" are copied as given or removed when absent, so an answer without "more"
    // stops further paging.
    if (page)
        list["page"] = *page;
    else
        list.erase("page");
    if (more)
        list["more"] = *more;
    else
        list.erase("more");

    // An answer for the hidden section only updates its list; finishSectionSwitch reloads the grid
    // when that section shows.
    if (section != m_currentSection)
        return;
    m_loadingView->stopAnimating();
    m_collectionView->reloadData();
}

void DesignerPickerView::setProgress(double progress)
{
    // Kept so that a header made later, while scrolling, shows the current progress.
    m_uploadProgress = float(progress);
    if (auto header = uploadHeader())
        header->setProgress(m_uploadProgress, true);
}

void DesignerPickerView::didUploadBuilderImage(std::string const& imageURL)
{
    char scale[32];
    std::snprintf(scale, sizeof scale, "%f", Screen::scale());
    auto& items = m_uploadsList["list"];
    // The new upload goes first, in the item shape DesignerPickerUpload::itemFor builds.
    items.insert(items.begin(), Json { { "thumb", imageURL }, { "image", imageURL }, { "scale", std::string(scale) } });
    resetUploadHeader();
    if (m_currentSection != Upload)
        return;
    // With one item, row 0 was the placeholder, so it reloads in place; otherwise a new cell is
    // inserted at the front.
    if (items.size() == 1)
        m_collectionView->reloadItemsAtIndexPaths({ IndexPath::forItem(0, 0) });
    else
        m_collectionView->insertItemsAtIndexPaths({ IndexPath::forItem(0, 0) });
}

void DesignerPickerView::didFailUploadingBuilderImage()
{
    resetUploadHeader();
}

void DesignerPickerView::resetUploadHeader()
{
    m_uploadProgress = 0;
    m_uploadEnabled = true;
    if (auto header = uploadHeader()) {
        header->setProgress(0, true);
        header->setUploadEnabled(true);
    }
}

void DesignerPickerView::didDeleteUpload(std::string const& imageURL)
{
    auto& items = m_uploadsList["list"];
    std::optional<int> row;
    // Finds the first item with that address; an address no longer held does nothing.
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (jsonTextOr(items[index], "image") == imageURL) {
            row = int(index);
            break;
        }
    }
    if (!row)
        return;
    items.erase(items.begin() + *row);
    if (m_currentSection != Upload)
        return;
    // Removing the last item leaves the placeholder at row 0, so that row reloads instead of being
    // deleted. With 3 items, removing row 1 deletes row 1.
    if (items.empty())
        m_collectionView->reloadItemsAtIndexPaths({ IndexPath::forItem(0, 0) });
    else
        m_collectionView->deleteItemsAtIndexPaths({ IndexPath::forItem(*row, 0) });
}

std::shared_ptr<DataSourceDelegate> DesignerPickerView::makeSender(std::optional<std::string> removedImage)
{
    auto self = std::static_pointer_cast<DesignerPickerView>(shared_from_this());
    // Without a success token, answers go straight to the builder, or else to the picker itself,
    // rather than through a Request.
    if (!DataSource::sharedDataSource().successToken()) {
        // The sign-in is presented over its sender: the builder's screen,
        // since the picker's own view may not be on screen yet.
        if (auto builder = std::dynamic_pointer_cast<DataSourceDelegate>(m_delegate.lock()))
            return builder;
        return self;
    }
    // When signed in, a Request forwards answers back while the picker lives, carrying the removed
    // address if there is one.
    return std::make_shared<Request>(self, std::move(removedImage));
}

// --- The grid ---

std::size_t DesignerPickerView::currentCount() const
{
    // A missing or non-array "list" counts as empty.
    Json const* items = jsonMember(currentList(), "list");
    return items && items->is_array() ? items->size() : 0;
}

Json const* DesignerPickerView::currentItem(int row) const
{
    // Rows outside the list have no item, such as the placeholder row 0 of an empty list.
    if (row < 0 || std::size_t(row) >= currentCount())
        return nullptr;
    return &currentList()["list"][std::size_t(row)];
}

int DesignerPickerView::numberOfItemsInSection(CollectionView&, int)
{
    // At least one row, so an empty, loading or failed list still shows the placeholder.
    return std::max<int>(1, int(currentCount()));
}

std::shared_ptr<CollectionViewCell> DesignerPickerView::cellForItemAtIndexPath(CollectionView& grid, IndexPath const& indexPath)
{
    auto const* item = currentItem(indexPath.item());
    if (!item) {
        auto empty = std::dynamic_pointer_cast<DesignerPickerEmptyCell>(grid.dequeueReusableCellWithReuseIdentifier("Empty", indexPath));
        // The placeholder stays blank while the spinner runs and shows emptyText otherwise.
        if (empty)
            empty->setEmptyText(m_loadingView->isAnimating() ? "" : emptyText());
        return empty;
    }
    auto cell = std::dynamic_pointer_cast<DesignerPickerImageCell>(grid.dequeueReusableCellWithReuseIdentifier("Image", indexPath));
    if (cell) {
        // Each dequeued cell gets this picker as delegate, so the cell can call deleteImage.
        cell->setDelegate(std::weak_ptr<DesignerPickerImageDelegate>(std::static_pointer_cast<DesignerPickerView>(shared_from_this())));
        cell->setImageType(m_imageType);
        // Only web addresses are loaded; any other thumb shows nothing.
        cell->setImageURL(webAddress(jsonTextOr(*item, "thumb")));
    }
    // One of the last nine items brings the next page.
    int const count = int(currentCount());
    // With 20 items, rows 11 to 19 ask for the next page while "more" is "1". Repeated asks are
    // dropped by getImagesForPage while a request is out.
    if (indexPath.item() > count - 10 && jsonText(currentList(), "more") == "1")
        getImagesForPage(std::to_string(pageNumber(currentList()) + 1));
    return cell;
}

std::shared_ptr<CollectionReusableView> DesignerPickerView::viewForSupplementaryElementOfKind(CollectionView& grid, std::string const& kind,
    IndexPath const& indexPath)
{
    // Only Upload has a header; Browse gets none, matching its zero header size.
    if (m_currentSection != Upload || kind != kCollectionElementKindSectionHeader)
        return nullptr;
    auto header = std::dynamic_pointer_cast<DesignerPickerUploadView>(grid.dequeueReusableSupplementaryViewOfKind(kind, "Upload", indexPath));
    if (!header)
        return nullptr;
    header->setDelegate(std::weak_ptr<DesignerPickerUploadDelegate>(std::static_pointer_cast<DesignerPickerView>(shared_from_this())));
    // A reused header takes the stored progress and state, so scrolling during an upload keeps
    // them.
    header->setProgress(m_uploadProgress, false);
    header->setUploadEnabled(m_uploadEnabled);
    // The tag lets uploadHeader find this header later.
    header->setTag(kCollectionUploadView);
    return header;
}

std::shared_ptr<DesignerPickerUploadView> DesignerPickerView::uploadHeader() const
{
    if (m_currentSection != Upload || !m_collectionView)
        return nullptr;
    // Found by tag among the grid's views; none when Upload is hidden or no view carries the tag.
    return std::dynamic_pointer_cast<DesignerPickerUploadView>(m_collectionView->viewWithTag(kCollectionUploadView));
}

std::string DesignerPickerView::emptyText() const
{
    // A failure takes priority over the section's own empty message.
    if (currentFailed())
        return QVViewController::kLoadFailedTapText;
    if (m_currentSection == Browse) {
        if (m_imageType == 0)
            return "Sorry, but we don't have any\nicons for this app yet.\n\nTap Upload to use your own photos.";
        return "Sorry, but no presets are\navailable at this time.";
    }
    if (m_imageType == 0)
        return "You haven't uploaded any icons yet.";
    if (m_imageType == 3)
        return "You haven't uploaded any docks yet.";
    return "You haven't uploaded\nany wallpapers yet.";
}

std::optional<Size> DesignerPickerView::sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout const&, IndexPath const&)
{
    // During the first load only the spinner shows; a failed one says so.
    if (!currentLoaded() && !currentFailed())
        return Size { 0, 0 };
    double const width = m_collectionView->frame().width();
    if (currentCount() == 0)
        return Size { width - 30, m_imageType == 0 && m_currentSection == Browse ? 110.0 : 70.0 };
    // Icons are 60-point squares, type 3 items are 290 by 85, and other backgrounds 82 by 122.
    if (m_imageType == 0)
        return Size { 60, 60 };
    if (m_imageType == 3)
        return Size { 290, 85 };
    return Size { 82, 122 };
}

std::optional<EdgeInsets> DesignerPickerView::insetForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int)
{
    // The placeholder gets 5-point side margins; icon grids get 20 points on top.
    if (currentCount() == 0)
        return EdgeInsets { 15, 5, 15, 5 };
    if (m_imageType == 0)
        return EdgeInsets { 20, 15, 15, 15 };
    return EdgeInsets { 15, 15, 15, 15 };
}

std::optional<double> DesignerPickerView::minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int)
{
    // Icons sit 5 points apart in a row; other items touch.
    return m_imageType == 0 ? 5.0 : 0.0;
}

std::optional<double> DesignerPickerView::minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int)
{
    return m_imageType == 0 ? 20.0 : 15.0;
}

std::optional<Size> DesignerPickerView::referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout const&, int)
{
    if (m_currentSection != Upload)
        return Size { 0, 0 };
    // In Upload, a full-width header of kUploadHeaderHeight; in Browse, zero size hides it.
    return Size { m_collectionView->frame().width(), kUploadHeaderHeight };
}
