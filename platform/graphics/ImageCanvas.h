#pragma once

#include "Image.h"
#include "Painter.h"

#include <memory>

struct _cairo;

namespace platform {

// A transparent bitmap to draw into with a Painter; finish() answers it as an
// image with the canvas's scale.
class ImageCanvas {
public:
    // `size` in points; the bitmap has trunc(size * scale) pixels a side.
    ImageCanvas(Size size, double scale);
    // Draws straight into the caller's premultiplied ARGB pixels (a window's
    // texture, say), cleared first; finish() then answers nothing, the
    // pixels being the caller's. With `only`, drawing (and the clearing)
    // keeps within those pixels and leaves the rest as they are; what it
    // draws there is what drawing it all would, to the bit (a clip would
    // not be: cairo takes other paths through a clip and rounds its edges'
    // coverage otherwise).
    ImageCanvas(unsigned char* pixels, int pixelWidth, int pixelHeight, int bytesPerRow, double scale, PixelRect const* only = nullptr);
    ~ImageCanvas();
    ImageCanvas(ImageCanvas const&) = delete;
    ImageCanvas& operator=(ImageCanvas const&) = delete;

    // False when no bitmap of that size can be made; drawing then does nothing.
    bool isValid() const { return m_surface != nullptr; }
    Painter& painter() { return *m_painter; }
    std::shared_ptr<Image> finish();

private:
    std::shared_ptr<Image::Surface> m_surface;
    _cairo* m_context { nullptr };
    std::unique_ptr<Painter> m_painter;
    double m_scale;
};

}
