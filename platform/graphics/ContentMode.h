#pragma once

#include "Geometry.h"

namespace platform {

// How a view places content of its own size within its bounds. The values
// are the handset's, so stored numbers keep their meaning.
enum class ContentMode {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// Where content of `content` size is drawn within `bounds`: scaled for the
// three scaling modes (and Redraw, which fills like ScaleToFill), at its own
// size for the others. The result may reach past `bounds`.
Rect placeContent(ContentMode mode, Size content, Rect const& bounds);

}
