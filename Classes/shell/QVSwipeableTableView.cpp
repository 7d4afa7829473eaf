#include "QVSwipeableTableView.h"

#include "QVSwipeableTableViewCell.h"

#include <cmath>

using namespace platform;

QVSwipeableTableView::QVSwipeableTableView(Rect const& frame, TableViewStyle style)
    : TableView(frame, style)
{
    // The rows time their own highlight; waiting for a possible scroll first
    // would only hold it back.
    setDelaysContentTouches(false);
}

QVSwipeableTableView::~QVSwipeableTableView()
{
    cancelPendingHighlight();
}

void QVSwipeableTableView::hideVisibleBackView(bool animated)
{
    if (!m_indexOfVisibleBackView)
        return;
    auto cell = std::dynamic_pointer_cast<QVSwipeableTableViewCell>(cellForRowAtIndexPath(*m_indexOfVisibleBackView));
    if (!cell)
        return;
    if (animated)
        cell->hideBackView();
    else
        cell->resetViews();
    m_indexOfVisibleBackView.reset();
}

std::shared_ptr<QVSwipeableTableViewCell> QVSwipeableTableView::swipeableRowAt(Point point)
{
    auto indexPath = indexPathForRowAtPoint(point);
    if (!indexPath)
        return nullptr;
    return std::dynamic_pointer_cast<QVSwipeableTableViewCell>(cellForRowAtIndexPath(*indexPath));
}

bool QVSwipeableTableView::supportsSwipingForCellAtPoint(Point point)
{
    auto cell = swipeableRowAt(point);
    return cell && cell->shouldSupportSwiping();
}

void QVSwipeableTableView::highlightTouchedRow()
{
    if (auto cell = swipeableRowAt(m_gestureStartPoint))
        cell->setSelected(true);
}

bool QVSwipeableTableView::beganOnFrontView(Touch const& touch)
{
    return std::dynamic_pointer_cast<QVSwipeableTableViewCellView>(touch.view.lock()) != nullptr;
}

void QVSwipeableTableView::cancelPendingHighlight()
{
    if (!m_pendingHighlight)
        return;
    RunLoop::main().cancel(m_pendingHighlight);
    m_pendingHighlight = 0;
}

// Touches.

void QVSwipeableTableView::touchesBegan(Touch const& touch)
{
    hideVisibleBackView(true);
    m_gestureStartPoint = locationOf(touch);
    if (!supportsSwipingForCellAtPoint(m_gestureStartPoint)) {
        TableView::touchesBegan(touch);
        return;
    }
    cancelPendingHighlight();
    m_highlightOwed = true;
    m_pendingHighlight = RunLoop::main().after(kHighlightDelay, weak_from_this(), [this] {
        m_pendingHighlight = 0;
        m_highlightOwed = false;
        highlightTouchedRow();
    });
}

void QVSwipeableTableView::touchesMoved(Touch const& touch)
{
    if (!supportsSwipingForCellAtPoint(m_gestureStartPoint)) {
        TableView::touchesMoved(touch);
        return;
    }
    // A highlight already shown stays until the touch ends.
    cancelPendingHighlight();
    Point location = locationOf(touch);
    double dx = std::abs(m_gestureStartPoint.x - location.x);
    double dy = std::abs(m_gestureStartPoint.y - location.y);
    // A click's small tremor still taps; a finger on its way somewhere does not.
    if (dx > kSwipeDrift || dy > kSwipeDrift)
        m_highlightOwed = false;
    if (dx < kSwipeDistance || dy > kSwipeDrift)
        return;

    // The list must not scroll under a row that is sliding open. A table its
    // screen had stopped stays stopped.
    bool wasScrollEnabled = isScrollEnabled();
    setScrollEnabled(false);
    auto cell = swipeableRowAt(m_gestureStartPoint);
    if (cell && cell->backView()->isHidden() && beganOnFrontView(touch)) {
        // A row that refuses to open (the load-more row, one still moving)
        // is still reported and recorded, as the lists expect.
        cell->revealBackView();
        auto indexPath = indexPathForRowAtPoint(m_gestureStartPoint);
        if (auto delegate = m_swipeDelegate.lock(); delegate && indexPath)
            delegate->didSwipeCellAtIndexPath(*this, *indexPath);
        m_indexOfVisibleBackView = indexPathForCell(*cell);
    }
    setScrollEnabled(wasScrollEnabled);
}

void QVSwipeableTableView::touchesEnded(Touch const& touch)
{
    if (!supportsSwipingForCellAtPoint(m_gestureStartPoint)) {
        TableView::touchesEnded(touch);
        return;
    }
    auto cell = swipeableRowAt(m_gestureStartPoint);
    // A click shorter than the highlight's delay is a tap all the same: the
    // row lights up now and is chosen, as a finger's tap would be.
    if (m_highlightOwed && beganOnFrontView(touch))
        highlightTouchedRow();
    m_highlightOwed = false;
    if (cell && beganOnFrontView(touch) && cell->isSelected() && !cell->contentViewMoving()) {
        auto indexPath = indexPathForCell(*cell);
        if (auto tableDelegate = delegate(); tableDelegate && indexPath)
            tableDelegate->didSelectRowAtIndexPath(*this, *indexPath);
    }
    touchesCancelled(touch);
}

void QVSwipeableTableView::touchesCancelled(Touch const& touch)
{
    if (!supportsSwipingForCellAtPoint(m_gestureStartPoint)) {
        TableView::touchesCancelled(touch);
        return;
    }
    cancelPendingHighlight();
    m_highlightOwed = false;
    if (auto cell = swipeableRowAt(m_gestureStartPoint))
        cell->setSelected(false);
}
