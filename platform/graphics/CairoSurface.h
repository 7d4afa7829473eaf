#pragma once

// Private to the graphics layer: how an image's bitmap is held.

#include "Image.h"

#include <cairo.h>

namespace platform {

struct Image::Surface {
    explicit Surface(cairo_surface_t* handle)
        : handle(handle)
    {
    }
    ~Surface() { cairo_surface_destroy(handle); }
    Surface(Surface const&) = delete;
    Surface& operator=(Surface const&) = delete;

    cairo_surface_t* handle;
};

// A new transparent ARGB surface, or null. With `opaque`, one without alpha:
// cairo copies it where it would otherwise mix every pixel with what lies
// beneath, which was most of the cost of drawing a row's background. Its
// maker fills it whole and stores every alpha byte as 255, so that its
// pixels read as an ARGB surface's would.
std::shared_ptr<Image::Surface> makeSurface(int width, int height, bool opaque = false);

cairo_filter_t cairoFilter(InterpolationQuality quality);

}
