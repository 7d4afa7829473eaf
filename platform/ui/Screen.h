#pragma once

#include "platform/graphics/Geometry.h"

namespace platform {

// The handset's screen: 320 points wide, 480 or (on 4-inch handsets) 568
// points high, one or two pixels per point, as the settings say.
struct Screen {
    static Rect bounds();
    // The part of the screen the application's screens have: all of it
    // below the 20-point status bar, in screen coordinates.
    static Rect applicationFrame();
    static constexpr double kStatusBarHeight = 20;
    static double scale();
    // True for the 4-inch screen, where screens pick their "-568h" pictures.
    static bool isTall() { return bounds().height() > 480; }
};

}
