/*
 * Passes the front view's drawing to its cell's drawContentView hook.
 */
#include "QVSwipeableTableViewCellView.h"

#include "QVSwipeableTableViewCell.h"

void QVSwipeableTableViewCellView::drawWithCell(QVSwipeableTableViewCell& cell, platform::Rect const& rect)
{
    cell.drawContentView(rect);
}
