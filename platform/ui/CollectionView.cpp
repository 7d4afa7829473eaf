/*
 * Keeps views only for the elements the layout places in the visible bounds, fed by a data source
 * and reused by identifier. Item counts are read once into m_counts, and the layout is prepared
 * lazily by prepareIfNeeded(). layoutVisibleElements() runs from layoutSubviews(), didScroll() and
 * the reload methods: it puts aside views no longer wanted, asks the data source for new ones,
 * then orders them. Insertions and deletions carry visible cells, selection and highlight to their
 * new index paths and animate them, or fall back to reloadData() when the counts do not add up. A
 * touch highlights the item under the finger and selects it on lift.
 */
#include "CollectionView.h"

#include "Animator.h"

#include "platform/foundation/DeviceLog.h"

#include <algorithm>
#include <cmath>

namespace platform {

CollectionView::CollectionView(Rect const& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame)
    , m_layout(std::move(layout))
{
    setShowsHorizontalScrollIndicator(false);
}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout)
{
    // The outgoing layout loses its back reference to this grid. prepareIfNeeded() sets the
    // reference on the new layout before preparing it.
    if (m_layout)
        m_layout->m_collectionView.reset();
    m_layout = std::move(layout);
    layoutWasInvalidated();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // Counts cached from the old data source may be wrong, so they are read again on the next
    // pass.
    m_countsRead = false;
    layoutWasInvalidated();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    // The scroll view keeps its own copy for scroll events. This typed copy is the one used for
    // item callbacks.
    ScrollView::setDelegate(delegate);
    m_delegate = std::move(delegate);
    layoutWasInvalidated();
}

void CollectionView::registerCellClass(std::string const& identifier, CellFactory factory)
{
    // Registering again under the same identifier replaces the factory. Views already pooled under
    // that identifier stay in the pool.
    m_cellFactories[identifier] = std::move(factory);
}

void CollectionView::registerSupplementaryViewClass(std::string const& kind, std::string const& identifier, SupplementaryViewFactory factory)
{
    m_supplementaryFactories[kind][identifier] = std::move(factory);
}

namespace {

// The newest view put aside under the identifier, taken out of the pool.
std::shared_ptr<CollectionReusableView> takeFromPool(std::vector<std::shared_ptr<CollectionReusableView>>& pool)
{
    if (pool.empty())
        return nullptr;
    auto view = pool.back();
    pool.pop_back();
    // prepareForReuse() runs here, so each dequeue caller gets a view already reset from its last
    // item.
    view->prepareForReuse();
    return view;
}

}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(std::string const& identifier, IndexPath const& indexPath)
{
    if (auto reused = takeFromPool(m_reusableCells[identifier]))
        return std::static_pointer_cast<CollectionViewCell>(reused);
    auto factory = m_cellFactories.find(identifier);
    if (factory == m_cellFactories.end()) {
        logLine("CollectionView: no cell class is registered under \"" + identifier + "\"");
        return nullptr;
    }
    // A new view is built at the frame the layout gives this index path. It gets an empty rect
    // when there is no layout or no attributes. A reused view instead gets its frame when placed.
    auto attributes = m_layout ? m_layout->layoutAttributesForItemAtIndexPath(indexPath) : std::nullopt;
    auto cell = factory->second(attributes ? attributes->frame : Rect {});
    // The identifier is set only on views made here. recycle() pools nothing whose identifier is
    // empty.
    if (cell)
        cell->m_reuseIdentifier = identifier;
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(std::string const& kind, std::string const& identifier,
    IndexPath const& indexPath)
{
    // Supplementary pools are keyed by kind and identifier joined with a newline, the same key
    // recycle() builds.
    if (auto reused = takeFromPool(m_reusableSupplementaryViews[kind + "\n" + identifier]))
        return reused;
    auto kindFactories = m_supplementaryFactories.find(kind);
    // contains() is checked first, so the operator[] lookup below never inserts an empty factory.
    if (kindFactories == m_supplementaryFactories.end() || !kindFactories->second.contains(identifier)) {
        logLine("CollectionView: no " + kind + " view class is registered under \"" + identifier + "\"");
        return nullptr;
    }
    auto attributes = m_layout ? m_layout->layoutAttributesForSupplementaryViewOfKind(kind, indexPath) : std::nullopt;
    auto view = kindFactories->second[identifier](attributes ? attributes->frame : Rect {});
    if (view)
        view->m_reuseIdentifier = identifier;
    return view;
}

int CollectionView::numberOfItemsInSection(int section) const
{
    // An out-of-range section, negative included, counts as empty.
    if (section < 0 || section >= int(m_counts.size()))
        return 0;
    return m_counts[std::size_t(section)];
}

// Reading and placing.

void CollectionView::layoutWasInvalidated()
{
    // This only marks the layout stale. prepareIfNeeded() prepares it again on the next pass.
    m_layoutValid = false;
    setNeedsLayout();
}

void CollectionView::readCounts()
{
    m_counts.clear();
    auto dataSource = m_dataSource.lock();
    // Negative answers are clamped to zero, for sections and items alike. With no data source
    // there are no sections.
    int sections = dataSource ? std::max(0, dataSource->numberOfSectionsInCollectionView(*this)) : 0;
    for (int section = 0; section < sections; ++section)
        m_counts.push_back(std::max(0, dataSource->numberOfItemsInSection(*this, section)));
    m_countsRead = true;
}

void CollectionView::prepareIfNeeded()
{
    // Counts are refreshed separately from the layout's validity, so a valid layout with unread
    // counts still gets them read.
    if (!m_countsRead)
        readCounts();
    if (m_layoutValid || !m_layout)
        return;
    // shared_from_this() requires the grid to be owned by a shared_ptr. The back reference is set
    // on whichever layout is current, just before it is prepared.
    m_layout->m_collectionView = std::static_pointer_cast<CollectionView>(shared_from_this());
    m_layout->prepareLayout();
    m_layoutValid = true;
    // The content size is read only after prepareLayout(), and only when the layout was stale.
    setContentSize(m_layout->collectionViewContentSize());
}

void CollectionView::recycle(std::shared_ptr<CollectionReusableView> const& view, std::string const& kind)
{
    // The view stays where it is until the pass that put it aside is over:
    // handed out again in that pass (a reloaded header, say) it never leaves
    // the grid, so text being edited in it keeps the keyboard.
    view->layer().removeAllAnimations();
    // A view with an empty identifier, such as any view not made by a dequeue call, goes into no
    // pool.
    if (view->reuseIdentifier().empty())
        return;
    if (kind.empty())
        m_reusableCells[view->reuseIdentifier()].push_back(view);
    else
        m_reusableSupplementaryViews[kind + "\n" + view->reuseIdentifier()].push_back(view);
}

void CollectionView::recycleAll()
{
    // Views go into the pools but stay subviews. The next layoutVisibleElements() removes any that
    // are not handed out again.
    for (auto const& [path, cell] : m_visibleCells)
        recycle(cell);
    for (auto const& [key, view] : m_visibleSupplementaryViews)
        recycle(view, key.first);
    m_visibleCells.clear();
    m_visibleSupplementaryViews.clear();
}

void CollectionView::layoutVisibleElements()
{
    // A nested call made during a pass, through the data source, the delegate or a lookup that
    // lays out, returns at once.
    if (m_layingOut)
        return;
    m_layingOut = true;
    prepareIfNeeded();
    std::vector<CollectionViewLayoutAttributes> wanted;
    if (m_layout) {
        for (auto const& attributes : m_layout->layoutAttributesForElementsInRect(bounds())) {
            // A layout that answers for items the data source no longer has
            // must not make us ask for them.
            if (attributes.indexPath.section < 0 || attributes.indexPath.section >= numberOfSections())
                continue;
            if (attributes.isCell() && (attributes.indexPath.item() < 0 || attributes.indexPath.item() >= numberOfItemsInSection(attributes.indexPath.section)))
                continue;
            wanted.push_back(attributes);
        }
    }
    // Cells are keyed by index path. Supplementary views are keyed by kind and index path, so a
    // header and a footer of one section are separate.
    std::set<IndexPath> wantedCells;
    std::set<SupplementaryKey> wantedViews;
    for (auto const& attributes : wanted) {
        if (attributes.isCell())
            wantedCells.insert(attributes.indexPath);
        else
            wantedViews.insert({ attributes.elementKind, attributes.indexPath });
    }
    // Views whose elements left the visible rect are pooled before any new view is asked for. That
    // lets the data source dequeue them again in this same pass.
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (wantedCells.contains(it->first)) {
            ++it;
            continue;
        }
        recycle(it->second);
        it = m_visibleCells.erase(it);
    }
    for (auto it = m_visibleSupplementaryViews.begin(); it != m_visibleSupplementaryViews.end();) {
        if (wantedViews.contains(it->first)) {
            ++it;
            continue;
        }
        recycle(it->second, it->first.first);
        it = m_visibleSupplementaryViews.erase(it);
    }

    auto dataSource = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    auto self = shared_from_this();
    auto place = [&](std::shared_ptr<CollectionReusableView> const& view, CollectionViewLayoutAttributes const& attributes) {
        // A screen that keeps its own views may hand back one put aside; it
        // must not be handed out a second time.
        for (auto* pools : { &m_reusableCells, &m_reusableSupplementaryViews }) {
            for (auto& [identifier, pool] : *pools)
                std::erase(pool, view);
        }
        view->applyLayoutAttributes(attributes);
        // The z-index is kept per view for orderElementViews(). A view already in the grid is not
        // added again.
        m_zIndexes[view.get()] = attributes.zIndex;
        if (view->superview() != self)
            addSubview(view);
    };
    for (auto const& attributes : wanted) {
        if (attributes.isCell()) {
            // An element already shown keeps its view and is only placed again. The data source is
            // asked only for elements new to view.
            if (auto existing = m_visibleCells.find(attributes.indexPath); existing != m_visibleCells.end()) {
                place(existing->second, attributes);
                continue;
            }
            // With no data source, or a null answer, the element stays empty until a later pass.
            auto cell = dataSource ? dataSource->cellForItemAtIndexPath(*this, attributes.indexPath) : nullptr;
            if (!cell)
                continue;
            place(cell, attributes);
            m_visibleCells[attributes.indexPath] = cell;
            // Highlight and selection come from the grid's own state, because a reused view may
            // last have shown another item.
            cell->setHighlighted(m_highlighted == attributes.indexPath);
            cell->setSelected(m_selected.contains(attributes.indexPath));
            // Only a cell newly shown gets willDisplayCell. Supplementary views get no such call.
            if (delegate)
                delegate->willDisplayCell(*this, *cell, attributes.indexPath);
            continue;
        }
        SupplementaryKey key { attributes.elementKind, attributes.indexPath };
        if (auto existing = m_visibleSupplementaryViews.find(key); existing != m_visibleSupplementaryViews.end()) {
            place(existing->second, attributes);
            continue;
        }
        auto view = dataSource ? dataSource->viewForSupplementaryElementOfKind(*this, attributes.elementKind, attributes.indexPath) : nullptr;
        if (!view)
            continue;
        place(view, attributes);
        m_visibleSupplementaryViews[key] = view;
    }

    // What was put aside and not handed out again leaves the grid now.
    for (auto* pools : { &m_reusableCells, &m_reusableSupplementaryViews }) {
        for (auto const& [identifier, pool] : *pools) {
            for (auto const& view : pool) {
                // Pooled views lose their z-index entry, so orderElementViews() only sees views
                // currently shown.
                m_zIndexes.erase(view.get());
                if (view->superview() == self)
                    view->removeFromSuperview();
            }
        }
    }
    orderElementViews();
    m_layingOut = false;
}

void CollectionView::orderElementViews()
{
    // The grid's own views stand behind anything else put in the grid (a
    // spinner, say), back to front by z-index, cells before other views at
    // the same z-index.
    struct Entry {
        int zIndex;
        int rank;
        std::shared_ptr<View> view;
    };
    std::vector<Entry> entries;
    for (auto const& [path, cell] : m_visibleCells)
        entries.push_back({ m_zIndexes[cell.get()], 0, cell });
    for (auto const& [key, view] : m_visibleSupplementaryViews)
        entries.push_back({ m_zIndexes[view.get()], 1, view });
    // stable_sort keeps map order among equal keys: index path for cells, then kind and index path
    // for other views. For example, cells at z 0 and a header at z 1 sort as every cell first,
    // then the header.
    std::stable_sort(entries.begin(), entries.end(), [](Entry const& a, Entry const& b) {
        return std::tie(a.zIndex, a.rank) < std::tie(b.zIndex, b.rank);
    });
    auto const& current = subviews();
    // With fewer subviews than entries the order cannot already match. Otherwise the reinsertion
    // is skipped when the subviews start with the sorted list.
    bool inOrder = current.size() >= entries.size();
    for (std::size_t i = 0; inOrder && i < entries.size(); ++i)
        inOrder = current[i] == entries[i].view;
    if (inOrder)
        return;
    // Inserting each view at its index leaves the element views first, in sorted order, and every
    // other subview after them.
    for (std::size_t i = 0; i < entries.size(); ++i)
        insertSubview(entries[i].view, i);
}

void CollectionView::layoutSubviews()
{
    // The layout decides whether the current bounds need it prepared again.
    if (m_layout && m_layoutValid && m_layout->shouldInvalidateLayoutForBoundsChange(bounds()))
        m_layoutValid = false;
    // A content width more than 0.01 points off the bounds width means the layout was made for
    // another width; for example, content 320 wide in bounds 375 wide. A content width of zero is
    // ignored, so an empty grid is not re-prepared on every pass.
    if (m_layoutValid && std::abs(contentSize().width - bounds().width()) > 0.01 && contentSize().width > 0)
        m_layoutValid = false;
    layoutVisibleElements();
}

void CollectionView::setFrame(Rect const& frame)
{
    // The old width is read before the frame changes. A width change marks the layout stale
    // without asking for a pass; the layout's own answer below asks for one.
    double width = bounds().width();
    ScrollView::setFrame(frame);
    if (std::abs(width - frame.width()) > 0.01)
        m_layoutValid = false;
    if (m_layout && m_layout->shouldInvalidateLayoutForBoundsChange(bounds()))
        layoutWasInvalidated();
}

void CollectionView::didScroll()
{
    // Scrolling moves the bounds. The visible elements are laid out directly here rather than
    // waiting for a layout pass.
    if (m_layout && m_layout->shouldInvalidateLayoutForBoundsChange(bounds()))
        m_layoutValid = false;
    layoutVisibleElements();
}

// Reloading and changing items.

void CollectionView::reloadData()
{
    // Everything visible is pooled before the counts are dropped, so the pass below can reuse
    // those views for the new data.
    recycleAll();
    m_selected.clear();
    m_highlighted.reset();
    m_touchedItem.reset();
    m_countsRead = false;
    m_layoutValid = false;
    layoutVisibleElements();
}

void CollectionView::reloadSections(std::vector<int> const& sections)
{
    // With no counts read yet, a partial reload has nothing to compare against.
    if (!m_countsRead) {
        reloadData();
        return;
    }
    int before = numberOfSections();
    readCounts();
    // A partial reload only works with the same number of sections. Any other count falls back to
    // a full reload.
    if (numberOfSections() != before) {
        logLine("CollectionView: a section reload changed the number of sections from " + std::to_string(before) + " to "
            + std::to_string(numberOfSections()) + "; reloading everything");
        reloadData();
        return;
    }
    // Only views in the listed sections are pooled. Selection, highlight and the touched item in
    // those sections are dropped. Other sections keep their views.
    std::set<int> reloaded(sections.begin(), sections.end());
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (!reloaded.contains(it->first.section)) {
            ++it;
            continue;
        }
        recycle(it->second);
        it = m_visibleCells.erase(it);
    }
    for (auto it = m_visibleSupplementaryViews.begin(); it != m_visibleSupplementaryViews.end();) {
        if (!reloaded.contains(it->first.second.section)) {
            ++it;
            continue;
        }
        recycle(it->second, it->first.first);
        it = m_visibleSupplementaryViews.erase(it);
    }
    std::erase_if(m_selected, [&](IndexPath const& path) { return reloaded.contains(path.section); });
    if (m_highlighted && reloaded.contains(m_highlighted->section))
        m_highlighted.reset();
    if (m_touchedItem && reloaded.contains(m_touchedItem->section))
        m_touchedItem.reset();
    m_layoutValid = false;
    layoutVisibleElements();
}

void CollectionView::reloadItemsAtIndexPaths(std::vector<IndexPath> const& indexPaths)
{
    // This reads counts only if they were never read. It does not reread them, so it assumes the
    // item counts are unchanged. Selection on the reloaded items is kept.
    prepareIfNeeded();
    for (auto const& path : indexPaths) {
        auto found = m_visibleCells.find(path);
        if (found == m_visibleCells.end())
            continue;
        recycle(found->second);
        m_visibleCells.erase(found);
    }
    m_layoutValid = false;
    layoutVisibleElements();
}

void CollectionView::insertItemsAtIndexPaths(std::vector<IndexPath> const& indexPaths)
{
    applyItemChanges(indexPaths, {});
}

void CollectionView::deleteItemsAtIndexPaths(std::vector<IndexPath> const& indexPaths)
{
    applyItemChanges({}, indexPaths);
}

void CollectionView::applyItemChanges(std::vector<IndexPath> const& inserted, std::vector<IndexPath> const& deleted)
{
    if (!m_countsRead) {
        // Nothing was shown yet, so there is nothing to move.
        reloadData();
        return;
    }
    // The old counts are kept to check the change against.
    auto before = m_counts;
    readCounts();
    auto refuse = [&](std::string const& why) {
        logLine("CollectionView: refused an item change: " + why + "; reloading everything");
        reloadData();
    };
    if (m_counts.size() != before.size())
        return refuse("the number of sections changed");
    std::map<int, std::set<int>> gone;
    std::map<int, std::set<int>> added;
    for (auto const& path : deleted) {
        // Deleted paths are checked against the old counts, and inserted paths against the new
        // ones. Paths go into sets, so a path listed twice counts once.
        if (path.item() < 0 || path.item() >= (path.section >= 0 && path.section < int(before.size()) ? before[std::size_t(path.section)] : 0))
            return refuse("item " + std::to_string(path.item()) + " of section " + std::to_string(path.section) + " cannot be deleted: it does not exist");
        gone[path.section].insert(path.item());
    }
    for (auto const& path : inserted) {
        if (path.item() < 0 || path.item() >= numberOfItemsInSection(path.section))
            return refuse("item " + std::to_string(path.item()) + " of section " + std::to_string(path.section) + " cannot be inserted");
        added[path.section].insert(path.item());
    }
    for (std::size_t section = 0; section < before.size(); ++section) {
        int plus = int(added[int(section)].size());
        int minus = int(gone[int(section)].size());
        // For example, a section of 5 items with 1 inserted and 2 deleted must now hold 4.
        // Anything else reloads everything.
        if (m_counts[section] != before[section] + plus - minus)
            return refuse("section " + std::to_string(section) + " had " + std::to_string(before[section]) + " items, " + std::to_string(plus)
                + " were inserted and " + std::to_string(minus) + " deleted, but the data source now has " + std::to_string(m_counts[section]));
    }

    // Where each item that stays goes.
    auto moved = [&](IndexPath const& path) -> std::optional<IndexPath> {
        auto const& removed = gone[path.section];
        if (removed.contains(path.item()))
            return std::nullopt;
        // Deleted items before this one shift it back, then each insertion at or before it, taken
        // in ascending order, shifts it forward. For example, with items 1 and 3 deleted and 0
        // inserted, item 4 becomes 4 - 2 = 2, then 3.
        int item = path.item() - int(std::count_if(removed.begin(), removed.end(), [&](int at) { return at < path.item(); }));
        for (int at : added[path.section]) {
            if (item >= at)
                ++item;
        }
        return IndexPath::forItem(item, path.section);
    };
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> kept;
    // Each cell and its old frame are stored under the cell's new path. animateChanges() uses them
    // to tell a cell that stayed from one reused for another item.
    std::map<IndexPath, std::pair<CollectionViewCell const*, Rect>> wasAt;
    for (auto const& [path, cell] : m_visibleCells) {
        if (auto target = moved(path)) {
            kept[*target] = cell;
            wasAt[*target] = { cell.get(), cell->frame() };
        } else {
            // A deleted item's cell goes back to its pool.
            recycle(cell);
        }
    }
    m_visibleCells = std::move(kept);
    std::set<IndexPath> selected;
    for (auto const& path : m_selected) {
        if (auto target = moved(path))
            selected.insert(*target);
    }
    m_selected = std::move(selected);
    if (m_highlighted)
        m_highlighted = moved(*m_highlighted);
    if (m_touchedItem)
        m_touchedItem = moved(*m_touchedItem);
    m_layoutValid = false;
    // The layout runs first, so every frame is final before animateChanges() sets the old frames
    // back and slides them.
    layoutVisibleElements();
    animateChanges(wasAt);
}

void CollectionView::animateChanges(std::map<IndexPath, std::pair<CollectionViewCell const*, Rect>> const& wasAt)
{
    // Items that stay slide to their new places; new ones fade in. Only the
    // look moves: every frame is already where the layout puts it. A cell
    // that moved out of view and came back for another item is new there.
    for (auto const& [path, shown] : m_visibleCells) {
        // A named copy: lambdas cannot capture a structured binding here.
        std::shared_ptr<CollectionViewCell> cell = shown;
        auto before = wasAt.find(path);
        // There is no record at this path, or the view here now belongs to another item.
        if (before == wasAt.end() || before->second.first != cell.get()) {
            cell->setAlpha(0);
            Animator::animate(kChangeDuration, [cell] { cell->setAlpha(1); });
            continue;
        }
        Rect target = cell->frame();
        if (before->second.second == target)
            continue;
        // The cell is set back to its old frame and animated to its final one.
        cell->setFrame(before->second.second);
        Animator::animate(kChangeDuration, [cell, target] { cell->setFrame(target); });
    }
}

// Reading what is shown.

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(IndexPath const& indexPath)
{
    // Any pending layout runs first, so the lookup sees current views. A call made during a pass
    // returns whatever the pass has built so far.
    layoutIfNeeded();
    auto found = m_visibleCells.find(indexPath);
    return found == m_visibleCells.end() ? nullptr : found->second;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(std::string const& kind, IndexPath const& indexPath)
{
    layoutIfNeeded();
    auto found = m_visibleSupplementaryViews.find({ kind, indexPath });
    return found == m_visibleSupplementaryViews.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells()
{
    layoutIfNeeded();
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (auto const& [path, cell] : m_visibleCells)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems()
{
    layoutIfNeeded();
    std::vector<IndexPath> paths;
    for (auto const& [path, cell] : m_visibleCells)
        paths.push_back(path);
    return paths;
}

std::optional<IndexPath> CollectionView::indexPathForCell(CollectionViewCell const& cell) const
{
    // This scans only visible cells and forces no layout, so a cell not shown gives no path.
    for (auto const& [path, visible] : m_visibleCells) {
        if (visible.get() == &cell)
            return path;
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point)
{
    prepareIfNeeded();
    if (!m_layout)
        return std::nullopt;
    std::optional<CollectionViewLayoutAttributes> front;
    // A 1-by-1 rect at the point asks the layout only for elements that may cover it.
    for (auto const& attributes : m_layout->layoutAttributesForElementsInRect({ point.x, point.y, 1, 1 })) {
        if (!attributes.isCell() || attributes.hidden || !attributes.frame.contains(point))
            continue;
        // Items beyond the data source's current count are skipped.
        if (attributes.indexPath.item() >= numberOfItemsInSection(attributes.indexPath.section))
            continue;
        // Using >= means a later attribute with an equal z-index wins, as the one in front.
        if (!front || attributes.zIndex >= front->zIndex)
            front = attributes;
    }
    if (!front)
        return std::nullopt;
    return front->indexPath;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(IndexPath const& indexPath)
{
    prepareIfNeeded();
    if (!m_layout)
        return std::nullopt;
    return m_layout->layoutAttributesForItemAtIndexPath(indexPath);
}

void CollectionView::scrollToItemAtIndexPath(IndexPath const& indexPath, CollectionViewScrollPosition position, bool animated)
{
    auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes)
        return;
    Rect frame = attributes->frame;
    Point offset = contentOffset();
    switch (position) {
    case CollectionViewScrollPosition::None:
        scrollRectToVisible(frame, animated);
        return;
    case CollectionViewScrollPosition::Top:
        offset.y = frame.minY();
        break;
    case CollectionViewScrollPosition::CenteredVertically:
        offset.y = frame.midY() - bounds().height() / 2;
        break;
    case CollectionViewScrollPosition::Bottom:
        offset.y = frame.maxY() - bounds().height();
        break;
    }
    // The upper bound is raised to the lower one when content is shorter than the bounds, which
    // keeps the clamp range valid. For example, an item at y 900 with a maximum offset of 600
    // scrolls only to 600.
    offset.y = std::clamp(offset.y, minimumOffset().y, std::max(minimumOffset().y, maximumOffset().y));
    setContentOffset(offset, animated);
}

// Selection.

void CollectionView::selectItemAtIndexPath(IndexPath const& indexPath, bool animated, CollectionViewScrollPosition position)
{
    if (!m_allowsMultipleSelection) {
        // The loop runs over a copy, because deselecting erases from m_selected.
        for (auto const& path : std::set(m_selected)) {
            if (path != indexPath)
                deselectItemAtIndexPath(path, false);
        }
    }
    m_selected.insert(indexPath);
    // An item out of view is only recorded. Its cell picks up the selection when it is next
    // placed.
    if (auto cell = cellForItemAtIndexPath(indexPath))
        cell->setSelected(true);
    if (position != CollectionViewScrollPosition::None)
        scrollToItemAtIndexPath(indexPath, position, animated);
}

void CollectionView::deselectItemAtIndexPath(IndexPath const& indexPath, bool)
{
    m_selected.erase(indexPath);
    if (auto cell = cellForItemAtIndexPath(indexPath))
        cell->setSelected(false);
}

void CollectionView::setHighlightedItem(std::optional<IndexPath> indexPath)
{
    if (m_highlighted == indexPath)
        return;
    auto delegate = m_delegate.lock();
    if (auto previous = m_highlighted) {
        // The highlight is cleared before the lookup, so a pass run by the lookup does not
        // highlight the old cell again.
        m_highlighted.reset();
        if (auto cell = cellForItemAtIndexPath(*previous))
            cell->setHighlighted(false);
        if (delegate)
            delegate->didUnhighlightItemAtIndexPath(*this, *previous);
    }
    if (!indexPath)
        return;
    // The highlight is set before the lookup, so a cell made during that pass comes out
    // highlighted.
    m_highlighted = indexPath;
    if (auto cell = cellForItemAtIndexPath(*indexPath))
        cell->setHighlighted(true);
    if (delegate)
        delegate->didHighlightItemAtIndexPath(*this, *indexPath);
}

void CollectionView::selectFromTouch(IndexPath const& indexPath)
{
    auto delegate = m_delegate.lock();
    // With multiple selection, tapping a selected item deselects it without asking shouldSelect.
    if (m_allowsMultipleSelection && m_selected.contains(indexPath)) {
        deselectItemAtIndexPath(indexPath, false);
        if (delegate)
            delegate->didDeselectItemAtIndexPath(*this, indexPath);
        return;
    }
    // A refusal leaves the current selection as it is.
    if (delegate && !delegate->shouldSelectItemAtIndexPath(*this, indexPath))
        return;
    if (!m_allowsMultipleSelection) {
        for (auto const& path : std::set(m_selected)) {
            if (path == indexPath)
                continue;
            deselectItemAtIndexPath(path, false);
            if (delegate)
                delegate->didDeselectItemAtIndexPath(*this, path);
        }
    }
    m_selected.insert(indexPath);
    if (auto cell = cellForItemAtIndexPath(indexPath))
        cell->setSelected(true);
    if (delegate)
        delegate->didSelectItemAtIndexPath(*this, indexPath);
}

Rect CollectionView::currentFrameOf(IndexPath const& indexPath)
{
    auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    // This uses the layout's frame, not the cell view's, so it holds for items out of view or
    // still sliding.
    return attributes ? attributes->frame : Rect {};
}

// Touches.

void CollectionView::touchesBegan(Touch const& touch)
{
    m_touchStart = locationOf(touch);
    // The item under the finger is looked up only when selection is allowed. The start point is
    // kept to measure drift.
    m_touchedItem = m_allowsSelection ? indexPathForItemAtPoint(m_touchStart) : std::nullopt;
    if (!m_touchedItem)
        return;
    auto delegate = m_delegate.lock();
    if (!delegate || delegate->shouldHighlightItemAtIndexPath(*this, *m_touchedItem))
        setHighlightedItem(m_touchedItem);
}

void CollectionView::touchesMoved(Touch const& touch)
{
    if (!m_touchedItem)
        return;
    Point location = locationOf(touch);
    // Moving kTouchDrift points or more on either axis ends the tap. For example, a finger 12
    // points to one side cancels even while still on the item.
    bool drifted = std::abs(location.x - m_touchStart.x) >= kTouchDrift || std::abs(location.y - m_touchStart.y) >= kTouchDrift;
    // A finger that wanders off is not tapping the item any more.
    if (drifted || !currentFrameOf(*m_touchedItem).contains(location)) {
        m_touchedItem.reset();
        setHighlightedItem(std::nullopt);
    }
}

void CollectionView::touchesEnded(Touch const& touch)
{
    // The item is copied and cleared before the highlight goes, so nothing is left touched even
    // when selection is skipped.
    auto item = m_touchedItem;
    m_touchedItem.reset();
    setHighlightedItem(std::nullopt);
    // The lift must land inside the item's frame to select it.
    if (!item || !currentFrameOf(*item).contains(locationOf(touch)))
        return;
    selectFromTouch(*item);
}

void CollectionView::touchesCancelled(Touch const&)
{
    // A cancelled touch clears the highlight and never selects.
    m_touchedItem.reset();
    setHighlightedItem(std::nullopt);
}

}
