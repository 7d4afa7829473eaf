#pragma once

#include "IndexPath.h"

#include "platform/graphics/Geometry.h"

#include <string>

namespace platform {

// The kinds of supplementary view a flow layout places.
inline constexpr char const* kCollectionElementKindSectionHeader = "CollectionElementKindSectionHeader";

// Where a layout puts one element of a grid: a cell, or a supplementary view
// of a kind (a section header). A higher z-index stands in front.
struct CollectionViewLayoutAttributes {
    enum class Category { Cell,
        SupplementaryView };

    Category category { Category::Cell };
    // Empty for a cell.
    std::string elementKind;
    IndexPath indexPath;
    Rect frame;
    int zIndex { 0 };
    double alpha { 1 };
    bool hidden { false };

    static CollectionViewLayoutAttributes forCell(IndexPath indexPath)
    {
        CollectionViewLayoutAttributes attributes;
        attributes.indexPath = indexPath;
        return attributes;
    }
    static CollectionViewLayoutAttributes forSupplementaryView(std::string kind, IndexPath indexPath)
    {
        CollectionViewLayoutAttributes attributes;
        attributes.category = Category::SupplementaryView;
        attributes.elementKind = std::move(kind);
        attributes.indexPath = indexPath;
        return attributes;
    }

    bool isCell() const { return category == Category::Cell; }
    bool isSupplementaryView(std::string const& kind) const { return category == Category::SupplementaryView && elementKind == kind; }

    friend bool operator==(CollectionViewLayoutAttributes const&, CollectionViewLayoutAttributes const&) = default;
};

}
