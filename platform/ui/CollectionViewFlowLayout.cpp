/*
 * Lays out a grid's sections top to bottom and keeps the frames, so the query methods answer from
 * stored results. Setters store a value and invalidate the layout. prepareLayout then walks the
 * sections, and layoutSection reads each section's values through the delegate lookups, breaks
 * items into lines, spreads each line and advances a shared running y.
 */
#include "CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

void CollectionViewFlowLayout::setItemSize(Size size)
{
    m_itemSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(EdgeInsets const& insets)
{
    m_sectionInset = insets;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing)
{
    m_minimumInteritemSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing)
{
    m_minimumLineSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(Size size)
{
    m_headerReferenceSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setKeepsColumns(bool keepsColumns)
{
    m_keepsColumns = keepsColumns;
    invalidateLayout();
}

CollectionViewDelegateFlowLayout* CollectionViewFlowLayout::flowDelegate() const
{
    auto grid = collectionView();
    // Without a grid, or with a delegate that is not a flow delegate (the cast then gives null),
    // every lookup falls back to the layout's own values.
    if (!grid)
        return nullptr;
    // The grid holds its delegate weakly; the delegate outlives this call.
    return dynamic_cast<CollectionViewDelegateFlowLayout*>(grid->delegate().get());
}

Size CollectionViewFlowLayout::sizeForItem(IndexPath const& indexPath) const
{
    auto grid = collectionView();
    auto* delegate = flowDelegate();
    auto size = delegate ? delegate->sizeForItemAtIndexPath(*grid, *this, indexPath) : std::nullopt;
    // A delegate answer wins over m_itemSize; negative widths or heights are clamped to 0.
    Size answer = size.value_or(m_itemSize);
    return { std::max(0.0, answer.width), std::max(0.0, answer.height) };
}

EdgeInsets CollectionViewFlowLayout::insetForSection(int section) const
{
    auto grid = collectionView();
    auto* delegate = flowDelegate();
    auto insets = delegate ? delegate->insetForSectionAtIndex(*grid, *this, section) : std::nullopt;
    return insets.value_or(m_sectionInset);
}

double CollectionViewFlowLayout::interitemSpacingForSection(int section) const
{
    auto grid = collectionView();
    auto* delegate = flowDelegate();
    auto spacing = delegate ? delegate->minimumInteritemSpacingForSectionAtIndex(*grid, *this, section) : std::nullopt;
    return std::max(0.0, spacing.value_or(m_minimumInteritemSpacing));
}

double CollectionViewFlowLayout::lineSpacingForSection(int section) const
{
    auto grid = collectionView();
    auto* delegate = flowDelegate();
    auto spacing = delegate ? delegate->minimumLineSpacingForSectionAtIndex(*grid, *this, section) : std::nullopt;
    return std::max(0.0, spacing.value_or(m_minimumLineSpacing));
}

Size CollectionViewFlowLayout::headerReferenceSizeForSection(int section) const
{
    auto grid = collectionView();
    auto* delegate = flowDelegate();
    auto size = delegate ? delegate->referenceSizeForHeaderInSection(*grid, *this, section) : std::nullopt;
    return size.value_or(m_headerReferenceSize);
}

void CollectionViewFlowLayout::prepareLayout()
{
    // Cleared before the grid check, so a layout without a grid reports no elements and a zero
    // content size.
    m_sections.clear();
    m_contentSize = {};
    auto grid = collectionView();
    if (!grid)
        return;
    double width = grid->bounds().width();
    double y = 0;
    for (int section = 0; section < grid->numberOfSections(); ++section)
        m_sections.push_back(layoutSection(section, grid->numberOfItemsInSection(section), width, y));
    m_contentSize = { width, y };
}

// Lays out one section starting at y and leaves y just below the section's bottom inset; the final
// y after the last section is the content height.
CollectionViewFlowLayout::Section CollectionViewFlowLayout::layoutSection(int section, int items, double width, double& y) const
{
    Section laidOut;
    Size headerSize = headerReferenceSizeForSection(section);
    if (headerSize.height > 0) {
        auto header = CollectionViewLayoutAttributes::forSupplementaryView(kCollectionElementKindSectionHeader, IndexPath::forItem(0, section));
        // The header spans the whole grid width from x 0, ignoring the section's side insets, and
        // sits above the top inset.
        header.frame = { 0, y, width, headerSize.height };
        laidOut.header = header;
        y += headerSize.height;
    }
    EdgeInsets insets = insetForSection(section);
    double spacing = interitemSpacingForSection(section);
    double lineSpacing = lineSpacingForSection(section);
    double left = insets.left;
    double room = std::max(0.0, width - insets.left - insets.right);
    y += insets.top;

    // Lines of item sizes, then each line spread across the room.
    std::vector<Size> sizes;
    for (int item = 0; item < items; ++item)
        sizes.push_back(sizeForItem(IndexPath::forItem(item, section)));
    int first = 0;
    bool firstLine = true;
    while (first < items) {
        // A line always takes its first item, even one wider than the room, so each pass moves on
        // by at least one item.
        int end = first + 1;
        double used = sizes[std::size_t(first)].width;
        // Adds items while they fit at minimum spacing; the 1e-9 slack keeps rounding from pushing
        // out an item that fits exactly. Example: room 300, width 50, spacing 10 takes 5 items
        // (290); a sixth would need 350.
        while (end < items && used + spacing + sizes[std::size_t(end)].width <= room + 1e-9) {
            used += spacing + sizes[std::size_t(end)].width;
            ++end;
        }
        if (!firstLine)
            y += lineSpacing;
        firstLine = false;
        double lineHeight = 0;
        for (int item = first; item < end; ++item)
            lineHeight = std::max(lineHeight, sizes[std::size_t(item)].height);
        int count = end - first;
        double gap = spacing;
        double x = left;
        if (m_keepsColumns) {
            double const width = sizes[std::size_t(first)].width;
            // Columns that fit the room at minimum spacing, at least 1. Example: room 320, width
            // 50, spacing 10 gives floor(330/60) = 5, then gap = 10 + (320 - 250 - 40)/4 = 17.5,
            // filling 320 exactly; a shorter line keeps that gap from the left inset.
            int const perLine = std::max(1, int(std::floor((room + spacing) / (width + spacing) + 1e-9)));
            if (perLine > 1)
                gap = spacing + std::max(0.0, room - perLine * width - (perLine - 1) * spacing) / double(perLine - 1);
        } else if (count == 1) {
            // A lone item is centred in the room: width 100 in room 300 starts 100 past the left
            // inset; a wider item starts at the inset.
            x = left + std::max(0.0, (room - used) / 2);
        } else {
            // Spare room is shared among the count - 1 gaps so the line ends on the right inset:
            // five items of 50 in room 300 get gap 10 + 10/4 = 12.5.
            gap = spacing + std::max(0.0, room - used) / double(count - 1);
        }
        for (int item = first; item < end; ++item) {
            Size size = sizes[std::size_t(item)];
            auto attributes = CollectionViewLayoutAttributes::forCell(IndexPath::forItem(item, section));
            attributes.frame = { x, y + (lineHeight - size.height) / 2, size.width, size.height };
            laidOut.items.push_back(attributes);
            x += size.width + gap;
        }
        y += lineHeight;
        first = end;
    }
    y += insets.bottom;
    return laidOut;
}

namespace {

// A frame touching the rectangle passes the edge tests; a non-empty frame also needs a non-empty
// intersection, so mere edge contact does not count for it.
bool meets(Rect const& frame, Rect const& rect)
{
    // An empty element still counts when it lies inside the rectangle, so
    // that a grid of zero-sized items does not lose them.
    return frame.maxX() >= rect.minX() && frame.minX() <= rect.maxX() && frame.maxY() >= rect.minY() && frame.minY() <= rect.maxY()
        && (frame.isEmpty() || !frame.intersection(rect).isEmpty());
}

}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(Rect const& rect) const
{
    std::vector<CollectionViewLayoutAttributes> found;
    for (auto const& section : m_sections) {
        if (section.header && meets(section.header->frame, rect))
            found.push_back(*section.header);
        for (auto const& item : section.items) {
            if (meets(item.frame, rect))
                found.push_back(item);
        }
    }
    return found;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(IndexPath const& indexPath) const
{
    // Out-of-range sections or items, including any asked before prepareLayout has run, give
    // nothing.
    if (indexPath.section < 0 || indexPath.section >= int(m_sections.size()))
        return std::nullopt;
    auto const& items = m_sections[std::size_t(indexPath.section)].items;
    if (indexPath.item() < 0 || indexPath.item() >= int(items.size()))
        return std::nullopt;
    return items[std::size_t(indexPath.item())];
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(std::string const& kind,
    IndexPath const& indexPath) const
{
    // Only section headers are placed; another kind gives none, and a section laid out without a
    // header returns its empty optional.
    if (kind != kCollectionElementKindSectionHeader || indexPath.section < 0 || indexPath.section >= int(m_sections.size()))
        return std::nullopt;
    return m_sections[std::size_t(indexPath.section)].header;
}

}
