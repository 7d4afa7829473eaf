/*
 * Insets both the shown and the editing text equally; a 286 by 33 field keeps its text in 274 by
 * 26 at (8, 5).
 */
#include "ProfileEditField.h"

using namespace platform;

namespace {

Rect insideTheWell(Rect const& bounds)
{
    return { bounds.x() + 8, bounds.y() + 5, bounds.width() - 12, bounds.height() - 7 };
}

}

Rect ProfileEditField::textRectForBounds(Rect const& bounds) const
{
    return insideTheWell(bounds);
}

Rect ProfileEditField::editingRectForBounds(Rect const& bounds) const
{
    return insideTheWell(bounds);
}
