#pragma once

#include "platform/ui/View.h"

class QVSwipeableTableViewCell;

// One side of a swipeable row, front or back: a plain view that
// leaves its drawing to the cell that owns it.
class QVSwipeableTableViewCellSide : public platform::View {
public:
    using View::View;

    // The owning cell, which clears the link as it goes.
    QVSwipeableTableViewCell* delegate() const { return m_delegate; }
    void setDelegate(QVSwipeableTableViewCell* cell) { m_delegate = cell; }

    void draw(platform::Painter&, platform::Rect const& rect) override
    {
        if (m_delegate)
            drawWithCell(*m_delegate, rect);
    }

protected:
    virtual void drawWithCell(QVSwipeableTableViewCell& cell, platform::Rect const& rect) = 0;

private:
    QVSwipeableTableViewCell* m_delegate { nullptr };
};
