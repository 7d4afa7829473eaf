#pragma once

#include "platform/graphics/Image.h"

// An application icon whose top-left pixel is fully transparent brings its
// own shape; any other is clipped to the handset's rounded corners.
inline double iconCornerRadius(platform::Image const& shown)
{
    if (shown.pixelWidth() < 1 || shown.pixelHeight() < 1)
        return 10;
    return shown.pixelAt(0, 0).alpha == 0 ? 0 : 10;
}
