#pragma once

#include "View.h"

#include <filesystem>
#include <memory>

namespace platform {

class Painter;

// Draws view trees as they are on screen now: presented geometry and
// opacity (animations applied), layouts brought up to date first.
class Renderer {
public:
    // Draws `view` with its bounds' origin at the painter's origin.
    static void draw(View& view, Painter& painter);
    // The view's bounds as a picture at `scale` pixels per point (0: the
    // screen's scale).
    static std::shared_ptr<Image> render(View& view, double scale = 0);
    // The same drawn straight into the caller's premultiplied ARGB pixels,
    // so that a window's frame is not copied on its way to the screen.
    static void renderInto(View& view, double scale, unsigned char* pixels, int pixelWidth, int pixelHeight, int bytesPerRow);
    static bool writePNG(View& view, std::filesystem::path const& file, double scale = 0);

private:
    static void drawSubview(View& view, Painter& painter);
    static void drawContent(View& view, Painter& painter, Rect const& bounds);
};

}
