/*
 * Paints a Backgrounds card from back to front. The stretched card picture fills the bounds, then
 * the slot frames for the card's kind are drawn, then the kind's title goes at the top left in
 * grey with a dark shadow. setWidgetType only records the kind and asks for a redraw, and draw
 * reads it on every pass. Pictures are looked up in the shared registry by name, and one that
 * isn't registered is simply not drawn.
 */
#include "DesignerCollectionViewWidgetCellView.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/Painter.h"

using namespace platform;

namespace {

// The left slot starts this far from the left edge and the right slot ends this far from the right
// edge, so the pair stays symmetric at any card width.
constexpr double kSlotInset = 40;
constexpr double kSlotWidth = 85;

Shadow captionShadow() { return { Color::black().withAlpha(0.75), { 0, 1 }, 1 }; }

// Quietly skips a picture the registry doesn't know, so a missing asset leaves a gap instead of
// failing.
void drawPicture(Painter& painter, char const* name, Rect const& rect)
{
    if (auto picture = ImageRegistry::shared().named(name))
        painter.drawImage(*picture, rect);
}

}

DesignerCollectionViewWidgetCellView::DesignerCollectionViewWidgetCellView(Rect const& frame)
    : View(frame)
{
    setBackgroundColor(Color::clear());
    setOpaque(false);
}

void DesignerCollectionViewWidgetCellView::setWidgetType(int type)
{
    m_widgetType = type;
    setNeedsDisplay();
}

// The icon options card gets only its title from this view; draw adds no slot frames for it.
char const* DesignerCollectionViewWidgetCellView::titleFor(int widgetType)
{
    switch (widgetType) {
    case Wallpapers:
        return "Backgrounds";
    case Dock:
        return "Dock";
    case IconOptions:
        return "Icon Options";
    default:
        return "";
    }
}

void DesignerCollectionViewWidgetCellView::draw(Painter& painter, Rect const& rect)
{
    View::draw(painter, rect);
    double const width = bounds().width();
    // The card picture is stretched over the whole bounds, so one picture serves cards of any
    // size.
    if (auto card = ImageRegistry::shared().named("builderWidgetCell.png"))
        painter.drawImage(*card->stretchable(0, 38), bounds());

    if (m_widgetType == Wallpapers)
        drawWallpaperSlots(painter);
    else if (m_widgetType == Dock)
        drawPicture(painter, "builderWidgetDock.png", { 40, 47, 210, 66 });

    // The save and restore pair keeps the caption shadow from reaching anything drawn later with
    // the same painter.
    painter.save();
    painter.setTextShadow(captionShadow());
    painter.drawText(titleFor(m_widgetType), Font::boldSystem(15), { 15, 8, width - 30, 18 }, Color::rgb(134 / 255.0, 139 / 255.0, 142 / 255.0),
        { TextAlignment::Left, LineBreakMode::TailTruncation, 1 });
    painter.setTextShadow(std::nullopt);
    painter.restore();
}

void DesignerCollectionViewWidgetCellView::drawWallpaperSlots(Painter& painter) const
{
    // For example, at width 320 the right slot starts at 320 - 40 - 85 = 195.
    double const right = bounds().width() - kSlotInset - kSlotWidth;
    drawPicture(painter, "builderWidgetBackground.png", { kSlotInset, 47, 84, 124 });
    drawPicture(painter, "builderWidgetBackground.png", { right, 47, 84, 124 });

    painter.save();
    painter.setTextShadow(captionShadow());
    TextStyle const caption { TextAlignment::Center, LineBreakMode::TailTruncation, 1 };
    Color const colour = Color::rgb(178 / 255.0, 181 / 255.0, 182 / 255.0);
    // Each caption is centred under its frame. The frames end at 47 + 124 = 171, so the captions
    // at 175 sit 4 points below them.
    painter.drawText("Lock Screen", Font::boldSystem(10), { kSlotInset, 175, kSlotWidth, 15 }, colour, caption);
    painter.drawText("Home Screen", Font::boldSystem(10), { right, 175, kSlotWidth, 15 }, colour, caption);
    painter.setTextShadow(std::nullopt);
    painter.restore();
}
