#pragma once

#include "platform/graphics/Geometry.h"

namespace platform {

// The handset's screen: 320 points wide, 480 or (on 4-inch handsets) 568
// points high, one or two pixels per point, as the settings say.
struct Screen {
    static Rect bounds();
    static double scale();
    // True for the 4-inch screen, where screens pick their "-568h" pictures.
    static bool isTall() { return bounds().height() > 480; }
};

}
