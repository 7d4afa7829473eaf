#pragma once

#include "CollectionViewLayoutAttributes.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class CollectionView;

// Decides where the elements of a grid stand. The grid asks prepareLayout()
// once after each invalidation and then reads the answers, so a subclass
// computes in prepareLayout() and answers from what it kept. A layout serves
// one grid at a time.
class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;

    // The grid this layout serves, while it serves one.
    std::shared_ptr<CollectionView> collectionView() const { return m_collectionView.lock(); }

    virtual void prepareLayout() { }
    virtual Size collectionViewContentSize() const = 0;
    // Every element whose frame meets `rect` (content coordinates).
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(Rect const& rect) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath const& indexPath) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(std::string const& kind, IndexPath const& indexPath) const = 0;
    // Whether a move or resize of the grid's bounds to `newBounds` calls for
    // a new layout. A change of width always does.
    virtual bool shouldInvalidateLayoutForBoundsChange(Rect const& /*newBounds*/) const { return false; }

    // The grid lays its elements out again before it next draws or is read.
    void invalidateLayout();

private:
    friend class CollectionView;
    std::weak_ptr<CollectionView> m_collectionView;
};

}
