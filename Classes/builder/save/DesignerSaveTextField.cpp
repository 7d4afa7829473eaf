/*
 * Keeps the title text 10 points in from each side and 6 from the top, editing or not.
 */
#include "DesignerSaveTextField.h"

using namespace platform;

Rect DesignerSaveTextField::textRectForBounds(Rect const& bounds) const
{
    return { 10, 6, bounds.width() - 20, bounds.height() };
}

Rect DesignerSaveTextField::editingRectForBounds(Rect const& bounds) const { return textRectForBounds(bounds); }
