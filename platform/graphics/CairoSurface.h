#pragma once

// Private to the graphics layer: how an image's bitmap is held.

#include "Image.h"

#include <cairo.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

struct Image::Surface {
    explicit Surface(cairo_surface_t* handle)
        : handle(handle)
    {
    }
    ~Surface();
    Surface(Surface const&) = delete;
    Surface& operator=(Surface const&) = delete;

    // A part of the bitmap resampled to `width` x `height` pixels with
    // `filter`: where a window's scale is not the picture's, every frame
    // would otherwise resample it again, which was most of a frame's work.
    // The copies of every bitmap share one byte budget (kResampledBudget),
    // the least recently drawn going first: a long scroll leaves thousands
    // of pictures in the image cache, and a copy of each beside it would be
    // a second cache without a limit.
    struct Copy;
    struct Resampled {
        double fromX, fromY, fromWidth, fromHeight;
        int width, height;
        cairo_filter_t filter;
        std::weak_ptr<Copy> copy;
    };
    static constexpr std::size_t kResampledBudget = 8u << 20;
    // The part resampled, made on first use and kept with the bitmap (the
    // most recently used few) while the budget allows; null when no bitmap
    // of that size can be made. The caller owns a reference to what it gets.
    cairo_surface_t* resampled(double fromX, double fromY, double fromWidth, double fromHeight, int width, int height, cairo_filter_t filter);
    // A stretchable picture is drawn in up to nine parts.
    static constexpr std::size_t kMostResampled = 12;

    cairo_surface_t* handle;

private:
    std::mutex m_resampledLock;
    std::vector<Resampled> m_resampled;
};

// A new transparent ARGB surface, or null. With `opaque`, one without alpha:
// cairo copies it where it would otherwise mix every pixel with what lies
// beneath, which was most of the cost of drawing a row's background. Its
// maker fills it whole and stores every alpha byte as 255, so that its
// pixels read as an ARGB surface's would.
std::shared_ptr<Image::Surface> makeSurface(int width, int height, bool opaque = false);

// The pixels of an ARGB surface every pixel of which is opaque, seen without
// alpha (drawn as copies rather than blends) over the same bytes, their
// alpha bytes 255 already: no copy is made, and the view keeps the surface
// alive. The surface itself when no view can be made. For bitmaps no one
// draws into again, as an image's are.
std::shared_ptr<Image::Surface> viewWithoutAlpha(std::shared_ptr<Image::Surface> opaque);

cairo_filter_t cairoFilter(InterpolationQuality quality);

}
