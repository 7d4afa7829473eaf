/*
 * Lays out and paints a bottom bar of ToolbarItems. setItems swaps the item views in as subviews
 * and lays them out at once. layoutSubviews places them left to right, and flexible spaces take
 * equal shares of the width the other items leave. draw paints a two-tone background with a light
 * line along the top edge.
 */
#include "Toolbar.h"

#include "platform/graphics/Painter.h"

namespace platform {

Toolbar::Toolbar()
    : Toolbar(Rect { 0, 0, 320, kHeight })
{
}

Toolbar::Toolbar(Rect const& frame)
    : View(frame)
{
}

void Toolbar::setItems(std::vector<std::shared_ptr<ToolbarItem>> items, bool)
{
    // The old views leave the bar before the new list replaces them, so a view that is in both
    // lists is removed and then added again.
    for (auto const& item : m_items) {
        if (item->view())
            item->view()->removeFromSuperview();
    }
    m_items = std::move(items);
    for (auto const& item : m_items) {
        if (item->view())
            addSubview(item->view());
    }
    // Items are where they show at once, for whoever reads their frames.
    setNeedsLayout();
    layoutIfNeeded();
    setNeedsDisplay();
}

void Toolbar::setBarStyle(BarStyle style)
{
    m_barStyle = style;
    setNeedsDisplay();
}

void Toolbar::layoutSubviews()
{
    double taken = 0;
    int flexible = 0;
    for (auto const& item : m_items) {
        taken += item->width();
        if (item->kind() == ToolbarItem::Kind::FlexibleSpace)
            ++flexible;
    }
    // With 320 points, two 30-point buttons and two flexible spaces, taken is 60 and each space
    // gets 130, so x runs 0, 30, 160, 190 and ends at 320. When fixed widths fill or overflow the
    // bar, flexible spaces get 0.
    double const share = flexible > 0 && taken < bounds().width() ? (bounds().width() - taken) / flexible : 0;
    double x = 0;
    for (auto const& item : m_items) {
        double const width = item->kind() == ToolbarItem::Kind::FlexibleSpace ? share : item->width();
        if (auto const& view = item->view()) {
            double const height = view->frame().height();
            // Each view keeps its own height and is centred on the bar's height; only x and width
            // come from the bar.
            view->setFrame({ x, (bounds().height() - height) / 2, width, height });
        }
        x += width;
    }
}

void Toolbar::draw(Painter& painter, Rect const& rect)
{
    View::draw(painter, rect);
    Color const top = m_barStyle == BarStyle::Black ? Color::white(0.16) : Color::rgb(0.55, 0.62, 0.7);
    Color const bottom = m_barStyle == BarStyle::Black ? Color::black() : Color::rgb(0.36, 0.44, 0.53);
    double const half = bounds().height() / 2;
    // The top and bottom halves are filled separately; the bottom takes whatever the top leaves,
    // so an odd height loses nothing.
    painter.fill(Rect { 0, 0, bounds().width(), half }, top);
    painter.fill(Rect { 0, half, bounds().width(), bounds().height() - half }, bottom);
    painter.fill(Rect { 0, 0, bounds().width(), 1 }, Color::white(0.3));
}

}
