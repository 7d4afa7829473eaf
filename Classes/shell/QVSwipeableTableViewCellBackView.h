#pragma once

#include "QVSwipeableTableViewCellSide.h"

// The back of a swipeable row, under the front: the row's action buttons.
class QVSwipeableTableViewCellBackView final : public QVSwipeableTableViewCellSide {
public:
    using QVSwipeableTableViewCellSide::QVSwipeableTableViewCellSide;

protected:
    void drawWithCell(QVSwipeableTableViewCell& cell, platform::Rect const& rect) override;
};
