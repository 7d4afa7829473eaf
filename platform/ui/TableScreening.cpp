#include "TableScreening.h"

#include "PageScreening.h"

#include "platform/foundation/OutsideNumber.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

using Elements = std::vector<litehtml::element*>;

bool isTable(litehtml::style_display display)
{
    return display == litehtml::display_table || display == litehtml::display_inline_table;
}

bool isRowGroup(litehtml::style_display display)
{
    return display == litehtml::display_table_row_group || display == litehtml::display_table_header_group || display == litehtml::display_table_footer_group;
}

bool isRow(litehtml::style_display display) { return display == litehtml::display_table_row; }

bool isCell(litehtml::style_display display) { return display == litehtml::display_table_cell; }

bool isTablePart(litehtml::style_display display) { return isRowGroup(display) || isRow(display) || isCell(display); }

Elements childrenOf(litehtml::element const& element)
{
    Elements children;
    std::size_t const count = element.get_children_count();
    children.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        if (auto child = element.get_child(int(index)))
            children.push_back(child.get());
    }
    return children;
}

// A cell's span as the engine's grid reads it, within what the markup
// screening lets through.
int spanOf(litehtml::element const& cell, char const* which)
{
    char const* value = cell.get_attr(which);
    return std::clamp(integerFromText<int>(value ? value : "").value_or(1), 1, PageScreening::kMaxSpan);
}

// One table as the layout will grid it. Where the page leaves a part out
// the layout makes one: what a table or row group holds besides rows goes
// in a row of its own, what a row holds besides cells in a cell of its own.
struct Grid {
    // The table's own elements, made plain together when it is flattened.
    Elements parts;
    // What its cells hold, each cell's elements side by side.
    std::vector<Elements> contents;
    std::int64_t rows { 0 };
    std::int64_t columns { 0 }; // of the row being read
    std::int64_t widest { 0 };
    // Rows reached by a cell's row span.
    std::int64_t tallest { 0 };
    bool inMadeRow { false };
    bool inMadeCell { false };

    std::int64_t cells() const { return std::max(rows, tallest) * widest; }

    void startRow()
    {
        ++rows;
        columns = 0;
        inMadeCell = false;
    }

    void addColumns(int count)
    {
        columns += count;
        widest = std::max(widest, columns);
    }

    // A row group's, a table's or a lone part's element.
    void readTableChild(litehtml::element& child)
    {
        auto const display = child.get_display();
        if (isRowGroup(display)) {
            inMadeRow = false;
            parts.push_back(&child);
            for (auto* grandchild : childrenOf(child))
                readGroupChild(*grandchild);
            inMadeRow = false;
            return;
        }
        // A caption sits beside the grid; what it holds is inside the table.
        if (display == litehtml::display_table_caption) {
            contents.push_back(childrenOf(child));
            return;
        }
        readGroupChild(child);
    }

    void readGroupChild(litehtml::element& child)
    {
        if (isRow(child.get_display())) {
            inMadeRow = false;
            startRow();
            parts.push_back(&child);
            for (auto* grandchild : childrenOf(child))
                readRowChild(*grandchild);
            return;
        }
        // Spaces, comments and hidden elements start no row; their contents
        // are counted all the same, as the engine builds their tables too.
        if (child.is_table_skip() && !inMadeRow) {
            contents.push_back({ &child });
            return;
        }
        if (!inMadeRow) {
            inMadeRow = true;
            startRow();
        }
        readRowChild(child);
    }

    void readRowChild(litehtml::element& child)
    {
        if (isCell(child.get_display())) {
            inMadeCell = false;
            parts.push_back(&child);
            addColumns(spanOf(child, "colspan"));
            tallest = std::max(tallest, rows - 1 + spanOf(child, "rowspan"));
            contents.push_back(childrenOf(child));
            return;
        }
        if (child.is_table_skip() && !inMadeCell) {
            contents.push_back({ &child });
            return;
        }
        if (!inMadeCell) {
            inMadeCell = true;
            addColumns(1);
            contents.emplace_back();
        }
        contents.back().push_back(&child);
    }
};

// Walks the styled page from the root, a table at a time, counting the
// tables around each element.
class Screener {
public:
    // Elements side by side under one parent (or in one cell), inside
    // `depth` tables.
    void visit(Elements const& siblings, int depth)
    {
        // Table parts with no table around them, side by side, get one
        // from the layout.
        Grid lone;
        bool inLone = false;
        for (auto* element : siblings) {
            auto const display = element->get_display();
            if (isTablePart(display)) {
                inLone = true;
                lone.readTableChild(*element);
                continue;
            }
            if (inLone && element->is_table_skip()) {
                lone.contents.push_back({ element });
                continue;
            }
            if (inLone) {
                finish(lone, depth);
                lone = {};
                inLone = false;
            }
            if (isTable(display)) {
                Grid table;
                table.parts.push_back(element);
                for (auto* child : childrenOf(*element))
                    table.readTableChild(*child);
                finish(table, depth);
                continue;
            }
            visit(childrenOf(*element), depth);
        }
        if (inLone)
            finish(lone, depth);
    }

private:
    // Flattens a table past the screens, then goes into what its cells
    // hold: inside one more table, or in the same number when it is flat.
    void finish(Grid const& table, int depth)
    {
        bool const flatten = depth >= PageScreening::kMaxTableDepth || table.cells() > PageScreening::kMaxTableCells;
        if (flatten) {
            for (auto* part : table.parts) {
                if (auto* flattenable = dynamic_cast<TableScreening::FlattenableElement*>(part))
                    flattenable->flattenTable();
            }
        }
        for (auto const& cell : table.contents)
            visit(cell, flatten ? depth : depth + 1);
    }
};

}

litehtml::style_display TableScreening::plainDisplay(litehtml::style_display display)
{
    if (display == litehtml::display_inline_table)
        return litehtml::display_inline_block;
    if (display == litehtml::display_table || isTablePart(display))
        return litehtml::display_block;
    return display;
}

void TableScreening::screen(litehtml::element& root)
{
    Screener().visit({ &root }, 0);
}

}
