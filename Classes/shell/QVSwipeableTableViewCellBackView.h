#pragma once

#include "QVSwipeableTableViewCellPart.h"

// The back of a swipeable row, under the front: the row's action buttons.
class QVSwipeableTableViewCellBackView final : public QVSwipeableTableViewCellPart {
public:
    using QVSwipeableTableViewCellPart::QVSwipeableTableViewCellPart;

protected:
    void drawWithCell(QVSwipeableTableViewCell& cell, platform::Rect const& rect) override;
};
