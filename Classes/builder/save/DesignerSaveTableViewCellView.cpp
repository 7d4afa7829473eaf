/*
 * Draws one save-form row: the row picture, stretched from 10 points down and swapped for its
 * pressed form while selected, then either the separator under the title row or the grey, shadowed
 * caption of the other rows.
 */
#include "DesignerSaveTableViewCellView.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/Painter.h"

using namespace platform;

char const* DesignerSaveTableViewCellView::caption(int cellType)
{
    // Type 0 gets no caption and any type other than 0 or 1 reads "Public", so an unknown type
    // draws like the public row.
    if (cellType == 0)
        return nullptr;
    return cellType == 1 ? "Category" : "Public";
}

void DesignerSaveTableViewCellView::draw(Painter& painter, Rect const& rect)
{
    View::draw(painter, rect);
    Rect const area = bounds();
    auto& pictures = ImageRegistry::shared();
    if (auto row = pictures.named(m_selected ? "viewThemeCellBothPressed.png" : "viewThemeCellBoth.png"))
        painter.drawImage(*row->stretchable(14, 10), { 0, 10, area.width(), area.height() - 10 });

    auto const* text = caption(m_cellType);
    if (!text) {
        if (auto line = pictures.named("profileSeparator.png"))
            painter.drawImage(*line, { 8, 52, area.width() - 16, 2 });
        return;
    }
    painter.setTextShadow(Shadow { Color::black(), { 0, -1 }, 0 });
    painter.drawText(text, Font::boldSystem(16), { 20, 24, area.width() - 40, 20 }, Color::rgb(193 / 255.0, 194 / 255.0, 196 / 255.0));
    painter.setTextShadow(std::nullopt);
}
