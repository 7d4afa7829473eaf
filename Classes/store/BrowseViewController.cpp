/*
 * Runs the Home screen, where a segmented control switches one table between the Featured, Popular
 * and Categories lists, and the last segment pushes the search page instead. A list is asked for
 * when its segment finds nothing held, and is shown again from memory when its segment returns.
 * Answers merge into the held lists and come back through segmentAction with kLoaded. The table
 * has two sections: the advert banner (Featured only) and the list itself, which may end in a
 * show-more row or be replaced by one empty row. Sign-ins and account changes clear the theme
 * lists and start again from Featured.
 */
#include "BrowseViewController.h"

#include "BrowseCategoryCell.h"
#include "Classes/shell/lists/ThemeRow.h"

#include "Classes/core/DataSource.h"
#include "Classes/shell/NoResultsCell.h"
#include "Classes/shell/Navigator.h"
#include "Classes/shell/SwipableCell.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemSounds.h"

using namespace platform;

namespace {

constexpr char const* kNoResultsCell = "NoResultsCell";
constexpr char const* kCategoryCell = "CategoryCell";
// Section 0 holds only the advert banner; the theme, category, show-more and empty rows all live
// in this section.
constexpr int kListSection = 1;

}

BrowseViewController::BrowseViewController() = default;

void BrowseViewController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    auto self = std::static_pointer_cast<BrowseViewController>(shared_from_this());
    auto& images = ImageRegistry::shared();
    Rect const screen = Screen::bounds();

    navigationItem().setTitle("Home");
    navigationItem().setTitleView(std::make_shared<ImageView>(images.named("navBarMiniLogo.png")));

    m_infoTableView = ThemeRow::makeList(Rect { 0, 44, screen.width(), screen.height() - 156 }, self);
    view()->addSubview(m_infoTableView);
    view()->sendSubviewToBack(*m_infoTableView);
    m_infoTableView->setHidden(true);

    // The loading look of the list area, in its middle.
    auto loading = addLoadingLook(m_infoTableView->frame());
    m_isLoading = loading.spinner;
    m_isLoading2 = loading.label;

    // Featured is shown first; the fourth item (the search picture) is only reached through the
    // default branch of segmentAction.
    m_lastSelectedSegmentIndex = Featured;
    m_segmentedControl = std::make_shared<QVSegmentedControl>(
        std::vector<QVSegmentedControl::Item> { std::string("Featured"), std::string("Popular"), std::string("Categories"), images.named("search.png") },
        std::weak_ptr<QVSegmentedControlDelegate>(self), true);
    view()->addSubview(m_segmentedControl);

    m_rowActions = std::make_shared<ThemeRowActions>(std::weak_ptr<QVViewController>(self));
    std::weak_ptr<BrowseViewController> weakSelf = self;
    // Sign-ins announced to everyone reach signedIn, which ignores the ones already answered by
    // starting over.
    NotificationCenter::shared().addObserver(weakSelf, DataSource::kSignedInNotification, [weakSelf](Notification const&) {
        if (auto home = weakSelf.lock())
            home->signedIn();
    });
    DataSource::sharedDataSource().setDelegate(std::weak_ptr<DataSourceDelegate>(self));
    // Loading is a start of its own: the news of a sign-in made before it
    // may still be on its way.
    m_startedOverAtSignIn = DataSource::sharedDataSource().signInCount();
    // Only Featured's first page is asked for on load; the other segments ask when first touched.
    m_featured.clear();
    m_popular.clear();
    m_adverts.clear();
    m_categoryList.clear();
    showLoadingState();
    askForFirstPage(Featured);
}

void BrowseViewController::viewDidAppear(bool animated)
{
    QVViewController::viewDidAppear(animated);
    // Another screen may have taken the data source's delegate while this one was covered, so it
    // is taken back each time the screen appears.
    DataSource::sharedDataSource().setDelegate(asSender(*this));
    // A row left selected when a page was pushed is deselected, with animation, on return.
    if (auto selected = m_infoTableView ? m_infoTableView->indexPathForSelectedRow() : std::nullopt)
        m_infoTableView->deselectRowAtIndexPath(*selected, true);
}

// --- Segments ---

void BrowseViewController::segmentAction(Button&)
{
    // A tap passes no reason, so a segment with nothing held asks for its first page instead of
    // showing an empty list.
    segmentAction(std::string {});
}

void BrowseViewController::segmentAction(std::string const& reason)
{
    // The outgoing segment's offset is saved before anything changes the table.
    rememberOffset();
    m_infoTableView->hideVisibleBackView(false);
    // kLoaded comes from an answer, so the segment is shown even if its list came back empty, and
    // the empty row appears instead of a second request.
    bool const loaded = reason == kLoaded;
    std::size_t const segment = m_segmentedControl->selectedSegmentIndex();
    switch (segment) {
    case Featured:
    case Popular:
    case Categories: {
        // Categories counts as held when it has any category; Featured and Popular ask their
        // ThemeListPage.
        bool const held = segment == Categories ? !m_categoryList.empty() : heldList(segment)->hasThemes();
        if (held || loaded) {
            m_lastSelectedSegmentIndex = segment;
            showList();
        } else {
            showLoadingState();
            askForFirstPage(segment);
        }
        return;
    }
    // The search segment never stays selected: the search page is pushed and the previous
    // segment's selection is put back.
    default:
        if (auto navigator = Navigator::current())
            pushPage(navigator->makeSearchPage());
        m_segmentedControl->setSelectedSegmentIndex(m_lastSelectedSegmentIndex);
        return;
    }
}

void BrowseViewController::askForFirstPage(std::size_t segment)
{
    auto self = asSender(*this);
    auto& source = DataSource::sharedDataSource();
    // The failure flag is cleared before asking, so an answer shows the segment's ordinary text
    // rather than the retry text.
    m_loadFailed[segment] = false;
    if (segment == Featured)
        source.getBrowseFeatured(self, ThemeListPage::kFirstPage, ThemeListPage::kPageSize);
    else if (segment == Popular)
        source.getBrowsePopular(self, ThemeListPage::kFirstPage, ThemeListPage::kPageSize);
    else
        source.getBrowseCategories(self);
}

void BrowseViewController::showLoadingState()
{
    m_infoTableView->setScrollEnabled(false);
    m_infoTableView->setHidden(true);
    m_isLoading->startAnimating();
    m_isLoading2->setHidden(false);
}

void BrowseViewController::showList()
{
    m_isLoading->stopAnimating();
    m_isLoading2->setHidden(true);
    // Reloading first lets the restored offset and keepOffsetWithinList work on the rows of the
    // segment now shown.
    m_infoTableView->reloadData();
    // Each segment comes back where it was left.
    if (m_tableSegment != m_lastSelectedSegmentIndex) {
        m_tableSegment = m_lastSelectedSegmentIndex;
        m_infoTableView->setContentOffset(m_segmentOffsets[std::min<std::size_t>(m_lastSelectedSegmentIndex, m_segmentOffsets.size() - 1)]);
    }
    // A restored offset can lie deeper than the rows now held, and the ThemeRow helper is asked to
    // bring it back within the list.
    keepOffsetWithinList();
    // With nothing shown, the single empty row is drawn without separator lines.
    m_infoTableView->setSeparatorColor(shownCount() == 0 ? Color::clear() : Color::black());
    m_infoTableView->setScrollEnabled(true);
    m_infoTableView->setHidden(false);
}

void BrowseViewController::rememberOffset()
{
    // Only a visible table's offset is kept, and only for a segment with a slot, so the loading
    // state or a reset table never overwrites a saved position.
    if (m_tableSegment && *m_tableSegment < m_segmentOffsets.size() && !m_infoTableView->isHidden())
        m_segmentOffsets[*m_tableSegment] = m_infoTableView->contentOffset();
}

void BrowseViewController::keepOffsetWithinList()
{
    ThemeRow::keepOffsetWithinList(*m_infoTableView);
}

// --- The list on show ---

ThemeListPage* BrowseViewController::heldList(std::size_t segment)
{
    // Categories and Search have no ThemeListPage, so callers get null for them and must check.
    if (segment == Featured)
        return &m_featured;
    if (segment == Popular)
        return &m_popular;
    return nullptr;
}

std::size_t BrowseViewController::shownCount()
{
    // A theme segment counts its themes; failing that, Categories counts its categories and any
    // other segment counts zero.
    if (auto* list = shownThemeList())
        return list->count();
    return m_lastSelectedSegmentIndex == Categories ? m_categoryList.size() : 0;
}

bool BrowseViewController::showsMoreRow()
{
    auto* list = shownThemeList();
    return list && list->hasMore();
}

bool BrowseViewController::isShowMoreRow(IndexPath const& indexPath)
{
    // The show-more row sits right after the last theme: with 20 themes held and more to come, row
    // 20 is that row. It never appears on an empty list, where row 0 is the empty row.
    return indexPath.section == kListSection && showsMoreRow() && shownCount() > 0 && std::size_t(indexPath.row) == shownCount();
}

bool BrowseViewController::hasAdvertRow() const
{
    return m_lastSelectedSegmentIndex == Featured && !m_adverts.empty();
}

Theme* BrowseViewController::shownTheme(std::size_t row)
{
    auto* list = shownThemeList();
    return list ? list->themeAt(row) : nullptr;
}

// --- Table ---

int BrowseViewController::numberOfRowsInSection(TableView&, int section)
{
    // Section 0 has a row only on Featured with adverts. The list section has at least one row,
    // because the empty row stands in when nothing is shown.
    if (section != kListSection)
        return hasAdvertRow() ? 1 : 0;
    std::size_t count = shownCount();
    if (count == 0)
        return 1;
    // For example, 20 themes with a further page to come give 21 rows.
    return int(count) + (showsMoreRow() ? 1 : 0);
}

double BrowseViewController::heightForRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    if (indexPath.section != kListSection)
        return hasAdvertRow() ? kAdvertRowHeight : 0;
    if (shownCount() == 0)
        return m_infoTableView->frame().height() - kEmptyRowInset;
    return QVSwipeableTableViewCell::kRowHeight;
}

double BrowseViewController::heightForFooterInSection(TableView&, int section)
{
    return section == kListSection ? 1 : 0;
}

// An empty footer keeps separator lines from being drawn below the last row.
std::shared_ptr<View> BrowseViewController::viewForFooterInSection(TableView&, int section)
{
    return section == kListSection ? std::make_shared<View>() : nullptr;
}

std::shared_ptr<TableViewCell> BrowseViewController::cellForRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    if (indexPath.section != kListSection) {
        // The banner's buttons hold Home weakly, so a banner that outlives the screen presses
        // nothing.
        std::weak_ptr<BrowseViewController> weakSelf = std::static_pointer_cast<BrowseViewController>(shared_from_this());
        return BrowseAdvertBanner::dequeue(table, m_adverts, weakSelf, [weakSelf](int index) {
            if (auto self = weakSelf.lock())
                self->didPressAdvert(index);
        });
    }
    // The empty row is chosen before categories or themes, so row 0 of an empty list is never read
    // as a category or a theme.
    if (shownCount() == 0)
        return emptyCell(table);
    if (m_lastSelectedSegmentIndex == Categories)
        return categoryCell(table, std::size_t(indexPath.row));
    return themeCell(table, indexPath);
}

std::shared_ptr<TableViewCell> BrowseViewController::emptyCell(TableView& table)
{
    auto cell = std::dynamic_pointer_cast<NoResultsCell>(table.dequeueReusableCellWithIdentifier(kNoResultsCell));
    if (!cell)
        cell = std::make_shared<NoResultsCell>(TableViewCellStyle::Default, kNoResultsCell);
    // The separator colour is also cleared here because this row can be built by a reload outside
    // showList, such as forgetLists.
    table.setSeparatorColor(Color::clear());
    static constexpr char const* kTexts[] = { kFeaturedEmptyText, kPopularEmptyText, kCategoriesEmptyText };
    // Any index past Categories reads Categories' slot, which keeps the three-entry kTexts and the
    // failure flags in range.
    std::size_t const shown = std::min<std::size_t>(m_lastSelectedSegmentIndex, Categories);
    // A failed load shows the tap-to-retry text in place of the segment's own message;
    // didSelectRowAtIndexPath handles that tap.
    cell->noResultsLabel()->setText(m_loadFailed[shown] ? kLoadFailedTapText : kTexts[shown]);
    cell->setNeedsDisplay();
    return cell;
}

std::shared_ptr<TableViewCell> BrowseViewController::categoryCell(TableView& table, std::size_t row)
{
    auto cell = std::dynamic_pointer_cast<BrowseCategoryCell>(table.dequeueReusableCellWithIdentifier(kCategoryCell));
    if (!cell)
        cell = std::make_shared<BrowseCategoryCell>(TableViewCellStyle::Default, kCategoryCell);
    // The name is decoded for display, and the same decoded name is given to the category page
    // when the row is selected.
    cell->categoryLabel()->setText(decodingHTMLEntities(m_categoryList[row].name));
    cell->setNeedsDisplay();
    return cell;
}

std::shared_ptr<TableViewCell> BrowseViewController::themeCell(TableView&, IndexPath const& indexPath)
{
    auto cell = ThemeRow::dequeue(m_infoTableView, std::dynamic_pointer_cast<SwipableCellDelegate>(shared_from_this()));
    if (isShowMoreRow(indexPath)) {
        // The show-more row is told whether this segment's last page request failed.
        ThemeRow::showMore(*cell, m_loadFailed[m_lastSelectedSegmentIndex]);
        return cell;
    }
    auto const* theme = shownTheme(std::size_t(indexPath.row));
    // A row past the held themes is drawn from an empty Theme rather than keeping a reused cell's
    // content.
    ThemeRow::showTheme(*cell, theme ? *theme : Theme {});
    return cell;
}

void BrowseViewController::didSelectRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    if (indexPath.section != kListSection)
        return;
    // Only a failed list retries when its empty row is tapped; a list that came back empty does
    // nothing.
    if (shownCount() == 0) {
        if (m_lastSelectedSegmentIndex < Search && m_loadFailed[m_lastSelectedSegmentIndex]) {
            showLoadingState();
            askForFirstPage(m_lastSelectedSegmentIndex);
        }
        return;
    }
    if (isShowMoreRow(indexPath)) {
        loadNextPage(indexPath);
        return;
    }
    std::size_t const row = std::size_t(indexPath.row);
    if (m_lastSelectedSegmentIndex == Categories) {
        // A row beyond the held categories pushes nothing.
        auto navigator = Navigator::current();
        if (navigator && row < m_categoryList.size())
            pushPage(navigator->makeCategoryPage(m_categoryList[row].id, decodingHTMLEntities(m_categoryList[row].name)));
        return;
    }
    if (auto const* theme = shownTheme(row))
        viewThemeWithID(theme->id);
}

// A turning spinner means the page is already asked for.
void BrowseViewController::loadNextPage(IndexPath const& indexPath)
{
    if (!ThemeRow::startLoadingMore(*m_infoTableView, indexPath))
        return;
    // The failure flag is cleared as the request goes out, so the row's next drawing does not show
    // the failed look for this try.
    m_loadFailed[m_lastSelectedSegmentIndex] = false;
    auto self = asSender(*this);
    // The page token comes from the list on show and is asked for with the same page size as the
    // first page.
    std::string const page = shownThemeList()->nextPage();
    if (m_lastSelectedSegmentIndex == Featured)
        DataSource::sharedDataSource().getBrowseFeatured(self, page, ThemeListPage::kPageSize);
    else
        DataSource::sharedDataSource().getBrowsePopular(self, page, ThemeListPage::kPageSize);
}

void BrowseViewController::didSwipeCellAtIndexPath(QVSwipeableTableView&, IndexPath const& indexPath)
{
    // The tick plays only for a real theme row; the empty row and the show-more row swipe without
    // it.
    if (shownCount() == 0 || isShowMoreRow(indexPath))
        return;
    SystemSounds::shared().play("tick", "wav");
}

void BrowseViewController::cellButtonPressedWithTag(int tag, IndexPath const& indexPath)
{
    auto* theme = shownTheme(std::size_t(indexPath.row));
    // A press from the banner section, or from a row with no held theme, is ignored.
    if (indexPath.section != kListSection || !theme)
        return;
    // The segment index goes in as the like's section, so a failed like can find its list again
    // through heldList in didFailSettingLike.
    m_rowActions->pressRowButton(tag, *theme, m_infoTableView, indexPath, int(m_lastSelectedSegmentIndex), kInstallRectTop);
}

void BrowseViewController::didPressAdvert(int index)
{
    // Indexes outside the held adverts, such as a press on an empty banner slot, are ignored.
    if (index < 0 || std::size_t(index) >= m_adverts.size())
        return;
    viewThemeWithID(m_adverts[std::size_t(index)].id);
}

// --- Answers ---

void BrowseViewController::didGetBrowseFeatured(FeaturedThemes const& featured)
{
    // Each page's themes are merged into the held Featured list.
    m_featured.merge(featured.themes);
    // The banner changes with the first page only.
    if (m_featured.page() <= 1 && featured.adverts)
        m_adverts = *featured.adverts;
    m_loadFailed[Featured] = false;
    // segmentAction works on the segment selected now, not on Featured, and kLoaded makes that
    // segment show even if its list is empty.
    segmentAction(std::string(kLoaded));
}

void BrowseViewController::didGetBrowsePopular(Page<Theme> const& page)
{
    m_popular.merge(page);
    m_loadFailed[Popular] = false;
    segmentAction(std::string(kLoaded));
}

void BrowseViewController::didGetBrowseCategories(std::vector<Category> const& categories)
{
    m_loadFailed[Categories] = false;
    // The categories replace the held list whole; they arrive in one answer without pages.
    m_categoryList = categories;
    segmentAction(std::string(kLoaded));
}

void BrowseViewController::didFailGettingBrowseFeatured() { listFailed(Featured); }

void BrowseViewController::didFailGettingBrowsePopular() { listFailed(Popular); }

void BrowseViewController::didFailGettingBrowseCategories() { listFailed(Categories); }

// The failure shows only where its list is the one asked for on screen;
// another segment asks afresh when it is touched.
void BrowseViewController::listFailed(Segment segment)
{
    m_loadFailed[segment] = true;
    // The failure of a segment that is not selected is only recorded. Selecting that segment later
    // finds nothing held and asks again, which clears the flag.
    if (!m_infoTableView || m_segmentedControl->selectedSegmentIndex() != std::size_t(segment))
        return;
    m_lastSelectedSegmentIndex = segment;
    // Showing the empty list puts up the retry text for this segment.
    showList();
    m_segmentedControl->setSelectedSegmentTappable(true);
}

// The session tells the screen it asked for of a sign-in first, and then
// everyone: Home starts over once either way.
void BrowseViewController::signedIn()
{
    // m_startedOverAtSignIn holds the sign-in count from when Home last started over, so the
    // notification for a sign-in that didGetLoginResponse already handled does nothing.
    if (m_startedOverAtSignIn == DataSource::sharedDataSource().signInCount())
        return;
    didGetLoginResponse(true, std::nullopt);
}

void BrowseViewController::didGetLoginResponse(bool success, std::optional<std::string> const&)
{
    if (!m_infoTableView)
        return;
    if (!success) {
        // The list waited for that sign-in: it says so, and a tap asks again
        // (and signs in again with the session the handset keeps).
        if (m_lastSelectedSegmentIndex < Search && shownCount() == 0)
            listFailed(Segment(m_lastSelectedSegmentIndex));
        return;
    }
    // The count is taken before the lists go, so signedIn ignores this same sign-in's notification
    // when it arrives later.
    m_startedOverAtSignIn = DataSource::sharedDataSource().signInCount();
    // Categories are kept here; only the theme lists, adverts, offsets and failure flags are
    // forgotten.
    forgetLists();
    askForFirstPage(Featured);
    // forgetLists has already hidden the table, so only the loading look is started.
    m_isLoading->startAnimating();
    m_isLoading2->setHidden(false);
}

// The next account's Home opens on Featured at its top, with nothing of the
// last account's: its lists come once it has signed in.
void BrowseViewController::startOverForNextAccount()
{
    if (!m_infoTableView)
        return;
    // Unlike a sign-in, the next account also loses the categories, and no request is made until
    // that account signs in.
    forgetLists();
    m_categoryList.clear();
    // forgetLists dropped the saved offsets, so Featured will open at its top.
    m_infoTableView->setContentOffset({ 0, 0 });
    showLoadingState();
    // Taken as failed until the next sign-in starts Home over.
    m_loadFailed[Featured] = true;
}

void BrowseViewController::forgetLists()
{
    m_infoTableView->setHidden(true);
    m_featured.clear();
    m_popular.clear();
    m_adverts.clear();
    m_loadFailed = {};
    m_infoTableView->reloadData();
    // With no table segment recorded, the next showList sees a change of segment and applies the
    // emptied offset for Featured.
    m_segmentOffsets = {};
    m_tableSegment.reset();
    m_lastSelectedSegmentIndex = Featured;
    m_segmentedControl->setSelectedSegmentIndex(Featured);
}

// Only the theme that was liked is put back: the row may show another one by
// now.
void BrowseViewController::didFailSettingLike(int row, int section)
{
    // The row and section are the ones sent with the like; a row with no like sent, or a negative
    // row, is ignored.
    auto const themeID = m_rowActions->likedThemeAt(row, section);
    if (!themeID || row < 0)
        return;
    // The section is the segment index the like was sent from, so only Featured and Popular find a
    // list.
    auto* held = heldList(std::size_t(section));
    if (!held)
        return;
    auto* theme = held->themeAt(std::size_t(row));
    // The theme now at that row must still have the liked id, because after a refresh or sign-in
    // the row may hold another theme or none.
    if (!ThemeRowActions::recordHasID(theme, *themeID))
        return;
    // The on-screen button is flipped back only while that segment is shown. The theme record is
    // put back in every case, so the row is right when it is next drawn.
    if (m_lastSelectedSegmentIndex == std::size_t(section)) {
        if (auto cell = std::dynamic_pointer_cast<SwipableCell>(m_infoTableView->cellForRowAtIndexPath(IndexPath::forRow(row, kListSection))))
            cell->button1()->setSelected(!cell->button1()->isSelected());
    }
    ThemeRowActions::revertLike(*theme);
}
