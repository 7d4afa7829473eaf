#pragma once

#include "View.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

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

    // A window's frame, straight into the window host's pixels: the whole
    // of it, or only what lies within `areas` (window points) when the
    // pixels hold the frame drawn before, everything else left as it is.
    // Notes where each view was drawn, so that a view that moves next is
    // drawn again where it was. Answers the pixels drawn.
    static std::vector<PixelRect> drawFrameInto(View& window, double scale, unsigned char* pixels, int pixelWidth, int pixelHeight,
        int bytesPerRow, std::optional<std::vector<Rect>> const& areas);
    // The whole pixels that hold `areas` (points) at `scale`, within a
    // bitmap of that many pixels.
    static std::vector<PixelRect> pixelsCovering(std::vector<Rect> const& areas, double scale, int pixelWidth, int pixelHeight);

private:
    struct Pass;
    static void drawSubview(View& view, Painter& painter, Pass const& pass, Point origin);
    static void drawContent(View& view, Painter& painter, Rect const& bounds, Pass const& pass, Point origin);
};

}
