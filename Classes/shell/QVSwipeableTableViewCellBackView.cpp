/*
 * Hands the back view's drawing to its cell's drawBackView hook.
 */
#include "QVSwipeableTableViewCellBackView.h"

#include "QVSwipeableTableViewCell.h"

void QVSwipeableTableViewCellBackView::drawWithCell(QVSwipeableTableViewCell& cell, platform::Rect const& rect)
{
    cell.drawBackView(rect);
}
