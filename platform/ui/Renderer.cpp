#include "Renderer.h"

#include "Screen.h"

#include "platform/graphics/ImageCanvas.h"

namespace platform {

void Renderer::drawContent(View& view, Painter& painter, Rect const& bounds)
{
    Rect area { 0, 0, bounds.width(), bounds.height() };
    double radius = view.cornerRadius();
    if (view.clipsToBounds())
        painter.clip(Path::roundedRect(area, radius));
    if (auto const& pattern = view.backgroundPattern()) {
        painter.save();
        painter.clip(Path::roundedRect(area, radius));
        painter.drawImagePattern(*pattern, area);
        painter.restore();
    } else if (!view.backgroundColor().isClear()) {
        if (radius > 0)
            painter.fill(Path::roundedRect(area, radius), view.backgroundColor());
        else
            painter.fill(area, view.backgroundColor());
    }
    painter.translate(-bounds.x(), -bounds.y());
    painter.save();
    view.draw(painter, bounds);
    painter.restore();
    view.didDraw();
    for (auto const& child : std::vector(view.subviews()))
        drawSubview(*child, painter);
}

void Renderer::drawSubview(View& view, Painter& painter)
{
    view.layoutIfNeeded();
    double alpha = view.presentedAlpha();
    if (view.isHidden() || alpha <= 0.001)
        return;
    Rect frame = view.presentedFrame();
    Rect bounds = view.layer().presentedBounds();
    painter.save();
    painter.translate(frame.x(), frame.y());
    bool layered = alpha < 0.999;
    if (layered)
        painter.beginLayer(alpha);
    drawContent(view, painter, bounds);
    if (layered)
        painter.endLayer();
    painter.restore();
}

void Renderer::draw(View& view, Painter& painter)
{
    view.layoutIfNeeded();
    painter.save();
    drawContent(view, painter, view.layer().presentedBounds());
    painter.restore();
}

std::shared_ptr<Image> Renderer::render(View& view, double scale)
{
    if (scale <= 0)
        scale = Screen::scale();
    ImageCanvas canvas(view.bounds().size, scale);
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

bool Renderer::writePNG(View& view, std::filesystem::path const& file, double scale)
{
    auto image = render(view, scale);
    return image && image->writePNG(file);
}

}
