#pragma once

#include "platform/ui/CollectionViewFlowLayout.h"

// The builder grid's layout. The Icons tab's header (the search bar) stays
// at the top edge when the grid is pulled down past its top, and while the
// search is active it stays at the top of the visible area over the cells,
// so the field never scrolls away from the hits it filters.
class DesignerCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    // Above every cell.
    static constexpr int kHeaderZIndex = 1024;

    bool isSearching() const { return m_isSearching; }
    void setIsSearching(bool searching) { m_isSearching = searching; }

    // The header follows every scroll.
    bool shouldInvalidateLayoutForBoundsChange(platform::Rect const&) const override { return true; }
    // The base layout's elements with the header placed by the rule above;
    // no header at all when the tab's header height is 0.
    std::vector<platform::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(platform::Rect const& rect) const override;

private:
    bool m_isSearching { false };
};
