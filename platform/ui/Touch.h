#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>

namespace platform {

class View;

// One finger on the screen, in window coordinates.
struct Touch {
    Point location;
    int tapCount { 1 };
    double timestamp { 0 };
    // The view the finger came down on, as the window routed it.
    std::weak_ptr<View> view {};
};

}
