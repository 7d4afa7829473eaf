#include "ProfileThemesViewer.h"

#include "ThemeRemovalSheets.h"

#include "Classes/core/DataSource.h"
#include "Classes/shell/QVSwipeableTableViewCell.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace {

// The status bar, the navigation bar, the segmented control and the tab bar.
constexpr double kTableHeightReserve = 156;

}

ProfileThemesViewer::ProfileThemesViewer()
{
    setHideDefaultButtons(true);
}

// --- Loading ---

void ProfileThemesViewer::viewDidLoad()
{
    QVViewController::viewDidLoad();
    setTitle("Themes");
    Rect const screen = Screen::bounds();
    buildList({ 0, QVSegmentedControl::kHeight, screen.width(), screen.height() - kTableHeightReserve });
    m_infoTableView->setHidden(true);

    auto self = std::static_pointer_cast<ProfileThemesViewer>(shared_from_this());
    m_segmentedControl = std::make_shared<QVSegmentedControl>(
        std::vector<QVSegmentedControl::Item> { std::string("Created"), std::string("Liked") }, std::weak_ptr<QVSegmentedControlDelegate>(self), false);
    view()->addSubview(m_segmentedControl);

    DataSource::sharedDataSource().setDelegate(std::weak_ptr<DataSourceDelegate>(self));
    m_created.clear();
    m_liked.clear();
    m_shown = Created;
    showLoadingState();
    askForPage(ThemeListPage::kFirstPage);
}

// A first page (the view's own, or a pull) asks for both lists; "Show
// more..." for the next page of the one shown.
void ProfileThemesViewer::askForPage(std::string const& page)
{
    std::string const list = page == ThemeListPage::kFirstPage ? "both" : m_shown == Created ? "created" : "liked";
    DataSource::sharedDataSource().getThemesOfUser(
        m_userID, list, page, ThemeListPage::kPageSize, std::dynamic_pointer_cast<DataSourceDelegate>(shared_from_this()));
}

std::string ProfileThemesViewer::emptyText() const
{
    return m_shown == Created ? "I haven't created any themes yet." : "I haven't liked any themes yet.";
}

ThemeListPage const& ProfileThemesViewer::themesOf(Segment segment) const
{
    if (segment == m_shown)
        return m_resultThemes;
    return segment == Created ? m_created : m_liked;
}

// --- Segments ---

void ProfileThemesViewer::segmentAction(Button&)
{
    showSegment();
}

// A like or a removal changed the shown list only.
void ProfileThemesViewer::keepShownList()
{
    storedList(m_shown) = m_resultThemes;
}

void ProfileThemesViewer::showSegment()
{
    keepShownList();
    m_shown = m_segmentedControl && m_segmentedControl->selectedSegmentIndex() == Liked ? Liked : Created;
    m_resultThemes = storedList(m_shown);
    m_infoTableView->hideVisibleBackView(false);
    m_isLoading->stopAnimating();
    m_isLoading2->setHidden(true);
    m_infoTableView->reloadData();
    m_infoTableView->setSeparatorColor(m_resultThemes.hasThemes() ? Color::black() : Color::clear());
}

// --- Answers ---

void ProfileThemesViewer::didGetUserThemes(Json const& answer)
{
    dataSourceDidFinishLoadingNewData();
    keepShownList();
    ThemeListPage::mergeCreatedAndLiked(m_created, m_liked, answer);
    m_resultThemes = storedList(m_shown);
    if (!m_infoTableView)
        return;
    showSegment();
    m_infoTableView->setScrollEnabled(true);
    m_infoTableView->setHidden(false);
}

// --- Row buttons and sheets ---

void ProfileThemesViewer::cellButtonPressedWithTag(int tag, IndexPath const& indexPath)
{
    if (tag != QVSwipeableTableViewCell::LikeOrTrashTag || !m_usesTrash) {
        RefreshableThemeList::cellButtonPressedWithTag(tag, indexPath);
        return;
    }
    auto const* record = m_resultThemes.themeAt(std::size_t(indexPath.row));
    if (!record)
        return;
    m_removingThemeID = jsonTextOr(*record, "id");
    m_removingRow = indexPath.row;
    auto self = std::static_pointer_cast<ProfileThemesViewer>(shared_from_this());
    ThemeRemovalSheets::show(m_shown == Created ? ThemeRemovalSheets::kDeleteFromAccountTag : ThemeRemovalSheets::kUnlikeTag,
        std::weak_ptr<ActionSheetDelegate>(self), view());
}

// The sheet acts on the theme that was pressed, wherever the list has put it
// since.
void ProfileThemesViewer::actionSheetDidDismiss(ActionSheet& sheet, int index)
{
    if (!ThemeRemovalSheets::confirms(sheet, index))
        return;
    auto self = std::dynamic_pointer_cast<DataSourceDelegate>(shared_from_this());
    auto& source = DataSource::sharedDataSource();
    if (sheet.tag() == ThemeRemovalSheets::kDeleteFromAccountTag) {
        source.deleteTheme(m_removingThemeID, self);
        removeTheme(Created, m_removingThemeID);
    } else if (sheet.tag() == ThemeRemovalSheets::kUnlikeTag) {
        source.setLiked(false, m_removingThemeID, self, m_removingRow, Liked);
        removeTheme(Liked, m_removingThemeID);
    }
}

void ProfileThemesViewer::removeTheme(Segment segment, std::string const& themeID)
{
    ThemeListPage& list = segment == m_shown ? m_resultThemes : storedList(segment);
    for (std::size_t row = 0; row < list.count(); ++row) {
        if (!ThemeRowActions::recordHasID(list.themeAt(row), themeID))
            continue;
        list.removeAt(row);
        if (segment != m_shown)
            return;
        if (list.hasThemes())
            m_infoTableView->deleteRowsAtIndexPaths({ IndexPath::forRow(int(row), 0) }, TableViewRowAnimation::Right);
        else
            m_infoTableView->reloadRowsAtIndexPaths({ IndexPath::forRow(0, 0) }, TableViewRowAnimation::Fade);
        return;
    }
}
