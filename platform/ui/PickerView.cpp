/*
 * A one-component wheel that reads its row count from the data source and its titles from the
 * delegate. Both are held weakly, so with either gone it shows no rows or blank titles. m_selected
 * is the row in the middle. A touch records where it began and the row at that moment; a drag past
 * kDragThreshold moves m_selected with the finger. The end of a touch and each wheel step call
 * settle, which tells the delegate only when the row differs from the one the gesture began on.
 * selectRow and reloadAllComponents clamp m_selected without telling anyone.
 */
#include "PickerView.h"

#include "platform/graphics/Painter.h"

#include <algorithm>
#include <cmath>

namespace platform {

PickerView::PickerView()
    : PickerView(Rect { 0, 0, 320, 216 })
{
}

PickerView::PickerView(Rect const& frame)
    : View(frame)
{
    setBackgroundColor(Color::white(0.95));
}

int PickerView::numberOfRowsInComponent(int component) const
{
    auto dataSource = m_dataSource.lock();
    // A negative count from the data source is taken as zero. The const_cast is there because the
    // data source takes a non-const wheel.
    return dataSource ? std::max(0, dataSource->numberOfRowsInComponent(const_cast<PickerView&>(*this), component)) : 0;
}

std::string PickerView::titleForRow(int row) const
{
    auto delegate = m_delegate.lock();
    // Always asks for component 0.
    return delegate ? delegate->titleForRow(const_cast<PickerView&>(*this), row, 0) : std::string {};
}

int PickerView::selectedRowInComponent(int component) const
{
    int rows = numberOfRowsInComponent(component);
    if (rows == 0)
        return -1;
    // m_selected can be stale after the rows shrink; clamping here keeps the answer in range, so
    // with 5 rows and m_selected 7 it answers 4.
    return std::clamp(m_selected, 0, rows - 1);
}

void PickerView::selectRow(int row, int component, bool)
{
    int rows = numberOfRowsInComponent(component);
    // With no rows, m_selected goes back to 0. `animated` is not used, and `component` only
    // chooses which count to clamp to.
    m_selected = rows == 0 ? 0 : std::clamp(row, 0, rows - 1);
    setNeedsDisplay();
}

void PickerView::reloadAllComponents()
{
    // Clamps m_selected to the new row count: with row 8 selected and 10 rows cut to 3, row 2 is
    // left in the middle.
    selectRow(m_selected, 0, false);
}

void PickerView::touchesBegan(Touch const& touch)
{
    m_touchStart = locationOf(touch);
    m_rowAtTouchStart = selectedRowInComponent(0);
    m_dragging = false;
}

int PickerView::rowAfterTravel(double travel) const
{
    int rows = numberOfRowsInComponent(0);
    // Travel is rounded to whole rows. With kRowHeight 44, a finger 66 points up from row 2 gives
    // round(1.5) = 2, so row 4; the result is clamped to the last row, or to 0 when there are no
    // rows.
    return std::clamp(m_rowAtTouchStart + int(std::round(travel / kRowHeight)), 0, std::max(0, rows - 1));
}

// The rows follow the finger: moved up, they bring later rows to the middle.
void PickerView::touchesMoved(Touch const& touch)
{
    if (!m_touchStart || numberOfRowsInComponent(0) == 0)
        return;
    // A positive travel means the finger moved up.
    double const travel = m_touchStart->y - locationOf(touch).y;
    if (!m_dragging && std::abs(travel) < kDragThreshold)
        return;
    // Once the threshold is passed, m_dragging stays set, so a finger that comes back near its
    // start still moves the rows.
    m_dragging = true;
    int const row = rowAfterTravel(travel);
    if (row != m_selected) {
        m_selected = row;
        setNeedsDisplay();
    }
}

void PickerView::touchesEnded(Touch const& touch)
{
    // The start and drag state are copied before clearing, so the touch state is reset even on the
    // early return for an empty wheel.
    auto const start = m_touchStart;
    bool const dragged = m_dragging;
    m_touchStart.reset();
    m_dragging = false;
    int rows = numberOfRowsInComponent(0);
    if (rows == 0)
        return;
    if (dragged && start) {
        settle(rowAfterTravel(start->y - locationOf(touch).y));
        return;
    }
    // A tap above or below the middle brings that row there.
    m_rowAtTouchStart = selectedRowInComponent(0);
    double offset = locationOf(touch).y - bounds().midY();
    int steps = int(std::round(offset / kRowHeight));
    settle(std::clamp(selectedRowInComponent(0) + steps, 0, rows - 1));
}

void PickerView::touchesCancelled(Touch const&)
{
    // A drag taken away goes back to where it began.
    if (m_dragging && m_selected != m_rowAtTouchStart) {
        m_selected = m_rowAtTouchStart;
        setNeedsDisplay();
    }
    m_touchStart.reset();
    m_dragging = false;
}

// A row a notch: turned towards the user, the wheel brings later rows up,
// as it scrolls a list down.
bool PickerView::wheelTurned(double distance)
{
    int rows = numberOfRowsInComponent(0);
    // Wheel turns are ignored while a finger is down, but the answer still says the wheel was
    // taken whenever there are rows.
    if (rows == 0 || m_touchStart)
        return rows > 0;
    m_wheelTravel += distance;
    // Turns add up until they round to a whole row. A distance of +30 gives 30/44 ≈ 0.68, which
    // rounds to one step; the travel is then -44, which lands on the previous row.
    int const steps = int(std::round(m_wheelTravel / kRowHeight));
    if (steps == 0)
        return true;
    // Once a step is taken, the remainder is dropped rather than carried over.
    m_wheelTravel = 0;
    m_rowAtTouchStart = selectedRowInComponent(0);
    settle(rowAfterTravel(-steps * kRowHeight));
    return true;
}

// The row comes to rest in the middle; the delegate hears of it when it is
// not the one the gesture began on.
void PickerView::settle(int row)
{
    m_selected = row;
    setNeedsDisplay();
    // Each caller sets m_rowAtTouchStart before calling settle, so this comparison sees the row
    // the gesture began on.
    if (row == m_rowAtTouchStart)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->didSelectRow(*this, row, 0);
}

void PickerView::draw(Painter& painter, Rect const& rect)
{
    int rows = numberOfRowsInComponent(0);
    int selected = selectedRowInComponent(0);
    // `middle` is the top of the selected row's band, centred in `rect`. Row r is drawn (r -
    // selected) rows below or above it, and rows wholly outside `rect` are skipped.
    double middle = rect.midY() - kRowHeight / 2;
    if (m_showsSelectionIndicator)
        painter.fill(Rect { rect.x(), middle, rect.width(), kRowHeight }, Color::rgb(0.75, 0.8, 0.95));
    for (int row = 0; row < rows; ++row) {
        double top = middle + (row - selected) * kRowHeight;
        if (top + kRowHeight < rect.y() || top > rect.maxY())
            continue;
        Font font = row == selected ? Font::boldSystem(20) : Font::system(20);
        // The text is inset 12 points on each side and 10 from its row's top, on one line
        // truncated at the tail.
        painter.drawText(titleForRow(row), font, Rect { rect.x() + 12, top + 10, rect.width() - 24, kRowHeight - 10 },
            row == selected ? Color::black() : Color::gray(), TextStyle { TextAlignment::Center, LineBreakMode::TailTruncation, 1 });
    }
}

}
