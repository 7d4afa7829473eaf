#pragma once

#include "platform/ui/View.h"

// The drawn background of a save form row: the rounded row picture (its
// pressed form while selected) and, by the row's type, the line between the
// title and the description or the row's caption.
class DesignerSaveTableViewCellView : public platform::View {
public:
    using platform::View::View;

    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    int cellType() const { return m_cellType; }
    void setCellType(int cellType) { m_cellType = cellType; }

    // The caption drawn for a row type; none for the title row.
    static char const* caption(int cellType);

    void draw(platform::Painter& painter, platform::Rect const& rect) override;

private:
    bool m_selected { false };
    int m_cellType { 0 };
};
