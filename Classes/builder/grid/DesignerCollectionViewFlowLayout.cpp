#include "DesignerCollectionViewFlowLayout.h"

#include <algorithm>

using namespace platform;

std::vector<CollectionViewLayoutAttributes> DesignerCollectionViewFlowLayout::layoutAttributesForElementsInRect(Rect const& rect) const
{
    auto attributes = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    auto const offered = std::find_if(attributes.begin(), attributes.end(),
        [](auto const& element) { return element.isSupplementaryView(kCollectionElementKindSectionHeader); });
    if (offered != attributes.end())
        attributes.erase(offered);

    auto grid = collectionView();
    if (!grid)
        return attributes;
    // Only the grid's delegate decides whether the tab has a header.
    Size size;
    if (auto sizing = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(grid->delegate()))
        size = sizing->referenceSizeForHeaderInSection(*grid, *this, 0).value_or(Size {});
    if (size.height <= 0)
        return attributes;

    // The header is given whatever the rectangle: it must show wherever the
    // grid has scrolled to.
    double const offset = grid->contentOffset().y;
    auto header = CollectionViewLayoutAttributes::forSupplementaryView(kCollectionElementKindSectionHeader, IndexPath::forItem(0, 0));
    header.frame = { 0, m_isSearching || offset < 0 ? offset : 0, size.width, size.height };
    header.zIndex = kHeaderZIndex;
    attributes.push_back(header);
    return attributes;
}
