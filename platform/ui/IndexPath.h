#pragma once

#include <compare>

namespace platform {

// A row of a table, or an item of a grid: its section and its place in that
// section.
struct IndexPath {
    int section { 0 };
    int row { 0 };

    static IndexPath forRow(int row, int section) { return { section, row }; }
    static IndexPath forItem(int item, int section) { return { section, item }; }
    int item() const { return row; }
    friend auto operator<=>(IndexPath const&, IndexPath const&) = default;
};

}
