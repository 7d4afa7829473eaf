#pragma once

#include "CollectionReusableView.h"
#include "CollectionViewCell.h"
#include "CollectionViewLayout.h"
#include "ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class CollectionView;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
    // Usually dequeueReusableCellWithReuseIdentifier(); null shows nothing.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, IndexPath const&) = 0;
    // Usually dequeueReusableSupplementaryViewOfKind(); null shows nothing.
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView&, std::string const& /*kind*/, IndexPath const&)
    {
        return nullptr;
    }
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldHighlightItemAtIndexPath(CollectionView&, IndexPath const&) { return true; }
    virtual void didHighlightItemAtIndexPath(CollectionView&, IndexPath const&) { }
    virtual void didUnhighlightItemAtIndexPath(CollectionView&, IndexPath const&) { }
    virtual bool shouldSelectItemAtIndexPath(CollectionView&, IndexPath const&) { return true; }
    virtual void didSelectItemAtIndexPath(CollectionView&, IndexPath const&) { }
    virtual void didDeselectItemAtIndexPath(CollectionView&, IndexPath const&) { }
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, IndexPath const&) { }
};

enum class CollectionViewScrollPosition { None,
    Top,
    CenteredVertically,
    Bottom };

// Items in sections, placed by a layout, scrolling with the scroll view. Only
// the elements in view have views: the grid makes them from the classes
// registered under reuse identifiers, and an element scrolled away gives its
// view back for reuse under its identifier. A finger on an item highlights
// it; lifted on it, it selects it (one item at a time unless multiple
// selection is allowed).
class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(Rect const& frame)>;
    using SupplementaryViewFactory = std::function<std::shared_ptr<CollectionReusableView>(Rect const& frame)>;

    CollectionView(Rect const& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    std::shared_ptr<CollectionViewLayout> const& collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return m_delegate.lock(); }

    void registerCellClass(std::string const& identifier, CellFactory factory);
    template <typename Cell>
    void registerCellClass(std::string const& identifier)
    {
        registerCellClass(identifier, [](Rect const& frame) { return std::make_shared<Cell>(frame); });
    }
    void registerSupplementaryViewClass(std::string const& kind, std::string const& identifier, SupplementaryViewFactory factory);
    template <typename Reusable>
    void registerSupplementaryViewClass(std::string const& kind, std::string const& identifier)
    {
        registerSupplementaryViewClass(kind, identifier, [](Rect const& frame) { return std::make_shared<Reusable>(frame); });
    }
    // A view put aside under the identifier, or a new one of the registered
    // class; null (and a line in the log) for an identifier never registered.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(std::string const& identifier, IndexPath const& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(std::string const& kind, std::string const& identifier,
        IndexPath const& indexPath);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }

    // Asks the data source for everything again; every view goes back for
    // reuse and the selection is cleared.
    void reloadData();
    void reloadSections(std::vector<int> const& sections);
    void reloadItemsAtIndexPaths(std::vector<IndexPath> const& indexPaths);
    // The data source already holds the change: after the call each section
    // must hold what it held, plus the inserted, less the deleted items. One
    // that does not add up is logged and the grid reloads from the data
    // source. Items that stay keep their views and their selection, and
    // slide to their new places while the new ones fade in.
    void insertItemsAtIndexPaths(std::vector<IndexPath> const& indexPaths);
    void deleteItemsAtIndexPaths(std::vector<IndexPath> const& indexPaths);

    int numberOfSections() const { return int(m_counts.size()); }
    int numberOfItemsInSection(int section) const;

    // The views of the elements in view; null for one that is not.
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(IndexPath const& indexPath);
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(std::string const& kind, IndexPath const& indexPath);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::optional<IndexPath> indexPathForCell(CollectionViewCell const& cell) const;
    // The item under a point in content coordinates.
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath const& indexPath);
    void scrollToItemAtIndexPath(IndexPath const& indexPath, CollectionViewScrollPosition position, bool animated);

    std::vector<IndexPath> indexPathsForSelectedItems() const { return { m_selected.begin(), m_selected.end() }; }
    // From code: the delegate is not told.
    void selectItemAtIndexPath(IndexPath const& indexPath, bool animated, CollectionViewScrollPosition position);
    void deselectItemAtIndexPath(IndexPath const& indexPath, bool animated);

    // Lays the elements out again now, as drawing would.
    void layoutSubviews() override;
    void setFrame(Rect const& frame) override;

    // Touches on items arrive here (a cell passes its touches up).
    void touchesBegan(Touch const& touch) override;
    void touchesMoved(Touch const& touch) override;
    void touchesEnded(Touch const& touch) override;
    void touchesCancelled(Touch const& touch) override;

    static constexpr double kTouchDrift = 10;
    static constexpr double kChangeDuration = 0.3;

protected:
    void didScroll() override;

private:
    friend class CollectionViewLayout;
    using SupplementaryKey = std::pair<std::string, IndexPath>;

    void layoutWasInvalidated();
    void prepareIfNeeded();
    void readCounts();
    void layoutVisibleElements();
    void orderElementViews();
    void recycle(std::shared_ptr<CollectionReusableView> const& view, std::string const& kind = {});
    void recycleAll();
    void applyItemChanges(std::vector<IndexPath> const& inserted, std::vector<IndexPath> const& deleted);
    void animateChanges(std::map<IndexPath, std::pair<CollectionViewCell const*, Rect>> const& wasAt);
    void setHighlightedItem(std::optional<IndexPath> indexPath);
    void selectFromTouch(IndexPath const& indexPath);
    Rect currentFrameOf(IndexPath const& indexPath);

    std::shared_ptr<CollectionViewLayout> m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_delegate;
    std::map<std::string, CellFactory> m_cellFactories;
    std::map<std::string, std::map<std::string, SupplementaryViewFactory>> m_supplementaryFactories;
    std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> m_reusableCells;
    std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> m_reusableSupplementaryViews;
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };

    std::vector<int> m_counts;
    bool m_countsRead { false };
    bool m_layoutValid { false };
    bool m_layingOut { false };
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> m_visibleCells;
    std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> m_visibleSupplementaryViews;
    std::map<CollectionReusableView const*, int> m_zIndexes;

    std::set<IndexPath> m_selected;
    std::optional<IndexPath> m_touchedItem;
    std::optional<IndexPath> m_highlighted;
    Point m_touchStart;
};

}
