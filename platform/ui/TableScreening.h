#pragma once

#include <litehtml/litehtml.h>

namespace platform {

// The tables a page's layout will build, counted once the page is styled and
// before its tables are built: whatever makes a table (a <table>, a display
// of table or a table part from a style attribute, a <style> rule or a
// linked sheet, or the table the layout makes around a row or cell that
// stands alone) counts toward PageScreening's table screens, since the
// engine's own style rules decided what each element is. A table nested
// deeper than kMaxTableDepth, or one whose grid would hold more than
// kMaxTableCells, is flattened whole: the table and its row groups, rows and
// cells become plain blocks and their text stays. (Past the cells a <table>
// loses its later rows in the markup instead; here they cannot be left out,
// as the layout would make new cells around them.)
class TableScreening {
public:
    // An element of the page that the screening can make plain; one made
    // plain stays plain when the page is styled again (a tap restyles it).
    class FlattenableElement {
    public:
        virtual void flattenTable() = 0;

    protected:
        ~FlattenableElement() = default;
    };

    // What a table part made plain shows as: an inline table an inline
    // block, a table, row group, row or cell a block; any other display
    // stays.
    static litehtml::style_display plainDisplay(litehtml::style_display display);

    // Counts the styled page under `root` and flattens what is past the
    // screens. Elements that are not FlattenableElement (the engine's own
    // pseudo-elements, which hold only their text) are counted and left.
    static void screen(litehtml::element& root);
};

}
