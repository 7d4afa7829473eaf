/*
 * Draws tabs of equal width across the bar and turns a touch lifted inside it into the index of
 * the tab under it.
 */
#include "TabBar.h"

#include "platform/graphics/Painter.h"

namespace platform {

TabBar::TabBar()
    : View(Rect { 0, 0, 320, kHeight })
{
    setBackgroundColor(Color::white(0.1));
}

void TabBar::setTitles(std::vector<std::string> titles)
{
    m_titles = std::move(titles);
    setNeedsDisplay();
}

void TabBar::setSelectedIndex(std::size_t index)
{
    m_selected = index;
    setNeedsDisplay();
}

void TabBar::touchesEnded(Touch const& touch)
{
    if (m_titles.empty())
        return;
    Point point = locationOf(touch);
    if (!pointInside(point))
        return;
    // Tabs share the width equally: with three titles on 320 points, x 200 gives 200 / 106.7,
    // rounded down to tab 1. The check below drops an index that lands one past the last tab.
    auto index = std::size_t(point.x / (bounds().width() / double(m_titles.size())));
    if (index < m_titles.size() && onSelect)
        onSelect(index);
}

void TabBar::draw(Painter& painter, Rect const& rect)
{
    if (m_titles.empty())
        return;
    double width = rect.width() / double(m_titles.size());
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        Rect tab { rect.x() + width * double(i), rect.y(), width, rect.height() };
        // A selected index past the titles highlights no tab.
        if (i == m_selected)
            painter.fill(tab.insetBy(2, 2), Color::white(0.25));
        painter.drawText(m_titles[i], Font::boldSystem(10), { tab.x(), tab.maxY() - 16, tab.width(), 14 },
            i == m_selected ? Color::whiteColor() : Color::gray(), { TextAlignment::Center, LineBreakMode::TailTruncation, 1 });
    }
}

}
