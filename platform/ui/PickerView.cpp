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
    return dataSource ? std::max(0, dataSource->numberOfRowsInComponent(const_cast<PickerView&>(*this), component)) : 0;
}

std::string PickerView::titleForRow(int row) const
{
    auto delegate = m_delegate.lock();
    return delegate ? delegate->titleForRow(const_cast<PickerView&>(*this), row, 0) : std::string {};
}

int PickerView::selectedRowInComponent(int component) const
{
    int rows = numberOfRowsInComponent(component);
    if (rows == 0)
        return -1;
    return std::clamp(m_selected, 0, rows - 1);
}

void PickerView::selectRow(int row, int component, bool)
{
    int rows = numberOfRowsInComponent(component);
    m_selected = rows == 0 ? 0 : std::clamp(row, 0, rows - 1);
    setNeedsDisplay();
}

void PickerView::reloadAllComponents()
{
    selectRow(m_selected, 0, false);
}

void PickerView::touchesEnded(Touch const& touch)
{
    int rows = numberOfRowsInComponent(0);
    if (rows == 0)
        return;
    double offset = locationOf(touch).y - bounds().midY();
    int steps = int(std::round(offset / kRowHeight));
    int row = std::clamp(selectedRowInComponent(0) + steps, 0, rows - 1);
    if (row == selectedRowInComponent(0))
        return;
    m_selected = row;
    setNeedsDisplay();
    if (auto delegate = m_delegate.lock())
        delegate->didSelectRow(*this, row, 0);
}

void PickerView::draw(Painter& painter, Rect const& rect)
{
    int rows = numberOfRowsInComponent(0);
    int selected = selectedRowInComponent(0);
    double middle = rect.midY() - kRowHeight / 2;
    if (m_showsSelectionIndicator)
        painter.fill(Rect { rect.x(), middle, rect.width(), kRowHeight }, Color::rgb(0.75, 0.8, 0.95));
    for (int row = 0; row < rows; ++row) {
        double top = middle + (row - selected) * kRowHeight;
        if (top + kRowHeight < rect.y() || top > rect.maxY())
            continue;
        Font font = row == selected ? Font::boldSystem(20) : Font::system(20);
        painter.drawText(titleForRow(row), font, Rect { rect.x() + 12, top + 10, rect.width() - 24, kRowHeight - 10 },
            row == selected ? Color::black() : Color::gray(), TextStyle { TextAlignment::Center, LineBreakMode::TailTruncation, 1 });
    }
}

}
