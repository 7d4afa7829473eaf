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
    painter.drawText(placeholder(), Font::boldSystem(kPlaceholderFontSize), rect, placeholderColor(),
        TextStyle { TextAlignment::Left, LineBreakMode::TailTruncation, 1 });
}
