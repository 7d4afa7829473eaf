/*
 * Runs the theme details page. viewDidLoad builds a grouped table over the screen minus its bars,
 * and a PageRequest that asks the shared data source for the theme. didGetThemeInfo keeps the
 * answer, has m_rows work out which rows exist, and lets the request show the table. Every row is
 * one ThemeViewerCell, hidden completely and then filled for its RowKind. The header's install
 * button goes through ThemeRowActions, or through a Reinstall/Remove sheet when the theme is
 * already installed, and comes back on a timer. The thumbnail is fetched into m_iconCache beside
 * the row icons, and the header row reloads as the installed themes change.
 */
#include "ThemeViewerController.h"

#include "Classes/shell/lists/GroupedRowPictures.h"

#include "Classes/core/DataSource.h"
#include "Classes/shell/QVBarButton.h"
#include "Classes/shell/QVShareController.h"
#include "Classes/shell/Navigator.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OutsideNumber.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace platform;

namespace {

// All rows share one reuse identifier, because one cell class serves every kind of row.
constexpr char const* kThemeCell = "Cell";
// The fetched thumbnail is kept in m_iconCache under this key, beside the file icons. A memory
// warning therefore drops it too, and the header fetches it again the next time it is shown.
constexpr char const* kThumbKey = "themeThumb";
// The tapped button's title is compared with these two, so they must match the sheet's entries.
constexpr char const* kReinstall = "Reinstall";
constexpr char const* kRemove = "Remove";
// Where the thumbnail sits in the window with the page scrolled to its top;
// the install's flight starts there.
Rect const kInstallFlightStart { 17, 86, 57, 57 };
// The status bar, the navigation bar and the tab bar.
constexpr double kTableHeightReserve = 112;

// Each byte goes through std::tolower, so names that differ only in letter case compare equal.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}

ThemeViewerController::ThemeViewerController()
{
    // The default buttons are hidden; viewDidLoad puts the page's own share button on the right.
    setHideDefaultButtons(true);
}

// --- Loading ---

void ThemeViewerController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    setTitle("Details");
    auto self = std::static_pointer_cast<ThemeViewerController>(shared_from_this());
    Rect const screen = Screen::bounds();

    // For example, a 320 by 480 screen gives an area 320 by 368.
    m_aboveView = std::make_shared<View>(Rect { 0, 0, screen.width(), screen.height() - kTableHeightReserve });
    m_aboveView->setBackgroundColor(Color::clear());
    view()->addSubview(m_aboveView);

    // The table takes the same frame and lies over this view, which gets its dark colour once the
    // theme arrives.
    m_infoTableView = GroupedRowPictures::makeTable(m_aboveView->frame(), self);
    view()->addSubview(m_infoTableView);

    std::weak_ptr<ThemeViewerController> weakSelf = self;
    // The closure holds the page weakly: it answers false once the page is gone, and otherwise
    // whatever getThemeInfo answers.
    m_request = std::make_unique<PageRequest>(*view(), m_infoTableView->frame(), [weakSelf] {
        auto page = weakSelf.lock();
        return page && DataSource::sharedDataSource().getThemeInfo(page, page->m_themeID);
    });

    // The page starts with an empty theme and no cached pictures before the request goes out.
    m_theme = {};
    m_iconCache.clear();
    m_rowActions = std::make_shared<ThemeRowActions>(std::weak_ptr<QVViewController>(self));

    auto share = std::make_shared<QVBarButton>(ImageRegistry::shared().named("navBarButtonAction.png"), 50);
    share->setImageEdgeInsets({ 0, 3, 1, 0 });
    // The button's action holds the page weakly, so the button does not keep the page alive.
    share->addTarget(std::weak_ptr<void>(self), TouchUpInside, [weak = std::weak_ptr(self)](Control&) {
        if (auto page = weak.lock())
            page->shareOptions();
    });
    navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(share));

    // The page does not ask for the theme again, so the user's own comment
    // is counted into what it shows.
    NotificationCenter::shared().addObserver(std::weak_ptr<void>(self), DataSource::kPostedCommentNotification, [weakSelf](Notification const& posted) {
        // any_cast on a pointer gives null when the notification carries something other than a
        // PostedComment, and the observer then returns.
        auto const* comment = std::any_cast<DataSource::PostedComment>(&posted.object);
        auto page = weakSelf.lock();
        // Only comments on this theme count, and only once its information is on show.
        if (!page || !comment || comment->themeID != page->m_themeID || !page->infoLoaded())
            return;
        page->m_theme.comments = records::countChangedBy(page->m_theme.comments, 1);
        page->m_infoTableView->reloadData();
    });

    m_infoTableView->reloadData();
    // The theme's answer comes to this page. A like tap later makes the cell the delegate instead.
    DataSource::sharedDataSource().setDelegate(std::weak_ptr<DataSourceDelegate>(self));
    m_request->send();
}

void ThemeViewerController::viewWillAppear(bool animated)
{
    QVViewController::viewWillAppear(animated);
    if (!m_infoTableView)
        return;
    // Coming back from a pushed page, the row that was tapped loses its selection.
    if (auto selected = m_infoTableView->indexPathForSelectedRow())
        m_infoTableView->deselectRowAtIndexPath(*selected, true);
}

void ThemeViewerController::viewDidAppear(bool animated)
{
    QVViewController::viewDidAppear(animated);
    auto self = std::static_pointer_cast<ThemeViewerController>(shared_from_this());
    // The page listens for installed-theme changes only while on screen; viewWillDisappear clears
    // this again.
    DataSource::sharedDataSource().setThemeRecognizeDelegate(std::weak_ptr<DataSourceDelegate>(self));
    // Installs or removals made while the page was away are caught up here.
    if (infoLoaded())
        didRecognizeNewThemes();
}

void ThemeViewerController::viewWillDisappear(bool animated)
{
    QVViewController::viewWillDisappear(animated);
    DataSource::sharedDataSource().setThemeRecognizeDelegate({});
}

void ThemeViewerController::didReceiveMemoryWarning()
{
    QVViewController::didReceiveMemoryWarning();
    m_iconCache.clear();
}

// --- The user's actions ---

void ThemeViewerController::installButtonPressed(Button& button)
{
    // An installed theme opens the Reinstall/Remove sheet; otherwise the button is disabled and
    // the install starts at once.
    if (isThemeInstalled()) {
        auto self = std::static_pointer_cast<ThemeViewerController>(shared_from_this());
        auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(self), "Cancel", "",
            std::vector<std::string> { kReinstall, kRemove });
        sheet->setTag(ThemeRowActions::kReinstallSheetTag);
        sheet->setCancelButtonOnlyCloses(true);
        showFromRootTabBar(*sheet, view());
        return;
    }
    button.setEnabled(false);
    installTheme();
}

// The row actions run the tab's animation now and the flight and queueing
// after their pause; the button comes back a while after the queueing.
void ThemeViewerController::installTheme()
{
    ThemeRowActions::InstallOrigin origin;
    // The flight uses the thumbnail only when it has already been fetched.
    auto found = m_iconCache.find(kThumbKey);
    if (found != m_iconCache.end())
        origin.image = found->second;
    origin.rect = [] { return kInstallFlightStart; };
    m_rowActions->install(theme(), std::move(origin));
    // The timer is tied to weak_from_this, so it is dropped once the page is gone.
    RunLoop::main().after(ThemeRowActions::kInstallDelay + kInstallButtonPause, weak_from_this(), [this] { revertInstallButton(); });
}

void ThemeViewerController::revertInstallButton()
{
    // There is no header cell before the information loads, without a table, or when row 0 is not
    // on screen; the button is then left as it is.
    if (auto* header = headerCell())
        header->installButton()->setEnabled(true);
}

void ThemeViewerController::actionSheetDidDismiss(ActionSheet& sheet, int index)
{
    QVViewController::actionSheetDidDismiss(sheet, index);
    // Other sheets are left to the base class.
    if (sheet.tag() != ThemeRowActions::kReinstallSheetTag)
        return;
    std::string const entry = sheet.buttonTitleAtIndex(index);
    if (entry == kReinstall) {
        // The installed copy stays until the new one is whole.
        if (auto* header = headerCell())
            header->installButton()->setEnabled(false);
        installTheme();
        return;
    }
    // Cancel, or a removal that fails, changes nothing. A removal that succeeds reloads the
    // header, so the button reads INSTALL.
    if (entry != kRemove || !ThemeRowActions::removeInstalledTheme(m_themeID))
        return;
    didRecognizeNewThemes();
}

void ThemeViewerController::editTheme()
{
    auto navigator = Navigator::current();
    // Nothing opens when there is no navigator or it makes no builder page.
    if (auto builder = navigator ? navigator->makeBuilderPage(m_themeID) : nullptr)
        present(NavigationController::withRoot(builder), true);
}

void ThemeViewerController::shareOptions()
{
    // Before the information arrives there is no name to share.
    if (!infoLoaded())
        return;
    QVShareController::shareController().shareThemeWithID(m_themeID, decodingHTMLEntities(m_theme.name), shared_from_this());
}

// --- Answers ---

void ThemeViewerController::didGetThemeInfo(Theme const& theme)
{
    // The whole theme is replaced, while m_themeID stays the ID that was asked for.
    m_theme = theme;
    // The service writes its texts with HTML character references; the
    // page shows them as the lists do.
    m_rows.show(m_theme.contentFrom.has_value(), decodingHTMLEntities(m_theme.description));
    // The table gets a dark backing once there is content to show.
    if (m_aboveView)
        m_aboveView->setBackgroundColor(Color::rgb(35 / 255.0, 35 / 255.0, 35 / 255.0));
    // The request hands over to the table.
    m_request->answered(m_infoTableView.get());
}

void ThemeViewerController::didFailGettingThemeInfo()
{
    // A page on show keeps what it shows.
    if (infoLoaded() || !m_request)
        return;
    // Before any information, the request shows the failure in place of the table.
    m_request->failed();
}

void ThemeViewerController::didGetThemeInfoRefusal(std::string const& message)
{
    if (infoLoaded() || !m_request)
        return;
    m_request->refused(message);
}

void ThemeViewerController::didRecognizeNewThemes()
{
    if (!infoLoaded() || !m_infoTableView)
        return;
    // Only the header row (section 0, row 0) reloads, because its install button's title and
    // visibility depend on the installed themes.
    m_infoTableView->reloadRowsAtIndexPaths({ IndexPath { 0, 0 } }, TableViewRowAnimation::None);
}

bool ThemeViewerController::isThemeInstalled() const
{
    return DataSource::sharedDataSource().recognizedInstalledThemes().contains(m_themeID);
}

// --- Table ---

int ThemeViewerController::numberOfRowsInSection(TableView&, int section)
{
    return m_rows.rowsIn(section);
}

double ThemeViewerController::heightForRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    return m_rows.height(indexPath);
}

double ThemeViewerController::heightForHeaderInSection(TableView&, int section)
{
    // The first section has a gap of 10 points above it; every later section has 5.
    return section == 0 ? 10 : 5;
}

std::shared_ptr<View> ThemeViewerController::viewForHeaderInSection(TableView& table, int section)
{
    // The header is a clear view, so the gap shows what lies behind the table.
    auto header = std::make_shared<View>(Rect { 0, 0, table.bounds().width(), heightForHeaderInSection(table, section) });
    header->setBackgroundColor(Color::clear());
    return header;
}

std::shared_ptr<TableViewCell> ThemeViewerController::cellForRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    if (rowKind(indexPath) == RowKind::Separator)
        return GroupedRowPictures::separatorCell(table);
    return themeCell(table, indexPath);
}

std::shared_ptr<TableViewCell> ThemeViewerController::themeCell(TableView& table, IndexPath const& indexPath)
{
    // The height is rounded down so the pictures and frames use whole points; for example, 87.6
    // becomes 87.
    double const height = std::floor(m_rows.height(indexPath));
    double const width = Screen::bounds().width();
    auto cell = std::dynamic_pointer_cast<ThemeViewerCell>(table.dequeueReusableCellWithIdentifier(kThemeCell));
    // A new cell gets clipping and background holders sized to the first row it serves; a reused
    // cell keeps its own.
    if (!cell) {
        auto self = std::static_pointer_cast<ThemeViewerController>(shared_from_this());
        cell = std::make_shared<ThemeViewerCell>(TableViewCellStyle::Default, kThemeCell, std::weak_ptr<ThemeViewerCellDelegate>(self));
        cell->setClipsToBounds(true);
        GroupedRowPictures::addBackgroundHolders(*cell, { width, height });
    }
    // Blue is set on every fill, because showHeader switches a cell to None and the same cell may
    // serve another row later.
    cell->setSelectionStyle(TableViewCellSelectionStyle::Blue);
    cell->setEditInstead(editsInstead(m_theme.creator.username, DataSource::sharedDataSource().userName()));
    showRowPosition(*cell, indexPath);

    // A reused cell is reset: every element is hidden, and the frames that some rows move are put
    // back to their defaults.
    cell->hideAllElements();
    cell->titleLabel()->setFrame({ 54, 0, 100, 40 });
    cell->icon()->setFrame({ 15, 4, 32, 32 });
    cell->accessory()->setFrame({ 286, 14, 11, 15 });
    switch (rowKind(indexPath)) {
    case RowKind::Header:
        showHeader(*cell);
        break;
    case RowKind::Description:
        showDescription(*cell, height);
        break;
    case RowKind::Creator:
        showCreator(*cell);
        break;
    case RowKind::ContentFrom:
        showContentFrom(*cell);
        break;
    case RowKind::Comments:
        showComments(*cell, m_rows.commentsStandAlone());
        break;
    case RowKind::Screenshot:
        showScreenshot(*cell);
        break;
    case RowKind::Separator:
        break;
    }
    cell->setNeedsDisplay();
    return cell;
}

void ThemeViewerController::showRowPosition(TableViewCell& cell, IndexPath const& indexPath)
{
    using Position = GroupedRowPictures::Position;
    // Section 0 uses its own row count, while sections 1 and 2 both use section 1's count. Section
    // 2 always takes the screenshot position.
    int const rows = m_rows.rowsIn(indexPath.section == 0 ? 0 : 1);
    Position const position = indexPath.section == 2 ? Position::Screenshot : GroupedRowPictures::positionOf(indexPath.row, rows);

    RowKind const kind = rowKind(indexPath);
    // Only the rows that lead somewhere, and the screenshot, are drawn as selectable.
    bool const selectable = kind == RowKind::Creator || kind == RowKind::ContentFrom || kind == RowKind::Comments || kind == RowKind::Screenshot;
    GroupedRowPictures::show(cell, position, { 0, 0, Screen::bounds().width(), std::floor(m_rows.height(indexPath)) }, selectable);
}

void ThemeViewerController::showHeader(ThemeViewerCell& cell)
{
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    cell.thumbContainer()->setHidden(false);
    cell.thumbnail()->setHidden(false);
    auto found = m_iconCache.find(kThumbKey);
    // Until the thumbnail comes, and for a theme with none, a clear
    // placeholder rather than an empty square.
    cell.thumbnail()->setImage(found != m_iconCache.end() ? found->second : ImageRegistry::shared().named(kNoThumbnailPicture));
    // Each time the header shows with no cached thumbnail, another fetch starts; keepThumbnail
    // fills the cache.
    if (found == m_iconCache.end())
        fetchThumbnail();

    cell.themeTitle()->setHidden(false);
    cell.themeTitle()->setText(decodingHTMLEntities(m_theme.name));
    cell.themeDate()->setHidden(false);
    cell.themeDate()->setText(longDateText(m_theme.created));
    cell.views()->setHidden(false);
    cell.downloads()->setHidden(false);
    cell.themeViewCount()->setHidden(false);
    cell.themeViewCount()->setText(m_theme.views);
    cell.themeDownloadCount()->setHidden(false);
    cell.themeDownloadCount()->setText(m_theme.downloads);
    // Until the installed themes are known, the button could offer to
    // download again a theme that is there.
    cell.installButton()->setHidden(!DataSource::sharedDataSource().installedThemesKnown());
    // When the button reads MODIFY, a tap opens the Reinstall/Remove sheet.
    cell.installButton()->setTitle(isThemeInstalled() ? "MODIFY" : "INSTALL");
    cell.like()->setHidden(false);
    showLike(*cell.like(), cell.editInstead());
    // likePressed sends the like for this theme ID.
    cell.setThemeID(m_themeID);
}

void ThemeViewerController::showLike(Button& like, bool editInstead)
{
    // On Edit, the thumb picture and both insets are cleared so the title sits on its own.
    if (editInstead) {
        like.setTitle("Edit");
        like.setImage(nullptr);
        like.setTitleEdgeInsets({});
        like.setImageEdgeInsets({});
        return;
    }
    like.setTitle(ThemeViewerCell::likeTitle(m_theme.likes));
    bool const liked = m_theme.liked;
    like.setBackgroundImage(ImageRegistry::shared().named(liked ? "viewThemeLikePressed.png" : "viewThemeLike.png"));
    // The tag matches the liked state, so the next tap goes the right way.
    like.setTag(liked ? ThemeViewerCell::kLikedTag : ThemeViewerCell::kNotLikedTag);
}

void ThemeViewerController::showDescription(ThemeViewerCell& cell, double height)
{
    cell.descriptionLabel()->setHidden(false);
    // The width comes from ThemeViewerRows, and the height is the row's rounded-down height.
    cell.descriptionLabel()->setFrame({ 13, 2, ThemeViewerRows::kDescriptionWidth, height });
    cell.descriptionLabel()->setText(decodingHTMLEntities(m_theme.description));
}

void ThemeViewerController::showCreator(ThemeViewerCell& cell)
{
    cell.titleLabel()->setHidden(false);
    cell.titleLabel()->setText("Creator");
    cell.icon()->setHidden(false);
    cell.icon()->setImage(imageWithFilename("creatoricon.png"));
    cell.icon()->setFrame({ 15, 5, 32, 32 });
    cell.detailTitleLabel()->setHidden(false);
    cell.detailTitleLabel()->setText(m_theme.creator.username);
    cell.accessory()->setHidden(false);
}

void ThemeViewerController::showContentFrom(ThemeViewerCell& cell)
{
    cell.icon()->setHidden(false);
    cell.icon()->setImage(imageWithFilename("contentfrom.png"));
    cell.icon()->setFrame({ 15, 11, 32, 32 });
    cell.subtitleLabel()->setHidden(false);
    cell.subtitleLabel()->setText(ThemeViewerRows::contentFromLine(decodingHTMLEntities(m_theme.contentFrom.value_or(""))));
    cell.accessory()->setHidden(false);
    cell.accessory()->setFrame({ 286, 18, 11, 15 });
}

void ThemeViewerController::showComments(ThemeViewerCell& cell, bool onlyRow)
{
    cell.icon()->setHidden(false);
    cell.icon()->setImage(imageWithFilename("viewThemeComment.png"));
    // When Comments is the only row in its section, the icon sits 8 points down; otherwise 7.
    cell.icon()->setFrame({ 15, onlyRow ? 8.0 : 7.0, 32, 32 });
    cell.titleLabel()->setHidden(false);
    cell.titleLabel()->setText("Comments");
    cell.accessory()->setHidden(false);
    if (onlyRow) {
        cell.titleLabel()->setFrame({ 54, 3, 100, 37 });
        cell.accessory()->setFrame({ 286, 15, 11, 15 });
    }
    std::string const& comments = m_theme.comments;
    // Comment text that is not a number counts as 0, and the badge shows the number as read; for
    // example, "007" shows as "7".
    std::string const count = std::to_string(integerFromText<long>(comments).value_or(0));
    // The count is measured in the badge's own font. When badgeFrame gives no frame, the badge
    // stays hidden.
    auto frame = ThemeViewerRows::badgeFrame(comments, TextMeasurer::shared().widthOf(count, cell.badge()->titleLabel().font()));
    if (!frame)
        return;
    cell.badge()->setHidden(false);
    cell.badge()->setTitle(count);
    cell.badge()->setFrame(*frame);
}

void ThemeViewerController::showScreenshot(ThemeViewerCell& cell)
{
    cell.screenshot()->setHidden(false);
    cell.screenshot()->setFrame(ThemeViewerRows::screenshotFrame(m_theme.device));
    // A theme just built has no screenshot until the service makes one: a
    // placeholder says so, and stays if the picture fails to come.
    cell.screenshot()->setImage(ImageRegistry::shared().named(kNoScreenshotPicture));
    // A network picture is asked for only when the theme names a screenshot.
    if (m_theme.screenshot)
        cell.screenshot()->setPathToNetworkImage(*m_theme.screenshot);
}

void ThemeViewerController::didSelectRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    auto navigator = Navigator::current();
    // Without a navigator, no row opens anything.
    if (!navigator)
        return;
    switch (rowKind(indexPath)) {
    case RowKind::Creator:
        pushPage(navigator->makeProfilePage(m_theme.creator.id));
        break;
    case RowKind::ContentFrom:
        pushPage(navigator->makeContentSourcesPage(m_theme.contentSources));
        break;
    case RowKind::Comments:
        pushPage(navigator->makeCommentsPage(m_themeID));
        break;
    default:
        break;
    }
}

// --- Helpers ---

bool ThemeViewerController::editsInstead(std::string const& creatorName, std::string const& userName)
{
    // An empty name never matches, not even another empty one, so a theme with no creator name is
    // never shown as Edit.
    return !creatorName.empty() && !userName.empty() && lowered(creatorName) == lowered(userName);
}

std::shared_ptr<Image> ThemeViewerController::imageWithFilename(std::string const& name)
{
    // Only pictures that are found go into the cache, so a missing one is looked up again on every
    // call.
    auto found = m_iconCache.find(name);
    if (found != m_iconCache.end())
        return found->second;
    auto image = ImageRegistry::shared().named(name);
    if (image)
        m_iconCache[name] = image;
    return image;
}

// The thumbnail comes over the network, so it is fetched beside the page's
// work rather than in its way; the header row is shown again when it is in.
void ThemeViewerController::fetchThumbnail()
{
    auto weak = std::weak_ptr(std::static_pointer_cast<ThemeViewerController>(shared_from_this()));
    ThemeViewerThumbnail::fetch(m_theme.thumb, m_thumbnail, [weak](std::shared_ptr<Image> const& thumbnail) {
        if (auto page = weak.lock())
            page->keepThumbnail(thumbnail);
    });
}

void ThemeViewerController::keepThumbnail(std::shared_ptr<Image> const& rounded)
{
    // A null thumbnail is ignored: the header keeps its placeholder, and the next header fill
    // fetches again.
    if (!rounded)
        return;
    m_iconCache[kThumbKey] = rounded;
    if (auto* header = headerCell())
        header->thumbnail()->setImage(rounded);
}

ThemeViewerCell* ThemeViewerController::headerCell() const
{
    if (!m_infoTableView || !infoLoaded())
        return nullptr;
    // The table may give no cell for row 0, and then this answers null.
    return dynamic_cast<ThemeViewerCell*>(m_infoTableView->cellForRowAtIndexPath(IndexPath { 0, 0 }).get());
}

Theme ThemeViewerController::theme() const
{
    // This copy carries the page's own ID, for the row actions' install.
    auto theme = m_theme;
    theme.id = m_themeID;
    return theme;
}
