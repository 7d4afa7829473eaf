#pragma once

#include "QVSwipeableTableViewCellSide.h"

// The front of a swipeable row: what shows the theme. The table knows a touch
// on the row's front (rather than on its back buttons) by this class.
class QVSwipeableTableViewCellView final : public QVSwipeableTableViewCellSide {
public:
    using QVSwipeableTableViewCellSide::QVSwipeableTableViewCellSide;

protected:
    void drawWithCell(QVSwipeableTableViewCell& cell, platform::Rect const& rect) override;
};
