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

// A new transparent ARGB surface, or null.
std::shared_ptr<Image::Surface> makeSurface(int width, int height);

cairo_filter_t cairoFilter(InterpolationQuality quality);

}
