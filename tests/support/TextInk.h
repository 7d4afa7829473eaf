#pragma once

// Where a view's text actually ends on its picture, for tests that hold a
// measured height against what is drawn.
#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"

#include <cstdlib>

namespace testing_support {

// The lowest row of the view's picture (one pixel a point) where something
// stands out from the colour of its top-left corner; -1 when nothing does.
inline int lowestInkRow(platform::View& view)
{
    auto picture = platform::Renderer::render(view, 1);
    if (!picture)
        return -1;
    auto const background = picture->pixelAt(0, 0);
    auto differs = [&](platform::Pixel const& pixel) {
        return std::abs(int(pixel.red) - int(background.red)) + std::abs(int(pixel.green) - int(background.green))
            + std::abs(int(pixel.blue) - int(background.blue))
            > 60;
    };
    for (int y = picture->pixelHeight() - 1; y >= 0; --y) {
        for (int x = 0; x < picture->pixelWidth(); ++x) {
            if (differs(picture->pixelAt(x, y)))
                return y;
        }
    }
    return -1;
}

// Where the view's text ends when the view is as tall as it is, and where it
// ends with room to spare below: equal when nothing was cut off.
struct InkEnds {
    int asLaidOut { -1 };
    int withRoom { -1 };
};

inline InkEnds inkEnds(platform::View& view, double room = 300)
{
    InkEnds ends;
    ends.asLaidOut = lowestInkRow(view);
    platform::Rect const frame = view.frame();
    view.setFrame({ frame.x(), frame.y(), frame.width(), frame.height() + room });
    view.layoutIfNeeded();
    ends.withRoom = lowestInkRow(view);
    view.setFrame(frame);
    view.layoutIfNeeded();
    return ends;
}

}
