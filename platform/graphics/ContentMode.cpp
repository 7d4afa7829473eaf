/*
 * Places content of a given size inside a rectangle. The scaling modes compute one factor and
 * centre the result. The fixed-size modes pick an x and a y from the precomputed edges and
 * centres.
 */
#include "ContentMode.h"

#include <algorithm>

namespace platform {

Rect placeContent(ContentMode mode, Size content, Rect const& bounds)
{
    double w = content.width;
    double h = content.height;
    double left = bounds.x();
    double top = bounds.y();
    // The content may be larger than the bounds. Content 200 wide in bounds 100 wide at x 0 gives
    // a centre position of −50.
    double centreX = bounds.x() + (bounds.width() - w) / 2;
    double centreY = bounds.y() + (bounds.height() - h) / 2;
    double right = bounds.maxX() - w;
    double bottom = bounds.maxY() - h;

    switch (mode) {
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // A zero or negative content size would divide by zero, so the bounds are returned as they
        // are.
        if (w <= 0 || h <= 0)
            return bounds;
        double fx = bounds.width() / w;
        double fy = bounds.height() / h;
        // Take bounds 100 x 50 and content 200 x 200. Then fx is 0.5 and fy is 0.25. Fit takes
        // 0.25, giving 50 x 50 at x + 25. Fill takes 0.5, giving 100 x 100 at y − 25.
        double f = mode == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
        return { bounds.x() + (bounds.width() - w * f) / 2, bounds.y() + (bounds.height() - h * f) / 2, w * f, h * f };
    }
    case ContentMode::Center:
        return { centreX, centreY, w, h };
    case ContentMode::Top:
        return { centreX, top, w, h };
    case ContentMode::Bottom:
        return { centreX, bottom, w, h };
    case ContentMode::Left:
        return { left, centreY, w, h };
    case ContentMode::Right:
        return { right, centreY, w, h };
    case ContentMode::TopLeft:
        return { left, top, w, h };
    case ContentMode::TopRight:
        return { right, top, w, h };
    case ContentMode::BottomLeft:
        return { left, bottom, w, h };
    case ContentMode::BottomRight:
        return { right, bottom, w, h };
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        break;
    }
    return bounds;
}

}
