#pragma once

#include "CollectionView.h"
#include "CollectionViewLayout.h"

#include <optional>
#include <vector>

namespace platform {

// What a flow layout asks the grid's delegate, section by section or item by
// item. An answer left absent takes the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout const&, IndexPath const&) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int /*section*/) { return std::nullopt; }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int /*section*/) { return std::nullopt; }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int /*section*/) { return std::nullopt; }
    virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout const&, int /*section*/) { return std::nullopt; }
};

// Items in lines across the grid, lines down it (vertical scrolling). Each
// section starts with its header, the full width of the grid and as tall as
// its reference size (none when that height is 0), then its top inset, its
// lines and its bottom inset. A line takes items while they fit between the
// section's left and right insets at the minimum spacing; a line of two or
// more items is spread so that its first and last items touch the insets,
// and a lone item stands in the middle. Items of a line are centred on the
// line's height, the tallest item's; lines stand the line spacing apart.
// On columns, every line is spaced as a full line of its first item's width
// and starts at the left inset, so a short last line stays on the grid.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    enum class ScrollDirection { Vertical };

    ScrollDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(ScrollDirection direction) { m_scrollDirection = direction; }

    Size itemSize() const { return m_itemSize; }
    void setItemSize(Size size);
    EdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(EdgeInsets const& insets);
    double minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(double spacing);
    double minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(double spacing);
    Size headerReferenceSize() const { return m_headerReferenceSize; }
    void setHeaderReferenceSize(Size size);
    bool keepsColumns() const { return m_keepsColumns; }
    void setKeepsColumns(bool keepsColumns);

    // The delegate's answer for the section, else the layout's value.
    Size sizeForItem(IndexPath const& indexPath) const;
    EdgeInsets insetForSection(int section) const;
    double interitemSpacingForSection(int section) const;
    double lineSpacingForSection(int section) const;
    Size headerReferenceSizeForSection(int section) const;

    void prepareLayout() override;
    Size collectionViewContentSize() const override { return m_contentSize; }
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(Rect const& rect) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath const& indexPath) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(std::string const& kind, IndexPath const& indexPath) const override;

    static constexpr double kDefaultItemSide = 50;
    static constexpr double kDefaultSpacing = 10;

private:
    struct Section {
        std::optional<CollectionViewLayoutAttributes> header;
        std::vector<CollectionViewLayoutAttributes> items;
    };

    CollectionViewDelegateFlowLayout* flowDelegate() const;
    Section layoutSection(int section, int items, double width, double& y) const;

    ScrollDirection m_scrollDirection { ScrollDirection::Vertical };
    Size m_itemSize { kDefaultItemSide, kDefaultItemSide };
    EdgeInsets m_sectionInset;
    double m_minimumInteritemSpacing { kDefaultSpacing };
    double m_minimumLineSpacing { kDefaultSpacing };
    Size m_headerReferenceSize;
    bool m_keepsColumns { false };

    std::vector<Section> m_sections;
    Size m_contentSize;
};

}
