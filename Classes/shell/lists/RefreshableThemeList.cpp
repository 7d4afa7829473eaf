/*
 * Runs a paged theme list with pull-to-refresh for a screen subclass, which supplies what to ask
 * for and the empty texts. buildList makes the table, the refresh header, the loading look and the
 * row actions. Answers arrive at showPage, emptyResults or didFailGettingThemeList, which close
 * the header and redraw the list. Every table callback reads through shownList(), so a subclass
 * can switch the list it shows. Pulling is tracked by m_checkForRefresh, meaning a drag began
 * while idle, and by m_reloading, which stays set until dataSourceDidFinishLoadingNewData;
 * m_loadFailed picks the failure texts.
 */
#include "RefreshableThemeList.h"

#include "ThemeRow.h"

#include "Classes/core/DataSource.h"
#include "Classes/shell/NoResultsCell.h"
#include "Classes/shell/SwipableCell.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animator.h"
#include "platform/ui/SystemSounds.h"

#include <utility>

using namespace platform;

namespace {

// The only section; likes and button presses reported for any other section are ignored.
constexpr int kListSection = 0;

}

void RefreshableThemeList::buildList(Rect const& frame)
{
    // buildList must run only once this screen is owned by a shared_ptr; the table, the rows and
    // the row actions get it from here.
    auto self = std::dynamic_pointer_cast<RefreshableThemeList>(shared_from_this());
    m_infoTableView = ThemeRow::makeList(frame, self);
    view()->addSubview(m_infoTableView);
    // Sent to the back so the screen's other views, and the loading look added next, sit above the
    // list.
    view()->sendSubviewToBack(*m_infoTableView);
    // A short list can be pulled down too, to reload it.
    m_infoTableView->setAlwaysBounceVertical(true);

    // As tall as the screen's view, so that however far the list is pulled
    // no gap shows above the header.
    double const height = view()->bounds().height();
    // Placed at -height, above the content's top, so it shows only while the list is pulled down.
    // For example, a 480-tall view puts it at y -480, with its bottom edge at the first row.
    m_refreshHeaderView = std::make_shared<RefreshHeaderView>(Rect { 0, -height, frame.width(), height });
    m_infoTableView->addSubview(m_refreshHeaderView);

    auto loading = addLoadingLook(frame);
    m_isLoading = loading.spinner;
    m_isLoading2 = loading.label;
    m_rowActions = std::make_shared<ThemeRowActions>(std::weak_ptr<QVViewController>(self));
    m_resultThemes.clear();
}

void RefreshableThemeList::viewDidAppear(bool animated)
{
    QVViewController::viewDidAppear(animated);
    // The shared data source's delegate is claimed each time this screen appears, so its answers
    // come to the list on screen.
    DataSource::sharedDataSource().setDelegate(asSender(*this));
    // The ternary covers a call made before buildList; a row still selected from earlier is
    // deselected with animation.
    if (auto selected = m_infoTableView ? m_infoTableView->indexPathForSelectedRow() : std::nullopt)
        m_infoTableView->deselectRowAtIndexPath(*selected, true);
}

void RefreshableThemeList::viewWillDisappear(bool animated)
{
    QVViewController::viewWillDisappear(animated);
    // Resets the reload flag and the header in case the screen leaves mid-reload.
    dataSourceDidFinishLoadingNewData();
}

void RefreshableThemeList::showLoadingState()
{
    // The table stays hidden until showList reveals it.
    m_infoTableView->setHidden(true);
    m_isLoading->startAnimating();
    m_isLoading2->setHidden(false);
}

// An answer with no list in it (a server error page, cut-off JSON) never
// comes here: it arrives as didFailGettingThemeList, so it neither wipes what
// is held nor passes for an empty list.
void RefreshableThemeList::showPage(Page<Theme> const& page)
{
    // merge follows ThemeListPage's rules: page 1 replaces the held list and later pages append.
    // Clearing m_loadFailed first lets the empty row and the Show more row read normally again.
    dataSourceDidFinishLoadingNewData();
    m_loadFailed = false;
    m_resultThemes.merge(page);
    showList();
}

void RefreshableThemeList::emptyResults()
{
    m_loadFailed = false;
    // Unlike showList, this leaves the loading look alone and stops scrolling, because the empty
    // row fills the table.
    m_resultThemes.clear();
    m_infoTableView->reloadData();
    m_infoTableView->setScrollEnabled(false);
}

void RefreshableThemeList::didFailGettingThemeList()
{
    // An answer can arrive before buildList has made the table, and there is nothing to show then.
    if (!m_infoTableView)
        return;
    dataSourceDidFinishLoadingNewData();
    m_loadFailed = true;
    // The held list is kept as it was; only the texts change, through m_loadFailed.
    showList();
}

void RefreshableThemeList::showList()
{
    m_isLoading->stopAnimating();
    m_isLoading2->setHidden(true);
    m_infoTableView->setScrollEnabled(true);
    m_infoTableView->setHidden(false);
    m_infoTableView->reloadData();
    // Black separators appear only between themes; an empty list's rows show none.
    m_infoTableView->setSeparatorColor(shownList().hasThemes() ? Color::black() : Color::clear());
}

// --- Table ---

bool RefreshableThemeList::isShowMoreRow(IndexPath const& indexPath)
{
    // With themes, the Show more row sits right after the last theme, at index count. An empty
    // list has one only when the subclass keeps it, placed below the empty row if that row shows.
    // For example, 20 themes with more gives row 20, and an empty list with its empty row gives
    // row 1.
    auto const& list = shownList();
    if (!list.hasMore())
        return false;
    if (!list.hasThemes())
        return keepsShowMoreWhenEmpty() && indexPath.row == (showsEmptyRow() ? 1 : 0);
    return std::size_t(indexPath.row) == list.count();
}

int RefreshableThemeList::numberOfRowsInSection(TableView&, int)
{
    auto const& list = shownList();
    std::size_t const count = list.count();
    // Must agree with isShowMoreRow. For example, no themes, an empty row and a kept Show more row
    // give 2 rows, while 20 themes with more give 21.
    if (count == 0)
        return (showsEmptyRow() ? 1 : 0) + (keepsShowMoreWhenEmpty() && list.hasMore() ? 1 : 0);
    return int(count) + (list.hasMore() ? 1 : 0);
}

double RefreshableThemeList::heightForRowAtIndexPath(TableView&, IndexPath const&)
{
    // With no themes, every row gets the table's height less the subclass inset, so the empty text
    // fills the view; a kept Show more row gets this height too.
    if (!shownList().hasThemes())
        return m_infoTableView->frame().height() - emptyRowInset();
    return QVSwipeableTableViewCell::kRowHeight;
}

std::shared_ptr<TableViewCell> RefreshableThemeList::cellForRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    // An empty list shows the no-results cell, with the failure text when the last ask failed.
    if (!shownList().hasThemes() && !isShowMoreRow(indexPath))
        return NoResultsCell::dequeue(table, m_loadFailed ? kLoadFailedText : emptyText());
    return themeCell(table, indexPath);
}

std::shared_ptr<TableViewCell> RefreshableThemeList::themeCell(TableView&, IndexPath const& indexPath)
{
    // A row reused from the table keeps the delegate and trash setting it was made with;
    // rowsHideTrash reaches only new rows.
    auto cell = ThemeRow::dequeue(m_infoTableView, std::dynamic_pointer_cast<SwipableCellDelegate>(shared_from_this()), rowsHideTrash());
    if (isShowMoreRow(indexPath)) {
        ThemeRow::showMore(*cell, m_loadFailed);
        return cell;
    }
    // A row with no theme behind it is drawn from this default-constructed Theme instead of from
    // null.
    static Theme const noTheme;
    // Read, not changed: a list shared with the registry stays shared.
    auto const* theme = std::as_const(shownList()).themeAt(std::size_t(indexPath.row));
    Theme const& shown = theme ? *theme : noTheme;
    ThemeRow::showTheme(*cell, shown, dateLineAt(std::size_t(indexPath.row), shown));
    return cell;
}

// The default date line; a subclass can give another one per row.
std::string RefreshableThemeList::dateLineAt(std::size_t, Theme const& theme)
{
    return ThemeRow::dateLine(theme);
}

void RefreshableThemeList::didSelectRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    if (isShowMoreRow(indexPath)) {
        loadNextPage(indexPath);
        return;
    }
    // In an empty list the only other row is the no-results row, and tapping it does nothing.
    if (!shownList().hasThemes())
        return;
    if (auto const* theme = std::as_const(shownList()).themeAt(std::size_t(indexPath.row)))
        viewThemeWithID(theme->id);
}

void RefreshableThemeList::loadNextPage(IndexPath const& indexPath)
{
    // A second tap while the spinner turns stops here, so each page is asked only once.
    if (!ThemeRow::startLoadingMore(*m_infoTableView, indexPath))
        return;
    m_loadFailed = false;
    // nextPage is the held page plus one; for example, held page 2 asks for "3".
    askForPage(shownList().nextPage());
}

void RefreshableThemeList::didSwipeCellAtIndexPath(QVSwipeableTableView&, IndexPath const& indexPath)
{
    // The tick plays only for swipes on theme rows.
    if (!shownList().hasThemes() || isShowMoreRow(indexPath))
        return;
    SystemSounds::shared().play("tick", "wav");
}

void RefreshableThemeList::cellButtonPressedWithTag(int tag, IndexPath const& indexPath)
{
    // themeAt answers null past the end, so a press on a row with no theme does nothing.
    // installRectTop tells the row actions where the install flight starts.
    auto* record = shownList().themeAt(std::size_t(indexPath.row));
    if (indexPath.section != kListSection || !record)
        return;
    m_rowActions->pressRowButton(tag, *record, m_infoTableView, indexPath, kListSection, installRectTop());
}

// Only the theme that was liked is put back: the row may show another one by
// now.
void RefreshableThemeList::didFailSettingLike(int row, int section)
{
    // The ID that toggleLike recorded for this row and section; with no record there is nothing to
    // undo.
    auto const themeID = m_rowActions->likedThemeAt(row, section);
    if (!themeID || row < 0 || section != kListSection)
        return;
    auto* record = shownList().themeAt(std::size_t(row));
    if (!ThemeRowActions::recordHasID(record, *themeID))
        return;
    if (auto cell = std::dynamic_pointer_cast<SwipableCell>(m_infoTableView->cellForRowAtIndexPath(IndexPath::forRow(row, kListSection))))
        cell->button1()->setSelected(!cell->button1()->isSelected());
    ThemeRowActions::revertLike(*record);
}

// --- Pull-to-refresh ---

void RefreshableThemeList::scrollViewWillBeginDragging(ScrollView&)
{
    // A drag that starts during a reload is not watched, so the header cannot flip while loading.
    if (!m_reloading)
        m_checkForRefresh = true;
}

void RefreshableThemeList::scrollViewDidScroll(ScrollView&)
{
    // Any scroll closes a row whose back view was swiped open.
    m_infoTableView->hideVisibleBackView(false);
    if (m_reloading || !m_checkForRefresh)
        return;
    double const y = m_infoTableView->contentOffset().y;
    // isFlipped means the header reads Release. With kRefreshPull at 65, y -70 flips it to
    // Release, and moving back to between -65 and 0 flips it to Pull; y of exactly -65 changes
    // neither.
    if (m_refreshHeaderView->isFlipped() && y > -kRefreshPull && y < 0) {
        m_refreshHeaderView->flipImageAnimated(true);
        m_refreshHeaderView->setState(RefreshHeaderView::State::Pull);
    } else if (!m_refreshHeaderView->isFlipped() && y < -kRefreshPull) {
        m_refreshHeaderView->flipImageAnimated(true);
        m_refreshHeaderView->setState(RefreshHeaderView::State::Release);
    }
}

void RefreshableThemeList::scrollViewDidEndDragging(ScrollView&, bool)
{
    if (m_reloading)
        return;
    // Letting go at y -65 or beyond opens the header at once and asks for the first page
    // kRefreshDelay, 0.5 s, later. The weak capture lets a screen that has closed drop that call.
    if (m_infoTableView->contentOffset().y <= -kRefreshPull) {
        showReloadAnimationAnimated(true);
        RunLoop::main().after(kRefreshDelay, weak_from_this(), [weakSelf = weak_from_this()] {
            if (auto self = std::dynamic_pointer_cast<RefreshableThemeList>(weakSelf.lock()))
                self->reloadTableViewDataSource();
        });
    }
    // A finished drag stops the watch until the next drag begins.
    m_checkForRefresh = false;
}

void RefreshableThemeList::showReloadAnimationAnimated(bool animated)
{
    // m_reloading blocks new pulls until dataSourceDidFinishLoadingNewData runs. The top inset of
    // kRefreshOpen, 60, keeps the header in view above the first row.
    m_reloading = true;
    m_refreshHeaderView->toggleActivityView(true);
    m_refreshHeaderView->setState(RefreshHeaderView::State::Loading);
    std::weak_ptr<QVSwipeableTableView> table = m_infoTableView;
    auto open = [table] {
        if (auto shown = table.lock())
            shown->setContentInset({ kRefreshOpen, 0, 0, 0 });
    };
    if (animated)
        Animator::animate(0.2, open);
    else
        open();
}

void RefreshableThemeList::reloadTableViewDataSource()
{
    // Asks for page "1", which the merge treats as starting the list again.
    askForPage(ThemeListPage::kFirstPage);
}

void RefreshableThemeList::dataSourceDidFinishLoadingNewData()
{
    // Runs from viewWillDisappear and from every answer, so it has to cope with being called
    // before buildList and when no reload is open.
    if (!m_infoTableView)
        return;
    m_reloading = false;
    if (m_refreshHeaderView->isFlipped())
        m_refreshHeaderView->flipImageAnimated(false);
    std::weak_ptr<QVSwipeableTableView> table = m_infoTableView;
    std::weak_ptr<RefreshHeaderView> header = m_refreshHeaderView;
    // The weak captures let the animation run after the screen has gone without acting on views
    // already freed.
    Animator::animate(0.3, [table, header] {
        if (auto shown = table.lock())
            shown->setContentInset({ 0, 0, 0, 0 });
        if (auto refresh = header.lock()) {
            refresh->setState(RefreshHeaderView::State::Pull);
            refresh->toggleActivityView(false);
        }
    });
    // The list rests at its top again rather than in the closed header.
    if (Point offset = m_infoTableView->contentOffset(); offset.y < 0 && !m_infoTableView->isDragging())
        m_infoTableView->setContentOffset({ offset.x, 0 }, true);
    // The header is stamped with the current time even when the answer failed.
    m_refreshHeaderView->setLastRefreshDate(RunLoop::main().unixTime());
}
