/*
 * Places the rename field's text 8 points in from the left and 27 from the right, leaving room for
 * the clear button, both while shown and while edited.
 */
#include "DesignerPickerTextField.h"

using namespace platform;

Rect DesignerPickerTextField::textRectForBounds(Rect const& bounds) const
{
    return { bounds.x() + 8, bounds.y() + 5, bounds.width() - 35, bounds.height() - 7 };
}

Rect DesignerPickerTextField::editingRectForBounds(Rect const& bounds) const
{
    return textRectForBounds(bounds);
}
