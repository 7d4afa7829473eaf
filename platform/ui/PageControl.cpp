/*
 * Keeps a page count and a current page within range, hides itself on a single page when asked,
 * and draws one dot per page, centred in the bounds. A finished tap moves one page toward the side
 * of the current dot where it landed.
 */
#include "PageControl.h"

#include "platform/graphics/Painter.h"

#include <algorithm>

namespace platform {

PageControl::PageControl()
    : PageControl(Rect { 0, 0, 320, 36 })
{
}

PageControl::PageControl(Rect const& frame)
    : Control(frame)
{
    setOpaque(false);
}

// A negative count becomes 0, and the current page is pulled back into 0 to pages-1; with 0 pages
// it rests at 0.
void PageControl::setNumberOfPages(int pages)
{
    m_pages = std::max(0, pages);
    m_current = std::clamp(m_current, 0, std::max(0, m_pages - 1));
    updateHidden();
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    m_current = std::clamp(page, 0, std::max(0, m_pages - 1));
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    m_hidesForSinglePage = hides;
    updateHidden();
}

void PageControl::updateHidden()
{
    if (m_hidesForSinglePage)
        setHidden(m_pages <= 1);
}

void PageControl::touchesEnded(Touch const& touch)
{
    if (!isTracking()) {
        Control::touchesEnded(touch);
        return;
    }
    Point location = locationOf(touch);
    Control::touchesEnded(touch);
    if (!pointInside(location) || m_pages == 0)
        return;
    double rowWidth = kDotSpacing * m_pages;
    // Centre of the current dot with the row centred: for width 320, 5 pages and page 2, the row
    // is 80 wide and starts at 120, so the centre is 160.
    double currentX = (bounds().width() - rowWidth) / 2 + kDotSpacing * (m_current + 0.5);
    // At either end the clamp leaves the page unchanged, so no action is sent.
    int next = std::clamp(location.x > currentX ? m_current + 1 : m_current - 1, 0, m_pages - 1);
    if (next == m_current)
        return;
    m_current = next;
    setNeedsDisplay();
    sendActions(ValueChanged);
}

void PageControl::draw(Painter& painter, Rect const& rect)
{
    double rowWidth = kDotSpacing * m_pages;
    double left = rect.x() + (rect.width() - rowWidth) / 2;
    for (int page = 0; page < m_pages; ++page) {
        // Each 7-point dot is centred in its own kDotSpacing-wide slot.
        Rect dot { left + kDotSpacing * page + kDotSpacing / 2 - 3.5, rect.midY() - 3.5, 7, 7 };
        painter.fill(Path::roundedRect(dot, 3.5), page == m_current ? Color::whiteColor() : Color::white(1, 0.35));
    }
}

}
