/*
 * Builds a scrolling list of sections and rows from a weakly held data source and delegate, and
 * creates cells only for rows that overlap the visible bounds. computeGeometry caches each
 * section's header, row and footer offsets in m_sections, and every later lookup, hit test and
 * visibility pass reads that cache instead of asking the data source again. layoutVisibleCells
 * compares the wanted paths with m_visible, sends cells that went off screen to a per-identifier
 * pool, and asks the data source for new ones. Batched row updates are checked against the cached
 * counts, then surviving cells are moved to their new paths. Touch handling shares the selection
 * and swipe-to-delete state with these passes.
 */
#include "TableView.h"

#include "Animator.h"
#include "Label.h"

#include "platform/foundation/DeviceLog.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace platform {

namespace {

// Height given to a title label in a plain table, whether it is a header or a footer.
constexpr double kPlainTitleHeight = 22;
// Height given to a title label in a grouped table; views that are not labels keep their own frame
// height.
constexpr double kGroupedTitleHeight = 34;
// Gap used for a grouped section's header or footer when it has no view; the constructor also
// stores it as the default header and footer height.
constexpr double kGroupedSpacing = 10;
// How far, in points, a finger may move along an axis before the touch stops counting as a tap.
constexpr double kSwipeDrift = 10;

}

// The default hook returns the table's own rowHeight, so a delegate that does not override it gets
// the same heights as a table with no delegate.
double TableViewDelegate::heightForRowAtIndexPath(TableView& tableView, IndexPath const&)
{
    return tableView.rowHeight();
}

// Plain tables start with 22-point headers and footers and grouped tables with 10-point gaps;
// computeGeometry uses these only when the delegate asks for an automatic height.
TableView::TableView(Rect const& frame, TableViewStyle style)
    : ScrollView(frame)
    , m_style(style)
    , m_sectionHeaderHeight(style == TableViewStyle::Grouped ? kGroupedSpacing : kPlainTitleHeight)
    , m_sectionFooterHeight(style == TableViewStyle::Grouped ? kGroupedSpacing : kPlainTitleHeight)
{
    setAlwaysBounceVertical(true);
    setShowsHorizontalScrollIndicator(false);
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgb(0.77, 0.8, 0.84) : Color::whiteColor());
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // Clearing m_loaded makes the next layout pass rebuild the whole geometry from the new source.
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    ScrollView::setDelegate(delegate);
    m_delegate = std::move(delegate);
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    m_rowHeight = height;
    m_loaded = false;
    setNeedsLayout();
}

// Only cells on screen are updated here; cells placed later get the style from placeCell.
void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    m_separatorStyle = style;
    for (auto const& [path, cell] : m_visible)
        cell->setSeparator(m_separatorStyle, m_separatorColor);
}

void TableView::setSeparatorColor(Color const& color)
{
    m_separatorColor = color;
    for (auto const& [path, cell] : m_visible)
        cell->setSeparator(m_separatorStyle, m_separatorColor);
}

// Before the first load the new view is only added as a subview, and its frame is set by the next
// computeGeometry.
void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    if (m_tableHeaderView)
        m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    if (m_tableHeaderView)
        addSubview(m_tableHeaderView);
    if (m_loaded) {
        computeGeometry();
        layoutVisibleCells();
    }
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    if (m_tableFooterView)
        m_tableFooterView->removeFromSuperview();
    m_tableFooterView = std::move(view);
    if (m_tableFooterView)
        addSubview(m_tableFooterView);
    if (m_loaded) {
        computeGeometry();
        layoutVisibleCells();
    }
}

// Counts come from the cached geometry, not the data source, so during an update they still give
// the counts from before the change.
int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    return int(m_sections[std::size_t(section)].rowHeights.size());
}

// A delegate view takes priority over a data-source title, and an empty title gives no decoration
// at all, which leaves the automatic height at 0 in a plain table.
std::shared_ptr<View> TableView::sectionDecoration(int section, bool header)
{
    auto delegate = m_delegate.lock();
    auto dataSource = m_dataSource.lock();
    if (delegate) {
        if (auto view = header ? delegate->viewForHeaderInSection(*this, section) : delegate->viewForFooterInSection(*this, section))
            return view;
    }
    std::string title;
    if (dataSource)
        title = header ? dataSource->titleForHeaderInSection(*this, section) : dataSource->titleForFooterInSection(*this, section);
    if (title.empty())
        return nullptr;
    auto label = std::make_shared<Label>();
    label->setText(title);
    // Plain titles are bold white bars over the rows, while grouped titles are wrapped,
    // transparent text.
    if (m_style == TableViewStyle::Plain) {
        label->setFont(Font::boldSystem(17));
        label->setTextColor(Color::whiteColor());
        label->setBackgroundColor(Color::rgb(0.6, 0.65, 0.7).withAlpha(0.9));
    } else {
        label->setFont(header ? Font::boldSystem(17) : Font::system(15));
        label->setTextColor(Color::rgb(0.3, 0.34, 0.42));
        label->setBackgroundColor(Color::clear());
        label->setNumberOfLines(0);
        label->setTextAlignment(header ? TextAlignment::Left : TextAlignment::Center);
    }
    return label;
}

void TableView::computeGeometry()
{
    // Old decorations are taken off first, because every pass builds new views for each section.
    for (auto const& section : m_sections) {
        if (section.headerView)
            section.headerView->removeFromSuperview();
        if (section.footerView)
            section.footerView->removeFromSuperview();
    }
    m_sections.clear();
    auto dataSource = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    // With no data source there are no sections, so the data-source calls in the loop below run
    // only when it is present.
    int sections = dataSource ? std::max(0, dataSource->numberOfSectionsInTableView(*this)) : 0;
    // The table header sits at y = 0 with its own frame height, and everything else stacks below
    // it.
    double y = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    double width = bounds().width();
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame({ 0, 0, width, y });
    for (int index = 0; index < sections; ++index) {
        Section section;
        section.headerView = sectionDecoration(index, true);
        section.footerView = sectionDecoration(index, false);
        // Example: in a grouped table a header titled by the data source is 34 tall, a custom view
        // keeps its frame height, and no view gives m_sectionHeaderHeight (10 by default); in a
        // plain table no view gives 0.
        auto automatic = [&](bool header, std::shared_ptr<View> const& view) {
            if (m_style == TableViewStyle::Plain)
                return view ? (dynamic_cast<Label*>(view.get()) ? kPlainTitleHeight : view->frame().height()) : 0.0;
            if (view)
                return dynamic_cast<Label*>(view.get()) ? kGroupedTitleHeight : view->frame().height();
            return header ? m_sectionHeaderHeight : m_sectionFooterHeight;
        };
        // Any negative delegate value (kAutomatic included) falls back to the automatic height.
        double headerHeight = delegate ? delegate->heightForHeaderInSection(*this, index) : TableViewDelegate::kAutomatic;
        if (headerHeight < 0)
            headerHeight = automatic(true, section.headerView);
        section.headerTop = y;
        section.headerHeight = headerHeight;
        y += headerHeight;
        int rows = std::max(0, dataSource->numberOfRowsInSection(*this, index));
        for (int row = 0; row < rows; ++row) {
            double height = delegate ? delegate->heightForRowAtIndexPath(*this, IndexPath::forRow(row, index)) : m_rowHeight;
            section.rowTops.push_back(y);
            // Negative row heights are stored and stacked as 0. Example: header 22, rows 44 and 44
            // give row tops 22 and 66 and a footer top of 110.
            section.rowHeights.push_back(std::max(0.0, height));
            y += std::max(0.0, height);
        }
        double footerHeight = delegate ? delegate->heightForFooterInSection(*this, index) : TableViewDelegate::kAutomatic;
        if (footerHeight < 0)
            footerHeight = automatic(false, section.footerView);
        section.footerTop = y;
        section.footerHeight = footerHeight;
        y += footerHeight;
        // Grouped title labels are inset by 2 * kGroupedMargin on each side, while custom views
        // span the full width.
        for (auto const& [view, top, height] : { std::tuple { section.headerView, section.headerTop, section.headerHeight },
                 std::tuple { section.footerView, section.footerTop, section.footerHeight } }) {
            if (!view)
                continue;
            double inset = m_style == TableViewStyle::Grouped && dynamic_cast<Label*>(view.get()) ? 2 * kGroupedMargin : 0;
            view->setFrame({ inset, top, width - 2 * inset, height });
            // A decoration whose height came out 0 or less stays a subview but is hidden.
            view->setHidden(height <= 0);
            addSubview(view);
        }
        m_sections.push_back(std::move(section));
    }
    // The table footer follows the last section, and the final y becomes the content height.
    if (m_tableFooterView) {
        double height = m_tableFooterView->frame().height();
        m_tableFooterView->setFrame({ 0, y, width, height });
        y += height;
    }
    m_loaded = true;
    setContentSize({ width, y });
}

// Swipe editing is ended before the cells are recycled so the delete button is hidden on a cell
// that is still visible; the selection is dropped because its path may no longer exist.
void TableView::reloadData()
{
    endSwipeEditing();
    recycleAll();
    m_selected.reset();
    computeGeometry();
    layoutVisibleCells();
}

void TableView::recycle(std::shared_ptr<TableViewCell> const& cell)
{
    cell->removeFromSuperview();
    // Stops a fade-in that may still be running, so a dequeued cell is not left half-transparent.
    cell->layer().removeAllAnimations();
    // Cells with an empty identifier are not pooled and are dropped once nothing else holds them.
    if (!cell->reuseIdentifier().empty())
        m_reusable[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleAll()
{
    // The map is moved into a local first, so recycle works on a stable copy; clear then leaves
    // m_visible empty whatever state the move left it in.
    auto visible = std::move(m_visible);
    m_visible.clear();
    for (auto const& [path, cell] : visible)
        recycle(cell);
}

// Cells come back last in, first out, and prepareForReuse runs before the caller sees them.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(std::string const& identifier)
{
    auto found = m_reusable.find(identifier);
    if (found == m_reusable.end() || found->second.empty())
        return nullptr;
    auto cell = found->second.back();
    found->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::placeCell(TableViewCell& cell, IndexPath const& indexPath)
{
    Rect rect = rectForRowAtIndexPath(indexPath);
    // Grouped rows are inset by kGroupedMargin on each side; plain rows use the full width from
    // rectForRowAtIndexPath.
    if (m_style == TableViewStyle::Grouped)
        rect = { rect.x() + kGroupedMargin, rect.y(), rect.width() - 2 * kGroupedMargin, rect.height() };
    cell.setFrame(rect);
    cell.setSeparator(m_separatorStyle, m_separatorColor);
}

void TableView::layoutVisibleCells()
{
    // The flag stops nested passes that data-source or delegate callbacks, or computeGeometry
    // below, could start while cells are being added.
    if (m_layingOut)
        return;
    m_layingOut = true;
    if (!m_loaded)
        computeGeometry();
    auto dataSource = m_dataSource.lock();
    Rect visible = bounds();
    std::set<IndexPath> wanted;
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        auto const& section = m_sections[s];
        // A section is skipped when its footer starts above the visible top or its header starts
        // below the visible bottom, since none of its rows can then overlap.
        if (section.footerTop < visible.minY() || section.headerTop > visible.maxY())
            continue;
        for (std::size_t r = 0; r < section.rowTops.size(); ++r) {
            double top = section.rowTops[r];
            double bottom = top + section.rowHeights[r];
            // Zero-height rows never get a cell, and a row that only touches an edge of the bounds
            // is not counted.
            if (bottom > visible.minY() && top < visible.maxY() && bottom > top)
                wanted.insert(IndexPath::forRow(int(r), int(s)));
        }
    }
    // Cells whose paths are no longer wanted are removed and recycled before any new cell is
    // requested, so the data source can dequeue them in this same pass.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        auto cell = it->second;
        it = m_visible.erase(it);
        recycle(cell);
    }
    auto delegate = m_delegate.lock();
    for (auto const& path : wanted) {
        auto existing = m_visible.find(path);
        if (existing != m_visible.end()) {
            placeCell(*existing->second, path);
            continue;
        }
        // A path with no cell from the data source is skipped and is asked for again on the next
        // pass.
        auto cell = dataSource ? dataSource->cellForRowAtIndexPath(*this, path) : nullptr;
        if (!cell)
            continue;
        // A screen that keeps its own cells hands back one the table put
        // aside; it must not be handed out a second time.
        if (auto pool = m_reusable.find(cell->reuseIdentifier()); pool != m_reusable.end())
            std::erase(pool->second, cell);
        placeCell(*cell, path);
        // Index 0 puts cells behind the section decorations and the table header and footer.
        insertSubview(cell, 0);
        m_visible[path] = cell;
        // Selection is kept by path, so a cell that scrolls back into view shows it again.
        if (m_selected == path)
            cell->setSelected(true);
        if (delegate)
            delegate->willDisplayCell(*this, *cell, path);
    }
    m_layingOut = false;
}

void TableView::layoutSubviews()
{
    // Once loaded, the geometry is rebuilt only when the width changed by more than 0.01, because
    // decorations and cell frames depend on it; a pure scroll keeps the cache.
    if (!m_loaded) {
        computeGeometry();
    } else if (!m_sections.empty() || m_tableHeaderView || m_tableFooterView) {
        // A new width moves the decorations and cells.
        double width = bounds().width();
        if (std::abs(contentSize().width - width) > 0.01) {
            recycleAll();
            computeGeometry();
        }
    }
    layoutVisibleCells();
}

void TableView::didScroll()
{
    layoutVisibleCells();
}

// Returns only cells on screen; a valid row that is scrolled away gives nullptr.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath const& indexPath)
{
    if (!m_loaded)
        layoutSubviews();
    auto found = m_visible.find(indexPath);
    return found == m_visible.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    if (!m_loaded)
        layoutSubviews();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto const& [path, cell] : m_visible)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    if (!m_loaded)
        layoutSubviews();
    std::vector<IndexPath> paths;
    for (auto const& [path, cell] : m_visible)
        paths.push_back(path);
    return paths;
}

std::optional<IndexPath> TableView::indexPathForCell(TableViewCell const& cell)
{
    for (auto const& [path, visible] : m_visible) {
        if (visible.get() == &cell)
            return path;
    }
    return std::nullopt;
}

// Points outside the width, or in headers, footers and gaps, give no row.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const
{
    if (point.x < 0 || point.x >= bounds().width())
        return std::nullopt;
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        auto const& section = m_sections[s];
        // upper_bound finds the last row whose top is at or above the point. Example: tops 22 and
        // 66 with height 44 and y = 70 give row 1, since 70 < 110; y = 10 gives none.
        auto upper = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), point.y);
        if (upper == section.rowTops.begin())
            continue;
        auto row = std::size_t(upper - section.rowTops.begin()) - 1;
        if (point.y < section.rowTops[row] + section.rowHeights[row])
            return IndexPath::forRow(int(row), int(s));
    }
    return std::nullopt;
}

Rect TableView::rectForRowAtIndexPath(IndexPath const& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= int(m_sections.size()))
        return {};
    auto const& section = m_sections[std::size_t(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= int(section.rowTops.size()))
        return {};
    auto row = std::size_t(indexPath.row);
    return { 0, section.rowTops[row], bounds().width(), section.rowHeights[row] };
}

Rect TableView::rectForSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    auto const& found = m_sections[std::size_t(section)];
    return { 0, found.headerTop, bounds().width(), found.footerTop + found.footerHeight - found.headerTop };
}

Rect TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    auto const& found = m_sections[std::size_t(section)];
    return { 0, found.headerTop, bounds().width(), found.headerHeight };
}

Rect TableView::rectForFooterInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    auto const& found = m_sections[std::size_t(section)];
    return { 0, found.footerTop, bounds().width(), found.footerHeight };
}

void TableView::scrollToRowAtIndexPath(IndexPath const& indexPath, TableViewScrollPosition position, bool animated)
{
    if (!m_loaded)
        layoutSubviews();
    Rect row = rectForRowAtIndexPath(indexPath);
    // An out-of-range path comes back as an empty rect at the origin, which ends the call here.
    if (row.isEmpty() && row.origin == Point {})
        return;
    double height = bounds().height();
    Point offset = contentOffset();
    switch (position) {
    case TableViewScrollPosition::None:
        scrollRectToVisible(row, animated);
        return;
    case TableViewScrollPosition::Top:
        offset.y = row.minY();
        break;
    case TableViewScrollPosition::Middle:
        // Example: a row at y 300 with height 44 in a 400-tall view gives 322 - 200 = 122.
        offset.y = row.midY() - height / 2;
        break;
    case TableViewScrollPosition::Bottom:
        offset.y = row.maxY() - height;
        break;
    }
    // Clamping keeps the first and last rows from scrolling the content past its ends.
    offset.y = std::clamp(offset.y, minimumOffset().y, maximumOffset().y);
    setContentOffset(offset, animated);
}

// Unlike selection by touch, this sends no will-select, did-select or did-deselect calls to the
// delegate.
void TableView::selectRowAtIndexPath(IndexPath const& indexPath, bool animated, TableViewScrollPosition position)
{
    if (m_selected && *m_selected != indexPath) {
        if (auto cell = cellForRowAtIndexPath(*m_selected))
            cell->setSelected(false, animated);
    }
    // The path is stored even when its row is off screen; layoutVisibleCells marks the cell when
    // it appears.
    m_selected = indexPath;
    if (auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath const& indexPath, bool animated)
{
    if (m_selected == indexPath)
        m_selected.reset();
    if (auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false, animated);
}

// Updates.

void TableView::beginUpdates()
{
    // Calls nest, and only the outermost endUpdates applies the batch, so the insert, delete and
    // reload calls inside a caller's begin/end only queue their changes.
    ++m_updateDepth;
}

void TableView::endUpdates()
{
    // An endUpdates with no matching begin is ignored.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth > 0)
        return;
    // The queue is emptied before it is applied, so changes recorded during the apply start a new
    // batch.
    auto updates = std::move(m_pending);
    m_pending.clear();
    applyUpdates(updates);
}

void TableView::record(PendingUpdate::Kind kind, IndexPath indexPath, TableViewRowAnimation animation)
{
    m_pending.push_back({ kind, indexPath, animation });
}

void TableView::insertRowsAtIndexPaths(std::vector<IndexPath> const& indexPaths, TableViewRowAnimation animation)
{
    beginUpdates();
    for (auto const& path : indexPaths)
        record(PendingUpdate::Kind::InsertRow, path, animation);
    endUpdates();
}

void TableView::deleteRowsAtIndexPaths(std::vector<IndexPath> const& indexPaths, TableViewRowAnimation animation)
{
    beginUpdates();
    for (auto const& path : indexPaths)
        record(PendingUpdate::Kind::DeleteRow, path, animation);
    endUpdates();
}

void TableView::reloadRowsAtIndexPaths(std::vector<IndexPath> const& indexPaths, TableViewRowAnimation animation)
{
    beginUpdates();
    for (auto const& path : indexPaths)
        record(PendingUpdate::Kind::ReloadRow, path, animation);
    endUpdates();
}

void TableView::insertSections(std::vector<int> const& sections, TableViewRowAnimation animation)
{
    beginUpdates();
    // Section changes reuse IndexPath with row 0 to carry the section number.
    for (int section : sections)
        record(PendingUpdate::Kind::InsertSection, IndexPath::forRow(0, section), animation);
    endUpdates();
}

void TableView::deleteSections(std::vector<int> const& sections, TableViewRowAnimation animation)
{
    beginUpdates();
    for (int section : sections)
        record(PendingUpdate::Kind::DeleteSection, IndexPath::forRow(0, section), animation);
    endUpdates();
}

namespace {

bool& strictUpdatesSlot()
{
    // One flag for the whole process, shared by every table view, and it starts as strict.
    static bool strict = true;
    return strict;
}

}

void TableView::setStrictUpdates(bool strict)
{
    strictUpdatesSlot() = strict;
}

bool TableView::strictUpdates()
{
    return strictUpdatesSlot();
}

// When strict is off, a refused batch falls back to a full reload instead of reaching the caller.
void TableView::applyUpdates(std::vector<PendingUpdate> const& updates)
{
    try {
        applyCheckedUpdates(updates);
    } catch (TableUpdateError const&) {
        // Already logged where it was refused.
        if (strictUpdates())
            throw;
        reloadData();
    }
}

void TableView::applyCheckedUpdates(std::vector<PendingUpdate> const& updates)
{
    if (updates.empty())
        return;
    if (!m_loaded) {
        // Nothing was shown yet, so there is nothing to move.
        reloadData();
        return;
    }
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return;
    using Kind = PendingUpdate::Kind;
    // The last update's animation stands for the whole batch.
    m_lastAnimation = updates.back().animation;

    int sectionsBefore = numberOfSections();
    int sectionsAfter = std::max(0, dataSource->numberOfSectionsInTableView(*this));
    int insertedSections = int(std::count_if(updates.begin(), updates.end(), [](auto const& u) { return u.kind == Kind::InsertSection; }));
    int deletedSections = int(std::count_if(updates.begin(), updates.end(), [](auto const& u) { return u.kind == Kind::DeleteSection; }));
    auto refuse = [&](std::string const& message) {
        logLine("TableView: refused an update: " + message);
        throw TableUpdateError(message);
    };
    // Example: 3 sections with 1 inserted and none deleted must leave the data source with 4, or
    // the batch is refused.
    if (sectionsAfter != sectionsBefore + insertedSections - deletedSections)
        refuse("the table had " + std::to_string(sectionsBefore) + " sections, " + std::to_string(insertedSections) + " were inserted and "
            + std::to_string(deletedSections) + " deleted, but the data source now has " + std::to_string(sectionsAfter));
    // Any section insert or delete turns the batch into a full reload, with no row moves or fades.
    if (insertedSections || deletedSections) {
        reloadData();
        return;
    }

    std::map<int, std::vector<int>> deleted;
    std::map<int, std::vector<int>> inserted;
    std::set<IndexPath> reloaded;
    for (auto const& update : updates) {
        int section = update.indexPath.section;
        int row = update.indexPath.row;
        switch (update.kind) {
        case Kind::DeleteRow:
            // Deleted and reloaded rows are checked against the cached counts from before the
            // change; inserted rows have only the per-section count check below.
            if (row < 0 || row >= numberOfRowsInSection(section))
                refuse("row " + std::to_string(row) + " of section " + std::to_string(section) + " cannot be deleted: it does not exist");
            deleted[section].push_back(row);
            break;
        case Kind::InsertRow:
            inserted[section].push_back(row);
            break;
        case Kind::ReloadRow:
            if (row < 0 || row >= numberOfRowsInSection(section))
                refuse("row " + std::to_string(row) + " of section " + std::to_string(section) + " cannot be reloaded: it does not exist");
            reloaded.insert(update.indexPath);
            break;
        default:
            break;
        }
    }
    // Each old section must end with its old count plus its inserts minus its deletes. Example: 5
    // rows, 1 insert and 2 deletes need 4 from the data source.
    for (int section = 0; section < sectionsBefore; ++section) {
        int before = numberOfRowsInSection(section);
        int after = std::max(0, dataSource->numberOfRowsInSection(*this, section));
        int plus = int(inserted[section].size());
        int minus = int(deleted[section].size());
        if (after != before + plus - minus)
            refuse("section " + std::to_string(section) + " had " + std::to_string(before) + " rows, " + std::to_string(plus) + " were inserted and "
                + std::to_string(minus) + " deleted, but the data source now has " + std::to_string(after));
    }

    // Where each surviving row goes.
    auto moved = [&](IndexPath const& path) -> std::optional<IndexPath> {
        // Deleted rows have no new place; the other rows first close the gaps left above them.
        auto& gone = deleted[path.section];
        if (std::find(gone.begin(), gone.end(), path.row) != gone.end())
            return std::nullopt;
        int row = path.row - int(std::count_if(gone.begin(), gone.end(), [&](int r) { return r < path.row; }));
        // The inserted indices are read as final positions and applied in ascending order.
        // Example: old row 3 with row 1 deleted and rows 0 and 4 inserted goes to 2, then 3 past
        // the insert at 0, and stays 3 because 3 < 4.
        auto added = inserted[path.section];
        std::sort(added.begin(), added.end());
        for (int at : added) {
            if (row >= at)
                ++row;
        }
        return IndexPath::forRow(row, path.section);
    };
    if (m_editingRow)
        endSwipeEditing();
    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    std::vector<IndexPath> arriving;
    for (auto const& [path, cell] : m_visible) {
        // Reloaded cells are recycled like deleted ones, so their rows get a fresh cell from the
        // data source.
        auto target = reloaded.contains(path) ? std::nullopt : moved(path);
        if (target)
            kept[*target] = cell;
        else
            recycle(cell);
    }
    // The rows that get new cells are the reloaded rows at their moved positions and the inserted
    // rows.
    for (auto const& path : reloaded) {
        if (auto target = moved(path))
            arriving.push_back(*target);
    }
    for (auto const& [section, rows] : inserted) {
        for (int row : rows)
            arriving.push_back(IndexPath::forRow(row, section));
    }
    // A selected row that was deleted or reloaded loses the selection; any other selected row
    // follows its move.
    if (m_selected)
        m_selected = reloaded.contains(*m_selected) ? std::nullopt : moved(*m_selected);
    // Kept cells stay on screen under their new paths; layoutVisibleCells then moves them and
    // recycles any that were pushed out of view.
    m_visible = std::move(kept);
    computeGeometry();
    layoutVisibleCells();
    // Fading runs after layout because only rows that got a cell on screen are found.
    fadeIn(arriving, updates.back().animation);
}

// Every animation other than None gives the same 0.3 second fade from transparent.
void TableView::fadeIn(std::vector<IndexPath> const& rows, TableViewRowAnimation animation)
{
    if (animation == TableViewRowAnimation::None)
        return;
    for (auto const& path : rows) {
        auto found = m_visible.find(path);
        if (found == m_visible.end())
            continue;
        auto cell = found->second;
        cell->setAlpha(0);
        Animator::animate(0.3, [cell] { cell->setAlpha(1); });
    }
}

// Swipe to delete.

void TableView::showDeleteConfirmationForRowAtIndexPath(IndexPath const& indexPath)
{
    // The row must allow swipe deletion and have a cell on screen.
    if (!canSwipeToDelete(indexPath))
        return;
    auto delegate = m_delegate.lock();
    auto cell = cellForRowAtIndexPath(indexPath);
    if (!cell)
        return;
    // A confirmation already showing on another row is closed, and its didEnd call is sent, before
    // this one begins.
    endSwipeEditing();
    m_editingRow = indexPath;
    if (delegate)
        delegate->willBeginEditingRowAtIndexPath(*this, indexPath);
    std::string title = delegate ? delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath) : "Delete";
    // shared_from_this needs the table to be owned by a shared_ptr; the weak handles keep the
    // closure from keeping the table or cell alive.
    std::weak_ptr<TableView> weakSelf = std::static_pointer_cast<TableView>(shared_from_this());
    std::weak_ptr<TableViewCell> weakCell = cell;
    cell->showDeleteConfirmation(title, [weakSelf, weakCell] {
        auto self = weakSelf.lock();
        auto cell = weakCell.lock();
        if (!self || !cell)
            return;
        // The path is looked up again when the button is tapped, because updates may have moved or
        // recycled the cell since the swipe.
        auto path = self->indexPathForCell(*cell);
        if (!path)
            return;
        self->m_editingRow.reset();
        cell->hideDeleteConfirmation();
        if (auto dataSource = self->m_dataSource.lock())
            dataSource->commitEditingStyle(*self, TableViewCellEditingStyle::Delete, *path);
        if (auto delegate = self->m_delegate.lock())
            delegate->didEndEditingRowAtIndexPath(*self, *path);
    });
}

void TableView::endSwipeEditing()
{
    if (!m_editingRow)
        return;
    auto path = *m_editingRow;
    // The editing row is cleared before the delegate is called, so a callback that ends editing
    // again does nothing.
    m_editingRow.reset();
    if (auto found = m_visible.find(path); found != m_visible.end())
        found->second->hideDeleteConfirmation();
    if (auto delegate = m_delegate.lock())
        delegate->didEndEditingRowAtIndexPath(*this, path);
}

// Touches.

void TableView::touchesBegan(Touch const& touch)
{
    if (m_editingRow) {
        // The first touch after the delete button came out only puts it away.
        endSwipeEditing();
        m_touchSwallowed = true;
        return;
    }
    m_touchSwallowed = false;
    m_touchIsSwipe = false;
    m_touchStart = locationOf(touch);
    m_touchedRow = indexPathForRowAtPoint(m_touchStart);
    // The row is tracked even when selection is off, so swiping to delete still works; only the
    // highlight and the final selection need selection to be on.
    if (!m_touchedRow || !m_allowsSelection)
        return;
    if (auto cell = cellForRowAtIndexPath(*m_touchedRow); cell && cell->selectionStyle() != TableViewCellSelectionStyle::None)
        cell->setHighlighted(true);
}

void TableView::touchesMoved(Touch const& touch)
{
    if (m_touchSwallowed || !m_touchedRow)
        return;
    Point location = locationOf(touch);
    double dx = std::abs(location.x - m_touchStart.x);
    double dy = std::abs(location.y - m_touchStart.y);
    auto cell = cellForRowAtIndexPath(*m_touchedRow);
    bool const swipesToDelete = canSwipeToDelete(*m_touchedRow);
    // Both distances are measured from where the touch began, so they add up over the whole
    // gesture.
    if (swipesToDelete && dx >= kSwipeToDeleteDistance && dy < kSwipeDrift) {
        if (cell)
            cell->setHighlighted(false);
        showDeleteConfirmationForRowAtIndexPath(*m_touchedRow);
        m_touchedRow.reset();
        m_touchSwallowed = true;
        return;
    }
    // A finger that wanders off is not tapping the row any more. On a row
    // that swipes to delete, going sideways is the swipe on its way: only
    // drifting up or down gives the row up, however small each step.
    bool const sideways = dx >= kSwipeDrift;
    // On a swipeable row a sideways move drops the highlight and marks the touch as a swipe, but
    // keeps the row so the swipe can still reach the delete distance.
    if (sideways && swipesToDelete && cell)
        cell->setHighlighted(false);
    m_touchIsSwipe = m_touchIsSwipe || (sideways && swipesToDelete);
    if ((sideways && !swipesToDelete) || dy >= kSwipeDrift || !rectForRowAtIndexPath(*m_touchedRow).contains(location)) {
        if (cell)
            cell->setHighlighted(false);
        m_touchedRow.reset();
    }
}

// With no delegate, any row the data source lets be edited is treated as deletable.
bool TableView::canSwipeToDelete(IndexPath const& indexPath)
{
    auto dataSource = m_dataSource.lock();
    if (!dataSource || !dataSource->canEditRowAtIndexPath(*this, indexPath))
        return false;
    auto delegate = m_delegate.lock();
    return !delegate || delegate->editingStyleForRowAtIndexPath(*this, indexPath) == TableViewCellEditingStyle::Delete;
}

void TableView::touchesEnded(Touch const& touch)
{
    // A swallowed touch ends here without selecting, and the flag is reset for the next touch.
    if (m_touchSwallowed) {
        m_touchSwallowed = false;
        return;
    }
    auto row = m_touchedRow;
    m_touchedRow.reset();
    if (!row || !m_allowsSelection)
        return;
    auto cell = cellForRowAtIndexPath(*row);
    // The touch selects only if it ends inside the row it began on and was never a sideways swipe.
    bool inside = rectForRowAtIndexPath(*row).contains(locationOf(touch)) && !m_touchIsSwipe;
    if (cell)
        cell->setHighlighted(false);
    if (inside)
        selectFromTouch(*row);
}

// Clears the tracking state and highlight without selecting anything.
void TableView::touchesCancelled(Touch const&)
{
    m_touchSwallowed = false;
    auto row = m_touchedRow;
    m_touchedRow.reset();
    if (!row)
        return;
    if (auto cell = cellForRowAtIndexPath(*row))
        cell->setHighlighted(false);
}

void TableView::selectFromTouch(IndexPath const& indexPath)
{
    auto delegate = m_delegate.lock();
    // The delegate may send the selection to another path, or return none to refuse it.
    std::optional<IndexPath> chosen = delegate ? delegate->willSelectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!chosen)
        return;
    // The previous row is deselected and reported before the new one is selected, so the delegate
    // sees the deselect call first.
    if (m_selected && *m_selected != *chosen) {
        auto previous = *m_selected;
        deselectRowAtIndexPath(previous, false);
        if (delegate)
            delegate->didDeselectRowAtIndexPath(*this, previous);
    }
    m_selected = chosen;
    if (auto cell = cellForRowAtIndexPath(*chosen))
        cell->setSelected(true);
    if (delegate)
        delegate->didSelectRowAtIndexPath(*this, *chosen);
}

}
