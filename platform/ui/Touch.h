#pragma once

#include "platform/graphics/Geometry.h"

namespace platform {

// One finger on the screen, in window coordinates.
struct Touch {
    Point location;
    int tapCount { 1 };
    double timestamp { 0 };
};

}
