/*
 * Implements both canvases over cairo. One gets its bitmap from makeSurface and hands it out as an
 * Image through finish(). The other wraps the caller's memory, clears it and draws there. Each
 * canvas sets up a context scaled by pixels per point, with a Painter over it. The destructor
 * flushes and destroys that context, so drawing into the caller's pixels is complete only once the
 * canvas is gone.
 */
#include "ImageCanvas.h"

#include "CairoSurface.h"

namespace platform {

ImageCanvas::ImageCanvas(Size size, double scale)
    : m_scale(scale > 0 ? scale : 1)
{
    m_surface = makeSurface(int(size.width * m_scale), int(size.height * m_scale));
    // When no surface could be made, a 1×1 target still gives the Painter a working context.
    // cairo_create holds its own reference to that target, so releasing ours at once leaves the
    // context valid.
    cairo_surface_t* target = m_surface ? m_surface->handle : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    m_context = cairo_create(target);
    if (!m_surface)
        cairo_surface_destroy(target);
    cairo_scale(m_context, m_scale, m_scale);
    m_painter = std::make_unique<Painter>(m_context);
}

ImageCanvas::ImageCanvas(unsigned char* pixels, int pixelWidth, int pixelHeight, int bytesPerRow, double scale, PixelRect const* only)
    : m_scale(scale > 0 ? scale : 1)
{
    // A part is a bitmap of its own over the same memory, moved by whole
    // pixels, so that every drawing lands on the same pixel grid.
    PixelRect const part = only ? *only : PixelRect { 0, 0, pixelWidth, pixelHeight };
    // ARGB32 is 4 bytes a pixel, so a part at (10, 5) with 4096 bytes a row starts 5 × 4096 + 40 =
    // 20520 bytes in. The negative device offset keeps user coordinates those of the whole bitmap.
    cairo_surface_t* target = cairo_image_surface_create_for_data(pixels + std::size_t(part.y) * std::size_t(bytesPerRow) + std::size_t(part.x) * 4,
        CAIRO_FORMAT_ARGB32, part.width, part.height, bytesPerRow);
    cairo_surface_set_device_offset(target, -part.x, -part.y);
    m_context = cairo_create(target);
    cairo_surface_destroy(target);
    // Only the part is cleared; OVER is put back for the drawing that follows.
    cairo_set_operator(m_context, CAIRO_OPERATOR_CLEAR);
    cairo_paint(m_context);
    cairo_set_operator(m_context, CAIRO_OPERATOR_OVER);
    cairo_scale(m_context, m_scale, m_scale);
    m_painter = std::make_unique<Painter>(m_context);
}

ImageCanvas::~ImageCanvas()
{
    // The flush lands every pending write in the target's memory before the context is dropped.
    cairo_surface_flush(cairo_get_target(m_context));
    cairo_destroy(m_context);
}

std::shared_ptr<Image> ImageCanvas::finish()
{
    // m_surface is cleared once the image is made, so a second finish() also answers null.
    if (!m_surface)
        return nullptr;
    cairo_surface_flush(m_surface->handle);
    auto image = Image::fromSurface(m_surface, m_scale);
    m_surface = nullptr;
    return image;
}

}
