/*
 * Paints a view tree depth-first with presented geometry and opacity, so animations show as they
 * are now. drawContent clips, fills the background, runs the view's own draw and then walks its
 * children through drawSubview, which moves and fades each child before calling drawContent again.
 * A Pass carries the optional window area being redrawn and whether to record where each view
 * landed. drawFrameInto uses that to redraw only the pixel parts covering the damaged areas and
 * report those parts. The other entry points differ only in the target: a given painter, a new
 * image, the caller's pixels or a PNG file.
 */
#include "Renderer.h"

#include "Screen.h"
#include "ScreenUpdates.h"

#include "platform/graphics/ImageCanvas.h"

#include <algorithm>
#include <cmath>

namespace platform {

struct Renderer::Pass {
    // Only views whose drawing reaches this part of the window (points) are
    // drawn; all of them without.
    std::optional<Rect> area;
    // Where views are drawn is noted for the window's next frame.
    bool notesPlaces { false };

    bool reaches(Rect const& shown) const
    {
        if (!area)
            return true;
        // The view's rect is widened by the drawing margin so shadows and stroke edges still
        // count: a 10-point view at x 0 reaches an area starting at x 12, since its widened rect
        // runs to x 14.
        return !area->intersection(shown.insetBy(-ScreenUpdates::kDrawingMargin, -ScreenUpdates::kDrawingMargin)).isEmpty();
    }
};

namespace {

void clipTo(Painter& painter, Rect const& area, double radius)
{
    // Rounded corners need a path clip; square ones clip to whole pixels.
    if (radius > 0)
        painter.clip(Path::roundedRect(area, radius));
    else
        painter.clipToPixels(area);
}

}

// `origin`: where the view's frame begins in window points.
void Renderer::drawContent(View& view, Painter& painter, Rect const& bounds, Pass const& pass, Point origin)
{
    // The view's own space before the bounds shift below, so the background stays on the frame
    // whatever the scroll offset.
    Rect area { 0, 0, bounds.width(), bounds.height() };
    bool const reached = pass.reaches({ origin, bounds.size });
    double radius = view.cornerRadius();
    if (view.clipsToBounds()) {
        // Nothing it holds shows outside it.
        if (!reached)
            return;
        clipTo(painter, area, radius);
    }
    if (reached) {
        if (auto const& pattern = view.backgroundPattern()) {
            // The save and restore keep the rounded clip to the pattern alone, so a view that does
            // not clip still draws its contents and children past its corners.
            painter.save();
            clipTo(painter, area, radius);
            painter.drawImagePattern(*pattern, area);
            painter.restore();
        } else if (!view.backgroundColor().isClear()) {
            if (radius > 0)
                painter.fill(Path::roundedRect(area, radius), view.backgroundColor());
            else
                painter.fill(area, view.backgroundColor());
        }
    }
    // Shifting by the bounds origin is what scrolls the content; the background, drawn earlier,
    // does not move.
    painter.translate(-bounds.x(), -bounds.y());
    if (reached) {
        painter.save();
        view.draw(painter, bounds);
        painter.restore();
        // An unreached view skips drawing and recording, but its children are still walked
        // because, without clipping, they may show outside it.
        view.didDraw();
        if (pass.notesPlaces)
            ScreenUpdates::drewAt(view, { origin, bounds.size });
    }
    // For example, origin (0,100) with bounds origin (0,40) gives (0,60), where the children's
    // frames are measured from.
    Point const inner = origin - bounds.origin;
    // A copy, so a draw that adds or removes subviews cannot break the loop.
    for (auto const& child : std::vector(view.subviews()))
        drawSubview(*child, painter, pass, inner);
}

// `inner`: where the superview's bounds origin is in window points.
void Renderer::drawSubview(View& view, Painter& painter, Pass const& pass, Point inner)
{
    // Layout runs before the frame is read, so the geometry drawn is current.
    view.layoutIfNeeded();
    double alpha = view.presentedAlpha();
    if (view.isHidden() || alpha <= 0.001)
        return;
    Rect frame = view.presentedFrame();
    Rect bounds = view.layer().presentedBounds();
    painter.save();
    painter.translate(frame.x(), frame.y());
    // Only a partly clear view gets an offscreen layer, so its overlapping children fade as one
    // picture.
    bool layered = alpha < 0.999;
    if (layered)
        painter.beginLayer(alpha);
    drawContent(view, painter, bounds, pass, inner + frame.origin);
    if (layered)
        painter.endLayer();
    painter.restore();
}

void Renderer::draw(View& view, Painter& painter)
{
    view.layoutIfNeeded();
    painter.save();
    drawContent(view, painter, view.layer().presentedBounds(), Pass {}, {});
    painter.restore();
}

std::shared_ptr<Image> Renderer::render(View& view, double scale)
{
    if (scale <= 0)
        scale = Screen::scale();
    ImageCanvas canvas(view.bounds().size, scale);
    // An invalid canvas gives no image.
    if (!canvas.isValid())
        return nullptr;
    draw(view, canvas.painter());
    return canvas.finish();
}

void Renderer::renderInto(View& view, double scale, unsigned char* pixels, int pixelWidth, int pixelHeight, int bytesPerRow)
{
    ImageCanvas canvas(pixels, pixelWidth, pixelHeight, bytesPerRow, scale);
    draw(view, canvas.painter());
}

std::vector<PixelRect> Renderer::pixelsCovering(std::vector<Rect> const& areas, double scale, int pixelWidth, int pixelHeight)
{
    std::vector<PixelRect> pixels;
    for (auto const& area : areas) {
        // Floor and ceiling widen to whole pixels: x 10.3 to 20.6 at scale 2 becomes pixels 20 to
        // 42. Each edge is clamped to the bitmap, and parts left empty are dropped.
        int const left = std::clamp(int(std::floor(area.minX() * scale)), 0, pixelWidth);
        int const top = std::clamp(int(std::floor(area.minY() * scale)), 0, pixelHeight);
        int const right = std::clamp(int(std::ceil(area.maxX() * scale)), 0, pixelWidth);
        int const bottom = std::clamp(int(std::ceil(area.maxY() * scale)), 0, pixelHeight);
        PixelRect const covering { left, top, right - left, bottom - top };
        if (!covering.isEmpty())
            pixels.push_back(covering);
    }
    // Each part is drawn by a pass of its own: parts that overlap are drawn
    // as the one around them.
    auto overlap = [](PixelRect const& one, PixelRect const& other) {
        return one.x < other.x + other.width && other.x < one.x + one.width && one.y < other.y + other.height && other.y < one.y + one.height;
    };
    // The scan restarts after every merge, because the widened part may now overlap one already
    // passed; it ends once no pair overlaps. Parts that only touch stay apart because the tests
    // are strict.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < pixels.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < pixels.size() && !merged; ++j) {
                if (!overlap(pixels[i], pixels[j]))
                    continue;
                int const left = std::min(pixels[i].x, pixels[j].x);
                int const top = std::min(pixels[i].y, pixels[j].y);
                int const right = std::max(pixels[i].x + pixels[i].width, pixels[j].x + pixels[j].width);
                int const bottom = std::max(pixels[i].y + pixels[i].height, pixels[j].y + pixels[j].height);
                pixels[i] = { left, top, right - left, bottom - top };
                pixels.erase(pixels.begin() + std::ptrdiff_t(j));
                merged = true;
            }
        }
    }
    return pixels;
}

std::vector<PixelRect> Renderer::drawFrameInto(View& window, double scale, unsigned char* pixels, int pixelWidth, int pixelHeight,
    int bytesPerRow, std::optional<std::vector<Rect>> const& areas)
{
    if (scale <= 0)
        scale = Screen::scale();
    // Without areas, a single part covers the whole bitmap.
    std::vector<PixelRect> const drawn
        = areas ? pixelsCovering(*areas, scale, pixelWidth, pixelHeight) : std::vector { PixelRect { 0, 0, pixelWidth, pixelHeight } };
    window.layoutIfNeeded();
    for (auto const& part : drawn) {
        Pass pass;
        pass.notesPlaces = true;
        // The views to draw are those reaching the whole pixels drawn.
        if (areas)
            pass.area = Rect { part.x / scale, part.y / scale, part.width / scale, part.height / scale };
        // Each part gets its own canvas over the same pixels, given the part so that pixels
        // outside it keep the frame drawn before.
        ImageCanvas canvas(pixels, pixelWidth, pixelHeight, bytesPerRow, scale, areas ? &part : nullptr);
        canvas.painter().save();
        drawContent(window, canvas.painter(), window.layer().presentedBounds(), pass, {});
        canvas.painter().restore();
    }
    return drawn;
}

bool Renderer::writePNG(View& view, std::filesystem::path const& file, double scale)
{
    auto image = render(view, scale);
    // False when no image was made or the write failed.
    return image && image->writePNG(file);
}

}
