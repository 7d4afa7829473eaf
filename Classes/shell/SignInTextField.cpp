#include "SignInTextField.h"

#include "platform/graphics/Painter.h"

using namespace platform;

Rect SignInTextField::textRectForBounds(Rect const& bounds) const
{
    return { bounds.x() + 14, bounds.y() + 8, bounds.width() - 53, bounds.height() - 16 };
}

Rect SignInTextField::editingRectForBounds(Rect const& bounds) const
{
    return textRectForBounds(bounds);
}

void SignInTextField::drawPlaceholderInRect(Painter& painter, Rect const& rect)
{
    // On the line the typed text takes, so that the placeholder and the
    // text that replaces it stand on one baseline.
    Font const font = Font::boldSystem(kPlaceholderFontSize);
    painter.drawText(placeholder(), font, lineInRect(rect, font), placeholderColor(),
        TextStyle { TextAlignment::Left, LineBreakMode::TailTruncation, 1 });
}
