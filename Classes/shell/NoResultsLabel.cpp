/*
 * Draws the label's text with a dark shadow one point below it, then clears the shadow again.
 */
#include "NoResultsLabel.h"

#include "platform/graphics/Painter.h"

using namespace platform;

void NoResultsLabel::drawText(Painter& painter, Rect const& rect)
{
    painter.save();
    painter.setTextShadow(Shadow { Color::black().withAlpha(0.8), { 0, 1 }, 1 });
    Label::drawText(painter, rect);
    // The shadow is removed before the painter is restored, so later drawing gets no shadow.
    painter.setTextShadow(std::nullopt);
    painter.restore();
}
