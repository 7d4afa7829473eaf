/*
 * Draws an application row onto a clear, non-opaque view. The background picture is chosen by the
 * selected flag and stretched over the bounds. The title and subtitle are then drawn at fixed
 * origins, each one line high, left aligned and cut at the tail within kTextWidth.
 */
#include "DesignerAppListCellView.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"

using namespace platform;

namespace {

void drawLine(Painter& painter, std::string const& text, Font const& font, Point origin, Color const& colour)
{
    // An empty text draws nothing, so a row without a subtitle shows only its title.
    if (text.empty())
        return;
    double const height = TextMeasurer::shared().lineHeight(font);
    painter.drawText(text, font, { origin.x, origin.y, DesignerAppListCellView::kTextWidth, height }, colour,
        TextStyle { TextAlignment::Left, LineBreakMode::TailTruncation, 1 });
}

}

DesignerAppListCellView::DesignerAppListCellView(Rect const& frame)
    : View(frame)
{
    setBackgroundColor(Color::clear());
    setOpaque(false);
}

void DesignerAppListCellView::draw(Painter& painter, Rect const& rect)
{
    View::draw(painter, rect);
    // If the picture is not found, only the clear background shows.
    if (auto picture = ImageRegistry::shared().named(m_selected ? kSelectedBackgroundPicture : kBackgroundPicture))
        painter.drawImage(*picture, bounds());
    painter.setTextShadow(Shadow { Color::black(), { 0, -1 }, 0 });
    drawLine(painter, m_appTitle, titleFont(), kTitleOrigin, titleColor());
    drawLine(painter, m_appSubtitle, subtitleFont(), kSubtitleOrigin, subtitleColor());
    // Clearing the shadow keeps it from reaching anything the painter draws later.
    painter.setTextShadow(std::nullopt);
}
